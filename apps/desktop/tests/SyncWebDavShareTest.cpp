// Two devices, each with its own database and WebDAV cards, pairing and syncing through one
// real WebDAV share (rclone on loopback).

#include "apps/desktop/src/state/DataProviders.h"
#include "apps/desktop/tests/SyncWebDavTestSupport.h"
#include "core_data/repositories/ZenPlotRepositories.h"
#include "core_sync/tests/WebDavServers.h"
#include "tests/support/AwaitFuture.h"

#include <gtest/gtest.h>

#include <set>

namespace zp::test {
namespace {

std::set<std::string> openTodos(WebDavHost& h) {
    std::set<std::string> out;
    for (const auto& todo : h.f.container->read(repositoriesProvider)->todo.listOpen()) out.insert(todo.title);
    return out;
}

SyncRunResult syncWith(WebDavHost& h, const std::string& peerId) {
    const auto peer = h.f.container->read(peerStoreProvider)->findById(peerId);
    EXPECT_TRUE(peer) << peerId;
    if (!peer) return {};
    auto run = h.f.container->read(syncEngineProvider)->syncWithPeer(*peer);
    EXPECT_TRUE(awaitFuture(run, std::chrono::seconds(60)));
    return run.result();
}

TEST(SyncWebDavShare, TwoDevicesSaveSettingsPairAndSyncBothWays) {
    if (!QFile::exists(RcloneServer::program)) GTEST_SKIP() << "rclone is not installed";
    RcloneServer server;
    ASSERT_TRUE(server.failure().empty()) << server.failure();
    WebDavHost a(""), b("", AppLocalizations::en(), false, 50);
    ASSERT_NE(a.deviceId, b.deviceId);
    const QString root = server.root().toString();
    const QString user = QString::fromStdString(server.user);
    const QString password = QString::fromStdString(server.password);

    auto fill = [&](WebDavHost& h, WebDavHost& other) {
        h.type("sync-webdav-endpoint", root);
        h.type("sync-webdav-user", user);
        h.type("sync-webdav-password", password);
        h.type("sync-webdav-peer-code", QString::fromStdString(other.machineCode));
    };
    for (auto [h, other] : {std::pair{&a, &b}, std::pair{&b, &a}}) {
        fill(*h, *other);
        h->press("sync-webdav-test");
        ASSERT_TRUE(h->settled());
        EXPECT_EQ(h->notice("sync-webdav-test-notice"), "Connected — the server is readable and writable.");
        h->press("sync-webdav-save");
        EXPECT_EQ(h->notice("sync-webdav-config-notice"),
                  "Settings saved — but this device is not paired yet, so syncing is not available.");
    }
    // Each sees the other on the share, never itself; the probe takes the password as typed.
    a.type("sync-webdav-password", password);
    a.press("sync-webdav-scan");
    ASSERT_TRUE(a.settled());
    EXPECT_EQ(a.state().foundCodes(), (std::vector<QString>{QString::fromStdString(b.machineCode)}));

    auto pair = [&](WebDavHost& h) {
        h.type("sync-webdav-password", password); // a save cleared it
        h.type("sync-webdav-pair-password", "shared pairing words");
        h.press("sync-webdav-pair");
        EXPECT_TRUE(h.settled());
        return h.notice("sync-webdav-pair-notice");
    };
    EXPECT_EQ(pair(a), "Machine code format is invalid, expected ABCD-EFGH-IJKL-MNOP");
    EXPECT_EQ(a.get<QLineEdit>("sync-webdav-pair-password")->text(), "shared pairing words");
    EXPECT_EQ(pair(b), "Paired — you can sync now.");
    EXPECT_EQ(pair(a), "Paired — you can sync now.");
    for (WebDavHost* h : {&a, &b}) {
        EXPECT_TRUE(h->get<QLineEdit>("sync-webdav-pair-password")->text().isEmpty());
        EXPECT_TRUE(h->get<QLineEdit>("sync-webdav-password")->text().isEmpty());
        EXPECT_EQ(h->state().rememberedPassword(), password);
        EXPECT_EQ(h->notice("sync-webdav-config-notice"), "");
    }
    // The placeholder became the paired row: one peer, with a key, under the real id.
    const auto peersOfA = a.f.container->read(peerStoreProvider)->listPeers();
    ASSERT_EQ(peersOfA.size(), 1u);
    EXPECT_EQ(peersOfA[0].id, b.deviceId);
    EXPECT_EQ(peersOfA[0].transport, "webdav");
    EXPECT_FALSE(peersOfA[0].secretHash.empty());

    a.f.container->read(repositoriesProvider)->todo.create("from a");
    b.f.container->read(repositoriesProvider)->todo.create("from b");
    syncWith(a, b.deviceId);
    syncWith(b, a.deviceId);
    syncWith(a, b.deviceId);
    const std::set<std::string> both{"from a", "from b"};
    EXPECT_EQ(openTodos(a), both);
    EXPECT_EQ(openTodos(b), both);

    for (WebDavHost* h : {&a, &b}) EXPECT_FALSE(h->databaseHolds(server.password));
}

} // namespace
} // namespace zp::test
