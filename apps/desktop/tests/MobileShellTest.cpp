/*
 * Checks the phone's shell from the start-up probe to the finished screen: the ready line, the
 * home screen with its six tabs, the bottom bar, the brand head, and the app object that shows
 * either the home or the offline screen. Most tests build a home in a fixture with its own
 * database and temporary folder, tap or select, let the event loop run with settle(), and then
 * look at the widgets or the log file. That settling matters, because layout, the probe and the
 * removal of pages take effect only when events are handled. The app tests go one level higher and
 * change stored preferences to see which of them a running app follows.
 */
#include "apps/desktop/src/app/MobileShellApp.h"
#include "apps/desktop/src/phone/MobileBottomBar.h"
#include "apps/desktop/src/phone/MobileBrandHead.h"
#include "apps/desktop/src/phone/MobileMoreTab.h"
#include "apps/desktop/src/phone/MobileShellHome.h"
#include "apps/desktop/src/phone/MobileUi.h"
#include "apps/desktop/src/state/PreferencesStore.h"
#include "apps/desktop/src/state/AppProviders.h"
#include "apps/desktop/src/foundation/theme/AppTheme.h"
#include "apps/desktop/tests/MobileTestSupport.h"

#include <QAbstractButton>
#include <QFile>
#include <QLabel>
#include <QPromise>
#include <QRegularExpression>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTest>

#include <cmath>
#include <limits>

using namespace zp;
using namespace zp::test;

namespace {

// The line is compared exactly, so the tab ids and their order are part of what is checked, as
// well as the count.
const QString kOkLine = "b58.mobile.ready=OK screens=6 tabs=today,habits,learning,todo,sync,more db=ok";

// A home screen in the fixture's phone window, writing its start-up log into its own folder.
struct HomeFixture : MobileFixture {
    // Has to stay above dataPath, whose initial value reads it: members are initialized in the
    // order they are declared.
    TempDir data;
    // Handed to the home when it is built, so a test that wants another folder has to change it
    // before build().
    QString dataPath = QString::fromStdString(data.path().string());
    // Null until build(). The window's body is the parent and owns the home, unless a test deletes
    // it first.
    MobileShellHome* home = nullptr;

    explicit HomeFixture(const AppLocalizations& l10n = AppLocalizations::en())
        : MobileFixture(localMillis(2025, 3, 4, 9, 0), l10n) {}
    // Puts the home into the window without margins and with all the stretch, so it fills the
    // phone. Passing false leaves the window hidden, for tests that look at the state before the
    // first frame or change it.
    MobileShellHome* build(bool show = true) {
        window.column->setContentsMargins(0, 0, 0, 0);
        home = window.add(new MobileShellHome(container, dataPath, window.body));
        window.column->setStretchFactor(home, 1);
        if (show) window.show();
        return home;
    }
    // A missing file reads as an empty string, just like an empty file. Tests that must tell the
    // two apart ask QFile::exists instead.
    QString log() const {
        QFile file(dataPath + "/zenplot_startup.log");
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }
    void tap(const QString& tabId) { press("mobile-tab-" + tabId); }
};

// Returns the first scroll area found below the tab, or null if there is none.
QScrollArea* scrollOf(QWidget* tab) { return tab->findChild<QScrollArea*>(); }

} // namespace

TEST(MobileReadyLine, ListsTheSixTabsAndOnlyTheDatabaseFieldFollowsTheCheck) {
    EXPECT_EQ(mobileReadyLine(true, 6), kOkLine);
    EXPECT_EQ(mobileReadyLine(false, 6), "b58.mobile.ready=OK screens=6 tabs=today,habits,learning,todo,sync,more db=err");

    // Runs the probe to its end and returns the line, so each case below needs to state only how
    // its check behaves.
    auto result = [](const std::function<QFuture<void>()>& check) {
        QFuture<QString> line = probeMobileReadyLine(check, 6);
        line.waitForFinished();
        return line.result();
    };
    EXPECT_TRUE(result([] { return QtFuture::makeReadyFuture(); }).endsWith(" db=ok"));
    // This check throws before it has returned a future at all. The probe has to catch that too
    // and still deliver a finished line.
    EXPECT_TRUE(result([]() -> QFuture<void> { throw std::runtime_error("no such table: plan_item"); }).endsWith(" db=err"));

    // A check that fails while it runs.
    QPromise<void> running;
    running.start();
    // The promise has been started but not finished, so the line has to stay open as well; the
    // probe must not report before its check is over.
    QFuture<QString> late = probeMobileReadyLine([&] { return running.future(); }, 6);
    EXPECT_FALSE(late.isFinished());
    running.setException(std::make_exception_ptr(std::runtime_error("disk I/O error")));
    // Storing the exception does not complete the future; finish() does, and only then can the
    // wait below return.
    running.finish();
    late.waitForFinished();
    EXPECT_TRUE(late.result().endsWith(" db=err"));
}

