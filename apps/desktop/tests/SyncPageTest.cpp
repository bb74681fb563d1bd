#include "apps/desktop/src/foundation/GuardedAction.h"
#include "apps/desktop/src/features/sync/SyncWebDavSection.h"
#include "apps/desktop/src/foundation/controls/SectionCard.h"
#include "apps/desktop/src/features/sync/SyncConflictList.h"
#include "apps/desktop/src/features/sync/SyncPairDialog.h"
#include "apps/desktop/src/features/sync/SyncPairQrDialog.h"
#include "apps/desktop/tests/SyncPageTestSupport.h"
#include "core_data/repositories/WebDavConfigStore.h"
#include "core_sync/ScanPairLink.h"
#include "core_sync/SyncCrypto.h"
#include "core_sync/SyncRecords.h"
#include "core_sync/WebDavSession.h"
#include "tests/support/LocalHttpServer.h"

#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QProcess>
#include <QTcpSocket>
#include <QUdpSocket>

#include <gtest/gtest.h>

namespace zp::test {
namespace {

// Device ids come from the clock: one clock for every device, moved between them.
void distinctIds(std::initializer_list<SyncDevice*> devices) {
    FakeClock clock{localMillis(2025, 6, 1, 9, 0)};
    for (SyncDevice* d : devices) {
        clock.advanceMillis(1);
        d->id();
    }
}

QString overview(SyncDevice& d, const char* item) { return d.text(QStringLiteral("sync-overview-") + item); }

TEST(SyncPage, TwoPagesDiscoverPairSyncAndRemove) {
    SyncDevice a, b;
    distinctIds({&a, &b});
    a.open();
    b.open();
    // B's scan reaches both responders, its own among them.
    b.f.container->override(syncDeviceScannerProvider, SyncDeviceScanner([&](std::optional<std::chrono::milliseconds>) {
        auto promise = std::make_shared<QPromise<std::vector<DiscoveredDevice>>>();
        promise->start();
        a.discovery.scan().then(b.page, [&, promise](std::vector<DiscoveredDevice> fromA) {
            b.discovery.scan().then(b.page, [promise, fromA](std::vector<DiscoveredDevice> fromB) mutable {
                fromA.insert(fromA.end(), fromB.begin(), fromB.end());
                promise->addResult(fromA);
                promise->finish();
            });
        });
        return promise->future();
    }));
    EXPECT_EQ(overview(a, "server"), "Server stopped");

    a.type("sync-display-name", "Desk");
    a.click("sync-display-name-save");
    EXPECT_EQ(a.text("sync-saved-notice"), "Saved");
    a.setPassword("secret-a");
    EXPECT_EQ(a.text("sync-password-notice"), "Password set");
    EXPECT_EQ(overview(a, "credential"), "Set");
    const int portA = freeTcpPort();
    a.startServer(portA);
    ASSERT_TRUE(a.state().serverRunning());
    EXPECT_EQ(a.state().serverPort(), portA);
    EXPECT_FALSE(a.shown("sync-server-notice"));
    EXPECT_EQ(overview(a, "server"), "Server running");
    EXPECT_EQ(a.buttonText("sync-server-toggle"), "Stop server");
    b.setPassword("secret-b");
    b.startServer(freeTcpPort());
    ASSERT_TRUE(b.state().responderRunning());

    b.click("sync-scan");
    EXPECT_EQ(b.buttonText("sync-scan"), "Scanning…");
    ASSERT_TRUE(QTest::qWaitFor([&] { return !b.state().scanning(); }, 10000));
    ASSERT_EQ(b.state().discovered().size(), 1u);
    const DiscoveredDevice found = b.state().discovered()[0];
    EXPECT_EQ(found.deviceId, a.id());
    EXPECT_EQ(found.name, "Desk");
    EXPECT_EQ(found.httpPort, portA);
    EXPECT_FALSE(b.shown("sync-scan-notice"));
    QCoreApplication::processEvents();
    EXPECT_EQ(b.text(QStringLiteral("sync-discovered-address-") + QString::fromStdString(a.id())),
              QStringLiteral("Address: 127.0.0.1:%1").arg(portA));

    // The dialog opens filled from the discovered device; the user adds A's password.
    b.dialogs->pairs.push_back(SyncPairRequest{"127.0.0.1", portA, QString::fromStdString(a.state().machineCode()), "secret-a"});
    b.click(QStringLiteral("sync-discovered-pair-") + QString::fromStdString(a.id()));
    ASSERT_EQ(b.dialogs->pairOpened.size(), 1u);
    EXPECT_EQ(b.dialogs->pairOpened[0].first, QString::fromStdString(a.state().machineCode()));
    EXPECT_EQ(b.dialogs->pairOpened[0].second, QStringLiteral("127.0.0.1:%1").arg(portA));
    ASSERT_TRUE(QTest::qWaitFor([&] { return b.state().pairNotice().has_value(); }, 20000));
    EXPECT_EQ(b.text("sync-pair-notice"), "Paired");
    ASSERT_EQ(b.state().peers().size(), 1u);
    EXPECT_EQ(b.state().peers()[0].displayName, "Desk");

    // A second peer that is never reached, to see both buttons held during the run.
    b.f.container->read(pairingServiceProvider)
        ->upsertPeerFromCredential({.peerDeviceId = "dev-phone", .machineCode = "AAAA-BBBB-CCCC-DDDD", .host = "127.0.0.1",
                                    .port = 1, .sessionKey = base64Encode(Bytes(32, 7)), .salt = "c2FsdA=="});
    b.state().reloadPeers();
    EXPECT_EQ(overview(b, "peers"), "2");
    EXPECT_EQ(b.text("sync-peer-name-dev-phone"), "dev-phone");
    EXPECT_EQ(b.text("sync-peer-last-dev-phone"), "Never synced");
    EXPECT_EQ(b.text("sync-peer-badge-dev-phone"), "LAN");

    for (const char* title : {"one", "two", "three"}) a.addTodo(title);
    b.addTodo("from b");
    const QString idA = QString::fromStdString(a.id());
    b.click("sync-now-" + idA);
    EXPECT_EQ(b.buttonText("sync-now-" + idA), "Syncing…");
    EXPECT_FALSE(b.find<OutlineButton>("sync-now-" + idA)->isEnabled());
    EXPECT_FALSE(b.find<OutlineButton>("sync-now-dev-phone")->isEnabled());
    EXPECT_TRUE(b.find<OutlineButton>("sync-remove-dev-phone")->isEnabled());
    ASSERT_TRUE(QTest::qWaitFor([&] { return b.state().syncingPeer().empty(); }, 20000));
    QCoreApplication::processEvents();
    EXPECT_EQ(b.text("sync-peer-notice-" + idA), "Sync finished · Applied 3 · Conflicts 0");
    EXPECT_TRUE(b.find<OutlineButton>("sync-now-dev-phone")->isEnabled());
    EXPECT_EQ(b.buttonText("sync-now-" + idA), "Sync now");
    EXPECT_NE(b.text("sync-peer-last-" + idA), "Never synced");
    EXPECT_EQ(overview(b, "conflicts"), "0");
    // A's handler took B's operation as coming from B.
    EXPECT_EQ(a.f.container->read(repositoriesProvider)->todo.listOpen().size(), 4u);

    b.click("sync-remove-dev-phone");
    QCoreApplication::processEvents();
    EXPECT_EQ(overview(b, "peers"), "1");
    EXPECT_EQ(b.find("sync-peer-dev-phone"), nullptr);
}

TEST(SyncPage, ServerStartFailuresAndFallbacks) {
    SyncDevice d;
    d.open();
    // No credential: nothing starts.
    d.click("sync-server-toggle");
    EXPECT_FALSE(d.state().serverRunning());
    EXPECT_EQ(d.text("sync-server-notice"), "Set a password before starting the server");
    EXPECT_EQ(overview(d, "server"), "Server stopped");
    // The QR code asks for a running server first and opens nothing.
    d.click("sync-pair-qr");
    EXPECT_EQ(d.text("sync-server-notice"), "Start the local server and set a passphrase first.");
    EXPECT_TRUE(d.dialogs->qrShown.empty());

    d.setPassword("pw");
    // Letters ask for 41338; it is held here (or by someone else), so the server moves and says so.
    QTcpServer holder;
    holder.listen(QHostAddress::LocalHost, SyncPageState::defaultServerPort);
    d.type("sync-server-port", "abc");
    d.click("sync-server-toggle");
    ASSERT_TRUE(d.state().serverRunning());
    const int real = d.state().serverPort();
    EXPECT_NE(real, SyncPageState::defaultServerPort);
    EXPECT_EQ(d.text("sync-server-notice"), "Port is in use, please pick another one");
    EXPECT_EQ(d.text("sync-server-port-line"), QStringLiteral("Port: %1").arg(real));
    // The responder advertises the port the server really has.
    auto scan = d.discovery.scan();
    ASSERT_TRUE(QTest::qWaitFor([&] { return scan.isFinished(); }, 5000));
    ASSERT_EQ(scan.result().size(), 1u);
    EXPECT_EQ(scan.result()[0].httpPort, real);

    // A second start while one runs changes nothing.
    d.state().startServer();
    EXPECT_EQ(d.state().serverPort(), real);

    d.click("sync-server-toggle");
    EXPECT_FALSE(d.state().serverRunning());
    EXPECT_FALSE(d.state().responderRunning());
    EXPECT_EQ(overview(d, "server"), "Server stopped");
}

TEST(SyncPage, PairingQrNeedsAUsableAddress) {
    struct Case {
        const char* what;
        std::vector<LanCandidate> interfaces;
        std::optional<QString> shownAddress;
    };
    const std::vector<Case> cases{
        {"loopback, link-local and virtual only",
         {{"lo", "127.0.0.1"}, {"eth0", "169.254.3.4"}, {"VMware Network Adapter VMnet8", "192.168.56.1"}, {"vEthernet (WSL)", "172.20.0.1"}},
         std::nullopt},
        {"a LAN address among them", {{"lo", "127.0.0.1"}, {"eth0", "192.168.1.20"}}, QStringLiteral("192.168.1.20")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        SyncDevice d;
        SyncPageNetwork net = d.network();
        net.lanAddresses = [c] { return selectLanCandidates(c.interfaces); };
        d.open(AppLocalizations::en(), net);
        d.setPassword("pw");
        d.startServer(freeTcpPort());
        ASSERT_TRUE(d.state().serverRunning());
        d.click("sync-pair-qr");
        if (!c.shownAddress) {
            EXPECT_TRUE(d.dialogs->qrShown.empty());
            EXPECT_EQ(d.text("sync-server-notice"), "No LAN address found — check your network connection.");
            continue;
        }
        ASSERT_EQ(d.dialogs->qrShown.size(), 1u);
        const auto link = parseScanPairUri(d.dialogs->qrShown[0].link.toStdString());
        ASSERT_TRUE(link);
        EXPECT_EQ(QString::fromStdString(link->host), *c.shownAddress);
        EXPECT_EQ(link->port, d.state().serverPort());
        EXPECT_EQ(link->deviceId, d.id());
        EXPECT_FALSE(d.shown("sync-server-notice"));
        EXPECT_FALSE(d.shown("sync-qr-lan-host")); // one address: no choice offered
    }
}

TEST(SyncPage, QrPictureDecodesToTheServersLink) {
    SyncDevice d;
    SyncPageNetwork net = d.network();
    net.lanAddresses = [] { return std::vector<std::string>{"192.168.1.20"}; };
    d.open(AppLocalizations::en(), net);
    d.setPassword("pw");
    d.startServer(freeTcpPort());
    d.click("sync-pair-qr");
    ASSERT_EQ(d.dialogs->qrShown.size(), 1u);

    ControlWindow window(AppLocalizations::en());
    window.show();
    SyncPairQrDialog dialog(window.body, d.dialogs->qrShown[0]);
    EXPECT_EQ(dialog.findChild<ShellLabel*>("sync-pair-qr-endpoint")->text(),
              QStringLiteral("192.168.1.20:%1").arg(d.state().serverPort()));
    SyncQrCodeView* code = dialog.code();
    EXPECT_EQ(code->size(), QSize(220, 220));
    EXPECT_EQ(code->accessibleName(), "qr code");
    // The ground is clear: the quiet margin shows whatever lies behind.
    QImage picture(code->size(), QImage::Format_ARGB32);
    picture.fill(Qt::transparent);
    code->render(&picture, QPoint(), QRegion(), QWidget::DrawChildren);
    EXPECT_EQ(qAlpha(picture.pixel(5, 5)), 0);
    QImage onWhite(picture.size(), QImage::Format_RGB32);
    onWhite.fill(Qt::white);
    QPainter(&onWhite).drawImage(0, 0, picture);
    const std::string file = d.f.dir.file("qr.png").string();
    ASSERT_TRUE(onWhite.save(QString::fromStdString(file)));

    QProcess zbar;
    zbar.start("zbarimg", {"--raw", "-q", QString::fromStdString(file)});
    ASSERT_TRUE(zbar.waitForFinished(20000));
    const std::string decoded = zbar.readAllStandardOutput().trimmed().toStdString();
    const auto link = parseScanPairUri(decoded);
    ASSERT_TRUE(link) << decoded;
    const auto credential = d.f.container->read(pairingServiceProvider)->loadLocalCredential();
    ASSERT_TRUE(credential);
    EXPECT_EQ(link->host, "192.168.1.20");
    EXPECT_EQ(link->port, d.state().serverPort());
    EXPECT_EQ(link->key, base64Encode(credential->key));
    EXPECT_EQ(link->machineCode, d.state().machineCode());

    // On the dark card the code still sits on a light ground, or a camera cannot read it.
    ControlWindow dark(AppLocalizations::en(), true);
    dark.show();
    SyncPairQrDialog darkDialog(dark.body, d.dialogs->qrShown[0]);
    darkDialog.show();
    QWidget* plate = darkDialog.code()->parentWidget();
    const QImage shown = plate->grab().toImage();
    EXPECT_EQ(QColor(shown.pixel(SyncQrCodeView::margin / 2, shown.height() / 2)), QColor(Qt::white));
}

// The page's own fields look like the WebDAV cards' and follow a theme switch.
TEST(SyncPage, FieldsTakeTheThemesLookAndFollowASwitch) {
    SyncDevice d;
    d.open();
    auto expectLook = [&](const AppTheme& theme, const char* when) {
        for (const char* key : {"sync-display-name", "sync-password", "sync-server-port"}) {
            SCOPED_TRACE(std::string(when) + " " + key);
            auto* field = d.find<QLineEdit>(key);
            ASSERT_TRUE(field);
            const QImage shot = field->grab().toImage();
            EXPECT_EQ(QColor(shot.pixel(shot.width() - 4, shot.height() / 2)), theme.tokens.sunken);
            EXPECT_EQ(field->palette().color(QPalette::Text), theme.tokens.ink);
        }
    };
    expectLook(AppTheme::buildLight(DensityProfile::comfortable, AppAccent::ink), "light");
    const AppTheme dark = AppTheme::buildDark(DensityProfile::comfortable, AppAccent::ink);
    AppTheme::install(&d.window->window, dark);
    settle();
    expectLook(dark, "dark");
    // Narrow, the wrapped notes take more lines; the fields keep their height.
    d.window->window.resize(400, 1600);
    settle();
    for (const char* key : {"sync-display-name", "sync-password", "sync-server-port"}) {
        auto* field = d.find<QLineEdit>(key);
        EXPECT_GE(field->height(), field->sizeHint().height()) << key;
    }
    d.state().setChannel(SyncChannelView::webDav);
    settle();
    for (const char* key : {"sync-webdav-endpoint", "sync-webdav-user", "sync-webdav-password", "sync-webdav-peer-code",
                            "sync-webdav-pair-password"}) {
        auto* field = d.find<QLineEdit>(key);
        ASSERT_TRUE(field && field->isVisible()) << key;
        EXPECT_GE(field->height(), field->sizeHint().height()) << key;
    }
}

TEST(SyncPage, LeavingThePageStopsTheServer) {
    SyncDevice d;
    d.open();
    d.setPassword("pw");
    const int port = freeTcpPort();
    d.startServer(port);
    ASSERT_TRUE(d.state().serverRunning());
    QTcpSocket before;
    before.connectToHost(QHostAddress::LocalHost, port);
    EXPECT_TRUE(before.waitForConnected(3000));
    before.abort();
    delete d.page;
    d.page = nullptr;
    QTcpSocket after;
    after.connectToHost(QHostAddress::LocalHost, port);
    EXPECT_FALSE(after.waitForConnected(3000));
}

TEST(SyncPage, HidingThePageStopsServerAndResponderUntilStartedAgain) {
    SyncDevice d;
    d.open();
    d.setPassword("pw");
    const int port = freeTcpPort();
    d.startServer(port);
    ASSERT_TRUE(d.state().serverRunning());
    ASSERT_TRUE(d.state().responderRunning());
    const auto discoveryPortFree = [&] {
        QUdpSocket probe;
        return probe.bind(QHostAddress::LocalHost, d.discovery.port, QUdpSocket::DontShareAddress);
    };
    const auto serverAnswers = [&] {
        QTcpSocket probe;
        probe.connectToHost(QHostAddress::LocalHost, static_cast<quint16>(port));
        return probe.waitForConnected(3000);
    };
    EXPECT_FALSE(discoveryPortFree());

    // The window going away as a whole is not leaving the page.
    d.window->window.hide();
    EXPECT_TRUE(d.state().serverRunning());
    d.window->window.show();

    // Kept alive, the page is hidden when another one takes its place.
    d.page->hide();
    EXPECT_FALSE(d.state().serverRunning());
    EXPECT_FALSE(d.state().responderRunning());
    EXPECT_FALSE(serverAnswers());
    EXPECT_TRUE(discoveryPortFree());

    d.page->show();
    QCoreApplication::processEvents();
    EXPECT_FALSE(d.state().serverRunning()) << "coming back starts nothing";
    EXPECT_EQ(d.text("sync-server-state"), "Server stopped");
    d.click("sync-server-toggle");
    EXPECT_TRUE(d.state().serverRunning());
    EXPECT_TRUE(d.state().responderRunning());
    EXPECT_TRUE(serverAnswers());
}

TEST(SyncPage, PairDialogChecksCodeAndAddress) {
    const auto& en = AppLocalizations::en();
    const QString badCode = "Machine code format is invalid, expected ABCD-EFGH-IJKL-MNOP";
    const QString unreachable = "Cannot reach the peer device";
    struct Case {
        const char* code;
        const char* address;
        std::variant<SyncPairRequest, QString> expected;
    };
    const std::vector<Case> cases{
        {" abcd-efgh-ijkl-mnop ", " 192.168.1.5:41338 ", SyncPairRequest{"192.168.1.5", 41338, "ABCD-EFGH-IJKL-MNOP", "pw"}},
        {"ABCD-EFGH-IJKL-MNOP", "fe80::1:41338", SyncPairRequest{"fe80::1", 41338, "ABCD-EFGH-IJKL-MNOP", "pw"}},
        {"ABCD-EFGH-IJKL-MNOP", "192.168.1.5", unreachable},
        {"ABCD-EFGH-IJKL-MNOP", ":41338", unreachable},
        {"ABCD-EFGH-IJKL-MNOP", "host:abc", unreachable},
        {"ABCD-EFGH-IJKL-MNOP", "host:0", unreachable},
        {"ABCD-EFGH-IJKL-MNOP", "host:65536", unreachable},
        {"ABCDEFGHIJKLMNOP", "host:41338", badCode},
        {"ABCD-EFGH-IJKL-MNO!", "host:41338", badCode},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.code) + " " + c.address);
        EXPECT_EQ(evaluatePairDialog(en, c.code, "pw", c.address), c.expected);
    }

