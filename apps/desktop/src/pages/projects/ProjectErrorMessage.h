#pragma once

#include <QString>

#include <exception>

namespace zp {

class AppLocalizations;

// The text a failed project, task or load step shows to the user.
QString projectErrorMessage(const AppLocalizations& l10n, const std::exception& failure);

} // namespace zp
