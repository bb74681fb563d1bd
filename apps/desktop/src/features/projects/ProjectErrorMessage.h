#pragma once

#include <QString>

#include <exception>

namespace zp {

class AppLocalizations;

// The text a failed project, task or load step shows to the user.
QString projectErrorMessage(const AppLocalizations& l10n, const std::exception& failure);
// The same for whatever was thrown; "unknown error" for what is no standard exception.
QString projectErrorMessage(const AppLocalizations& l10n, const std::exception_ptr& failure);

} // namespace zp