    // The dialog itself stays open with the error, then closes with the request.
    ControlWindow window(en);
    window.show();
    SyncPairDialog dialog(window.body, "abcd-efgh-ijkl-mnop", "127.0.0.1");
    dialog.findChild<QLineEdit*>("sync-pair-password-field")->setText(" pw ");
    dialog.findChild<QAbstractButton*>("sync-pair-submit")->click();
    EXPECT_EQ(dialog.findChild<QLabel*>("sync-pair-dialog-error")->text(), unreachable);
    EXPECT_FALSE(dialog.request());
    dialog.findChild<QLineEdit*>("sync-pair-address-field")->setText("127.0.0.1:41338");
    dialog.findChild<QAbstractButton*>("sync-pair-submit")->click();
    ASSERT_TRUE(dialog.request());
    EXPECT_EQ(*dialog.request(), (SyncPairRequest{"127.0.0.1", 41338, "ABCD-EFGH-IJKL-MNOP", " pw "}));
}

TEST(SyncPage, ScanOutcomes) {
    FakeUiTimers timers;
    SyncDevice d;
    d.open();
    const std::string self = d.id();
    std::function<QFuture<std::vector<DiscoveredDevice>>()> next;
    d.f.container->override(syncDeviceScannerProvider,
                            SyncDeviceScanner([&](std::optional<std::chrono::milliseconds> window) {
                                EXPECT_EQ(window, std::chrono::milliseconds(4000));
                                return next();
                            }));
    auto ready = [](std::vector<DiscoveredDevice> devices) { return QtFuture::makeReadyFuture(devices); };

    next = [&] { return ready({{self, "SELF-CODE", "Me", 41338, "127.0.0.1"}, {"dev-phone", "PHON-ECOD-EAAA-AAAA", "", 0, "192.168.1.9"}}); };
    d.click("sync-scan");
    QCoreApplication::processEvents();
    ASSERT_EQ(d.state().discovered().size(), 1u);
    EXPECT_EQ(d.text("sync-discovered-address-dev-phone"), "Address: 192.168.1.9");
    EXPECT_EQ(d.text("sync-discovery-only-dev-phone"), "This device can only be discovered; sync via WebDAV");
    EXPECT_EQ(d.find("sync-discovered-pair-dev-phone"), nullptr);

    struct Case {
        const char* what;
        std::function<QFuture<std::vector<DiscoveredDevice>>()> scanner;
        QString notice;
    };
    auto failing = [](std::exception_ptr e) {
        QPromise<std::vector<DiscoveredDevice>> p;
        p.start();
        p.setException(e);
        p.finish();
        return p.future();
    };
    const std::vector<Case> cases{
        {"only this device", [&] { return ready({{self, "C", "Me", 41338, "127.0.0.1"}}); }, "No devices found"},
        {"discovery failure",
         [&] { return failing(std::make_exception_ptr(DiscoveryException(DiscoveryFailureKind::bindFailed, "taken"))); },
         "The discovery port is in use, so LAN discovery cannot start"},
        {"other failure", [&] { return failing(std::make_exception_ptr(std::runtime_error("x"))); }, "Scan failed"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        next = c.scanner;
        d.click("sync-scan");
        QCoreApplication::processEvents();
        EXPECT_FALSE(d.state().scanning());
        EXPECT_EQ(d.text("sync-scan-notice"), c.notice);
    }

    // A scan that never answers ends at the time limit; its late answer is dropped.
    QPromise<std::vector<DiscoveredDevice>> held;
    next = [&] {
        held.start();
        return held.future();
    };
    d.click("sync-scan");
    EXPECT_FALSE(d.find<OutlineButton>("sync-scan")->isEnabled());
    FakeUiTimer* limit = nullptr;
    for (FakeUiTimer* t : timers.armed())
        if (*t->armed == std::chrono::milliseconds(4500)) limit = t;
    ASSERT_NE(limit, nullptr);
    limit->fire();
    EXPECT_EQ(d.text("sync-scan-notice"), "Scan timed out, please retry");
    held.addResult(std::vector<DiscoveredDevice>{{"dev-late", "C", "Late", 41338, "10.0.0.2"}});
    held.finish();
    QCoreApplication::processEvents();
    EXPECT_TRUE(d.state().discovered().empty());
    EXPECT_EQ(d.text("sync-scan-notice"), "Scan timed out, please retry");
}

TEST(SyncPage, DeviceNameAndPasswordNotices) {
    SyncDevice d;
    d.open();
    d.type("sync-display-name", "   ");
    d.click("sync-display-name-save");
    EXPECT_FALSE(d.shown("sync-saved-notice"));
    EXPECT_FALSE(d.f.container->read(syncLocalSettingsProvider)->readDisplayName());
    d.type("sync-display-name", "  Study PC ");
    d.click("sync-display-name-save");
    EXPECT_EQ(d.f.container->read(syncLocalSettingsProvider)->readDisplayName(), "Study PC");

    d.click("sync-password-submit");
    EXPECT_EQ(d.text("sync-password-notice"), "Password cannot be empty");
    EXPECT_EQ(d.buttonText("sync-password-submit"), "Set password");
    d.setPassword("first");
    EXPECT_TRUE(d.find<QLineEdit>("sync-password")->text().isEmpty());
    EXPECT_EQ(d.buttonText("sync-password-submit"), "Change password");
    // Changing it makes a new key.
    const auto before = d.f.container->read(pairingServiceProvider)->loadLocalCredential();
    d.type("sync-password", "second");
    d.click("sync-password-submit");
    ASSERT_TRUE(QTest::qWaitFor([&] { return d.find<QLineEdit>("sync-password")->text().isEmpty(); }, 20000));
    EXPECT_NE(d.f.container->read(pairingServiceProvider)->loadLocalCredential(), before);

    // The next load shows the stored name; a language change relabels, the notice stays English.
    SyncDevice again;
    again.f.container->read(syncLocalSettingsProvider)->writeDisplayName(again.id(), "Desk");
    again.open();
    EXPECT_EQ(again.find<QLineEdit>("sync-display-name")->text(), "Desk");
    again.click("sync-password-submit");
    again.window->scope->setLocalizations(AppLocalizations::zh());
    QCoreApplication::processEvents();
    EXPECT_EQ(overview(again, "server"), QString::fromUtf8("服务已停止"));
    EXPECT_EQ(again.text("sync-password-notice"), "Password cannot be empty");
}

TEST(SyncPage, PairRefusalsLeaveNoPeer) {
    SyncDevice d;
    d.open();
    struct Case {
        const char* what;
        SyncPairRequest request;
        QString notice;
    };
    const int closed = freeTcpPort();
    const std::vector<Case> cases{
        {"bad code", {"127.0.0.1", closed, "abcd-efgh-ijkl-mnop", "pw"},
         "Machine code format is invalid, expected ABCD-EFGH-IJKL-MNOP"},
        {"nobody listening", {"127.0.0.1", closed, "ABCD-EFGH-IJKL-MNOP", "pw"}, "Cannot reach the peer device"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        d.dialogs->pairs.push_back(c.request);
        d.click("sync-pair-open");
        ASSERT_TRUE(QTest::qWaitFor([&] { return d.state().pairNotice().has_value(); }, 20000));
        EXPECT_EQ(d.text("sync-pair-notice"), c.notice);
        EXPECT_TRUE(d.state().peers().empty());
    }
    // The typed dialog opens empty.
    EXPECT_EQ(d.dialogs->pairOpened.back(), (std::pair<QString, QString>{}));
}

TEST(SyncPage, PairingWithAPeerThatHandsOverWebDavSettings) {
    // A stand-in LAN server that answers pairing with its WebDAV settings sealed under the key.
    LocalHttpServer peer;
    const Bytes salt(16, 9);
    const Bytes key = deriveKey("pw", salt).result();
    const WebDavSeed seed{"https://dav.example/zenplot/", "me", "secret"};
    peer.route("/zenplot/pair",
               {200, PairResponse{true, "dev-peer", "WXYZ-WXYZ-WXYZ-WXYZ", base64Encode(salt), 1, std::nullopt,
                                  sealWebDavSeed(key, seed)}
                         .toJson()
                         .dump()});
    SyncDevice d;
    d.open();
    std::vector<std::pair<std::string, std::string>> filled;
    bool noticeCleared = false;
    d.state().setWebDavHooks({[&](const std::string& e, const std::string& u) { filled.emplace_back(e, u); },
                              [&] { noticeCleared = true; }, {}});
    d.dialogs->pairs.push_back(SyncPairRequest{"127.0.0.1", peer.port(), "WXYZ-WXYZ-WXYZ-WXYZ", "pw"});
    d.click("sync-pair-open");
    ASSERT_TRUE(QTest::qWaitFor([&] { return d.state().pairNotice().has_value(); }, 20000));
    EXPECT_EQ(d.text("sync-pair-notice"), "Paired · WebDAV: https://dav.example/zenplot/");
    EXPECT_EQ(filled, (std::vector<std::pair<std::string, std::string>>{{"https://dav.example/zenplot/", "me"}}));
    EXPECT_TRUE(noticeCleared);
    auto session = d.f.container->read(webDavSessionProvider);
    EXPECT_EQ(session->endpoint(), "https://dav.example/zenplot/");
    EXPECT_EQ(session->credentials(), (WebDavCredentials{"me", "secret"}));
    EXPECT_EQ(d.f.container->read(webDavConfigStoreProvider)->read(),
              (WebDavConfigData{"https://dav.example/zenplot/", "me"}));
    ASSERT_EQ(d.state().peers().size(), 1u);
    EXPECT_EQ(d.state().peers()[0].displayName, ""); // typed into the dialog: no name known
    // This device offered none of its own: its session had no endpoint.
    EXPECT_EQ(peer.requests().size(), 1u);
}

TEST(SyncPage, WebDavCardsShowOnTheirChannelAndTakeTheStoredSettings) {
    SyncDevice d;
    d.f.container->read(webDavConfigStoreProvider)->save({d.id(), "https://dav.example/zp/", "me"});
    d.open();
    EXPECT_FALSE(d.shown("sync-webdav-endpoint"));
    EXPECT_TRUE(d.shown("sync-server-toggle"));
    d.state().setChannel(SyncChannelView::webDav);
    QCoreApplication::processEvents();
    EXPECT_TRUE(d.shown("sync-webdav-endpoint"));
    EXPECT_TRUE(d.shown("sync-webdav-pair"));
    EXPECT_FALSE(d.shown("sync-server-toggle"));
    EXPECT_EQ(d.find<QLineEdit>("sync-webdav-endpoint")->text(), "https://dav.example/zp/");
    EXPECT_EQ(d.find<QLineEdit>("sync-webdav-user")->text(), "me");
    // What LAN pairing offers is the endpoint and user of the session, and the password of the last save.
    d.page->webDav().state().setPassword(QStringLiteral("typed"));
    d.page->webDav().state().setPeerCode(QStringLiteral("ABCD-EFGH-JKLM-NPQR"));
    d.page->webDav().state().saveConfig();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !d.page->webDav().state().rememberedPassword().isEmpty(); }, 5000));
    const auto seed = d.state().outgoingWebDavSeed();
    ASSERT_TRUE(seed.has_value());
    EXPECT_EQ(*seed, (WebDavSeed{"https://dav.example/zp/", "me", "typed"}));

