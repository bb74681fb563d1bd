#pragma once

#include <QString>

#include <exception>

namespace zp {

// What a pool screen shows for a caught error: a state error or an invalid argument as its
// own message when asked for, anything else (and those when not) as its full text.
QString poolErrorText(std::exception_ptr error, bool stateAsMessage, bool argumentAsMessage);

} // namespace zp
