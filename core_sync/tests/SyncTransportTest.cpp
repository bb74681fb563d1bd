/*
 * Pins the text of a channel failure and the order of the error kinds: what() is compared in full
 * with and without the optional status and address, then the enum's printed form and its first and
 * last members are checked.
 */
#include "core_sync/SyncTransport.h"

#include <gtest/gtest.h>

namespace zp {
namespace {

TEST(SyncTransportTypes, ChannelFailureTextForms) {
    const SyncChannelException notFound(SyncErrorKind::notFound, "同步文件夹不存在", 404,
                                        "https://dav.example.com/zenplot/");
    EXPECT_STREQ(notFound.what(),
                 "SyncChannelException(notFound): 同步文件夹不存在 [HTTP 404] https://dav.example.com/zenplot/");
    EXPECT_EQ(SyncChannelException(SyncErrorKind::timeout, "超时").what(), std::string("SyncChannelException(timeout): 超时"));
    // Status and address are independent: without a status, the address follows the message
    // directly.
    EXPECT_EQ(SyncChannelException(SyncErrorKind::unreachable, "x", std::nullopt, "http://10.0.0.2:41338").what(),
              std::string("SyncChannelException(unreachable): x http://10.0.0.2:41338"));

    // toString prefixes the enum's name, while what() above shows the bare kind.
    EXPECT_EQ(toString(SyncErrorKind::insufficientStorage), "SyncErrorKind.insufficientStorage");
    EXPECT_EQ(members<SyncErrorKind>().front(), SyncErrorKind::unauthorized);
    EXPECT_EQ(members<SyncErrorKind>().back(), SyncErrorKind::protocol);
}

} // namespace
} // namespace zp
