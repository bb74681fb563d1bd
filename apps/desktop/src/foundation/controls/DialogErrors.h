#pragma once

#include <QString>

#include <exception>

namespace zp {

class AppLocalizations;

// The text a dialog shows for a caught error: a state error's or an invalid argument's
// message, else the error's own text.
QString errorMessage(std::exception_ptr error);

// errorMessage as the wording of a guarded action.
inline QString dialogErrorWording(const AppLocalizations&, const std::exception_ptr& error) { return errorMessage(error); }

} // namespace zp
