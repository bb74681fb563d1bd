#pragma once

#include <QString>

#include <concepts>
#include <exception>
#include <optional>
#include <stdexcept>
#include <utility>

namespace zp {

// The state of an asynchronous provider: loading, data or error. While a reload runs the
// last data stays at hand, so screens need not fall back to defaults in between.
template <class T> class AsyncValue {
public:
    enum class State { loading, data, error };

    static AsyncValue loading(std::optional<T> previous = std::nullopt) {
        return AsyncValue(State::loading, std::move(previous), nullptr);
    }
    static AsyncValue data(T value) { return AsyncValue(State::data, std::move(value), nullptr); }
    static AsyncValue error(std::exception_ptr error, std::optional<T> previous = std::nullopt) {
        return AsyncValue(State::error, std::move(previous), std::move(error));
    }

    State state() const { return state_; }
    bool isLoading() const { return state_ == State::loading; }
    bool hasData() const { return state_ == State::data; }
    bool hasError() const { return state_ == State::error; }

    // The data; throws the stored error, or std::logic_error while loading.
    const T& value() const {
        if (hasData()) return *value_;
        if (error_) std::rethrow_exception(error_);
        throw std::logic_error("AsyncValue is still loading");
    }
    // The data, or during a reload or after a failed one the data before it.
    const std::optional<T>& valueOrPrevious() const { return value_; }
    std::exception_ptr error() const { return error_; }
    QString errorText() const {
        if (!error_) return {};
        try {
            std::rethrow_exception(error_);
        } catch (const std::exception& e) {
            return QString::fromUtf8(e.what());
        } catch (...) {
            return QStringLiteral("unknown error");
        }
    }

    // Two errors never compare equal: each failure is news to its readers.
    bool operator==(const AsyncValue& other) const
        requires std::equality_comparable<T>
    {
        if (state_ != other.state_ || hasError()) return false;
        return value_ == other.value_;
    }

private:
    AsyncValue(State s, std::optional<T> v, std::exception_ptr e)
        : state_(s), value_(std::move(v)), error_(std::move(e)) {}

    State state_;
    std::optional<T> value_;
    std::exception_ptr error_;
};

} // namespace zp
