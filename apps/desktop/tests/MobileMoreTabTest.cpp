/*
 * Tests the phone's More tab and its update sheet against a real HTTP server on the loopback
 * address, with timers, messages and opened sheets observed through the fixture. One helper struct
 * builds the tab with a manifest that offers a matching package; the other opens the update sheet
 * directly on a handmade offer. Checks and downloads are asynchronous, so a test triggers one,
 * spins the event loop until the tab is idle or the sheet has settled, and then reads texts,
 * requests and installer calls. Routes have to be set before the action that requests them.
 */
#include "apps/desktop/src/phone/MobileContactsPage.h"
#include "apps/desktop/src/phone/MobileFestivalSettingsPage.h"
#include "apps/desktop/src/phone/MobileMoreTab.h"
#include "apps/desktop/src/phone/MobileUpdateSheet.h"
#include "apps/desktop/tests/MobileTestSupport.h"
#include "tests/support/LocalHttpServer.h"
#include "tests/support/TempDir.h"

#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QPromise>
#include <QTimer>
#include <QFile>
#include <QProgressBar>
#include <QPushButton>
#include <QTcpServer>
#include <gtest/gtest.h>

using namespace zp;
using namespace zp::test;
using namespace std::chrono_literals;

namespace {

// Runs the event loop until done() holds or the limit passed; false when it never held.
bool spinUntil(const std::function<bool()>& done, std::chrono::milliseconds limit = 5s) {
    // A condition that already holds returns without entering an event loop.
    if (done()) return true;
    QDeadlineTimer deadline(limit);
    QEventLoop loop;
    QTimer poll;
    // The loop ends for either reason, so the reason is not kept; the final done() call decides
    // the result, and a condition met right at the deadline still counts.
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (done() || deadline.hasExpired()) loop.quit();
    });
    poll.start(5);
    loop.exec();
    return done();
}

// A loopback port that nothing listens on.
quint16 closedPort() {
    QTcpServer probe;
    // Port 0 lets the system pick a free port. Closing the probe afterwards makes a connection to
    // that number fail quickly instead of running into a timeout.
    EXPECT_TRUE(probe.listen(QHostAddress::LocalHost, 0));
    const quint16 port = probe.serverPort();
    probe.close();
    return port;
}

// Short timeouts keep a stalled request from outlasting spinUntil's default of 5 s by much. The
// fixed version 1.2.23 is older than the 1.2.30 offered in these tests; an empty manifest URL
// serves the sheet tests, which bring their own offer.
std::shared_ptr<AppUpdateService> service(const QUrl& manifest, const QString& cache = {}) {
    AppUpdateOptions options;
    options.manifestTimeout = 2s;
    options.downloadStallTimeout = 2s;
    options.downloadTotalTimeout = 5s;
    options.cacheDirectory = cache;
    return std::make_shared<AppUpdateService>(QStringLiteral("1.2.23"), manifest, options);
}

// Size and hash are computed from the same bytes that the server hands out, so the offer and the
// download agree. Each arg() call fills the lowest marker left, which means the URL itself must
// not contain text such as %2.
std::string manifestOffering(const QString& url, const QByteArray& package) {
    const QString sha = QString::fromLatin1(QCryptographicHash::hash(package, QCryptographicHash::Sha256).toHex());
    return QStringLiteral(R"({"notes":"Faster sync","platforms":{"android-arm64":{"version":"1.2.30","url":"%1",)"
                          R"("bytes":%2,"sha256":"%3"}}})")
        .arg(url)
        .arg(package.size())
        .arg(sha)
        .toStdString();
}

// The tab's callback captures this, so an instance must stay where it was built. The server and
// the package are declared before the tab because the constructor needs both to form the manifest.
struct More {
    LocalHttpServer server;
    QByteArray package = QByteArray(4000, 'z');
    MobileFixture f;
    std::vector<QString> pushed;
    MobileMoreTab* tab = nullptr;

    explicit More(std::optional<QUrl> manifest = std::nullopt, bool checkOnStart = false) {
        server.route("/z.apk", {200, package.toStdString(), "application/octet-stream"});
        server.route("/zenplot/version.json",
                     {200, manifestOffering(QString::fromStdString(server.url("/z.apk")), package)});
        // Without an argument the tab asks this struct's own server, which offers 1.2.30; a test
        // passes another URL to get an empty manifest or a dead port.
        const QUrl url = manifest.value_or(QUrl(QString::fromStdString(server.url("/zenplot/version.json"))));
        // The page callback just records the ids, so a test sees which page was asked for without
        // a navigator. The start check is off unless requested, which keeps it out of tests that
        // count requests or sheets.
        tab = f.window.add(new MobileMoreTab(
            f.container, [this](const QString& id) { pushed.push_back(id); }, f.window.body,
            {.updates = service(url), .checkOnStart = checkOnStart}));
        f.window.show();
    }
    QPushButton* checkButton() { return f.find<QPushButton>("mobile-more-update-check"); }
    bool idle() { return !tab->isChecking(); }
};

} // namespace

