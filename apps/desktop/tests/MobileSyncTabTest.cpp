// The phone's sync tab against real desktops on loopback: discovery on a port of the test's own,
// a desktop sync page serving LAN pairing and sync, pairing links from a fake phone host and a
// real WebDAV share.

#include "apps/desktop/src/phone/MobileSyncTab.h"
#include "apps/desktop/src/features/sync/SyncPage.h"
#include "apps/desktop/src/platform/DeepLinks.h"
#include "apps/desktop/tests/MobileSyncTestSupport.h"
#include "apps/desktop/tests/SyncPageTestSupport.h"
#include "apps/desktop/tests/SyncWebDavTestSupport.h"
#include "core_sync/LocalSyncServer.h"
#include "core_sync/ScanPairLink.h"
#include "core_sync/tests/WebDavServers.h"
#include "embedding/MethodChannel.h"
#include "tests/support/AwaitFuture.h"

#include <QLabel>
#include <QLineEdit>
#include <QPromise>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

using namespace zp;
using namespace zp::test;

namespace {

// Who answers a probe of the port, asked from outside the tab.
std::vector<DiscoveredDevice> answering(quint16 port) {
    auto scan = discoverLanDevices(std::chrono::milliseconds(300), loopbackDiscovery(port, "127.0.0.1"));
    // A function that returns a value cannot use ASSERT, so a scan that does not end is reported
    // here and the code goes on to return an empty list.
    EXPECT_TRUE(awaitFuture(scan));
    // result() needs a stored result, so the future is asked first whether it is finished and
    // holds one. An empty list by itself therefore means either no answer or no result; the
    // expectation above tells the two apart.
    return scan.isFinished() && scan.resultCount() ? scan.result() : std::vector<DiscoveredDevice>{};
}

// A desktop whose sync page serves on loopback with a pairing password set.
struct Desktop : SyncDevice {
    // The steps go through the page's own fields and buttons: name, password, then the server on a
    // free port. The checks are EXPECT because ASSERT cannot be used in a constructor; a desktop
    // that failed to start shows up again in the test that uses it.
    explicit Desktop(const char* name) {
        open();
        type("sync-display-name", name);
        click("sync-display-name-save");
        setPassword("desk words");
        startServer(freeTcpPort());
        EXPECT_TRUE(state().serverRunning());
        EXPECT_TRUE(state().responderRunning());
    }
    // True once its responder has answered since before.
    std::function<bool()> answeredSince() {
        // The count is taken when this is called, not when the predicate runs, so call it before
        // the scan whose answer is awaited. With 2 answers so far, the predicate turns true at the
        // third. It captures the counter and the number, not this object.
        const int before = *discovery.answers;
        auto answers = discovery.answers;
        return [answers, before] { return *answers > before; };
    }
};

TEST(MobileSyncCodes, NormalizeValidateAndClock) {
    // Case is raised and everything that is not a letter or digit is dropped: spaces, dash,
    // underscore and exclamation mark go, sixteen letters stay.
    EXPECT_EQ(normalizeMobileMachineCode(" abcd-efgh ijkl_mnop!"), "ABCDEFGHIJKLMNOP");
    struct Case {
        const char* code;
        bool valid;
    };
    // Letters and the digits 2 to 7 count. The codes ending in 0, 1, 8 and 9 are sixteen
    // characters long, so they fail for the digit and not for the length; the next ones fail with
    // 15 and 17 characters. The last one keeps 15 after its first letter is dropped.
    for (const Case& c : {Case{"abcd-efgh-ijkl-mnop", true}, Case{"ABCD EFGH 2345 67AA", true},
                          Case{"ABCD-EFGH-IJKL-MNO0", false}, Case{"ABCD-EFGH-IJKL-MNO1", false},
                          Case{"ABCD-EFGH-IJKL-MNO8", false}, Case{"ABCD-EFGH-IJKL-MNO9", false},
                          Case{"ABCD-EFGH-IJKL-MNO", false}, Case{"ABCD-EFGH-IJKL-MNOPQ", false}, Case{"", false},
                          // A letter outside A-Z is dropped, not counted.
                          Case{"ÄBCD-EFGH-IJKL-MNOP", false}})
        EXPECT_EQ(isValidMobileMachineCode(QString::fromUtf8(c.code)), c.valid) << c.code;
    EXPECT_EQ(mobileSyncClock(QDateTime(QDate(2025, 3, 4), QTime(9, 5))), "09:05");
    // Seconds are cut off, not rounded: 23:59:59 stays 23:59 and does not become 00:00.
    EXPECT_EQ(mobileSyncClock(QDateTime(QDate(2025, 3, 4), QTime(23, 59, 59))), "23:59");
    EXPECT_EQ(mobileSyncClock(QDateTime(QDate(2025, 3, 4), QTime(0, 0))), "00:00");
}

TEST(MobileSyncTab, OwnResponderLivesWithTheTabAndAScanOfItselfFindsNoDesktop) {
    const quint16 port = freeUdpPort();
    Phone phone;
    phone.open(loopbackDiscovery(port, "127.0.0.1"));
    // The responder comes up some time after the tab opens, so the probe below has to wait for it
    // or it could find nobody.
    ASSERT_TRUE(phone.await([&] { return phone.state().responderRunning(); }));
    EXPECT_EQ(phone.shown("mobile-sync-discovery-error"), nullptr);
    EXPECT_EQ(phone.text("mobile-sync-peers-empty"), "No paired desktop yet. Scan and pair one above.");
    EXPECT_EQ(phone.shown("mobile-sync-status"), nullptr);
    // With no paired desktop there is nothing to sync with, so the button is disabled.
    EXPECT_FALSE(phone.find<QPushButton>("mobile-sync-now")->isEnabled());

    const auto seen = answering(port);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].deviceId, phone.id());
    EXPECT_EQ(seen[0].name, "ZenPlot");
    // Port 0 is how a device says that it serves nothing; the phone can be seen but not paired
    // with directly.
    EXPECT_EQ(seen[0].httpPort, 0);
    EXPECT_EQ(seen[0].machineCode, localMachineCode(phone.id()));

    phone.press("mobile-sync-scan");
    // These checks run right after the press, without a wait in between, so the scanning state
    // must be set by the press itself.
    EXPECT_EQ(phone.find<QPushButton>("mobile-sync-scan")->text(), "Scanning…");
    EXPECT_FALSE(phone.find<QPushButton>("mobile-sync-scan")->isEnabled());
    EXPECT_NE(phone.shown("mobile-sync-scan-progress"), nullptr);
    ASSERT_TRUE(phone.await([&] { return !phone.state().scanning(); }));
    // The probe from outside did get an answer from this phone, yet its own list stays empty: the
    // tab does not offer the phone to itself.
    EXPECT_TRUE(phone.state().devices().empty());
    EXPECT_EQ(phone.text("mobile-sync-empty"), "No desktop found. Make sure it is running and on the same Wi-Fi.");
    EXPECT_EQ(phone.shown("mobile-sync-scan-progress"), nullptr);
    EXPECT_EQ(phone.find<QPushButton>("mobile-sync-scan")->text(), "Scan");

    // The pointer is cleared along with the deletion, so nothing in the fixture can reach the dead
    // tab. The probe after it shows that the responder ended with the tab.
    delete phone.tab;
    phone.tab = nullptr;
    EXPECT_TRUE(answering(port).empty());
}

