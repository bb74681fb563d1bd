#include "apps/desktop/src/features/about/AboutPage.h"
#include "apps/desktop/src/features/about/AboutPageState.h"
#include "apps/desktop/src/state/ServiceProviders.h"
#include "apps/desktop/src/foundation/controls/OutlineButton.h"
#include "apps/desktop/src/foundation/controls/ShellStyle.h"
#include "apps/desktop/tests/ControlsTestSupport.h"
#include "apps/desktop/tests/SettingsTestSupport.h"
#include "tests/support/LocalHttpServer.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QPropertyAnimation>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

namespace zp::test {
namespace {

using namespace std::chrono_literals;

std::shared_ptr<FakeSystemIntegration> opening() {
    auto integration = std::make_shared<FakeSystemIntegration>();
    integration->openSucceeds = true;
    return integration;
}

// The page in a short scroll area, its release check asking the loopback server.
struct AboutFixture {
    StateFixture f;
    LocalHttpServer server;
    std::shared_ptr<FakeSystemIntegration> integration = opening();
    std::unique_ptr<ControlWindow> window;
    QScrollArea* area = nullptr;
    AboutPage* page = nullptr;

    explicit AboutFixture(const std::string& tag) {
        server.route("/latest", {200, R"({"tag_name":")" + tag + R"("})"});
        f.container->override(releaseCheckerProvider,
                              std::shared_ptr<ReleaseChecker>(std::make_shared<GitHubReleaseChecker>(
                                  QUrl(QString::fromStdString(server.url("/latest"))), 5s, QStringLiteral("1.2.23"))));
        f.container->override(systemIntegrationProvider, std::shared_ptr<SystemIntegration>(integration));
        window = std::make_unique<ControlWindow>(AppLocalizations::en(), false, QSize(800, 420));
        area = window->add(new QScrollArea(window->body));
        area->setWidgetResizable(true);
        page = new AboutPage(*f.container);
        area->setWidget(page);
        window->show();
    }
    template <class W = OutlineButton> W* find(const QString& key) { return page->findChild<W*>(key); }
    bool shown(const QString& key) {
        auto* w = find<QWidget>(key);
        return w && w->isVisibleTo(page);
    }
    QString text(const QString& key) { return find<ShellLabel>(key)->text(); }
    void awaitResult() {
        ASSERT_TRUE(QTest::qWaitFor([this] { return page->state().result().has_value(); }, 10000));
        QCoreApplication::processEvents();
    }
};

TEST(AboutPage, TwoQuickPressesSendOneRequestAndANewerTagOffersTheReleasesPage) {
    AboutFixture a("v9.9.9");
    EXPECT_EQ(a.text("about-version"), "Version  1.2.23+21");
    EXPECT_FALSE(a.shown("about-check-result"));
    EXPECT_FALSE(a.shown("about-copy-result"));
    auto* check = a.find("about-check-update");
    check->click();
    check->click();
    EXPECT_EQ(check->text(), "Checking...");
    EXPECT_FALSE(check->isEnabled());
    a.page->state().checkUpdate(); // a keyboard press reaching the state directly changes nothing either
    a.awaitResult();

    EXPECT_EQ(a.server.requests().size(), 1u);
    EXPECT_EQ(check->text(), "Check for updates");
    EXPECT_TRUE(check->isEnabled());
    EXPECT_EQ(a.text("about-check-result"), "A newer version is available 9.9.9");
    ASSERT_TRUE(a.shown("about-open-releases"));
    EXPECT_FALSE(a.find("about-online-upgrade")->isEnabled());
    a.find("about-open-releases")->click();
    EXPECT_EQ(a.integration->opened, std::vector<QString>{QString::fromUtf8(kReleasesUrl)});
}

TEST(AboutPage, TheSameVersionIsUpToDateAndCopyingFollowsTheNextCheck) {
    AboutFixture a("1.2.23");
    a.find("about-check-update")->click();
    a.awaitResult();
    EXPECT_EQ(a.text("about-check-result"), "You are on the latest version");
    EXPECT_FALSE(a.shown("about-open-releases"));

    auto* copy = a.find("about-copy-result");
    EXPECT_EQ(copy->text(), "Copy result");
    copy->click();
    EXPECT_EQ(copy->text(), "Copied");
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "You are on the latest version");

