#pragma once

#include "core_db/sql/SqlValue.h"

#include <concepts>
#include <optional>
#include <stdexcept>
#include <type_traits>

namespace zp {

// One column of an insert/update record: absent (left alone), NULL, or a value.
template <class T> class Field {
public:
    Field() = default;
    Field(std::nullopt_t) : state_(State::Null) {}
    Field(const std::optional<T>& v) : state_(v ? State::Value : State::Null), value_(v ? *v : T{}) {}
    template <class U>
        requires std::constructible_from<T, U&&> && (!std::same_as<std::remove_cvref_t<U>, Field>) &&
                 (!std::same_as<std::remove_cvref_t<U>, std::nullopt_t>) &&
                 (!std::same_as<std::remove_cvref_t<U>, std::optional<T>>)
    Field(U&& v) : state_(State::Value), value_(std::forward<U>(v)) {}

    static Field absent() { return Field(); }

    bool present() const { return state_ != State::Absent; }
    bool isNull() const { return state_ == State::Null; }
    bool hasValue() const { return state_ == State::Value; }
    const T& value() const {
        if (state_ != State::Value) throw std::logic_error("field holds no value");
        return value_;
    }
    // nullopt when absent; a NULL SqlValue when null.
    std::optional<SqlValue> toSql() const {
        if (state_ == State::Absent) return std::nullopt;
        if (state_ == State::Null) return SqlValue{};
        return zp::toSql(value_);
    }
    bool operator==(const Field&) const = default;

private:
    enum class State { Absent, Null, Value };
    State state_ = State::Absent;
    T value_{};
};

// An argument of an insert constructor that must be given: it has no default constructor,
// so leaving it out of the designated initializer does not compile.
template <class T> struct Required {
    template <class U>
        requires std::constructible_from<T, U&&>
    Required(U&& v) : value(std::forward<U>(v)) {}
    T value;
};

} // namespace zp