TEST(MobileSyncTab, DiscoveryThatCannotBindShowsBothFailures) {
    // Every socket refuses its bind: the responder does not start and the scan cannot begin.
    struct Refusing : DiscoverySocket {
        // The refused bind is what the test is about; the other members do nothing and are there
        // to complete the interface.
        bool bind(const QHostAddress&, quint16) override { return false; }
        bool enableBroadcast() override { return false; }
        bool send(const QByteArray&, const QHostAddress&, quint16) override { return false; }
        void setReadHandler(ReadHandler) override {}
        void drain() override {}
        quint16 localPort() const override { return 0; }
        std::string errorString() const override { return "refused"; }
        void close() override {}
    };
    DiscoveryNetwork net = loopbackDiscovery(freeUdpPort(), "127.0.0.1");
    // Only the socket factory is replaced, the rest of the loopback network stays. It hands out a
    // new refusing socket per call, so the responder and the scan run into the same refusal
    // separately.
    net.sockets = [] { return std::make_unique<Refusing>(); };
    Phone phone;
    phone.open(net);
    ASSERT_TRUE(phone.await([&] { return phone.state().discoveryUnavailable(); }));
    EXPECT_EQ(phone.text("mobile-sync-discovery-error"), "LAN discovery is unavailable; other devices cannot see this one.");
    EXPECT_FALSE(phone.state().responderRunning());
    // The helper's true does not mean that a scan worked, as this one could not start. The error
    // text below is what tells.
    ASSERT_TRUE(phone.scan());
    EXPECT_EQ(phone.text("mobile-sync-scan-error"), "The discovery port is in use, so the scan cannot start.");
    // A scan that never began must not claim that it found no desktop, so the error stands without
    // the empty text.
    EXPECT_EQ(phone.shown("mobile-sync-empty"), nullptr);
}

