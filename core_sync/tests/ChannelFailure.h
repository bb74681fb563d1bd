#pragma once

#include "core_sync/SyncTransport.h"
#include "tests/support/AwaitFuture.h"

#include <gtest/gtest.h>

namespace zp::test {

// The channel failure the future finished with; a test failure when it finished otherwise.
template <class T>
SyncChannelException channelFailureOf(const QFuture<T>& future, std::chrono::milliseconds limit = std::chrono::seconds(60)) {
    EXPECT_TRUE(awaitFuture(future, limit));
    try {
        future.result();
    } catch (const SyncChannelException& e) {
        return e;
    }
    ADD_FAILURE() << "no channel failure";
    return SyncChannelException(SyncErrorKind::protocol, "none");
}

} // namespace zp::test