    // The WebDAV cards wear the page's own card frame, not a bare section card.
    auto cardAround = [](QWidget* w) {
        while (w && !qobject_cast<SectionCard*>(w)) w = w->parentWidget();
        return static_cast<SectionCard*>(w);
    };
    SectionCard* device = cardAround(d.find("sync-machine-code"));
    ASSERT_TRUE(device);
    const QPoint titleAt = device->titleLabel()->mapTo(device, QPoint());
    for (const char* key : {"sync-webdav-server-card", "sync-webdav-devices-card"}) {
        SCOPED_TRACE(key);
        auto* card = d.find<SectionCard>(key);
        ASSERT_TRUE(card);
        EXPECT_EQ(card->contentsMargins(), device->contentsMargins());
        EXPECT_EQ(card->titleLabel()->mapTo(card, QPoint()), titleAt);
    }
}

// A window too short for the pairing and QR dialogs keeps their cards inside it: the body
// scrolls, so every field and action stays reachable. A roomy window scrolls nothing, also
// once the pairing dialog shows its error.
TEST(SyncPage, PairAndQrDialogsScrollOnAShortWindow) {
    const SyncPairQrContent qr{"192.168.1.20", 41338,
                               "zenplot://pair?h=192.168.1.20&p=41338&k=a2V5&c=ABCD-EFGH-IJKL-MNOP&d=dev-a&n=Desk&e=1"};
    auto scrollOf = [](QWidget* dialog) { return dialog->findChild<QScrollArea*>("sync-dialog-scroll"); };
    {
        ControlWindow window(AppLocalizations::en(), false, {900, 320});
        window.show();
        SyncPairDialog pair(window.body, "ABCD-EFGH-IJKL-MNOP", "127.0.0.1");
        pair.submit(); // no port: the error line shows at the end of the fields
        SyncPairQrDialog code(window.body, qr);
        const std::vector<std::pair<ScrimDialog*, std::vector<const char*>>> cases{
            {&pair,
             {"sync-pair-code-field", "sync-pair-password-field", "sync-pair-address-field", "sync-pair-dialog-error",
              "sync-pair-cancel", "sync-pair-submit"}},
            {&code, {"sync-pair-qr-image", "sync-pair-qr-endpoint", "sync-pair-qr-close"}},
        };
        for (const auto& [dialog, keys] : cases) {
            SCOPED_TRACE(dialog->objectName().toStdString());
            dialog->show();
            settle();
            EXPECT_LE(dialog->height(), window.window.height());
            const QRect card = dialog->card()->geometry();
            EXPECT_TRUE(dialog->rect().contains(card));
            QScrollArea* scroll = scrollOf(dialog);
            ASSERT_TRUE(scroll);
            EXPECT_GT(scroll->verticalScrollBar()->maximum(), 0);
            for (const char* key : keys) {
                SCOPED_TRACE(key);
                auto* w = dialog->findChild<QWidget*>(key);
                ASSERT_TRUE(w);
                if (scroll->widget()->isAncestorOf(w)) {
                    // Scrolled as far towards it as the bar goes, it shows as much as fits.
                    QScrollBar* bar = scroll->verticalScrollBar();
                    bar->setValue(std::min(w->mapTo(scroll->widget(), QPoint()).y(), bar->maximum()));
                    settle();
                    const QRect port = scroll->viewport()->rect();
                    const QRect seen = port.intersected(QRect(w->mapTo(scroll->viewport(), QPoint()), w->size()));
                    EXPECT_EQ(seen.height(), std::min(w->height(), port.height()));
                    continue;
                }
                EXPECT_TRUE(card.contains(QRect(w->mapTo(dialog, QPoint()), w->size())));
            }
            dialog->hide();
        }
    }
    ControlWindow window(AppLocalizations::en(), false, {900, 900});
    window.show();
    SyncPairDialog pair(window.body, "ABCD-EFGH-IJKL-MNOP", "127.0.0.1");
    SyncPairQrDialog code(window.body, qr);
    for (ScrimDialog* dialog : std::initializer_list<ScrimDialog*>{&pair, &code}) {
        dialog->show();
        settle();
        EXPECT_EQ(scrollOf(dialog)->verticalScrollBar()->maximum(), 0) << dialog->objectName().toStdString();
    }
    pair.submit();
    settle();
    EXPECT_TRUE(pair.findChild<QLabel*>("sync-pair-dialog-error")->isVisible());
    EXPECT_EQ(scrollOf(&pair)->verticalScrollBar()->maximum(), 0);
}