TEST(MobileSyncTab, PairChecksCodeAndDeviceBeforeAskingAnyone) {
    const quint16 port = freeUdpPort();
    // Another phone: it can be discovered but serves nothing.
    DiscoveryResponder pad("pad-device", localMachineCode("pad-device"), "Pad", 0, loopbackDiscovery(port, "127.0.0.1"));
    pad.start();
    Phone phone;
    phone.open(loopbackDiscovery(port, "127.0.0.2"));

    struct Case {
        const char* code;
        const char* message;
    };
    // The form of the code is checked before the picked device. No device is picked in these three
    // cases: the well-formed code gets as far as the device message, while the ones with a 0 or a
    // 9 stop at the code message.
    for (const Case& c : {Case{"abcd-efgh-ijkl-mnop", "Pick a desktop from the scan result first."},
                          Case{"abcd-efgh-ijkl-mn0p", "Machine code must be 16 letters/digits."},
                          Case{"abcd-efgh-ijkl-mn9p", "Machine code must be 16 letters/digits."}}) {
        phone.type("mobile-sync-machine-code", c.code);
        phone.press("mobile-sync-pair");
        // Read straight after the press: a refusal on the phone itself leaves no pairing under
        // way, so there is nothing to wait for.
        EXPECT_FALSE(phone.state().pairing()) << c.code;
        EXPECT_EQ(phone.text("mobile-sync-pair-error"), c.message) << c.code;
    }
    // Typed letters become capitals.
    QLineEdit* code = phone.find<QLineEdit>("mobile-sync-machine-code");
    code->clear();
    // Real key events are sent instead of setting the text, so the input passes through the
    // field's own handling. The field and the state behind it must both end up with the capitals.
    QTest::keyClicks(code, "ab-c");
    EXPECT_EQ(code->text(), "AB-C");
    EXPECT_EQ(phone.state().machineCodeField, "AB-C");

    ASSERT_TRUE(phone.scan());
    ASSERT_EQ(phone.state().devices().size(), 1u);
    const QString card = QStringLiteral("mobile-sync-device-pad-device");
    EXPECT_EQ(phone.text(card + "-title"), "Pad");
    // A device with port 0 is listed by its address alone; one that serves has its port after the
    // address.
    EXPECT_EQ(phone.text(card + "-line"), QString::fromStdString(localMachineCode("pad-device")) + " · 127.0.0.1");
    EXPECT_EQ(phone.text("mobile-sync-discovery-only-pad-device"), "Discoverable only; direct pairing is not supported.");
    phone.tap(card);
    // Tapping the card picks the device and also fills in its code, so the next press passes both
    // earlier checks and reaches the one for a device that serves nothing.
    EXPECT_EQ(phone.field("mobile-sync-machine-code"), QString::fromStdString(localMachineCode("pad-device")));
    phone.press("mobile-sync-pair");
    EXPECT_FALSE(phone.state().pairing());
    EXPECT_EQ(phone.text("mobile-sync-pair-error"), "Discoverable only; direct pairing is not supported.");
    // The peer table itself is read here, not the tab's list, to show that the refusal stored
    // nothing.
    EXPECT_TRUE(phone.container.read(peerStoreProvider)->listPeers().empty());
    // A later scan keeps the picked device.
    pad.stop();
    ASSERT_TRUE(phone.scan());
    // The second scan ran with the other phone stopped and did not list it, so the picked device
    // has to be kept apart from the list of results.
    EXPECT_TRUE(phone.state().selectedDevice().has_value());
    // Shown outcomes follow a change of language.
    phone.window.scope->setLocalizations(AppLocalizations::zh());
    settle();
    // This error dates from the press before the last scan. It is still shown, now in the new
    // language, next to the empty text of that later scan.
    EXPECT_EQ(phone.text("mobile-sync-pair-error"), "该设备仅可被发现，不支持直连配对。");
    EXPECT_EQ(phone.find<QPushButton>("mobile-sync-scan")->text(), "扫描");
    EXPECT_EQ(phone.text("mobile-sync-empty"), "没有发现电脑。请确认电脑端已启动并在同一 Wi-Fi 下。");
}