TEST(MobileMoreTab, EntriesPushPagesAndOpenTheReviewSheet) {
    More m;
    EXPECT_EQ(textOf(m.tab, "mobile-more-title"), "More");
    EXPECT_EQ(textOf(m.tab, "mobile-more-update-version"), "Current version 1.2.23+21");
    m.f.press("mobile-more-contacts-entry");
    m.f.press("mobile-more-festival-entry");
    EXPECT_EQ(m.pushed, (std::vector<QString>{kMobileContactsPageId, kMobileFestivalPageId}));
    // Contacts and festivals are pushed as pages; had one of them opened a sheet, the list would
    // not be empty here.
    EXPECT_TRUE(m.f.sheets->sheets.empty());
    m.f.press("mobile-more-review-entry");
    EXPECT_EQ(m.f.sheets->sheets, std::vector<QString>{"mobile-review-sheet"});
    EXPECT_TRUE(m.f.sheet("mobile-review-sheet"));
    // The recurring rules live on this tab too.
    EXPECT_TRUE(m.f.find("mobile-recurring-new"));
    // Each pushed id names its page.
    std::unique_ptr<QWidget> contacts(createMobileMorePage(m.f.container, kMobileContactsPageId, m.f.window.body));
    // These pages have a parent and a unique_ptr. That works because they are declared after the
    // fixture: they are deleted first and leave their parent, which then does not delete them
    // again.
    std::unique_ptr<QWidget> festivals(createMobileMorePage(m.f.container, kMobileFestivalPageId, m.f.window.body));
    EXPECT_TRUE(qobject_cast<MobileContactsPage*>(contacts.get()));
    EXPECT_TRUE(qobject_cast<MobileFestivalSettingsPage*>(festivals.get()));
    // An id that names no page yields null, so a caller has to check the result.
    EXPECT_EQ(createMobileMorePage(m.f.container, QStringLiteral("mobile-other")), nullptr);
}

TEST(MobileMoreTab, TwoQuickPressesMakeOneRequest) {
    LocalHttpServer manifest;
    // A valid manifest without platforms offers nothing, so the check ends with the up-to-date
    // message and no sheet. Being a separate server, its request list holds just the manifest
    // requests.
    manifest.route("/zenplot/version.json", {200, R"({"platforms":{}})"});
    More m(QUrl(QString::fromStdString(manifest.url("/zenplot/version.json"))));
    m.checkButton()->click();
    EXPECT_FALSE(m.checkButton()->isEnabled());
    EXPECT_EQ(m.checkButton()->text(), "Checking…");
    // The button is already disabled, so a second click would not arrive. The direct call reaches
    // past it and shows that checkForUpdate itself refuses a second run while one is going.
    m.tab->checkForUpdate(false); // as a second press that got through
    ASSERT_TRUE(spinUntil([&] { return m.idle(); }));
    EXPECT_EQ(manifest.requests().size(), 1u);
    EXPECT_EQ(m.checkButton()->text(), "Check for updates");
    EXPECT_TRUE(m.checkButton()->isEnabled());
    EXPECT_EQ(m.f.message(), "You are on the latest version");
}

TEST(MobileMoreTab, NoNetworkSaysUpToDateOnlyWhenTheUserAsked) {
    const QUrl nowhere(QStringLiteral("http://127.0.0.1:%1/zenplot/version.json").arg(closedPort()));
    {
        More m(nowhere);
        // The argument true makes the check quiet: the same failure that leaves no message here
        // gives "You are on the latest version" after a press of the button.
        m.tab->checkForUpdate(true);
        ASSERT_TRUE(spinUntil([&] { return m.idle(); }));
        EXPECT_EQ(m.f.message(), "");
        m.checkButton()->click();
        ASSERT_TRUE(spinUntil([&] { return m.idle(); }));
        EXPECT_EQ(m.f.message(), "You are on the latest version");
        EXPECT_TRUE(m.f.sheets->sheets.empty());
    }
}

