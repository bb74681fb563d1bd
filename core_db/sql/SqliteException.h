#pragma once

#include "core_domain/Errors.h"

namespace zp {

// An error reported by SQLite itself (constraint violations among them).
class SqliteException : public ZenPlotException {
public:
    SqliteException(int extendedCode, const std::string& message, const std::string& sql = {});
    int resultCode() const { return extendedCode_ & 0xff; }
    int extendedCode() const { return extendedCode_; }
    const std::string& sqliteMessage() const { return message_; }

private:
    int extendedCode_;
    std::string message_;
};

// A record refused by the table layer before any SQL ran.
class InvalidDataException : public ZenPlotException {
public:
    explicit InvalidDataException(const std::string& text) : ZenPlotException(text) {}
};

} // namespace zp