TEST(MobileSyncTab, PairsWithADesktopSyncsAndFallsBackToTheFirstPeer) {
    Desktop desk("Desk");
    Phone phone;
    // Device ids come from the clock: the desktop's first, then the phone's a moment later.
    desk.id();
    // The step of one millisecond keeps the two ids apart. The check after it guards the rest of
    // the test, which tells the devices apart by id.
    phone.clock.advanceMillis(1);
    ASSERT_NE(phone.id(), desk.id());
    // answeredSince() is evaluated here, before the scan, so answers the desktop gave earlier do
    // not count for it.
    phone.open(loopbackDiscovery(desk.discovery.port, "127.0.0.2", desk.answeredSince()));
    ASSERT_TRUE(phone.await([&] { return phone.state().responderRunning(); }));

    ASSERT_TRUE(phone.scan());
    ASSERT_EQ(phone.state().devices().size(), 1u);
    const QString card = QStringLiteral("mobile-sync-device-") + QString::fromStdString(desk.id());
    EXPECT_EQ(phone.text(card + "-title"), "Desk");
    EXPECT_EQ(phone.text(card + "-line"), QString::fromStdString(desk.state().machineCode()) + " · 127.0.0.1:" +
                                              QString::number(desk.state().serverPort()));
    phone.tap(card);

    // The tap has filled in the right code, so the password alone is wrong. The refusal comes from
    // the desktop, which is why this press has to be awaited, unlike the checks made on the phone.
    phone.type("mobile-sync-password", "wrong words");
    phone.press("mobile-sync-pair");
    EXPECT_EQ(phone.find<QPushButton>("mobile-sync-pair")->text(), "Pairing…");
    ASSERT_TRUE(phone.await([&] { return !phone.state().pairing(); }));
    EXPECT_EQ(phone.text("mobile-sync-pair-error"), "Wrong password.");
    EXPECT_TRUE(phone.state().peers().empty());

    // The code as a user might type it: lower case, dashes.
    phone.type("mobile-sync-machine-code", QString::fromStdString(desk.state().machineCode()).toLower());
    phone.type("mobile-sync-password", "desk words");
    phone.press("mobile-sync-pair");
    ASSERT_TRUE(phone.await([&] { return !phone.state().pairing(); }));
    EXPECT_EQ(phone.shown("mobile-sync-pair-error"), nullptr);
    ASSERT_EQ(phone.state().peers().size(), 1u);
    // Nobody tapped a peer: the first one stored becomes the selected one by itself.
    EXPECT_EQ(phone.state().selectedPeer()->id, desk.id());
    EXPECT_EQ(phone.state().peers()[0].displayName, "Desk");
    // A LAN pairing leaves the typed password in its field, while a WebDAV pairing empties its
    // password fields.
    EXPECT_EQ(phone.field("mobile-sync-password"), "desk words");
    // The code is taken from the stored peer, as the field holds the lower-case text typed above.
    const QString code = QString::fromStdString(phone.state().peers()[0].machineCode);
    EXPECT_EQ(phone.text("mobile-sync-status-peer"), "Desk · " + code);
    EXPECT_EQ(phone.text("mobile-sync-status-last"), "Never synced");
    EXPECT_EQ(phone.text("mobile-sync-status-applied"), "0 records applied");

    desk.addTodo("from the desk");
    ASSERT_TRUE(phone.find<QPushButton>("mobile-sync-now")->isEnabled());
    phone.press("mobile-sync-now");
    // The waiting state is read before any events run, so it must follow from the press at once.
    // The disabled button also keeps a second run from being started with it.
    EXPECT_EQ(phone.find<QPushButton>("mobile-sync-now")->text(), "Syncing…");
    EXPECT_FALSE(phone.find<QPushButton>("mobile-sync-now")->isEnabled());
    ASSERT_TRUE(phone.await([&] { return !phone.state().syncing(); }));
    EXPECT_FALSE(phone.state().syncFailed());
    const auto todos = phone.repos().todo.listOpen();
    ASSERT_EQ(todos.size(), 1u);
    EXPECT_EQ(todos[0].title, "from the desk");
    // One to-do may arrive as more than one record, so the test asks for at least one and builds
    // the expected text from the state's own count.
    ASSERT_GE(phone.state().lastApplied(), 1);
    EXPECT_EQ(phone.text("mobile-sync-status-last"), "Last sync 09:00");
    EXPECT_EQ(phone.text("mobile-sync-status-applied"),
              QString::number(phone.state().lastApplied()) + " records applied");
    const QString peerCard = QStringLiteral("mobile-sync-peer-") + QString::fromStdString(desk.id());
    EXPECT_EQ(phone.text(peerCard + "-line"), code + " · Last sync 09:00");

    // A second peer, picked, then removed elsewhere: the first one is the selected peer again.
    const SyncPeerRow pad = phone.container.read(pairingServiceProvider)->upsertPeerFromCredential(
        {.peerDeviceId = "pad-device", .machineCode = localMachineCode("pad-device"), .displayName = "",
         .host = "127.0.0.1", .port = 1, .sessionKey = base64Encode(Bytes(32, 7)), .salt = "salt"});
    // Written behind the tab's back: it follows the peer table, as the desktop's page does.
    settle();
    // This peer was stored with an empty name, and the card shows a substitute text instead of a
    // blank title.
    EXPECT_EQ(phone.text("mobile-sync-peer-pad-device-title"), "Unnamed desktop");
    phone.tap("mobile-sync-peer-pad-device");
    EXPECT_EQ(phone.state().selectedPeer()->id, "pad-device");
    // Both marks are checked, as picking one peer has to take the mark from the other.
    EXPECT_TRUE(phone.shown("mobile-sync-peer-pad-device-mark")->property("selected").toBool());
    EXPECT_FALSE(phone.shown(peerCard + "-mark")->property("selected").toBool());
    // The selected peer is removed through the store and not through the tab, so the tab has to
    // notice that its selection is gone and fall back to the peer that is left.
    phone.container.read(peerStoreProvider)->removePeer(pad.id);
    settle();
    ASSERT_EQ(phone.state().peers().size(), 1u);
    EXPECT_EQ(phone.state().selectedPeer()->id, desk.id());
    EXPECT_TRUE(phone.shown(peerCard + "-mark")->property("selected").toBool());
    EXPECT_EQ(phone.text("mobile-sync-status-peer"), "Desk · " + code);

    // The desktop goes away: the run fails and the last good time stays.
    desk.state().stopServer();
    phone.press("mobile-sync-now");
    // A run against a stopped server gets up to 40 seconds here in place of the helper's default
    // wait.
    ASSERT_TRUE(phone.await([&] { return !phone.state().syncing(); }, 40000));
    EXPECT_EQ(phone.text("mobile-sync-error"), "Sync failed. The desktop may be offline; try again later.");
    EXPECT_EQ(phone.text("mobile-sync-status-last"), "Last sync 09:00");
}

