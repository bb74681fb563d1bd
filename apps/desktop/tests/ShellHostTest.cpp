/*
 * These tests run the whole application window on a state fixture and fake window controls, drive
 * it by keys, clicks and store changes, and look at what the shell shows. Data that must exist at
 * start-up is written before start(), which builds and activates the window. After most actions
 * settle() lets pending work finish before the checks. Widgets are found by object name, so
 * renaming one in the shell breaks the tests that look for it.
 */
#include "apps/desktop/src/shell/ShellHost.h"
#include "apps/desktop/src/app/ZenPlotApp.h"
#include "apps/desktop/src/foundation/l10n/L10nScope.h"
#include "apps/desktop/src/app/PageRegistry.h"
#include "apps/desktop/src/features/settings/SettingsPage.h"
#include "apps/desktop/src/features/settings/SettingsPageState.h"
#include "apps/desktop/src/state/PreferencesStore.h"
#include "apps/desktop/src/state/DataProviders.h"
#include "apps/desktop/src/state/GoalProviders.h"
#include "apps/desktop/src/state/LearningProviders.h"
#include "apps/desktop/src/shell/AppTopBar.h"
#include "apps/desktop/src/shell/LedgerShell.h"
#include "apps/desktop/src/foundation/controls/ShellStyle.h"
#include "apps/desktop/tests/ShellTestSupport.h"
#include "apps/desktop/tests/StateFixture.h"

#include <QApplication>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <limits>

using namespace zp;
using namespace zp::test;

namespace {

class ShellHostTest : public ::testing::Test {
protected:
    // The window has to be active before a test goes on, since Qt gives keyboard focus only to
    // widgets of the active window. The width of 1440 starts the shell in its wide arrangement.
    void start(double textScale = 1.0) {
        app = std::make_unique<ZenPlotApp>(*state.container, AppLanguage::zh, textScale, controls,
                                           [this](AppLanguage l) { relabelled.push_back(l); });
        app->resize(1440, 900);
        app->show();
        QApplication::setActiveWindow(app.get());
        ASSERT_TRUE(QTest::qWaitForWindowActive(app.get()));
        settle();
    }
    ShellHost* host() const { return app->host(); }
    template <class T = QWidget> T* find(const QString& key) const { return app->findChild<T*>(key); }
    // Sends the key where a user's typing would go, to the focused widget, and to the host only
    // when nothing has the focus. A shortcut pressed inside a text field is thus tested from that
    // field.
    void press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::ControlModifier) {
        QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : host();
        QTest::keyClick(target, key, modifiers);
        settle();
    }
    // Looked up afresh on each call, because another page or arrangement can bring another current
    // paper.
    QScrollBar* paperScroll() const { return host()->ledger()->currentPaper()->scrollArea()->verticalScrollBar(); }
    int railPanels() const { return find<ToolRail>("shell-rail")->panelCount(); }

    StateFixture state;
    FakeWindowControls controls;
    std::vector<AppLanguage> relabelled;
    // Declared last so that it is destroyed first, while the container, the window controls and
    // the list its callback writes to still exist.
    std::unique_ptr<ZenPlotApp> app;
};

} // namespace

TEST_F(ShellHostTest, CtrlDigitsShowTheNinePagesInShortcutOrder) {
    start();
    EXPECT_EQ(host()->nav(), "today");
    EXPECT_TRUE(host()->hasFocus());
    // Today comes last because the window opens on it. Every press in both rounds therefore moves
    // to a different page, and the second round starts from Today again.
    const std::pair<Qt::Key, QString> cases[] = {
        {Qt::Key_2, "inbox"},    {Qt::Key_3, "blueprint"}, {Qt::Key_4, "goals"},
        {Qt::Key_5, "projects"}, {Qt::Key_6, "learning"},  {Qt::Key_7, "calendar"},
        {Qt::Key_8, "habit_manager"}, {Qt::Key_9, "mood"}, {Qt::Key_1, "today"},
    };
    // The first round notes the widget each page got, and the second must meet the same pointers.
    std::map<QString, QWidget*> built;
    for (int round = 0; round < 2; ++round)
        for (const auto& [key, nav] : cases) {
            press(key);
            EXPECT_EQ(host()->nav(), nav);
            ASSERT_TRUE(host()->currentPage());
            EXPECT_EQ(host()->currentPage()->objectName(), "page-" + nav);
            EXPECT_TRUE(host()->currentPage()->isVisible());
            // Each page is built once and found again.
            if (round == 0) built[nav] = host()->currentPage();
            EXPECT_EQ(host()->currentPage(), built[nav]);
        }
    // Eighteen presses have left nine pages, so no visit built a second copy, not even a hidden
    // one.
    EXPECT_EQ(app->findChildren<QWidget*>(QRegularExpression("^page-")).size(), 9);
}

