// Screenshots of the sync page's local-network channel, its pairing and QR dialogs, in both
// languages and themes, wide and in a narrow, short window, drawn by a real X server (Xvfb)
// into the build folder; nothing is compared.
#include "apps/desktop/src/foundation/controls/ReducedMotion.h"
#include "apps/desktop/src/features/sync/SyncPairDialog.h"
#include "apps/desktop/src/features/sync/SyncPairQrDialog.h"
#include "apps/desktop/tests/ScreenshotRun.h"
#include "apps/desktop/tests/SyncPageTestSupport.h"
#include "core_sync/SyncCrypto.h"

#include <QScrollArea>
#include <QScrollBar>

namespace zp::test {
namespace {

const char* const kShotDirVariable = "ZENPLOT_SYNC_SHOT_DIR";

void settleFrames() {
    for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
}

} // namespace

TEST(SyncPageScreenshotTest, LocalNetworkChannelUnderXvfb) {
    if (!XvfbServer::installed()) GTEST_SKIP() << "Xvfb is not installed (package xvfb)";
    QString out;
    runScreenshotChild("sync", kShotDirVariable, "1440x900x24", "SyncPageScreenshotChild.*", &out, 180000);
    if (HasFatalFailure()) return;
    for (const char* lang : {"zh", "en"})
        for (const char* theme : {"light", "dark"}) {
            for (const char* part : {"top", "bottom"}) {
                const QString name = QString("sync-lan-%1-%2-%3.png").arg(lang, theme, part);
                EXPECT_FALSE(QImage(out + "/" + name).isNull()) << name.toStdString();
            }
            const QString narrow = QString("sync-lan-%1-%2-narrow.png").arg(lang, theme);
            EXPECT_FALSE(QImage(out + "/" + narrow).isNull()) << narrow.toStdString();
            for (const char* dialog : {"qr", "pair"})
                for (const char* size : {"", "-short"}) {
                    const QString name = QString("sync-%1-dialog-%2-%3%4.png").arg(dialog, lang, theme, size);
                    EXPECT_FALSE(QImage(out + "/" + name).isNull()) << name.toStdString();
                }
        }
}

// Runs only inside the Xvfb child started above.
TEST(SyncPageScreenshotChild, SavesTheLanChannel) {
    const QString out = qEnvironmentVariable(kShotDirVariable);
    if (out.isEmpty()) GTEST_SKIP() << "started by SyncPageScreenshotTest only";
    ScopedReducedMotion still(true);
    for (bool english : {false, true})
        for (bool dark : {false, true}) {
            const AppLocalizations& l10n = english ? AppLocalizations::en() : AppLocalizations::zh();
            SyncDevice d;
            d.f.container->read(syncLocalSettingsProvider)->writeDisplayName(d.id(), "Desk");
            auto pairing = d.f.container->read(pairingServiceProvider);
            pairing->upsertPeerFromCredential({.peerDeviceId = "dev-phone", .machineCode = "K7QM-2XPA-9RTD-4WNB",
                                               .displayName = "Phone", .host = "192.168.1.9", .port = 41338,
                                               .sessionKey = base64Encode(Bytes(32, 7)), .salt = "c2FsdA=="});
            pairing->upsertPeerFromCredential({.peerDeviceId = "dev-laptop", .machineCode = "B3VN-7QLA-P2XE-6HJT",
                                               .host = "192.168.1.14", .port = 41338,
                                               .sessionKey = base64Encode(Bytes(32, 8)), .salt = "c2FsdA=="});
            d.f.container->override(syncDeviceScannerProvider, SyncDeviceScanner([](std::optional<std::chrono::milliseconds>) {
                return QtFuture::makeReadyFuture(std::vector<DiscoveredDevice>{
                    {"dev-tablet", "M4CP-8TYW-3KDR-ZL2Q", "Tablet", 41338, "192.168.1.21"},
                    {"dev-mini", "Q9WE-5RTY-7UIO-1PAS", "Mini", 0, "192.168.1.30"}});
            }));

            d.window = std::make_unique<ControlWindow>(l10n, dark, QSize(1440, 900));
            paintPaper(d.window->window);
            auto* area = d.window->add(new QScrollArea(d.window->body));
            d.window->column->setStretchFactor(area, 1);
            area->setWidgetResizable(true);
            area->setFrameShape(QFrame::NoFrame);
            SyncPageNetwork net = d.network();
            net.lanAddresses = [] { return std::vector<std::string>{"192.168.1.20"}; };
            d.page = new SyncPage(*d.f.container, net);
            d.page->setContentsMargins(32, 20, 32, 20);
            area->setWidget(d.page);
            d.window->show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(&d.window->window));
            ASSERT_TRUE(QTest::qWaitFor([&] { return !d.state().loading(); }, 5000));
            d.setPassword("secret");
            d.startServer(freeTcpPort());
            d.click("sync-scan");
            settleFrames();
            const QString stem = QString("sync-lan-%1-%2-").arg(english ? "en" : "zh", dark ? "dark" : "light");
            if (QWidget* focused = QApplication::focusWidget()) focused->clearFocus();
            settleFrames();
            ASSERT_TRUE(d.window->window.grab().toImage().save(out + "/" + stem + "top.png"));
            area->verticalScrollBar()->setValue(area->verticalScrollBar()->maximum());
            settleFrames();
            ASSERT_TRUE(d.window->window.grab().toImage().save(out + "/" + stem + "bottom.png"));

            d.click("sync-pair-qr");
            ASSERT_EQ(d.dialogs->qrShown.size(), 1u);
            const QString tail = QString("-%1-%2").arg(english ? "en" : "zh", dark ? "dark" : "light");
            {
                SyncPairQrDialog dialog(d.page, d.dialogs->qrShown[0]);
                shootDialog(dialog, out + "/sync-qr-dialog" + tail + ".png");
                SyncPairDialog pair(d.page, "ABCD-EFGH-IJKL-MNOP", "192.168.1.21:41338");
                shootDialog(pair, out + "/sync-pair-dialog" + tail + ".png");
            }

            // A narrow, short window: the page wraps and the dialogs scroll inside it.
            d.window->window.resize(480, 360);
            area->verticalScrollBar()->setValue(0);
            settleFrames();
            ASSERT_TRUE(d.window->window.grab().toImage().save(out + "/sync-lan" + tail + "-narrow.png"));
            SyncPairQrDialog shortQr(d.page, d.dialogs->qrShown[0]);
            shootDialog(shortQr, out + "/sync-qr-dialog" + tail + "-short.png");
            SyncPairDialog shortPair(d.page, "ABCD-EFGH-IJKL-MNOP", "192.168.1.21:41338");
            shootDialog(shortPair, out + "/sync-pair-dialog" + tail + "-short.png");
        }
}

} // namespace zp::test