// The program shows its desktop sync page and its phone tab over one container: a run started on
// either screen is under way and ends on both, and peers and stored WebDAV settings are the same.
TEST(MobileSyncTab, RunsPeersAndWebDavSettingsAreTheDesktopPages) {
    Desktop desk("Desk");
    Phone phone;
    desk.id();
    phone.clock.advanceMillis(1);
    // The page gets a discovery network of its own, apart from the one the phone tab shares with
    // the desktop it scans for.
    LoopbackDiscovery own;
    SyncPageNetwork net;
    net.serverBindAddress = "127.0.0.1";
    net.discovery = own.network();
    ControlWindow deskWindow(AppLocalizations::en(), false, {900, 1600});
    // The page is built on the phone's container. That sharing is what the test rests on: two
    // screens, one set of providers and one database.
    SyncPage* page = deskWindow.add(new SyncPage(phone.container, net));
    deskWindow.show();
    // The page loads its data after it is built; its labels and buttons are not looked at before
    // that has ended.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !page->state().loading(); }, 5000));
    phone.open(loopbackDiscovery(desk.discovery.port, "127.0.0.2", desk.answeredSince()));
    settle();
    auto pageText = [&](const QString& key) {
        auto* label = page->findChild<ShellLabel*>(key);
        // A missing label and a hidden one both give an empty string, so comparing with "" means
        // that nothing is shown, not that the label exists.
        return label && label->isVisibleTo(page) ? label->text() : QString();
    };
    auto pageButton = [&](const QString& key) { return page->findChild<OutlineButton*>(key); };

    LanPairing lan;
    lan.displayName = "ZenPlot";
    lan.peerName = "Desk";
    lan.host = "127.0.0.1";
    lan.port = desk.state().serverPort();
    lan.machineCode = desk.state().machineCode();
    lan.password = "desk words";
    // Pairing goes through the service and neither screen takes part, so both have to pick up the
    // new peer from the shared data.
    auto paired = phone.container.read(pairingServiceProvider)->pairWithPeer(lan);
    ASSERT_TRUE(awaitFuture(paired));
    settle();
    const QString id = QString::fromStdString(desk.id());
    EXPECT_EQ(pageText("sync-peer-name-" + id), "Desk");
    EXPECT_EQ(phone.text("mobile-sync-peer-" + id + "-title"), "Desk");

    // Started on the phone: the page's button for that peer waits too, and both show the end.
    desk.addTodo("one");
    phone.press("mobile-sync-now");
    // The page's button is read right after the press on the phone, without a wait: both screens
    // must react to the start of the run itself.
    EXPECT_EQ(pageButton("sync-now-" + id)->text(), "Syncing…");
    EXPECT_FALSE(pageButton("sync-now-" + id)->isEnabled());
    ASSERT_TRUE(phone.await([&] { return !phone.state().syncing(); }));
    // An empty id means that no peer is being synced.
    EXPECT_EQ(page->state().syncingPeer(), "");
    // The number of records in the first run is not fixed, so it is read once and both screens
    // have to show that same number.
    const int first = static_cast<int>(phone.state().lastApplied());
    ASSERT_GE(first, 1);
    EXPECT_EQ(pageText("sync-peer-notice-" + id), QStringLiteral("Sync finished · Applied %1 · Conflicts 0").arg(first));
    EXPECT_EQ(phone.text("mobile-sync-status-applied"), QStringLiteral("%1 records applied").arg(first));
    EXPECT_EQ(phone.text("mobile-sync-status-last"), "Last sync 09:00");

    // Started on the page: the phone's button waits, and its card counts the page's run.
    desk.addTodo("two");
    desk.addTodo("three");
    // 5 × 60 × 1000 is 300000 ms, five minutes. The clock moves from 09:00 to 09:05, so the later
    // run can be told from the first by its time.
    phone.clock.advanceMillis(5 * 60 * 1000);
    pageButton("sync-now-" + id)->click();
    EXPECT_EQ(phone.find<QPushButton>("mobile-sync-now")->text(), "Syncing…");
    EXPECT_FALSE(phone.find<QPushButton>("mobile-sync-now")->isEnabled());
    ASSERT_TRUE(phone.await([&] { return page->state().syncingPeer().empty(); }));
    // Exactly 2, one for each new to-do: what the first run applied is not counted again.
    EXPECT_EQ(pageText("sync-peer-notice-" + id), "Sync finished · Applied 2 · Conflicts 0");
    EXPECT_EQ(phone.text("mobile-sync-status-applied"), "2 records applied");
    EXPECT_EQ(phone.text("mobile-sync-status-last"), "Last sync 09:05");
    EXPECT_TRUE(phone.find<QPushButton>("mobile-sync-now")->isEnabled());

    // A failed run: each screen words the same failure, the last good run stays on the phone.
    desk.state().stopServer();
    phone.press("mobile-sync-now");
    ASSERT_TRUE(phone.await([&] { return !phone.state().syncing(); }, 40000));
    EXPECT_EQ(phone.text("mobile-sync-error"), "Sync failed. The desktop may be offline; try again later.");
    EXPECT_EQ(phone.text("mobile-sync-status-last"), "Last sync 09:05");
    // The page has its own words for the failure, so the test asks only that there is a notice and
    // that it is not the one for success.
    const QString failed = pageText("sync-peer-notice-" + id);
    EXPECT_FALSE(failed.isEmpty());
    EXPECT_FALSE(failed.startsWith("Sync finished")) << failed.toStdString();
    // A new run clears the failure on both while it is under way.
    page->state().syncPeer(phone.state().peers().at(0));
    // Both are read while the new run has just begun. It will fail too, since the server is still
    // stopped, so a later look could find the messages back.
    EXPECT_EQ(pageText("sync-peer-notice-" + id), "");
    EXPECT_EQ(phone.shown("mobile-sync-error"), nullptr);
    // The run is waited out before the test goes on, so that it does not end in the middle of the
    // steps that follow, the removal of its peer among them.
    ASSERT_TRUE(phone.await([&] { return !phone.state().syncing(); }, 40000));

    // Settings stored by either side fill both screens' fields.
    phone.container.read(webDavConfigStoreProvider)->save({phone.id(), "https://dav.example.org/zenplot/", "me"});
    settle();
    EXPECT_EQ(phone.field("mobile-sync-webdav-endpoint"), "https://dav.example.org/zenplot/");
    EXPECT_EQ(phone.field("mobile-sync-webdav-user"), "me");
    // The settings were saved through the store, by neither screen, so this also shows that the
    // open page refills its fields and does not read them only on loading.
    EXPECT_EQ(page->findChild<QLineEdit*>("sync-webdav-endpoint")->text(), "https://dav.example.org/zenplot/");
    EXPECT_EQ(page->findChild<QLineEdit*>("sync-webdav-user")->text(), "me");

    // A peer removed on the page leaves the phone's list at once.
    page->state().removePeer(phone.state().peers().at(0));
    settle();
    EXPECT_TRUE(phone.state().peers().empty());
    EXPECT_NE(phone.shown("mobile-sync-peers-empty"), nullptr);
    // The status card belongs to the selected peer; with the last peer gone it disappears and the
    // empty text takes its place.
    EXPECT_EQ(phone.shown("mobile-sync-status"), nullptr);
}

