#pragma once

#include <QFuture>
#include <QPromise>

#include <exception>
#include <optional>
#include <type_traits>
#include <utility>

namespace zp {

// A call that threw before it could hand out its future fails the same way as the future would.
template <class T, class F> QFuture<T> startedFuture(F&& call) {
    try {
        return std::forward<F>(call)();
    } catch (...) {
        return QtFuture::makeExceptionalFuture<T>(std::current_exception());
    }
}

// What a finished future failed with, else null; its value goes to out.
template <class T> std::exception_ptr failureOf(const QFuture<T>& done, std::optional<T>& out) {
    try {
        out = done.result();
        return nullptr;
    } catch (...) {
        return std::current_exception();
    }
}
inline std::exception_ptr failureOf(QFuture<void> done) {
    try {
        done.waitForFinished();
        return nullptr;
    } catch (...) {
        return std::current_exception();
    }
}

// The promise gets work's value, or what it threw; then it is finished.
template <class T, class F> void fulfil(QPromise<T>& promise, F&& work) {
    try {
        if constexpr (std::is_void_v<T>) std::forward<F>(work)();
        else promise.addResult(std::forward<F>(work)());
    } catch (...) {
        promise.setException(std::current_exception());
    }
    promise.finish();
}

} // namespace zp