TEST_F(ShellHostTest, OnePageTableFeedsTheRailAndTheStack) {
    // The rail lists the table's rail rows in its order; the shortcut digits are 1 to 9 once each.
    QStringList railIds, navIds;
    std::set<int> digits;
    for (const PageEntry& entry : shellPages()) {
        if (entry.onRail) railIds << entry.navId;
        // A digit of 0 marks a row without a shortcut and is left out of the set.
        if (entry.shortcutDigit) digits.insert(entry.shortcutDigit);
    }
    for (const NavEntry& entry : shellNavEntries()) navIds << entry.id;
    EXPECT_EQ(navIds, railIds);
    EXPECT_EQ(digits, (std::set<int>{1, 2, 3, 4, 5, 6, 7, 8, 9}));
    EXPECT_EQ(shellNavIconFor("learning"), ShellNavIcon::school);
    for (const char* other : {"settings", "habits", ""}) EXPECT_EQ(shellNavIconFor(other), ShellNavIcon::circle) << other;

    // An id without a row shows the Today page itself, with no row marked.
    start();
    QWidget* today = host()->currentPage();
    host()->go("nowhere");
    settle();
    // The unknown id is kept as the current one even though the page falls back, which is why no
    // rail row matches it.
    EXPECT_EQ(host()->nav(), "nowhere");
    EXPECT_EQ(host()->currentPage(), today);
    EXPECT_TRUE(today->isVisible());
    for (NavRow* row : app->findChildren<NavRow*>()) EXPECT_FALSE(row->isChecked()) << row->objectName().toStdString();
}

TEST_F(ShellHostTest, KeypadDigitsDoNotSwitchPages) {
    start();
    for (Qt::Key key : {Qt::Key_2, Qt::Key_3, Qt::Key_9}) {
        press(key, Qt::ControlModifier | Qt::KeypadModifier);
        EXPECT_EQ(host()->nav(), "today") << key;
    }
    press(Qt::Key_2);
    EXPECT_EQ(host()->nav(), "inbox");
    // Tried from the inbox, because keypad 1 pressed on Today would leave Today showing whether or
    // not it was ignored.
    press(Qt::Key_1, Qt::ControlModifier | Qt::KeypadModifier);
    EXPECT_EQ(host()->nav(), "inbox");
    press(Qt::Key_1);
    EXPECT_EQ(host()->nav(), "today");
}