TEST(MobileShellHome, SixTabsInOrderKeptAliveWithTheirScrollAcrossSwitches) {
    HomeFixture f;
    // Enough rows to make the list longer than the screen. The test needs a scroll range of more
    // than 200, or the position set later would be clamped and prove nothing.
    for (int i = 0; i < 40; ++i) f.repos().todo.create("Todo " + std::to_string(i));
    for (int i = 0; i < 12; ++i) f.repos().planItem.create("2025-03-04", "Entry " + std::to_string(i));
    f.build();
    QStackedWidget* tabs = f.home->tabs();
    ASSERT_EQ(tabs->count(), 6);
    const QStringList names{"mobile-today-tab", "mobile-habits-tab", "mobile-learning-tab",
                            "mobile-todo-tab",  "mobile-sync-tab",   "mobile-more-tab"};
    std::vector<QWidget*> made;
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(tabs->widget(i)->objectName(), names[i]);
        // The pointers are kept so that the end of the test can tell a tab that was kept from one
        // that was made again under the same name.
        made.push_back(tabs->widget(i));
    }
    EXPECT_EQ(tabs->currentIndex(), 0);

    f.tap("todo");
    // The scroll range is known only once the tab has been shown and laid out, so events are
    // handled before it is read.
    settle();
    ASSERT_EQ(f.home->currentIndex(), 3);
    QScrollBar* todoBar = scrollOf(tabs->widget(3))->verticalScrollBar();
    ASSERT_GT(todoBar->maximum(), 200);
    todoBar->setValue(200);
    f.tap("today");
    // Leaves through two other tabs, so the position has to outlast more than one switch.
    f.tap("more");
    f.tap("todo");
    settle();
    EXPECT_EQ(todoBar->value(), 200);
    for (int i = 0; i < 6; ++i) EXPECT_EQ(tabs->widget(i), made[i]) << "tab " << i << " was made again";
    EXPECT_TRUE(tabs->widget(3)->isVisible());
    EXPECT_FALSE(tabs->widget(0)->isVisible());
    for (int i = 0; i < 6; ++i) EXPECT_EQ(f.home->bottomBar()->cell(i)->isSelected(), i == 3);
}

TEST(MobileShellHome, TheAddButtonIsThereOnlyOnHabitsAndOpensTheHabitSheet) {
    HomeFixture f;
    f.build();
    // The order visits habits, leaves it, and comes back after two other tabs. The button
    // therefore has to appear, go away and appear again, and not just be there once.
    for (int index : {1, 0, 2, 1, 3, 4, 5}) {
        f.home->select(index);
        settle();
        EXPECT_EQ(f.find<QAbstractButton>("mobile-habits-fab-new") != nullptr, index == 1) << "tab " << index;
    }
    f.tap("habits");
    settle();
    // A guarded pointer becomes null if the button is deleted. The comparison after the second tap
    // thus fails if the button was replaced, even by one that looks the same.
    QPointer<QAbstractButton> fab = f.home->fab();
    ASSERT_TRUE(fab);
    EXPECT_TRUE(fab->isVisible());
    // The button floats above the bar, inside the screen.
    const QRect bar(f.home->bottomBar()->mapTo(f.home, QPoint()), f.home->bottomBar()->size());
    const QRect button(fab->mapTo(f.home, QPoint()), fab->size());
    EXPECT_TRUE(f.home->rect().contains(button));
    EXPECT_LE(button.bottom(), bar.top());
    // Tapping the current tab again changes nothing: the same button stays.
    f.tap("habits");
    settle();
    EXPECT_EQ(f.home->fab(), fab.data());
    fab->click();
    settle();
    ASSERT_FALSE(f.sheets->sheets.empty());
}

