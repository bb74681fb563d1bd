/*
 * Composes the what() text while an error is being constructed and keeps the bare message beside
 * it, so a handler can show the full text or read the parts.
 */
#include "core_domain/Errors.h"

namespace zp {

namespace {

std::string argumentText(const std::optional<std::string>& name, const std::string& message,
                         const std::optional<std::string>& value, bool valueIsText) {
    // An absent value selects the plural opening. Name "year", message "M", value "0" and
    // valueIsText false give "Invalid argument (year): M: 0".
    std::string text = value ? "Invalid argument" : "Invalid argument(s)";
    if (name) text += " (" + *name + ")";
    text += ": " + message;
    if (value) text += valueIsText ? ": \"" + *value + "\"" : ": " + *value;
    return text;
}

} // namespace

// The base is initialised before the members, so argumentText reads the strings before they are
// moved from.
InvalidArgumentError::InvalidArgumentError(std::optional<std::string> name, std::string message,
                                           std::optional<std::string> value, bool valueIsText)
    : ZenPlotException(argumentText(name, message, value, valueIsText)),
      name_(std::move(name)), message_(std::move(message)), value_(std::move(value)) {}

InvalidArgumentError InvalidArgumentError::withMessage(std::string message) {
    return InvalidArgumentError(std::nullopt, std::move(message));
}

StateError::StateError(std::string message)
    : ZenPlotException("Bad state: " + message), message_(std::move(message)) {}

DomainValidationException::DomainValidationException(std::string message)
    : ZenPlotException("DomainValidationException: " + message), message_(std::move(message)) {}

} // namespace zp