TEST_F(ShellHostTest, APageKeepsItsScrollAndFocusAcrossResizesLanguageAndNavigation) {
    start();
    QWidget* page = host()->currentPage();
    // Makes the page far taller than the 900 pixel window, so that a scroll position of 1500 is
    // within range.
    page->setMinimumHeight(4000);
    auto* field = new QLineEdit(page);
    page->layout()->addWidget(field);
    field->show();
    field->setFocus();
    settle();
    ASSERT_TRUE(field->hasFocus());
    paperScroll()->setValue(1500);
    ASSERT_EQ(paperScroll()->value(), 1500);

    // Checks the three things a user would notice losing: the page widget itself, its scroll
    // position and the focus in its field.
    auto stillAsLeft = [&](const char* step) {
        SCOPED_TRACE(step);
        EXPECT_EQ(host()->currentPage(), page);
        EXPECT_EQ(paperScroll()->value(), 1500);
        EXPECT_TRUE(field->hasFocus());
    };
    using A = LedgerShell::Arrangement;
    // The widths sit on both sides of each limit: 959 is narrow and 960 medium, 1279 is medium and
    // 1280 wide. The step from 1920 to 959 also goes from wide to narrow without passing through
    // medium.
    const std::pair<int, A> widths[] = {{1279, A::medium}, {1280, A::wide}, {1920, A::wide}, {959, A::narrow},
                                        {960, A::medium}, {1440, A::wide}};
    for (const auto& [width, arrangement] : widths) {
        app->resize(width, 900);
        settle();
        EXPECT_EQ(host()->ledger()->arrangement(), arrangement);
        stillAsLeft(QByteArray::number(width).constData());
    }
    state.container->read(preferencesStoreProvider)->setLanguage(AppLanguage::en);
    settle();
    // Shows that the new language has really arrived, so the check after it isn't made on an
    // unchanged shell.
    EXPECT_EQ(find<NavRow>("shell-nav-today")->text(), "Journal");
    stillAsLeft("language");

    // Away by the rail and by a key, and back: the same page as it was left.
    // The other page has no field of its own, so the host takes the focus there.
    QTest::mouseClick(find<NavRow>("shell-nav-blueprint"), Qt::LeftButton);
    settle();
    EXPECT_FALSE(page->isVisible());
    QTest::mouseClick(find<NavRow>("shell-nav-today"), Qt::LeftButton);
    settle();
    stillAsLeft("rail");
    press(Qt::Key_3);
    EXPECT_EQ(host()->nav(), "blueprint");
    EXPECT_TRUE(host()->hasFocus());
    press(Qt::Key_1);
    stillAsLeft("shortcut");
    // Narrow, the rail sits under the page it belongs to.
    app->resize(900, 900);
    settle();
    EXPECT_TRUE(host()->ledger()->currentPaper()->isAncestorOf(find("shell-rail")));
    press(Qt::Key_5);
    // The page has changed while narrow, so the rail must have moved from the Today paper to the
    // one now showing.
    EXPECT_TRUE(host()->ledger()->currentPaper()->isAncestorOf(find("shell-rail")));
    press(Qt::Key_1);
    stillAsLeft("narrow");
}

TEST_F(ShellHostTest, SamePageShortcutChangesNothingAndASwitchTakesTheFocusBack) {
    start();
    auto* field = new QLineEdit(host()->currentPage());
    field->show();
    field->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([field] { return field->hasFocus(); }, 1000));
    QWidget* page = host()->currentPage();

    // The key goes to the text field, so this also shows that the shortcut for the current page
    // leaves the field's focus alone.
    press(Qt::Key_1);
    EXPECT_EQ(host()->currentPage(), page);
    EXPECT_TRUE(field->hasFocus());

    // The focused field goes with its page; the host takes the focus so Ctrl+1 works at once.
    press(Qt::Key_2);
    EXPECT_EQ(host()->nav(), "inbox");
    // Waited for rather than checked at once, as the focus may arrive a few events after the page
    // switch.
    EXPECT_TRUE(QTest::qWaitFor([this] { return host()->hasFocus(); }, 1000));
    press(Qt::Key_1);
    EXPECT_EQ(host()->nav(), "today");

    // The learning rail's study action switches the same way.
    host()->go("learning");
    // The page was changed by a direct call, with no key or click, and the host must still end up
    // with the focus for the next shortcut to work.
    EXPECT_TRUE(QTest::qWaitFor([this] { return host()->hasFocus(); }, 1000));
    press(Qt::Key_8);
    EXPECT_EQ(host()->nav(), "habit_manager");
}

TEST_F(ShellHostTest, RailSelectsPagesAndEachPageGetsItsPanels) {
    start();
    // Today has the fullest rail. The pages visited below must drop the panels that aren't theirs.
    EXPECT_EQ(railPanels(), 7);
    for (const char* key : {"rail-add-todo", "rail-add-habit", "rail-add-recurring"})
        EXPECT_NE(find<RailAddButton>(key), nullptr) << key;
    EXPECT_TRUE(find<NavRow>("shell-nav-today")->isChecked());

    QTest::mouseClick(find<NavRow>("shell-nav-goals"), Qt::LeftButton);
    settle();
    EXPECT_EQ(host()->nav(), "goals");
    EXPECT_EQ(railPanels(), 1);  // the shortcuts alone

    QTest::mouseClick(find<NavRow>("shell-nav-learning"), Qt::LeftButton);
    settle();
    EXPECT_EQ(railPanels(), 3);  // its three learning panels and no shortcuts panel

    QTest::mouseClick(find<NavRow>("shell-nav-settings"), Qt::LeftButton);
    settle();
    EXPECT_EQ(host()->nav(), "settings");
    EXPECT_EQ(host()->currentPage()->objectName(), "page-settings");
    // The settings entry is a NavRow too, and it stays unmarked even while its own page is open.
    for (NavRow* row : app->findChildren<NavRow*>()) EXPECT_FALSE(row->isChecked()) << row->objectName().toStdString();

    // The rail's order is not the shortcuts' order.
    QStringList order;
    for (NavRow* row : find("shell-nav")->findChildren<NavRow*>()) order << row->navId();
    EXPECT_EQ(order, QStringList({"today", "inbox", "habit_manager", "blueprint", "goals", "projects", "learning",
                                  "calendar", "mood", "settings"}));
}