TEST(MobileShellHome, TheMoreTabsPagesOpenOverTheTabsAndBackCloses) {
    HomeFixture f;
    f.build();
    f.tap("more");
    settle();
    f.press("mobile-more-contacts-entry");
    settle();
    ASSERT_EQ(f.home->pageDepth(), 1);
    QWidget* page = f.find(kMobileContactsPageId);
    ASSERT_TRUE(page);
    EXPECT_TRUE(page->isVisible());
    // An open page hides the whole stack of tabs, not just the current one.
    EXPECT_FALSE(f.home->tabs()->isVisible());
    // Set before the tap on back. Once events have been handled it has to be null, which shows
    // that the page was deleted and not merely hidden.
    QPointer<QWidget> guard(page);
    click(page, "mobile-page-back");
    settle();
    EXPECT_EQ(f.home->pageDepth(), 0);
    EXPECT_FALSE(guard);
    EXPECT_TRUE(f.home->tabs()->widget(5)->isVisible());

    // An id that no page has is ignored: nothing is pushed and the depth stays 0.
    f.home->pushPage("no-such-page");
    EXPECT_EQ(f.home->pageDepth(), 0);
}

TEST(MobileShellHome, TheProbeAppendsOneReadyLineOnceAfterTheFirstFrame) {
    HomeFixture f;
    // Built but not shown, so the log has to be empty still: making the home alone does not start
    // the probe.
    f.build(false);
    EXPECT_TRUE(f.log().isEmpty());
    f.window.show();
    settle();
    // The stamp looks like 2025-03-04T09:00:00.123, with three or six digits after the point. The
    // expected line is escaped because its dots would otherwise match any character.
    const QRegularExpression line("^\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d\\.\\d{3}(\\d{3})? " +
                                  QRegularExpression::escape(kOkLine) + "\\n$");
    EXPECT_TRUE(line.match(f.log()).hasMatch()) << f.log().toStdString();
    // Showing the window a second time must not run the probe again, so the file still holds a
    // single line break.
    f.window.window.hide();
    f.window.window.show();
    settle();
    EXPECT_EQ(f.log().count('\n'), 1);
}

TEST(MobileShellHome, AFailingDatabaseReadsErrInTheLineAndTheHomeStillShows) {
    HomeFixture f;
    // The table goes before the home is built, so the probe's check meets a database that is open
    // but lacks a table it needs.
    f.db->executeScript("DROP TABLE plan_item;");
    f.build();
    EXPECT_TRUE(f.log().endsWith(" db=err\n")) << f.log().toStdString();
    EXPECT_TRUE(f.home->isVisible());
}

TEST(MobileShellHome, AHomeGoneBeforeTheProbeWritesNothing) {
    HomeFixture f;
    f.build(false);
    f.window.window.show();
    // Removed before the event loop runs the queued probe.
    delete f.home;
    settle();
    EXPECT_FALSE(QFile::exists(f.dataPath + "/zenplot_startup.log"));
}

TEST(MobileShellHome, ALogThatCannotBeWrittenIsReportedOnStandardError) {
    HomeFixture f;
    // The folder is never created, so the log file cannot be opened. The path has to change before
    // build(), which passes it on.
    f.dataPath += "/missing-folder";
    f.build(false);
    // Capture starts before the window is shown, because the probe follows the first frame and its
    // output would otherwise be missed.
    testing::internal::CaptureStderr();
    f.window.show();
    settle();
    const std::string err = testing::internal::GetCapturedStderr();
    // The ready line itself must not be lost when the file fails: it goes to standard error in
    // full, and a second line reports the log error.
    EXPECT_NE(err.find(kOkLine.toStdString() + "\n"), std::string::npos) << err;
    EXPECT_NE(err.find("b58.mobile.ready.log=err "), std::string::npos) << err;
}

