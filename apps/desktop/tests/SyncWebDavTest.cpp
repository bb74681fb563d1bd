// The WebDAV cards of the sync page: root addresses, codes, saving the key-less peer, the
// connection test against a loopback server, the code dialog and the help dialog.

#include "apps/desktop/src/foundation/dialogs/SyncWebDav.h"
#include "apps/desktop/src/features/sync/SyncWebDavCodeDialog.h"
#include "apps/desktop/src/features/sync/SyncWebDavHelpDialog.h"
#include "apps/desktop/tests/SyncWebDavTestSupport.h"
#include "tests/support/LocalHttpServer.h"

#include <QScrollArea>

#include <algorithm>
#include <map>

#include <gtest/gtest.h>

namespace zp::test {
namespace {

const QString kCode = QStringLiteral("QRST-UVWX-YZ23-4567");
const std::string kPassword = "Dav-Only-In-Memory-7731";

TEST(SyncWebDavRoot, AcceptsOnlyHttpAddressesWithAHostAndNoCredentials) {
    const std::pair<const char*, const char*> cases[] = {
        {"https://dav.example.com/dav/ZenPlot/", "https://dav.example.com/dav/ZenPlot/"},
        {"  HTTPS://Dav.Example.com/dav/  ", "https://dav.example.com/dav/"},
        {"http://127.0.0.1:8080/x", "http://127.0.0.1:8080/x"},
        {"ftp://dav.example.com/dav/", nullptr},
        {"http:///dav/", nullptr},
        {"https://", nullptr},
        {"https://me:secret@dav.example.com/dav/", nullptr},
        {"https://me@dav.example.com/dav/", nullptr},
        {"dav.example.com/dav", nullptr},
        {"", nullptr},
        {"http://exa mple.com/", nullptr},
        // A folder with a query or fragment: the files would land beside it.
        {"https://dav.example.com/dav/ZenPlot?user=me", nullptr},
        {"https://dav.example.com/dav/ZenPlot/#top", nullptr},
    };
    for (const auto& [text, normal] : cases) {
        const auto root = parseWebDavRoot(QString::fromUtf8(text));
        if (!normal) {
            EXPECT_FALSE(root) << text;
            continue;
        }
        ASSERT_TRUE(root) << text;
        EXPECT_EQ(root->toString(), QString::fromUtf8(normal));
    }
}

TEST(SyncWebDavCodes, DisplayedFormAndSixteenCharactersPass) {
    EXPECT_TRUE(matchesMachineCodePattern("ABCD-EFGH-IJKL-MN23"));
    const std::pair<const char*, bool> cases[] = {
        {"ABCD-EFGH-IJKL-MN23", true}, {"abcdefghijklmn23", true}, {"abcd-efgh-ijkl-mn23", true},
        {"ABCD", false},           {"ABCD-EFGH-IJKL", false}, {"----", false}, {"ABCDEFGHIJKLMN234", false},
    };
    for (const auto& [code, accepted] : cases) EXPECT_EQ(acceptsPeerMachineCode(code), accepted) << code;
    for (const char* refused : {"abcd-efgh-ijkl-mn23", "ABCDEFGHIJKLMN23", "ABCD-EFGH-IJKL-MN2"})
        EXPECT_FALSE(matchesMachineCodePattern(refused)) << refused;
}

TEST(SyncWebDavCodeDialog, RefusesShortCodesAndClosesWithTheTrimmedOne) {
    ControlWindow w(AppLocalizations::en());
    w.show();
    SyncWebDavCodeDialog dialog(w.body, QStringLiteral("ab"));
    EXPECT_EQ(dialog.field()->text(), "ab");
    auto* error = dialog.findChild<QLabel*>("sync-webdav-code-error");
    ASSERT_TRUE(error);
    dialog.field()->setText("  abcd ");
    dialog.submit();
    EXPECT_EQ(error->text(), "Enter the peer machine code, or scan the server first.");
    EXPECT_FALSE(dialog.code());
    EXPECT_NE(dialog.result(), QDialog::Accepted);
    dialog.field()->setText(" abcdefghijklmn23 ");
    dialog.submit();
    EXPECT_EQ(dialog.code(), "abcdefghijklmn23");
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
}

TEST(SyncWebDavCodeDialog, RelabelsOnALanguageSwitchButKeepsAShownError) {
    ControlWindow w(AppLocalizations::zh());
    w.show();
    SyncWebDavCodeDialog dialog(w.body, QStringLiteral("ab"));
    dialog.submit();
    auto* error = dialog.findChild<QLabel*>("sync-webdav-code-error");
    const QString written = error->text();
    EXPECT_EQ(written, AppLocalizations::zh().syncWebDavNoPeerCode());
    w.scope->setLocalizations(AppLocalizations::en());
    const AppLocalizations& en = AppLocalizations::en();
    EXPECT_EQ(dialog.windowTitle(), en.syncWebDavDevicesTitle());
    EXPECT_EQ(dialog.findChild<QLabel*>("sync-webdav-code-dialog-title")->text(), en.syncWebDavDevicesTitle());
    EXPECT_EQ(dialog.field()->placeholderText(), en.syncWebDavPeerCode());
    EXPECT_TRUE(std::ranges::any_of(dialog.findChildren<QLabel*>(),
                                    [&](QLabel* l) { return l->text() == en.syncWebDavPeerCode(); }));
    EXPECT_EQ(dialog.findChild<QAbstractButton*>("sync-webdav-code-cancel")->text(), "Cancel");
    EXPECT_EQ(dialog.findChild<QAbstractButton*>("sync-webdav-code-submit")->text(), "Save settings");
    EXPECT_EQ(error->text(), written);
    EXPECT_EQ(dialog.field()->text(), "ab");
}

// A theme switch while the cards are open, or while they are hidden, gives the fields the new
// theme's fill and ink.
TEST(SyncWebDavCards, FieldsFollowAThemeSwitch) {
    const AppTheme light = AppTheme::buildLight(DensityProfile::comfortable, AppAccent::ink);
    const AppTheme dark = AppTheme::buildDark(DensityProfile::comfortable, AppAccent::ink);
    WebDavHost h("dev-a", AppLocalizations::en(), false);
    const char* keys[] = {"sync-webdav-endpoint", "sync-webdav-user", "sync-webdav-password", "sync-webdav-peer-code",
                          "sync-webdav-pair-password"};
    std::map<std::string, QString> firstFont;
    for (const char* key : keys) firstFont[key] = h.get<QLineEdit>(key)->font().toString();
    auto expectLook = [&](const AppTheme& theme, const char* when) {
        for (const char* key : keys) {
            SCOPED_TRACE(std::string(when) + " " + key);
            auto* field = h.get<QLineEdit>(key);
            // Only the colours change: a style sheet set again must not drop the text face.
            EXPECT_EQ(field->font().toString(), firstFont[key]);
            const QImage shot = field->grab().toImage();
            EXPECT_EQ(QColor(shot.pixel(shot.width() - 4, shot.height() / 2)), theme.tokens.sunken);
            EXPECT_EQ(field->palette().color(QPalette::Text), theme.tokens.ink);
        }
    };
    expectLook(light, "first");
    AppTheme::install(&h.window->window, dark);
    settle();
    expectLook(dark, "shown");
    for (QWidget* card : {h.section->serverCard(), h.section->devicesCard()}) card->hide();
    AppTheme::install(&h.window->window, light);
    settle();
    for (QWidget* card : {h.section->serverCard(), h.section->devicesCard()}) card->show();
    settle();
    expectLook(light, "hidden");
    // The obscured fields keep their dot.
    EXPECT_TRUE(h.get<QLineEdit>("sync-webdav-password")->styleSheet().contains("lineedit-password-character: 8226"));
}

// At a narrow width the wrapped notes take more lines: the cards grow, the fields keep their
// height (they were squeezed until their text was cut through).
TEST(SyncWebDavCards, NarrowCardsGrowRatherThanSqueezeTheFields) {
    WebDavHost h("dev-a", AppLocalizations::en(), false);
    h.type("sync-webdav-endpoint", "https://dav.example.com/dav/");
    h.press("sync-webdav-save");
    for (int width : {760, 480, 400}) {
        h.window->window.resize(width, 1100);
        settle();
        for (const char* key : {"sync-webdav-endpoint", "sync-webdav-user", "sync-webdav-password",
                                "sync-webdav-peer-code", "sync-webdav-pair-password"}) {
            SCOPED_TRACE(std::to_string(width) + " " + key);
            auto* field = h.get<QLineEdit>(key);
            EXPECT_GE(field->height(), field->sizeHint().height());
        }
    }
}

TEST(SyncWebDavSave, RefusedInputChangesOnlyTheNotice) {
    WebDavHost h;
    const struct {
        const char* root;
        QString code;
        const char* notice;
    } cases[] = {
        {"ftp://dav.example.com/", kCode, "The root URL must start with http or https and contain no credentials."},
        {"https:///dav/", kCode, "The root URL must start with http or https and contain no credentials."},
        {"https://me:pw@dav.example.com/", kCode,
         "The root URL must start with http or https and contain no credentials."},
        {"https://dav.example.com/", QStringLiteral(" - -- - "), "Enter the peer machine code, or scan the server first."},
        {"https://dav.example.com/dav?x=1", kCode,
         "The root URL cannot carry a query (after \"?\") or a fragment (after \"#\"); enter the folder address only."},
    };
    for (const auto& c : cases) {
        h.type("sync-webdav-endpoint", c.root);
        h.type("sync-webdav-peer-code", c.code);
        h.type("sync-webdav-password", QString::fromStdString(kPassword));
        h.press("sync-webdav-save");
        EXPECT_EQ(h.notice("sync-webdav-config-notice"), c.notice) << c.root;
        EXPECT_EQ(h.get<QLineEdit>("sync-webdav-password")->text(), QString::fromStdString(kPassword));
    }
    EXPECT_EQ(h.f.db->syncPeer().count(), 0);
    EXPECT_TRUE(h.f.container->read(webDavConfigStoreProvider)->read().endpoint.empty());
    EXPECT_FALSE(h.f.container->read(webDavSessionProvider)->hasPassword());
    EXPECT_EQ(h.reloads, 0);
}

TEST(SyncWebDavSave, RecordsOneKeylessPeerAndKeepsThePasswordInMemoryOnly) {
    WebDavHost h;
    h.type("sync-webdav-endpoint", "  HTTPS://Dav.Example.com/dav/ZenPlot/ ");
    h.type("sync-webdav-user", " alice ");
    h.type("sync-webdav-password", QString::fromStdString(kPassword));
    h.type("sync-webdav-peer-code", " " + kCode + " ");
    h.press("sync-webdav-save");
    EXPECT_EQ(h.notice("sync-webdav-config-notice"),
              "Settings saved — but this device is not paired yet, so syncing is not available.");
    EXPECT_TRUE(h.get<QLineEdit>("sync-webdav-password")->text().isEmpty());
    EXPECT_EQ(h.state().rememberedPassword(), QString::fromStdString(kPassword));
    EXPECT_EQ(h.reloads, 1);

    auto peers = h.f.container->read(peerStoreProvider)->listPeers();
    ASSERT_EQ(peers.size(), 1u);
    const SyncPeerRow first = peers[0];
    EXPECT_EQ(first.id, "webdav:QRSTUVWXYZ234567");
    EXPECT_EQ(first.machineCode, kCode.toStdString());
    EXPECT_EQ(first.transport, "webdav");
    EXPECT_EQ(first.secretHash, "");
    EXPECT_EQ(first.endpoint, "https://dav.example.com/dav/ZenPlot/");
    EXPECT_EQ(first.remoteUser, "alice");
    EXPECT_EQ(first.originDeviceId, "dev-a");
    EXPECT_EQ(first.rev, 1);
    const WebDavConfigData stored = h.f.container->read(webDavConfigStoreProvider)->read();
    EXPECT_EQ(stored, (WebDavConfigData{"https://dav.example.com/dav/ZenPlot/", "alice"}));
    auto session = h.f.container->read(webDavSessionProvider);
    ASSERT_TRUE(session->credentials());
    EXPECT_EQ(session->credentials()->password, kPassword);

    // Again with an empty password field: the same row a revision on, the session's password kept.
    h.f.clock.advanceMillis(1000);
    h.type("sync-webdav-user", "bob");
    h.press("sync-webdav-save");
    EXPECT_EQ(h.notice("sync-webdav-config-notice"),
              "Settings saved — but this device is not paired yet, so syncing is not available.");
    peers = h.f.container->read(peerStoreProvider)->listPeers();
    ASSERT_EQ(peers.size(), 1u);
    EXPECT_EQ(peers[0].rev, 2);
    EXPECT_EQ(peers[0].remoteUser, "bob");
    EXPECT_EQ(peers[0].createdAt, first.createdAt);
    EXPECT_EQ(peers[0].updatedAt, first.updatedAt + 1000);
    EXPECT_EQ(session->credentials()->password, kPassword);
    EXPECT_EQ(h.state().rememberedPassword(), QString::fromStdString(kPassword));
    EXPECT_FALSE(h.databaseHolds(kPassword));
}

TEST(SyncWebDavSave, AFailedWriteSaysSoAndFreesTheButtons) {
    WebDavHost h;
    h.f.db->executeScript("CREATE TRIGGER full BEFORE INSERT ON sync_peer BEGIN SELECT RAISE(ABORT, 'disk full'); END;");
    h.type("sync-webdav-endpoint", "https://dav.example.com/");
    h.type("sync-webdav-peer-code", kCode);
    h.type("sync-webdav-password", "pw");
    h.press("sync-webdav-save");
    EXPECT_EQ(h.notice("sync-webdav-config-notice"), "Could not save the settings — try again.");
    EXPECT_FALSE(h.state().busy());
    EXPECT_TRUE(h.get<QAbstractButton>("sync-webdav-save")->isEnabled());
    EXPECT_EQ(h.get<QLineEdit>("sync-webdav-password")->text(), "pw");
    EXPECT_EQ(h.reloads, 0);
}

TEST(SyncWebDavSave, TheCodeDialogSavesWithTheCodeItReturns) {
    WebDavHost h;
    h.type("sync-webdav-endpoint", "https://dav.example.com/");
    h.type("sync-webdav-peer-code", "typed");
    h.dialogs->webDavCodes = {std::nullopt, QStringLiteral("qrstuvwxyz234567")};
    h.press("sync-webdav-manual");
    EXPECT_EQ(h.dialogs->webDavCodeRequests, (std::vector<QString>{"typed"}));
    EXPECT_EQ(h.f.db->syncPeer().count(), 0);
    EXPECT_EQ(h.get<QLineEdit>("sync-webdav-peer-code")->text(), "typed");

    h.press("sync-webdav-manual");
    EXPECT_EQ(h.get<QLineEdit>("sync-webdav-peer-code")->text(), "qrstuvwxyz234567");
    const auto peers = h.f.container->read(peerStoreProvider)->listPeers();
    ASSERT_EQ(peers.size(), 1u);
    EXPECT_EQ(peers[0].id, "webdav:QRSTUVWXYZ234567");
    EXPECT_EQ(peers[0].machineCode, "qrstuvwxyz234567");

    h.press("sync-webdav-help");
    EXPECT_EQ(h.dialogs->calls.back(), "webDavHelp");
}

TEST(SyncWebDavPair, RefusesMissingInputBeforeAnythingRuns) {
    WebDavHost h;
    const struct {
        const char* root;
        const char* code;
        const char* password;
        const char* notice;
    } cases[] = {
        {"ftp://x/", "ABCD-EFGH-IJKL-MN23", "pw", "The root URL must start with http or https and contain no credentials."},
        {"https://dav.example.com/", "  ", "pw", "Enter the peer machine code, or scan the server first."},
        {"https://dav.example.com/", "ABCD-EFGH-IJKL-MN23", "", "Enter the pairing password set on that device."},
        {"https://dav.example.com/dav#x", "ABCD-EFGH-IJKL-MN23", "pw",
         "The root URL cannot carry a query (after \"?\") or a fragment (after \"#\"); enter the folder address only."},
    };
    for (const auto& c : cases) {
        h.type("sync-webdav-endpoint", c.root);
        h.type("sync-webdav-peer-code", c.code);
        h.type("sync-webdav-pair-password", c.password);
        h.press("sync-webdav-pair");
        EXPECT_EQ(h.notice("sync-webdav-pair-notice"), c.notice);
        EXPECT_FALSE(h.state().busy());
    }
    EXPECT_EQ(h.f.db->syncPeer().count(), 0);
}

// The connection test and the scan against a scripted loopback server.
class SyncWebDavProbeTest : public ::testing::Test {
protected:
    LocalHttpServer server;
    WebDavHost h;
    void SetUp() override { h.type("sync-webdav-endpoint", QString::fromStdString(server.url("/dav/"))); }
};

TEST_F(SyncWebDavProbeTest, TestWithoutUserSendsNoCredentialsAndShowsTheRejection) {
    server.route("/dav/zenplot/", {401, ""});
    h.type("sync-webdav-password", "ignored without a user");
    h.press("sync-webdav-test");
    EXPECT_EQ(h.notice("sync-webdav-test-notice"), "Testing the connection…");
    for (const char* key : {"sync-webdav-save", "sync-webdav-test", "sync-webdav-scan", "sync-webdav-manual",
                            "sync-webdav-pair"})
        EXPECT_FALSE(h.get(key)->isEnabled()) << key;
    EXPECT_TRUE(h.get("sync-webdav-help")->isEnabled());
    ASSERT_TRUE(h.settled());
    EXPECT_EQ(h.notice("sync-webdav-test-notice"), "The server rejected this user name or password (401).");
    ASSERT_FALSE(server.requests().empty());
    for (const auto& r : server.requests()) EXPECT_EQ(r.headers.count("authorization"), 0u) << r.path;
    EXPECT_TRUE(h.get("sync-webdav-test")->isEnabled());
}

TEST_F(SyncWebDavProbeTest, FailuresMapToTheirChannelTexts) {
    const std::pair<int, const char*> cases[] = {
        {403, "This account may not open that folder (403)."},
        {507, "The server is out of storage space (507)."},
        {500, "The server returned something that is not valid WebDAV."},
    };
    h.type("sync-webdav-user", "alice");
    for (const auto& [status, text] : cases) {
        server.route("/dav/zenplot/", {status, ""});
        h.press("sync-webdav-test");
        ASSERT_TRUE(h.settled());
        EXPECT_EQ(h.notice("sync-webdav-test-notice"), text) << status;
    }
    EXPECT_EQ(server.requests().front().headers.at("authorization"), "Basic YWxpY2U6"); // "alice:"

    server.route("/dav/zenplot/v1/peers/", {403, ""});
    h.press("sync-webdav-scan");
    ASSERT_TRUE(h.settled());
    EXPECT_EQ(h.notice("sync-webdav-scan-notice"), "This account may not open that folder (403).");
}

TEST_F(SyncWebDavProbeTest, ScanLeavesOutThisDeviceAndUseFillsTheCode) {
    const QString own = QString::fromStdString(h.machineCode);
    auto listing = [](const std::vector<QString>& codes) {
        std::string body = R"(<d:multistatus xmlns:d="DAV:"><d:response><d:href>/dav/zenplot/v1/peers/</d:href>)"
                           R"(<d:collection/></d:response>)";
        for (const QString& c : codes)
            body += "<d:response><d:href>/dav/zenplot/v1/peers/" + c.toStdString() + "/</d:href><d:collection/></d:response>";
        return LocalHttpResponse{207, body + "</d:multistatus>", "application/xml"};
    };
    server.route("/dav/zenplot/v1/peers/", listing({own.toLower().remove('-')}));
    h.press("sync-webdav-scan");
    ASSERT_TRUE(h.settled());
    EXPECT_EQ(h.notice("sync-webdav-scan-notice"), "No other devices on this server yet.");
    EXPECT_TRUE(h.state().foundCodes().empty());

    server.route("/dav/zenplot/v1/peers/", listing({own, kCode}));
    h.press("sync-webdav-scan");
    ASSERT_TRUE(h.settled());
    EXPECT_EQ(h.notice("sync-webdav-scan-notice"), "");
    EXPECT_EQ(h.state().foundCodes(), (std::vector<QString>{kCode}));
    EXPECT_EQ(h.get<ShellLabel>("sync-webdav-peer-" + kCode)->text(), kCode);
    h.press("sync-webdav-use-" + kCode);
    EXPECT_EQ(h.get<QLineEdit>("sync-webdav-peer-code")->text(), kCode);
    EXPECT_EQ(h.f.db->syncPeer().count(), 0);
}

TEST_F(SyncWebDavProbeTest, AResultForAPageNoLongerShownIsDropped) {
    server.route("/dav/zenplot/", {401, ""});
    h.press("sync-webdav-test");
    h.shown = false;
    ASSERT_TRUE(QTest::qWaitFor([&] { return !h.state().probeOpen(); }, 10000));
    EXPECT_FALSE(server.requests().empty());
    EXPECT_EQ(h.notice("sync-webdav-test-notice"), "Testing the connection…");

    // Going away while a request hangs closes the probe instead of leaving it waiting.
    WebDavHost leaving;
    server.route("/dav/zenplot/", {200, "", "text/plain", false, true});
    leaving.type("sync-webdav-endpoint", QString::fromStdString(server.url("/dav/")));
    leaving.press("sync-webdav-test");
    ASSERT_TRUE(QTest::qWaitFor([&] { return server.requests().size() >= 2; }, 10000));
    delete leaving.section;
    leaving.section = nullptr;
    QTest::qWait(0);
}

TEST(SyncWebDavHelp, RelabelsOnALanguageSwitchAndOpensOnlyTheProviderHome) {
    ControlWindow w(AppLocalizations::zh());
    w.show();
    auto system = std::make_shared<FakeSystemIntegration>();
    SyncWebDavHelpDialog dialog(w.body, system);
    EXPECT_TRUE(dialog.hasPicture());
    auto text = [&](const char* key) { return dialog.findChild<ShellLabel*>(key)->text(); };
    auto button = [&](const char* key) { return dialog.findChild<QAbstractButton*>(key); };
    EXPECT_EQ(text("sync-webdav-help-caption"), "坚果云：账户信息 → 安全选项 → 添加应用密码");
    w.scope->setLocalizations(AppLocalizations::en());
    EXPECT_EQ(dialog.findChild<QLabel*>("sync-webdav-help-dialog-title")->text(), "How to fill in WebDAV");
    EXPECT_EQ(text("sync-webdav-help-intro"), AppLocalizations::en().syncWebDavHelpIntro());
    EXPECT_EQ(text("sync-webdav-help-password"), AppLocalizations::en().syncWebDavHelpPassword());
    EXPECT_EQ(text("sync-webdav-help-caption"), "Jianguoyun: Account info → Security → Add app password");
    EXPECT_EQ(button("sync-webdav-help-close")->text(), "Close");
    EXPECT_TRUE(button("sync-webdav-help-link")->text().endsWith(QString::fromLatin1(kWebDavProviderHome)));

    dialog.show();
    QTest::mouseClick(button("sync-webdav-help-link"), Qt::LeftButton);
    EXPECT_EQ(system->opened, (std::vector<QString>{"https://www.jianguoyun.com/"}));
    EXPECT_TRUE(dialog.isVisible());
    QTest::mouseClick(button("sync-webdav-help-close"), Qt::LeftButton);
    EXPECT_FALSE(dialog.isVisible());

    SyncWebDavHelpDialog bare(w.body, system, QStringLiteral(":/assets/sync/missing.png"));
    EXPECT_FALSE(bare.hasPicture());
    EXPECT_FALSE(bare.findChild<QWidget*>("sync-webdav-help-image")->isVisibleTo(&bare));
    EXPECT_FALSE(bare.findChild<ShellLabel*>("sync-webdav-help-caption")->text().isEmpty());
}

} // namespace
} // namespace zp::test