TEST_F(ShellHostTest, SyncAndAboutRoutesOpenTheOneSettingsPageOnTheirTabs) {
    start();
    host()->go("sync");
    EXPECT_EQ(host()->nav(), "sync");
    ASSERT_EQ(host()->currentPage()->objectName(), "page-settings");
    // A QPointer turns null if the page is destroyed, so the comparisons below can't be met by a
    // new page that happens to get the old address.
    QPointer<SettingsPage> page = host()->currentPage()->findChild<SettingsPage*>();
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->state().tab(), "sync");

    // The route is given here with a leading slash and above without one, and both forms must
    // reach their tab.
    host()->go("/about");
    EXPECT_EQ(host()->currentPage()->findChild<SettingsPage*>(), page.data());
    EXPECT_EQ(page->state().tab(), "about");

    // The settings entry shows the page as it was left.
    page->state().selectTab("plan");
    host()->go("today");
    QTest::mouseClick(find<NavRow>("shell-nav-settings"), Qt::LeftButton);
    settle();
    EXPECT_EQ(host()->nav(), "settings");
    EXPECT_EQ(host()->currentPage()->findChild<SettingsPage*>(), page.data());
    // The sync and about routes choose a tab, but the plain settings entry must not, so the plan
    // tab survives the trip to Today.
    EXPECT_EQ(page->state().tab(), "plan");
}

TEST_F(ShellHostTest, LanguageChangeRelabelsTheShellAndTheWindowOnce) {
    start();
    EXPECT_EQ(find<NavRow>("shell-nav-today")->text(), "日志");
    EXPECT_TRUE(find<ShellBrand>("shell-brand")->hasSubtitle());
    auto store = state.container->read(preferencesStoreProvider);
    // The learning page and its rail are built in Chinese, before the switch.
    host()->go("learning");
    settle();
    host()->go("today");
    settle();

    // Nothing has run the event loop between this call and the next check, so a callback made
    // directly from the store change would be caught there.
    store->setLanguage(AppLanguage::en);
    // The window follows after the frame that shows the new texts.
    EXPECT_TRUE(relabelled.empty());
    settle();
    EXPECT_EQ(relabelled, std::vector<AppLanguage>({AppLanguage::en}));
    EXPECT_EQ(find<NavRow>("shell-nav-today")->text(), "Journal");
    EXPECT_EQ(find<NavRow>("shell-nav-settings")->text(), "Settings");
    EXPECT_EQ(find<ShellLabel>("shell-brand-title")->text(), "zenplot");
    EXPECT_FALSE(find<ShellBrand>("shell-brand")->hasSubtitle());
    EXPECT_EQ(find<TopBarButton>("app-top-bar-close")->accessibleName(), "Close");
    // The rail keeps the cards of the pages shown before, hidden.
    QList<ShellLabel*> titles;
    // isVisibleTo asks whether a title would show if the rail did, looking at each parent in
    // between. Titles inside a hidden card are skipped, so the learning cards built earlier don't
    // add to the seven.
    for (auto* title : find("shell-rail")->findChildren<ShellLabel*>("shell-rail-panel-title"))
        if (title->isVisibleTo(find("shell-rail"))) titles << title;
    ASSERT_EQ(titles.size(), 7);
    EXPECT_EQ(titles.first()->text(), "To-do list");
    EXPECT_EQ(titles.last()->text(), "Shortcuts");
    EXPECT_EQ(find<RailAddButton>("rail-add-recurring")->accessibleName(), "Add recurring task");
    host()->go("learning");
    settle();
    QStringList learningTitles;
    for (auto* title : find("shell-rail")->findChildren<ShellLabel*>("shell-rail-panel-title"))
        if (title->isVisibleTo(find("shell-rail"))) learningTitles << title->text();
    // These cards were built in Chinese and were hidden during the switch, so English titles here
    // show that hidden cards are relabelled as well.
    EXPECT_EQ(learningTitles, QStringList({"Learning Plan", "Downloaded", "Favorites"}));

    // A density change alters the shell without changing its language, so the window must not be
    // told again and the list stays at one entry.
    store->setDensity(DensityProfile::roomy);
    settle();
    EXPECT_EQ(relabelled.size(), 1u);
    store->setLanguage(AppLanguage::zh);
    settle();
    EXPECT_EQ(relabelled, std::vector<AppLanguage>({AppLanguage::en, AppLanguage::zh}));
}