TEST(MobileBottomBar, LabelsShrinkToFitANarrowCell) {
    MobileFixture f(localMillis(2025, 3, 4, 9, 0), AppLocalizations::en());
    int tapped = -1;
    // The callback only records the index. A tap on cell 2 therefore gives tapped = 2, while the
    // bar's own selection stays at 0.
    auto* bar = f.window.add(new MobileBottomBar(0, [&](int i) { tapped = i; }, f.window.body));
    f.window.show();
    bar->cell(2)->click();
    EXPECT_EQ(tapped, 2);
    EXPECT_EQ(bar->current(), 0) << "only the home screen moves the selection";
    EXPECT_EQ(bar->cell(3)->text(), "To-do");
    // A tab id that is not known gets the label of the last tab, "More", here in Chinese.
    EXPECT_EQ(mobileTabLabel(AppLocalizations::zh(), "elsewhere"), "更多");

    f.window.window.resize(390, 200);
    settle();
    // At 390 wide the six cells have at most 65 pixels each on average, enough for the full size
    // of 12. At 280 they have less than 47, so a long label has to shrink.
    EXPECT_DOUBLE_EQ(bar->cell(2)->labelPixelSize(), 12);
    f.window.window.resize(280, 200);
    settle();
    MobileTabCell* learning = bar->cell(2);
    const double size = learning->labelPixelSize();
    EXPECT_LT(size, 12);
    // Measures the word at the size the cell reports: it has to leave at least 8 pixels of the
    // cell's width free.
    EXPECT_LE(QFontMetrics(fontOf(sansFamilies(), size, QFont::Medium)).horizontalAdvance("Learning"),
              learning->width() - 8);
}

TEST(MobileBrandHead, NameLinesAndTileFollowLanguageAndTheme) {
    struct Case {
        bool english;
        bool dark;
        QStringList lines;
        QString tile;
    };
    const std::vector<Case> cases{
        {true, false, {"zenplot"}, "assets/brand_tile_dark.png"},
        {true, true, {"zenplot"}, "assets/brand_tile.png"},
        {false, false, {"禅划手账", "ZenPlot"}, "assets/brand_tile_dark.png"},
        {false, true, {"禅划手账", "ZenPlot"}, "assets/brand_tile.png"},
    };
    for (const Case& c : cases) {
        ControlWindow w(c.english ? AppLocalizations::en() : AppLocalizations::zh(), c.dark, {390, 100});
        auto* head = w.add(new MobileBrandHead(w.body));
        w.show();
        EXPECT_EQ(head->lines(), c.lines) << c.english << c.dark;
        EXPECT_EQ(head->tileAsset(), c.tile) << c.english << c.dark;
        EXPECT_DOUBLE_EQ(head->fitScale(), 1.0);
        // At 390 wide the head is drawn at full scale. A width of 60 is too narrow for it, so the
        // scale has to drop below 1.
        w.window.resize(60, 100);
        settle();
        EXPECT_LT(head->fitScale(), 1.0);
    }
}

TEST(MobileShellApp, KeepsTheStartUpLanguageAndUsesASaneTextScale) {
    HomeFixture f;
    auto store = f.container.read(preferencesStoreProvider);
    store->setLanguage(AppLanguage::en);
    // A text scale that is not a number must not reach the fonts; the app falls back to 1.0.
    MobileShellApp app(&f.container, AppLanguage::en, std::numeric_limits<double>::quiet_NaN(), f.dataPath);
    app.resize(390, 844);
    app.show();
    settle();
    EXPECT_EQ(app.textScale(), 1.0);
    ASSERT_TRUE(qobject_cast<MobileShellHome*>(app.screen()));
    EXPECT_TRUE(app.scope()->localizations().isEnglish());
    store->setLanguage(AppLanguage::zh);
    settle();
    // Makes sure the stored language really did change. Without this, the English check that
    // follows could pass just because the switch never arrived.
    ASSERT_TRUE(f.container.read(currentPreferencesProvider).language == AppLanguage::zh);
    EXPECT_TRUE(app.scope()->localizations().isEnglish());
    EXPECT_EQ(app.findChild<MobileTabCell*>("mobile-tab-habits")->text(), "Habits");

    // Zero, negative and infinite scales fall back to 1.0 as well, while the 1.5 below is kept.
    // These apps have no container, so the scale cannot depend on one.
    for (double scale : {0.0, -2.0, std::numeric_limits<double>::infinity()})
        EXPECT_EQ(MobileShellApp(nullptr, AppLanguage::zh, scale, f.dataPath).textScale(), 1.0) << scale;
    EXPECT_EQ(MobileShellApp(nullptr, AppLanguage::zh, 1.5, f.dataPath).textScale(), 1.5);
}