TEST(MobileSyncTab, PairingLinksFromTheHost) {
    Desktop desk("Desk");
    Phone phone;
    desk.id();
    phone.clock.advanceMillis(1);
    // The app was opened with a link that has run out.
    phone.host.setMethodCallHandler([](const embedding::MethodCall& call) {
        // The handler is set before the tab opens, because the tab asks for the initial link on
        // opening. Other calls get an error. The link carries just a version and a host, which is
        // not enough to pair.
        return call.method == "getInitialLink" ? embedding::MethodResult::success("zenplot://pair?v=1&host=x")
                                               : embedding::MethodResult::error("unexpected", call.method);
    });
    phone.open(loopbackDiscovery(freeUdpPort(), "127.0.0.1"));
    ASSERT_TRUE(phone.await([&] { return phone.state().qrNotice().has_value(); }));
    EXPECT_EQ(phone.text("mobile-sync-qr-notice"),
              "That QR code is invalid or expired. Generate a new one on the desktop.");

    desk.state().openPairQr(desk.page);
    // The page's dialogs are recorded instead of shown, so the link can be read from the record
    // just as a phone would read it from the code.
    ASSERT_EQ(desk.dialogs->qrShown.size(), 1u);
    const QString link = desk.dialogs->qrShown[0].link;
    auto send = [&](const QString& text) {
        // An ok reply means that the tab's handler took the call. It says nothing about the
        // pairing, whose result shows in the state and the notice.
        EXPECT_TRUE(phone.host.invokeMethod("onDeepLink", text).ok);
        settle();
    };

    // The scripted answers are used for the confirmations that come up; false is the user
    // declining.
    phone.script().confirms = {false};
    send(link);
    ASSERT_EQ(phone.script().confirmRequests.size(), 1u);
    const ConfirmRequest asked = phone.script().confirmRequests[0];
    EXPECT_EQ(asked.title, "Pair by QR code");
    EXPECT_EQ(asked.message, "This code will pair the desktop without a passphrase and start syncing immediately.");
    EXPECT_EQ(asked.confirmLabel, "Pair now");
    EXPECT_EQ(asked.cancelLabel, "Cancel");
    EXPECT_EQ(asked.confirmKey, "mobile-sync-qr-confirm-ok");
    EXPECT_EQ(asked.dialogKey, "mobile-sync-qr-confirm");
    EXPECT_EQ(asked.cancelKey, "mobile-sync-qr-cancel");
    EXPECT_TRUE(phone.state().peers().empty());
    EXPECT_FALSE(phone.state().syncing());
    // Declining is not an outcome of its own: the notice from the opening link stays as it was,
    // and no peer and no run come from it.
    EXPECT_EQ(phone.text("mobile-sync-qr-notice"),
              "That QR code is invalid or expired. Generate a new one on the desktop.");

    // The trigger aborts inserts into the peer table, so the link is accepted and confirmed and
    // the failure comes at the moment of storing. It gets a different text from a bad link.
    phone.db->executeScript("CREATE TRIGGER refuse BEFORE INSERT ON sync_peer BEGIN SELECT RAISE(ABORT, 'disk full'); END;");
    phone.script().confirms = {true};
    send(link);
    EXPECT_EQ(phone.text("mobile-sync-qr-notice"),
              "Pairing from the QR code failed. Try again or use machine code + passphrase.");
    EXPECT_TRUE(phone.container.read(peerStoreProvider)->listPeers().empty());
    // Without the trigger the same link is sent once more. Neither declining nor the failed
    // attempt may have used it up.
    phone.db->executeScript("DROP TRIGGER refuse;");

    desk.addTodo("by link");
    phone.script().confirms = {true};
    send(link);
    EXPECT_EQ(phone.shown("mobile-sync-qr-notice"), nullptr);
    ASSERT_EQ(phone.state().peers().size(), 1u);
    EXPECT_EQ(phone.state().selectedPeer()->id, desk.id());
    // No sync button was pressed: the confirmed link pairs and starts the run itself, as the
    // question to the user says.
    EXPECT_TRUE(phone.state().syncing());
    ASSERT_TRUE(phone.await([&] { return !phone.state().syncing(); }));
    EXPECT_FALSE(phone.state().syncFailed());
    EXPECT_TRUE(phone.state().lastSyncAt().has_value());
    ASSERT_EQ(phone.repos().todo.listOpen().size(), 1u);
    EXPECT_EQ(phone.repos().todo.listOpen()[0].title, "by link");
}