TEST(MobileMoreTab, TheStartCheckRunsOnlyWhereAPackageCanBeInstalled) {
    EXPECT_FALSE(appUpdateCanInstall());
    EXPECT_FALSE(MobileMoreTab::defaultOptions().checkOnStart);
    {
        More m;
        // The start check is recognised by its delay, since the fake timers carry no name. No
        // armed timer with that delay means no check was scheduled.
        for (auto* t : m.f.timers.armed()) EXPECT_NE(t->armed, MobileMoreTab::startCheckDelay);
    }
    // Where it runs and finds an update, the sheet opens over whatever is shown.
    More m(std::nullopt, true);
    FakeUiTimer* start = nullptr;
    for (auto* t : m.f.timers.armed())
        if (t->armed == MobileMoreTab::startCheckDelay) start = t;
    ASSERT_TRUE(start);
    // Building the tab must not contact the server; the request is made after the timer fires,
    // which the test does by hand instead of waiting.
    EXPECT_TRUE(m.server.requests().empty());
    start->fire();
    ASSERT_TRUE(spinUntil([&] { return m.idle(); }));
    EXPECT_EQ(m.f.sheets->sheets, std::vector<QString>{"mobile-update-sheet"});
    // The opened sheet is the whole answer, so no message accompanies a found update.
    EXPECT_EQ(m.f.message(), "");
}

// Follows the offer from the manifest into the sheet: version and notes come from the served JSON,
// while the current version is the app's own.
TEST(MobileMoreTab, AFoundUpdateOpensTheSheet) {
    More m;
    m.checkButton()->click();
    ASSERT_TRUE(spinUntil([&] { return m.idle(); }));
    ASSERT_EQ(m.f.sheets->sheets, std::vector<QString>{"mobile-update-sheet"});
    auto* sheet = m.f.sheet("mobile-update-sheet");
    ASSERT_TRUE(sheet);
    EXPECT_EQ(textOf(sheet, "mobile-update-new-version"), "New version 1.2.30");
    EXPECT_EQ(textOf(sheet, "mobile-update-current"), "Current version 1.2.23+21");
    EXPECT_EQ(textOf(sheet, "mobile-update-notes"), "Faster sync");
    EXPECT_EQ(m.f.message(), "");
}

namespace {

// Closing the sheet deletes it, and the QPointer then turns null, which is how the tests see that
// it is gone. The installer callback captures this, so an instance must not be moved.
struct Sheet {
    TempDir tmp;
    QString cache = QString::fromStdString((tmp.path() / "updates").string());
    LocalHttpServer server;
    QByteArray package = QByteArray(3000, 'p');
    MobileFixture f;
    QPointer<MobileUpdateSheet> sheet;
    std::vector<QString> installerCalls;

    // The hash is that of the package whatever the path serves. Leaving bytes empty stands for an
    // offer that does not state its size.
    AppUpdateInfo offer(const std::string& path, std::optional<qint64> bytes) {
        return {QStringLiteral("1.2.30"), QString::fromStdString(server.url(path)), bytes,
                QString::fromLatin1(QCryptographicHash::hash(package, QCryptographicHash::Sha256).toHex()),
                std::nullopt};
    }
    MobileUpdateSheet* open(const AppUpdateInfo& info, AppUpdateInstaller installer = appUpdateLaunchInstaller) {
        f.window.show();
        auto* host = f.window.add(new QWidget(f.window.body));
        // The installer is wrapped so that each path is recorded before the call is passed on. The
        // default is the real launcher; a test can supply one that succeeds.
        sheet = new MobileUpdateSheet(
            info, service({}, cache), host, [this, installer](const QString& path) {
                installerCalls.push_back(path);
                return installer(path);
            });
        openMobileSheet(f.container, host, sheet);
        settle();
        return sheet;
    }
    QString status() { return textOf(sheet, "mobile-update-status"); }
    QProgressBar* bar() { return sheet->findChild<QProgressBar*>("mobile-update-progress"); }
    QPushButton* button(const char* key) { return sheet->findChild<QPushButton*>(key); }
    // False while a download or installation runs, and also once the sheet is gone. A test that
    // expects the sheet to close therefore waits for a null pointer instead.
    bool settled() {
        return sheet && sheet->phase() != MobileUpdatePhase::downloading &&
               sheet->phase() != MobileUpdatePhase::installing;
    }
};

} // namespace