TEST_F(ShellHostTest, TitleBarFollowsTheMaximisedStateAndReportsItsButtonOnceEnabled) {
    start();
    auto* maximize = find<TopBarButton>("app-top-bar-maximize");
    ASSERT_TRUE(maximize);
    EXPECT_EQ(maximize->glyph(), TopBarGlyph::maximize);
    EXPECT_EQ(maximize->accessibleName(), "最大化");
    EXPECT_EQ(maximize->focusPolicy(), Qt::NoFocus);

    // The fake counts the toggle and changes its state, and the button has to take its new glyph
    // and spoken name from that state.
    QTest::mouseDClick(find("app-top-bar-drag"), Qt::LeftButton);
    EXPECT_EQ(controls.toggles, 1);
    EXPECT_EQ(maximize->glyph(), TopBarGlyph::restore);
    EXPECT_EQ(maximize->accessibleName(), "还原");
    // Only the drag area reacts to a double click.
    QTest::mouseDClick(find("app-top-bar-brand-mark"), Qt::LeftButton);
    QTest::mouseDClick(find("app-top-bar-minimize"), Qt::LeftButton);
    EXPECT_EQ(controls.toggles, 1);
    // The state changes here without the button being used, as when the window is restored by
    // other means, and the glyph must follow.
    controls.setMaximized(false);
    EXPECT_EQ(maximize->glyph(), TopBarGlyph::maximize);

    QTest::mouseClick(find("app-top-bar-close"), Qt::LeftButton);
    QTest::mouseClick(maximize, Qt::LeftButton);
    EXPECT_EQ(controls.closes, 1);
    // One toggle came from the double click on the drag area and one from this button; the double
    // clicks on the mark and on minimize added none.
    EXPECT_EQ(controls.toggles, 2);

    auto* drag = find("app-top-bar-drag");
    // The pointer moves 50 pixels to the right and 2 down with the button held, and that whole
    // gesture must ask for one window move.
    QTest::mousePress(drag, Qt::LeftButton, {}, QPoint(10, 10));
    QTest::mouseMove(drag, QPoint(60, 12));
    QTest::mouseRelease(drag, Qt::LeftButton, {}, QPoint(60, 12));
    EXPECT_EQ(controls.drags, 1);

    // Painting is what reports the button's rectangle, and until the controls ask for bounds it
    // must report nothing.
    maximize->repaint();
    EXPECT_TRUE(controls.reported.empty());
    controls.enableBounds();
    maximize->repaint();
    // A second paint at the same place adds no report, since only a changed rectangle is passed
    // on.
    maximize->repaint();
    ASSERT_EQ(controls.reported.size(), 1u);
    // The rectangle is relative to the application widget, not to the title bar or the screen.
    EXPECT_EQ(controls.reported[0], QRect(maximize->mapTo(app.get(), QPoint(0, 0)), QSize(44, 32)));
    maximize->hide();
    // An empty rectangle withdraws the one reported before, so no area is left behind for a button
    // that isn't shown.
    EXPECT_EQ(controls.reported.back(), QRect());
}

TEST_F(ShellHostTest, BrandPictureFollowsTheTheme) {
    start();
    auto* mark = find<TopBarBrandMark>("app-top-bar-brand-mark");
    // The file names read the other way round from the theme: the tile named dark belongs to the
    // starting theme, and the plain one to the dark theme.
    EXPECT_EQ(mark->assetPath(), "assets/brand_tile_dark.png");
    state.container->read(preferencesStoreProvider)->setThemeMode(ThemeMode::dark);
    settle();
    EXPECT_EQ(mark->assetPath(), "assets/brand_tile.png");
}