TEST(MobileShellApp, FollowsTheThemeOfThePreferences) {
    HomeFixture f;
    f.container.read(preferencesStoreProvider)->setThemeMode(ThemeMode::light);
    MobileShellApp app(&f.container, AppLanguage::zh, 1.0, f.dataPath);
    app.show();
    settle();
    // The same head is asked before and after the switch, so the theme has to reach the existing
    // widget without a rebuild of the screen.
    auto* head = app.findChild<MobileBrandHead*>();
    EXPECT_EQ(head->tileAsset(), "assets/brand_tile_dark.png");
    f.container.read(preferencesStoreProvider)->setThemeMode(ThemeMode::dark);
    settle();
    EXPECT_EQ(head->tileAsset(), "assets/brand_tile.png");
}

// Labels given a theme colour take the new theme's when it switches (they kept the old one, dark
// text on the dark ground); a colour of their own stays.
TEST(MobileShellApp, LabelColoursFollowAThemeSwitch) {
    HomeFixture f;
    f.container.read(preferencesStoreProvider)->setThemeMode(ThemeMode::light);
    MobileShellApp app(&f.container, AppLanguage::zh, 1.0, f.dataPath);
    app.show();
    settle();
    auto* value = app.findChild<QLabel*>("mobile-today-stat-entries-value");
    ASSERT_TRUE(value);
    // A label with a colour that belongs to no theme, placed beside the themed one so that both go
    // through the same switch.
    auto* own = mobile_ui::label(QStringLiteral("own"), 12, QColor(1, 2, 3), value->parentWidget());
    own->show();
    const ThemeTokens light = ThemeTokens::of(value);
    EXPECT_EQ(value->palette().color(QPalette::WindowText), light.ink);
    f.container.read(preferencesStoreProvider)->setThemeMode(ThemeMode::dark);
    // The expected colour comes from a freshly built dark theme with the comfortable density and
    // ink accent. If the app's defaults for these change, this line has to follow.
    const QColor darkInk = AppTheme::buildDark(DensityProfile::comfortable, AppAccent::ink).tokens.ink;
    // The new colour need not be there at once, so it is polled for up to three seconds, with a
    // repaint before each look at the palette.
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            value->repaint();
            return value->palette().color(QPalette::WindowText) == darkInk;
        },
        3000));
    own->repaint();
    EXPECT_EQ(own->palette().color(QPalette::WindowText), QColor(1, 2, 3));
}

TEST(MobileShellApp, WithoutAContainerTheOfflineScreenShowsTheDataFolder) {
    TempDir data;
    const QString path = QString::fromStdString(data.path().string()) + "/userdata";
    MobileShellApp app(nullptr, AppLanguage::en, 1.0, path);
    app.resize(390, 844);
    app.show();
    settle();
    ASSERT_TRUE(qobject_cast<MobileShellOffline*>(app.screen()));
    EXPECT_EQ(textOf(&app, "mobile-offline-data-dir"), path);
    EXPECT_EQ(textOf(&app, "mobile-offline-name"), "zenplot");
    EXPECT_EQ(textOf(&app, "mobile-offline-notice"), "Data is not connected in this preview.");
    EXPECT_EQ(textOf(&app, "mobile-offline-data-dir-label"), "Data directory");
    // The offline screen names each tab too, but under ids of its own, so the search for a real
    // tab cell below finds nothing.
    for (const MobileTabSpec& tab : mobileTabs()) EXPECT_TRUE(app.findChild<QWidget*>("mobile-offline-tab-" + tab.id));
    EXPECT_FALSE(app.findChild<QAbstractButton*>("mobile-tab-today")) << "the offline rows are not a bar";
    EXPECT_FALSE(QFile::exists(path + "/zenplot_startup.log"));
}