    a.find("about-check-update")->click();
    EXPECT_FALSE(a.shown("about-copy-result"));
    a.awaitResult();
    EXPECT_EQ(a.find("about-copy-result")->text(), "Copy result");
    EXPECT_FALSE(a.find("about-online-upgrade")->isEnabled());
    EXPECT_EQ(a.find("about-online-upgrade")->focusPolicy(), Qt::NoFocus);
}

TEST(AboutPage, RepositoryIsCopiedAndOpenedAndStaysCopied) {
    AboutFixture a("1.2.23");
    EXPECT_EQ(a.text("about-repo-url"), QString::fromUtf8(kRepositoryUrl));
    a.find("about-copy-repo")->click();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QString::fromUtf8(kRepositoryUrl));
    EXPECT_EQ(a.find("about-copy-repo")->text(), "Copied");
    a.find("about-check-update")->click();
    a.awaitResult();
    EXPECT_EQ(a.find("about-copy-repo")->text(), "Copied");
    a.find("about-open-repo")->click();
    a.find("about-open-developer")->click();
    EXPECT_EQ(a.integration->opened, (std::vector<QString>{QString::fromUtf8(kRepositoryUrl), developerProfileUrl()}));
    EXPECT_TRUE(developerProfileUrl().startsWith("https://github.com/"));
}

TEST(AboutPage, ResultTextsInBothLanguages) {
    struct Case {
        ReleaseCheckResult result;
        const char* en;
        const char* zh;
    };
    const Case cases[] = {
        {{ReleaseCheckStatus::upToDate, "v1.2.23"}, "You are on the latest version", "已是最新版本"},
        {{ReleaseCheckStatus::newer, " V2.0.0 "}, "A newer version is available 2.0.0", "发现新版本 2.0.0"},
        {{ReleaseCheckStatus::newer, std::nullopt}, "A newer version is available", "发现新版本"},
        {ReleaseCheckResult::noRelease(), "No releases available yet", "暂无可用发布版本"},
        {ReleaseCheckResult::networkError(), "Network unavailable or timed out", "网络不可用或请求超时，未能检查更新"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(resultText(AppLocalizations::en(), c.result), c.en);
        EXPECT_EQ(resultText(AppLocalizations::zh(), c.result), c.zh);
    }
}

TEST(AboutPage, LicensesInTheContentsScrollsTheLicenceTextIntoView) {
    AboutFixture a("1.2.23");
    auto* licences = a.find<ShellLabel>("about-licenses");
    auto inView = [&] {
        const QRect shown(licences->mapTo(a.area->viewport(), QPoint(0, 0)), licences->size());
        return a.area->viewport()->rect().intersects(shown);
    };
    ASSERT_FALSE(inView());
    auto* entry = a.page->findChild<QAbstractButton*>("about-toc-6");
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->text(), "Licenses");
    QTest::mouseClick(entry, Qt::LeftButton);

    QPropertyAnimation* scroll = a.page->scrollAnimation();
    EXPECT_EQ(scroll->state(), QAbstractAnimation::Running);
    EXPECT_LE(scroll->duration(), 200);
    scroll->setCurrentTime(scroll->duration());
    EXPECT_TRUE(inView());
    QWidget* anchor = a.page->sectionAnchor(6);
    const int anchorTop = anchor->mapTo(a.area->viewport(), QPoint(0, 0)).y();
    const QScrollBar* bar = a.area->verticalScrollBar();
    // At the top of the visible area, unless the page ends first.
    EXPECT_TRUE(anchorTop == 0 || bar->value() == bar->maximum()) << anchorTop;
}

TEST(AboutPage, FixedTextsOfThePage) {
    AboutFixture a("1.2.23");
    EXPECT_TRUE(a.text("about-privacy").startsWith("Todos, logs, habits and settings live in a local SQLite database"));
    EXPECT_TRUE(a.text("about-privacy").endsWith("There is no account system and no telemetry."));
    EXPECT_EQ(a.text("about-intro").section(". ", -1), "Everything lives in a local SQLite file on this machine.");
    EXPECT_EQ(a.text("about-changelog").count('\n'), 6);
    EXPECT_EQ(a.text("about-other-software-empty"), "No other software yet");
    for (const char* part : {"Qt 6", "OpenSSL", "libmicrohttpd", "libqrencode", "nlohmann/json", "SIL Open Font License 1.1",
                             "SQLite", "public domain"})
        EXPECT_TRUE(a.text("about-licenses").contains(part)) << part;
    const char* contents[] = {"Version", "Recent changes", "Data & privacy", "Repository", "Developer", "Other software",
                              "Licenses"};
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(a.page->findChild<QAbstractButton*>(QString("about-toc-%1").arg(i))->text(), contents[i]);
}

} // namespace
} // namespace zp::test