TEST(SyncPage, ConflictListLinesAndFailedLoad) {
    ControlWindow window(AppLocalizations::en());
    auto* list = window.add(new SyncConflictList);
    window.show();
    auto lines = [&] {
        QStringList out;
        for (auto* l : list->findChildren<ShellLabel*>())
            if (!l->isHidden()) out << l->text();
        return out;
    };
    EXPECT_EQ(lines(), QStringList{"No conflicts"});
    list->setConflicts({{"dev-b", "todo", "t1", "title", std::nullopt, "Remote title"}});
    QCoreApplication::processEvents();
    EXPECT_EQ(lines(), (QStringList{"Table: todo · t1", "Field: title", "Local: ", "Remote: Remote title"}));

    // A database that cannot be read leaves the page usable with the load error.
    SyncDevice d;
    d.f.db->execute("DROP TABLE sync_peer");
    d.open();
    EXPECT_EQ(d.text("sync-load-error"), "Failed to load");
    EXPECT_EQ(d.text("sync-machine-code"), "Machine code: Set a password to generate the machine code");
    EXPECT_EQ(overview(d, "device"), "—");
}

// A peer whose delete fails stays listed, and the user is told.
TEST(SyncPage, AFailedRemoveIsShownAndThePeerStays) {
    struct RecordingNotice : FailureNotice {
        QStringList shown;
        void show(QWidget*, const QString& message) override { shown << message; }
    };
    SyncDevice d;
    d.f.container->read(pairingServiceProvider)
        ->upsertPeerFromCredential({.peerDeviceId = "dev-phone", .machineCode = "AAAA-BBBB-CCCC-DDDD", .host = "127.0.0.1",
                                    .port = 1, .sessionKey = base64Encode(Bytes(32, 7)), .salt = "c2FsdA=="});
    d.open();
    RecordingNotice notice;
    FailureNotice::attach(&d.window->window, &notice);
    ASSERT_EQ(overview(d, "peers"), "1");
    d.f.db->execute("CREATE TRIGGER fail_peer BEFORE UPDATE ON sync_peer BEGIN SELECT RAISE(ABORT, 'disk full'); END");
    d.click("sync-remove-dev-phone");
    QCoreApplication::processEvents();
    ASSERT_EQ(notice.shown.size(), 1);
    EXPECT_TRUE(notice.shown[0].startsWith(QStringLiteral("Write failed: "))) << notice.shown[0].toStdString();
    EXPECT_TRUE(notice.shown[0].contains(QStringLiteral("disk full"))) << notice.shown[0].toStdString();
    EXPECT_EQ(overview(d, "peers"), "1");
    EXPECT_NE(d.find("sync-peer-dev-phone"), nullptr);
    EXPECT_TRUE(d.f.container->read(peerStoreProvider)->findById("dev-phone"));

    d.f.db->execute("DROP TRIGGER fail_peer");
    d.click("sync-remove-dev-phone");
    QCoreApplication::processEvents();
    EXPECT_EQ(notice.shown.size(), 1);
    EXPECT_EQ(overview(d, "peers"), "0");
    FailureNotice::attach(&d.window->window, nullptr);
}

} // namespace
} // namespace zp::test
