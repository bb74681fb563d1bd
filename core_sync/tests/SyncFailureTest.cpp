/*
 * Checks how errors from syncing, pairing and discovery are sorted into SyncFailure classes. The
 * first test provokes real failures of the LAN client on loopback and passes what it throws to the
 * classifier. The second feeds it hand-made exceptions from a table, then walks the enum to check
 * that serverKindOf and classifySyncFailure agree in both directions.
 */
#include "core_sync/SyncFailure.h"

#include "core_sync/LanDiscovery.h"
#include "core_sync/PairingService.h"
#include "core_sync/SyncClient.h"
#include "core_sync/SyncEngine.h"
#include "core_sync/tests/LanTestSupport.h"
#include "tests/support/LocalHttpServer.h"

#include <gtest/gtest.h>

#include <system_error>

namespace zp {
namespace {

// Waits for the future, lets result() rethrow and returns the exception as a pointer, which keeps
// it alive after the catch block. A future that ends with a value records a test failure and gives
// null.
template <class T> std::exception_ptr failureOf(const QFuture<T>& future) {
    EXPECT_TRUE(test::awaitFuture(future));
    try {
        future.result();
    } catch (...) {
        return std::current_exception();
    }
    ADD_FAILURE() << "no failure";
    return nullptr;
}

// What the LAN client really throws, on loopback: no listener, a silent peer, an error page.
TEST(SyncFailure, TheLanClientsFailuresAreTold) {
    QCoreApplication& app = test::eventLoopApp();
    (void)app;
    // The client takes its timers from this factory, so a timeout happens when the test fires it
    // and no real time has to pass.
    test::ManualTimers timers;
    SyncClient client{timers.factory()};
    test::LocalHttpServer peer;
    const Bytes key(32, 5);
    EXPECT_EQ(classifySyncFailure(failureOf(client.sync({}, "dev-a", "127.0.0.1", {}, test::closedPort(), key))),
              SyncFailure::unreachable);
    // Something did answer here, so the failure is a refusal and not an unreachable peer, even
    // though the body is no sync reply.
    peer.route("/zenplot/sync", test::LocalHttpResponse{500, "<html>oops</html>", "text/html"});
    EXPECT_EQ(classifySyncFailure(failureOf(client.sync({}, "dev-a", "127.0.0.1", {}, peer.port(), key))),
              SyncFailure::refused);
    peer.route("/zenplot/sync", test::LocalHttpResponse{.hang = true});
    // Not passed to failureOf yet: the future ends only after the timers fire, and waiting for it
    // first would get nowhere.
    auto silent = client.sync({}, "dev-a", "127.0.0.1", {}, peer.port(), key);
    // fireAll can only reach timers that are already waiting, so the client must have armed its
    // timeout before the next step.
    ASSERT_TRUE(test::spinUntil([&] { return !peer.requests().empty() && !timers.waiting().empty(); }));
    timers.fireAll();
    EXPECT_EQ(classifySyncFailure(failureOf(silent)), SyncFailure::timeout);
}

TEST(SyncFailure, EveryOtherErrorHasItsClass) {
    // The exception type matters as much as the condition: a refused connection as a system_error
    // is unreachable, while a channel exception of kind unreachable is serverUnreachable. Pairing
    // errors are told apart by their code. A run exception, a plain runtime error, a thrown int
    // and a null pointer all end as other.
    const std::vector<std::pair<std::exception_ptr, SyncFailure>> cases = {
        {std::make_exception_ptr(std::system_error(std::make_error_code(std::errc::connection_refused))),
         SyncFailure::unreachable},
        {std::make_exception_ptr(SyncChannelException(SyncErrorKind::unauthorized, "401", 401)),
         SyncFailure::serverUnauthorized},
        {std::make_exception_ptr(SyncChannelException(SyncErrorKind::forbidden, "403")), SyncFailure::serverForbidden},
        {std::make_exception_ptr(SyncChannelException(SyncErrorKind::notFound, "404")), SyncFailure::serverNotFound},
        {std::make_exception_ptr(SyncChannelException(SyncErrorKind::insufficientStorage, "507")),
         SyncFailure::serverFull},
        {std::make_exception_ptr(SyncChannelException(SyncErrorKind::timeout, "slow")), SyncFailure::serverTimeout},
        {std::make_exception_ptr(SyncChannelException(SyncErrorKind::unreachable, "dns")),
         SyncFailure::serverUnreachable},
        {std::make_exception_ptr(SyncChannelException(SyncErrorKind::protocol, "xml")), SyncFailure::serverProtocol},
        {std::make_exception_ptr(PairingException("bad_machine_code", "")), SyncFailure::badMachineCode},
        {std::make_exception_ptr(PairingException("bad_password", "")), SyncFailure::badPassword},
        {std::make_exception_ptr(PairingException("bad_version", "")), SyncFailure::badVersion},
        {std::make_exception_ptr(PairingException("rate_limited", "")), SyncFailure::pairingRefused},
        {std::make_exception_ptr(DiscoveryException(DiscoveryFailureKind::bindFailed, "")), SyncFailure::discoveryBind},
        {std::make_exception_ptr(DiscoveryException(DiscoveryFailureKind::broadcastDisabled, "")),
         SyncFailure::discoveryBroadcast},
        {std::make_exception_ptr(DiscoveryException(DiscoveryFailureKind::sendFailed, "")), SyncFailure::discoverySend},
        {std::make_exception_ptr(SyncRunException("peer_busy", "")), SyncFailure::other},
        {std::make_exception_ptr(std::runtime_error("disk I/O error")), SyncFailure::other},
        {std::make_exception_ptr(42), SyncFailure::other},
        {nullptr, SyncFailure::other},
    };
    for (const auto& [error, expected] : cases) EXPECT_EQ(classifySyncFailure(error), expected) << toString(expected);
    // The server's classes and only those carry the channel's kind.
    for (const auto& member : EnumTraits<SyncFailure>::entries) {
        // The rfind call starts at position 0 and so tests for the prefix "server". A new
        // enumerator with that prefix fails here until serverKindOf knows it, and so does one
        // without the prefix that has a kind.
        const auto kind = serverKindOf(member.value);
        EXPECT_EQ(kind.has_value(), std::string(member.name).rfind("server", 0) == 0) << member.name;
        if (kind) {
            // The message is empty, so the class has to follow from the kind alone, and each kind
            // must lead back to the member it came from.
            EXPECT_EQ(classifySyncFailure(SyncChannelException(*kind, {})), member.value);
        }
    }
}

} // namespace
} // namespace zp