TEST_F(ShellHostTest, TextScaleOutsideThePositiveNumbersIsOne) {
    // Zero, negative, infinite and not-a-number scales all fall back to 1. NaN has its own case
    // because every ordering comparison with it is false, so a test for "zero or less" alone would
    // let it through.
    const std::pair<double, double> cases[] = {
        {0, 1.0}, {-2, 1.0}, {std::numeric_limits<double>::quiet_NaN(), 1.0},
        {std::numeric_limits<double>::infinity(), 1.0}, {1.25, 1.25},
    };
    for (const auto& [given, used] : cases) EXPECT_EQ(ZenPlotApp::effectiveTextScale(given), used) << given;
    start(1.5);
    EXPECT_EQ(textScaleOf(find("shell-nav-today")), 1.5);
    // The label is 14.5 pixels high at scale 1. At 1.5 that is 21.75 pixels, and at 96 pixels and
    // 72 points to the inch it comes to 16.3125 points.
    EXPECT_NEAR(find("shell-nav-today")->font().pointSizeF(), 14.5 * 1.5 * 72 / 96, 0.01);
}

TEST_F(ShellHostTest, ABuiltPageGrowsWithItsContentAndThePaperScrollsIt) {
    start();
    host()->go("habit_manager");
    settle();
    QWidget* page = find("habit-manager-page");
    ASSERT_NE(page, nullptr);
    const int before = page->height();

    ZenPlotRepositories& repos = *state.container->read(repositoriesProvider);
    // The habits are written through the repository and the page is never told directly, so its
    // growth shows that it follows the stored data.
    for (int i = 0; i < 12; ++i) repos.habit.create("habit " + std::to_string(i));
    settle();

    // Nothing between the page and the paper clips it: it is as tall as it asks to be.
    EXPECT_GT(page->height(), before);
    // A page squeezed to the window would be shorter than its size hint and would leave the paper
    // nothing to scroll.
    EXPECT_GE(page->height(), page->sizeHint().height());
    EXPECT_GT(paperScroll()->maximum(), 0);
}

// The day's recurring tasks go into its plan before a page reads the plan: that write then sets
// off no second reading of what the Today page and its rail show, and no announcement is made
// twice.
TEST_F(ShellHostTest, StartUpPutsTheDaysRecurringTasksInItsPlanBeforeThePagesReadIt) {
    auto repos = state.container->read(repositoriesProvider);
    // All seven weekday bits are set (1+2+4+8+16+32+64 = 127), so both rules fall on the current
    // day whenever the test runs. The start minutes count from midnight: 480 is 08:00 and 1200 is
    // 20:00.
    repos->recurring.create({.title = "Stretch", .weekdayMask = 127, .startMinute = 480});
    repos->recurring.create({.title = "Read", .weekdayMask = 127, .startMinute = 1200, .notifyPc = true});
    repos->todo.create("Open one");
    // Connected before start(), so that the announcements made while the window is being built are
    // counted too.
    std::map<QString, int> announced;
    QObject::connect(state.container.get(), &ProviderContainer::providerChanged,
                     [&](const QString& name) { ++announced[name]; });
    start();
    const std::string today = state.container->read(selectedDateProvider);
    // Two rules give two plan items. The open to-do is not a recurring task and adds none.
    EXPECT_EQ(repos->planItem.listByDate(today).size(), 2u);
    EXPECT_EQ(state.container->read(recurringMaterializeProvider).valueOrPrevious(), 2);
    // The map holds only providers that announced something, so a silent one passes without an
    // entry.
    for (const auto& [name, times] : announced) EXPECT_LE(times, 1) << name.toStdString();
    // At most one computation each: a second would mean that the start-up write came after a page
    // had already read the data. A provider that nothing has read yet counts 0 and passes.
    for (const ProviderBase* p : std::initializer_list<const ProviderBase*>{
             &planItemsProvider, &dayTodosProvider, &recurringMaterializeProvider, &recurringRulesProvider,
             &habitsForTodayProvider, &habitCheckinsProvider, &dayLogProvider, &activeHabitsProvider,
             &weekOpenGoalTitlesProvider(weekOpenGoalTitlesBatch), &learningActivePlansProvider})
        EXPECT_LE(state.container->computations(*p), 1) << p->name();
    // The day's done marks come with the week's check-in sums: the day's rows are not read apart.
    EXPECT_EQ(state.container->computations(habitCheckinsProvider), 0);
    EXPECT_TRUE(find("page-today"));
}
