#pragma once

#include "tests/support/AwaitFuture.h"
#include "tests/support/CoreApp.h"

#include <QCoreApplication>
#include <QFuture>

#include <gtest/gtest.h>

#include <chrono>

namespace zp::test {

// Sockets and network replies need an application object; one is made for the whole binary.
inline void ensureEventLoopApp() { (void)ensureCoreApplication(); }

// Runs the event loop until the future is done and gives its result (rethrowing its failure).
template <class T> T awaitResult(QFuture<T> future, std::chrono::milliseconds limit = std::chrono::seconds(30)) {
    ensureEventLoopApp();
    if (!awaitFuture(future, limit)) throw std::runtime_error("future did not finish in time");
    if constexpr (std::is_void_v<T>) future.waitForFinished();
    else return future.result();
}

} // namespace zp::test