TEST(MobileUpdateSheet, ProgressAgainstTheOffersSizeOrTheAnnouncedOne) {
    Sheet s;
    // The request hangs, which keeps the sheet in the downloading phase so that the handmade
    // progress reports below decide what the bar shows.
    s.server.route("/hang", {.hang = true});
    s.open(s.offer("/hang", 1000));
    EXPECT_EQ(s.status(), "");
    s.button("mobile-update-download")->click();
    ASSERT_EQ(s.sheet->phase(), MobileUpdatePhase::downloading);
    EXPECT_FALSE(s.button("mobile-update-download")->isEnabled());
    EXPECT_FALSE(s.button("mobile-update-later")->isEnabled());
    EXPECT_EQ(s.button("mobile-update-download")->text(), "Downloading…");
    s.sheet->close(); // Escape or the window's close: the run goes on
    settle();
    ASSERT_TRUE(s.sheet && s.sheet->isVisible());

    struct Step {
        qint64 received, announced;
        QString text;
        double share; // < 0: a bar without a value
    };
    // The order matters. Without an announced length the offer's 1000 bytes count: 250 gives 25%,
    // and 1200 is capped at 100%. An announced 500 takes over, so 250 becomes 50%. The last step
    // announces 0 and still uses the 500: 499 / 500 is 99.8%, shown as 99% because the text is cut
    // and not rounded up to a finished download.
    const Step steps[] = {
        {0, -1, "0% downloaded", 0},       {250, -1, "25% downloaded", 0.25}, {1200, -1, "100% downloaded", 1},
        {250, 500, "50% downloaded", 0.5}, {499, 0, "99% downloaded", 0.998},
    };
    for (const auto& step : steps) {
        s.sheet->reportProgress(step.received, step.announced);
        EXPECT_EQ(s.status(), step.text) << step.received;
        // The bar counts in thousandths, not in bytes, so its maximum stays 1000 whatever the
        // package size; a share of 0.25 is the value 250.
        EXPECT_EQ(s.bar()->maximum(), 1000);
        EXPECT_EQ(s.bar()->value(), static_cast<int>(step.share * 1000)) << step.received;
    }
}

TEST(MobileUpdateSheet, WithoutAnyLengthTheBarHasNoValue) {
    Sheet s;
    s.server.route("/hang", {.hang = true});
    s.open(s.offer("/hang", std::nullopt));
    s.button("mobile-update-download")->click();
    for (qint64 received : {0, 800, 5000}) {
        s.sheet->reportProgress(received, -1);
        // With minimum and maximum both 0, a QProgressBar shows a busy indicator. The text carries
        // no percentage either, however many bytes have arrived.
        EXPECT_EQ(s.bar()->maximum(), 0);
        EXPECT_EQ(s.status(), "Downloading…");
    }
}

TEST(MobileUpdateSheet, AFailedDownloadCanBeRetriedAndEndsAtTheManualInstall) {
    Sheet s;
    s.server.route("/z.apk", {404, "gone"});
    s.open(s.offer("/z.apk", s.package.size()));
    s.button("mobile-update-download")->click();
    ASSERT_TRUE(spinUntil([&] { return s.settled(); }));
    EXPECT_EQ(s.sheet->phase(), MobileUpdatePhase::downloadFailed);
    EXPECT_EQ(s.status(), "Download failed. Please try again later.");
    EXPECT_TRUE(s.button("mobile-update-download")->isEnabled());
    EXPECT_EQ(s.button("mobile-update-download")->text(), "Download and install");
    // The installer must not be reached after a failed download.
    EXPECT_TRUE(s.installerCalls.empty());

    // The same path now serves the package, so the retry runs in the same sheet with the same
    // offer and passes the size and hash given there.
    s.server.route("/z.apk", {200, s.package.toStdString(), "application/octet-stream"});
    s.button("mobile-update-download")->click();
    ASSERT_TRUE(spinUntil([&] { return s.settled(); }));
    // The default launcher cannot open an installer where this test runs, so a complete download
    // ends in this phase.
    EXPECT_EQ(s.sheet->phase(), MobileUpdatePhase::installFailed);
    EXPECT_EQ(s.status(), "Could not open the installer. Install the package manually.");
    ASSERT_EQ(s.installerCalls.size(), 1u);
    // The message asks the user to install by hand, so the file handed to the installer must still
    // be on disk with its full content.
    QFile kept(s.installerCalls.front());
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), s.package);
    EXPECT_TRUE(s.button("mobile-update-later")->isEnabled());
    s.button("mobile-update-later")->click();
    settle();
    // Later is enabled again after the failure, and it closes and deletes the sheet.
    EXPECT_FALSE(s.sheet);
}

TEST(MobileUpdateSheet, AnOpenedInstallerClosesTheSheet) {
    Sheet s;
    s.server.route("/z.apk", {200, s.package.toStdString(), "application/octet-stream"});
    s.open(s.offer("/z.apk", s.package.size()), [](const QString&) {
        // Builds a future that already holds true. finish() has to come before the promise goes
        // out of scope, because destroying an unfinished QPromise cancels its future.
        QPromise<bool> yes;
        yes.start();
        yes.addResult(true);
        yes.finish();
        return yes.future();
    });
    s.button("mobile-update-download")->click();
    // Success leaves no phase to read: the sheet deletes itself, so the wait is for the null
    // pointer.
    ASSERT_TRUE(spinUntil([&] { return !s.sheet; }));
    EXPECT_EQ(s.installerCalls.size(), 1u);
}
