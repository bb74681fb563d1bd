#pragma once

#include <optional>
#include <stdexcept>
#include <string>

namespace zp {

// Base of every error the program raises on purpose; what() is the text screens show.
class ZenPlotException : public std::runtime_error {
public:
    explicit ZenPlotException(const std::string& text) : std::runtime_error(text) {}
};

// Bad input, refused before any database work.
class InvalidArgumentError : public ZenPlotException {
public:
    // Rejected values print as given; text values are quoted by the caller's choice of overload.
    InvalidArgumentError(std::optional<std::string> name, std::string message,
                         std::optional<std::string> value = std::nullopt, bool valueIsText = true);
    static InvalidArgumentError withMessage(std::string message);

    const std::optional<std::string>& name() const { return name_; }
    const std::string& message() const { return message_; }
    const std::optional<std::string>& value() const { return value_; }

private:
    std::optional<std::string> name_;
    std::string message_;
    std::optional<std::string> value_;
};

// A missing or deleted row, or a change the row's state forbids.
class StateError : public ZenPlotException {
public:
    explicit StateError(std::string message);
    const std::string& message() const { return message_; }

private:
    std::string message_;
};

// A domain rule refused a value; what() is "DomainValidationException: " and the message.
class DomainValidationException : public ZenPlotException {
public:
    explicit DomainValidationException(std::string message);
    const std::string& message() const { return message_; }

private:
    std::string message_;
};

} // namespace zp
