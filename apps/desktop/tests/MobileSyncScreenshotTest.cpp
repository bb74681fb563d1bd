// Pictures of the phone's sync tab in a 390 × 844 frame with a scan result and a paired desktop,
// both languages, light and dark, drawn by a real X server into the build folder; nothing is
// compared.
#include "apps/desktop/src/foundation/theme/AppTheme.h"
#include "apps/desktop/src/foundation/controls/ReducedMotion.h"
#include "apps/desktop/tests/MobileSyncTestSupport.h"
#include "apps/desktop/tests/ScreenshotRun.h"
#include "apps/desktop/tests/SyncPageTestSupport.h"
#include "core_sync/LocalSyncServer.h"
#include "core_sync/SyncCrypto.h"

#include <QImage>
#include <QScrollArea>
#include <QScrollBar>

#include <gtest/gtest.h>

using namespace zp;
using namespace zp::test;

namespace {

// Two tests work as a pair around one environment variable. The parent lists the picture names it
// expects and passes them on with the variable; the child reads its output folder from that
// variable and skips when it is empty. For each language and theme the child builds a new
// responder and a new phone, scans, picks the desktop, then saves the page at its top and scrolled
// to its end. That makes 2 × 2 × 2 = 8 files, and the names put together in the child must match
// the parent's list.
const char* const kShotDirVariable = "ZENPLOT_MOBILE_SYNC_SHOT_DIR";

// A failed ASSERT returns from this helper alone, so the caller has to look at HasFatalFailure
// after each call to stop as well.
void shoot(QWidget& widget, const QString& file) {
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&widget));
    settle();
    ASSERT_TRUE(widget.grab().toImage().save(file));
}

} // namespace

TEST(MobileSyncScreenshotTest, UnderXvfbInBothLanguages) {
    QStringList names;
    // The arguments fill half, mode, language in that order, giving for example
    // mobile-sync-top-light-zh.png.
    for (const char* lang : {"zh", "en"})
        for (const char* half : {"top", "bottom"})
            for (const char* mode : {"light", "dark"}) names << QString("mobile-sync-%1-%2-%3.png").arg(half, mode, lang);
    expectScreenshots("mobile-sync", kShotDirVariable, "1280x1000x24", "MobileSyncScreenshotChild.*", names);
}

// Runs only inside the Xvfb child started above.
TEST(MobileSyncScreenshotChild, SavesTheTabWithAScanAndAPeer) {
    const QString out = qEnvironmentVariable(kShotDirVariable);
    if (out.isEmpty()) GTEST_SKIP() << "started by MobileSyncScreenshotTest only";
    ScopedReducedMotion still(true);
    for (bool english : {false, true}) {
        const QString lang = english ? "en" : "zh";
        for (bool dark : {false, true}) {
            const QString mode = dark ? "dark" : "light";
            const quint16 port = freeUdpPort();
            DiscoveryResponder desk("desk-device", localMachineCode("desk-device"), english ? "Study desk" : "书房电脑",
                                    41338, loopbackDiscovery(port, "127.0.0.1"));
            desk.start();
            Phone phone(english ? AppLocalizations::en() : AppLocalizations::zh());
            if (dark)
                AppTheme::install(&phone.window.window, AppTheme::buildDark(DensityProfile::comfortable, AppAccent::ink));
            // The stored peer has the device id of the responder, so the same desktop appears as a
            // scan result and as a paired device.
            phone.container.read(pairingServiceProvider)
                ->upsertPeerFromCredential({.peerDeviceId = "desk-device",
                                            .machineCode = localMachineCode("desk-device"),
                                            .displayName = english ? "Study desk" : "书房电脑",
                                            .host = "192.168.1.20",
                                            .port = 41338,
                                            .sessionKey = base64Encode(Bytes(32, 7)),
                                            .salt = "c2FsdA=="});
            paintPaper(phone.window.window);
            phone.window.column->setContentsMargins(0, 0, 0, 0);
            phone.tab = new MobileSyncTab(phone.container, phone.window.body, {loopbackDiscovery(port, "127.0.0.2"), &phone.messenger});
            phone.window.column->addWidget(phone.tab, 1);
            phone.window.show();
            // The device card to tap exists only once the scan has ended with its one result.
            ASSERT_TRUE(phone.scan());
            ASSERT_EQ(phone.state().devices().size(), 1u);
            phone.tap("mobile-sync-device-desk-device");
            shoot(phone.window.window, out + "/mobile-sync-top-" + mode + "-" + lang + ".png");
            if (HasFatalFailure()) return;
            auto* scroll = phone.find<QScrollArea>("mobile-sync-page");
            // The maximum is read after the first picture, when the page has been laid out and its
            // scroll range is known.
            scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
            shoot(phone.window.window, out + "/mobile-sync-bottom-" + mode + "-" + lang + ".png");
            if (HasFatalFailure()) return;
        }
    }
}