TEST(MobileSyncTab, WebDavPairingOnARealShare) {
    // The share is served by an outside program, so the test is skipped where that is not
    // installed.
    if (!QFile::exists(RcloneServer::program)) GTEST_SKIP() << "rclone is not installed";
    RcloneServer server;
    ASSERT_TRUE(server.failure().empty()) << server.failure();
    WebDavHost desk("", AppLocalizations::en(), false, 50);
    Phone phone;
    phone.open(loopbackDiscovery(freeUdpPort(), "127.0.0.1"));
    ASSERT_NE(phone.id(), desk.deviceId);
    const QString root = server.root().toString();
    const QString user = QString::fromStdString(server.user);
    const QString password = QString::fromStdString(server.password);
    const std::string peerCode = desk.machineCode;
    // The desktop goes first: its pair file is on the share before the phone looks for it.
    desk.type("sync-webdav-endpoint", root);
    desk.type("sync-webdav-user", user);
    desk.type("sync-webdav-password", password);
    // Each side enters the other's machine code: the desktop gets the phone's here, and the phone
    // gets the desktop's further down. The pairing password is the same on both.
    desk.type("sync-webdav-peer-code", QString::fromStdString(localMachineCode(phone.id())));
    desk.type("sync-webdav-pair-password", "shared pairing words");
    desk.press("sync-webdav-pair");
    ASSERT_TRUE(desk.settled());

    auto pair = [&] {
        phone.press("mobile-sync-webdav-pair");
        // The wait serves both kinds of attempt. Refused input is over at once, a real exchange
        // with the share may take up to 60 seconds.
        EXPECT_TRUE(phone.await([&] { return !phone.state().webDavPairing(); }, 60000));
        return phone.text("mobile-sync-webdav-notice");
    };
    // The address is looked at before the code.
    phone.type("mobile-sync-webdav-endpoint", "ftp://127.0.0.1/share/");
    // The address and the code are both wrong, so the message shown tells which check comes first.
    phone.type("mobile-sync-machine-code", "not a code");
    EXPECT_EQ(pair(), "The server URL must start with http:// or https://.");
    phone.type("mobile-sync-webdav-endpoint", root);
    EXPECT_EQ(pair(), "Machine code must be 16 letters/digits.");
    // WebDAV takes any sixteen letters and digits, also those a LAN pairing refuses.
    phone.type("mobile-sync-machine-code", "abcd-efgh-0189-mnop");
    // This code holds 0, 1, 8 and 9 and still passes, so the check moves on to the pairing
    // password, which is still empty.
    EXPECT_EQ(pair(), "Enter the pairing password set on the other device.");
    phone.type("mobile-sync-machine-code", QString::fromStdString(peerCode));

    // The spaces around the user name are there on purpose: the session has to end up with the
    // trimmed name, while the field keeps what was typed.
    phone.type("mobile-sync-webdav-user", " " + user + " ");
    phone.type("mobile-sync-webdav-password", password);
    phone.type("mobile-sync-webdav-pair-password", "shared pairing words");
    EXPECT_EQ(pair(), "Paired — pick the device below and sync.");
    EXPECT_EQ(phone.field("mobile-sync-webdav-password"), "");
    EXPECT_EQ(phone.field("mobile-sync-webdav-pair-password"), "");
    // The state keeps its own copy of the field, so emptying the widget alone would leave the
    // password there.
    EXPECT_EQ(phone.state().webDavPasswordField, "");
    EXPECT_EQ(phone.field("mobile-sync-webdav-endpoint"), root);
    EXPECT_EQ(phone.field("mobile-sync-webdav-user"), " " + user + " ");
    auto session = phone.container.read(webDavSessionProvider);
    EXPECT_EQ(session->endpoint(), root.toStdString());
    EXPECT_EQ(session->remoteUser(), server.user);
    // The password stays in the session object, where later runs can get it without the fields.
    ASSERT_TRUE(session->credentials().has_value());
    EXPECT_EQ(session->credentials()->password, server.password);
    const auto peers = phone.container.read(peerStoreProvider)->listPeers();
    ASSERT_EQ(peers.size(), 1u);
    EXPECT_EQ(phone.state().peers().size(), 1u);
    EXPECT_EQ(peers[0].transport, "webdav");
    EXPECT_EQ(normalizeMachineCode(peers[0].machineCode), normalizeMachineCode(desk.machineCode));
    // Recent writes may still sit in the write-ahead log. The checkpoint moves them into the main
    // file, so the search below looks at what was really stored.
    phone.db->executeScript("PRAGMA wal_checkpoint(TRUNCATE);");
    for (const char* name : {"zenplot.db", "zenplot.db-wal"}) {
        QFile file(QString::fromStdString(phone.dir.file(name).string()));
        // A log file that is not there is passed over; the search is for the password's plain
        // bytes in the files that can be opened.
        if (file.open(QIODevice::ReadOnly)) {
            EXPECT_FALSE(file.readAll().contains(QByteArray::fromStdString(server.password))) << name;
        }
    }
}

TEST(MobileSyncTab, ResultsAfterTheTabIsGoneAreDropped) {
    const quint16 port = freeUdpPort();
    DiscoveryNetwork net = loopbackDiscovery(port, "127.0.0.1");
    // The scan's window stays open until the test closes it.
    auto window = std::make_shared<QPromise<void>>();
    // Instead of a timer the scan gets a future that ends when the test says so. The promise is
    // shared because QPromise can be moved but not copied, and both this function and the test
    // need it.
    net.wait = [window](std::chrono::milliseconds) {
        window->start();
        return window->future();
    };
    Phone phone;
    phone.open(net);
    ASSERT_TRUE(phone.await([&] { return phone.state().responderRunning(); }));
    phone.press("mobile-sync-scan");
    // Makes sure that the scan really is under way; otherwise deleting the tab would not test a
    // late result.
    ASSERT_TRUE(phone.state().scanning());
    delete phone.tab;
    phone.tab = nullptr;
    // The scan's wait ends now, with the tab already deleted. settle() then gives queued callbacks
    // the chance to run, which is where a use of the dead tab would show.
    window->finish();
    settle();
    EXPECT_TRUE(answering(port).empty());
    // Nothing listens on the host's channel any more.
    EXPECT_TRUE(phone.host.invokeMethod("onDeepLink", "zenplot://pair").notImplemented);
}

TEST(MobileSyncTab, APairingThatEndsAfterTheTabIsGoneIsDropped) {
    Desktop desk("Desk");
    Phone phone;
    desk.id();
    phone.clock.advanceMillis(1);
    // The count of answers is taken before the scan here too, so the scan waits for a new answer
    // from the desktop.
    phone.open(loopbackDiscovery(desk.discovery.port, "127.0.0.2", desk.answeredSince()));
    ASSERT_TRUE(phone.scan());
    ASSERT_EQ(phone.state().devices().size(), 1u);
    phone.tap(QStringLiteral("mobile-sync-device-") + QString::fromStdString(desk.id()));
    phone.type("mobile-sync-password", "desk words");
    phone.press("mobile-sync-pair");
    // The tab has to go while the request is still open, so the test first makes sure that the
    // pairing has not ended already.
    ASSERT_TRUE(phone.state().pairing());
    delete phone.tab;
    phone.tab = nullptr;
    // The pairing itself goes on and stores the desktop; only what the tab would show is dropped.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !phone.container.read(peerStoreProvider)->listPeers().empty(); }, 20000));
    // The peer is stored by now; this last round of events lets the result meant for the deleted
    // tab arrive while the test still runs.
    settle();
}

} // namespace
