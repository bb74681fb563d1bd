/*
 * Runs the Today page and its add-plan bar over a database, with scripted dialogs that hand back
 * queued answers instead of waiting for a user. The fixture installs the dialogs and the date
 * before any widget exists; tests seed rows through the repositories, show the page, then change
 * the date, press keys or call the page directly. Results are read from widgets found by object
 * name, from the notice provider and from the stored rows. Helpers that change the date or send
 * keys settle the event loop; a test that writes SQL must do so itself.
 */
#include "apps/desktop/src/features/today/AddPlanItemBar.h"
#include "apps/desktop/src/features/today/TodayBody.h"
#include "apps/desktop/src/foundation/controls/ReminderCheckboxes.h"
#include "apps/desktop/src/foundation/controls/TodayNotice.h"
#include "apps/desktop/src/features/today/TodayPage.h"
#include "apps/desktop/src/state/DataProviders.h"
#include "apps/desktop/src/foundation/theme/AppTheme.h"
#include "apps/desktop/src/features/today/MoodSection.h"
#include "apps/desktop/src/features/today/ReviewSection.h"
#include "apps/desktop/src/app/QtDialogs.h"
#include "apps/desktop/src/foundation/controls/SectionCard.h"
#include "apps/desktop/src/foundation/controls/ShellStyle.h"
#include "apps/desktop/src/features/today/DayGrid.h"
#include "apps/desktop/src/features/today/DayGridTile.h"
#include "apps/desktop/src/foundation/controls/ScrimDialog.h"
#include "apps/desktop/tests/ControlsTestSupport.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QTest>
#include <QTimer>

#include <stdexcept>

namespace zp::test {
namespace {

// Decodes the bytes of a literal as UTF-8, so Chinese text compares correctly with a widget's
// QString.
QString u8(const char* text) { return QString::fromUtf8(text); }

// The page over a real database; today is 2025-06-01.
struct TodayPageFixture : StateFixture {
    // Dates are ISO strings. Days after this one count as future and are plan-only, while earlier
    // ones stay open for check-in.
    static constexpr auto today = "2025-06-01";
    // Held here and handed to the container, so a test can queue answers and read the recorded
    // calls after the page has used them.
    std::shared_ptr<ScriptedDialogs> dialogs = std::make_shared<ScriptedDialogs>();
    std::unique_ptr<ControlWindow> window;
    // Not owned here: the page gets a parent inside the window. It is null until show() or the
    // test itself sets it.
    TodayPage* page = nullptr;

    // The dialogs and the date go into the container before the window is made, so a page built
    // later finds both from its first read.
    explicit TodayPageFixture(const AppLocalizations& l10n = AppLocalizations::zh()) {
        installDialogs(*container, dialogs);
        container->set(selectedDateProvider, std::string(today));
        window = std::make_unique<ControlWindow>(l10n, false, QSize(900, 1200));
    }
    ZenPlotRepositories& repos() { return *container->read(repositoriesProvider); }
    // Sets the date before building the page, so the first body is made for that date instead of
    // being switched to it. The settle lets work that waits for the first frame finish, such as
    // building the review and mood cards.
    TodayPage* show(const std::string& date = today) {
        container->set(selectedDateProvider, date);
        page = window->add(new TodayPage(*container, window->body));
        window->show();
        settle();
        return page;
    }
    // Changes the date under a live page and settles, so the body has followed by the time the
    // caller checks it.
    void select(const std::string& date) {
        container->set(selectedDateProvider, date);
        settle();
    }
    std::string selected() { return container->read(selectedDateProvider); }
    // An absent notice reads as an empty string, so a test can compare the text without unwrapping
    // the optional.
    QString notice() { return container->read(todayNoticeProvider).value_or(QString()); }
    // Searches the whole window by object name and type. A widget of that name but another type
    // gives null, just as a missing one does.
    template <class T = QWidget> T* find(const QString& key) { return window->window.findChild<T*>(key); }
    // Presses the chord with the focus on w.
    void press(QWidget* w, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        // The focus is set and settled before the key is sent, because what a page key does
        // depends on whether a text field has the focus.
        w->setFocus();
        settle();
        QTest::keyClick(w, static_cast<Qt::Key>(key), modifiers);
        settle();
    }
    // The add-plan bar's title field, holding some text.
    QLineEdit* field() {
        QLineEdit* edit = page->body()->addPlanBar()->titleField();
        // Some text is needed for the cursor keys to have room to move.
        edit->setText(QStringLiteral("abc"));
        return edit;
    }
};

// Two open days and two future ones, in both languages. An open day has the review and mood cards;
// a future one has the hint and the locked card in their place.
TEST(TodayPage, BodyFollowsTheDaysLogAndTheFutureLock) {
    struct Case {
        const AppLocalizations* l10n;
        const char* date;
        bool future;
        // This text and the next are compared only for future days, where the labels exist.
        const char* hint;
        const char* locked;
    };
    const Case cases[] = {
        {&AppLocalizations::zh(), "2025-06-01", false, "", ""},
        {&AppLocalizations::en(), "2025-05-20", false, "", ""},
        {&AppLocalizations::zh(), "2025-06-02", true, "未来日只可预排：可以先写计划，到了那天才能打卡与回填。", "复盘与心态在当天开放"},
        {&AppLocalizations::en(), "2025-07-01", true,
         "Future days are plan-only: you can write plans now, but check-in and backfill open on the day.",
         "Review and mood open on the day"},
    };
    for (const Case& c : cases) {
        // A fresh fixture for each case, so no widget or provider state carries over from the one
        // before.
        TodayPageFixture f(*c.l10n);
        f.show(c.date);
        ASSERT_NE(f.page->body(), nullptr) << c.date;
        EXPECT_EQ(f.page->body()->date(), c.date);
        EXPECT_EQ(f.page->grid()->controller().date(), c.date);
        // Checks existence, not visibility: a page first shown on a future date does not build the
        // review and mood cards at all, and one first shown on an open day builds neither hint nor
        // locked card.
        EXPECT_EQ(f.page->body()->findChild<ReviewSection*>() != nullptr, !c.future) << c.date;
        EXPECT_EQ(f.page->body()->findChild<MoodSection*>() != nullptr, !c.future) << c.date;
        auto* hint = f.find<ShellLabel>("future-plan-hint");
        EXPECT_EQ(hint != nullptr, c.future) << c.date;
        // A missing label has already failed the check above; the guard only keeps the text check
        // from going through a null pointer.
        if (hint) {
            EXPECT_EQ(hint->text(), u8(c.hint));
        }
        auto* locked = f.find<SectionCard>("today-future-locked");
        EXPECT_EQ(locked != nullptr, c.future) << c.date;
        if (locked) {
            EXPECT_EQ(locked->titleLabel()->text(), u8(c.locked));
        }
    }
}

// The review and mood cards are below the fold: the first frame goes out without them and
// they follow right after it, on every kind of first date.
TEST(TodayPage, TheCardsBelowTheFoldAreBuiltRightAfterTheFirstFrame) {
    // The page is built by hand because the fixture's show() settles, and the state before the
    // first frame would then be gone.
    TodayPageFixture f;
    f.page = f.window->add(new TodayPage(*f.container, f.window->body));
    ASSERT_NE(f.page->body(), nullptr);
    EXPECT_EQ(f.page->body()->findChild<ReviewSection*>(), nullptr);
    EXPECT_EQ(f.page->body()->findChild<MoodSection*>(), nullptr);
    // A control made after the page (as the rails are) stays after the cards in the Tab order.
    auto* afterPage = new QLineEdit(&f.window->window);
    f.window->show();
    settle();
    auto* review = f.page->body()->findChild<ReviewSection*>();
    ASSERT_NE(review, nullptr);
    EXPECT_TRUE(review->isVisible());
    EXPECT_TRUE(f.page->body()->findChild<MoodSection*>()->isVisible());
    bool reviewFirst = false;
    // Walks the focus chain from the window to the control made later and looks for a Tab stop
    // inside the review card. Finding one shows that the card took its place before that control
    // although it was created after it. The chain is a ring, so reaching the window again also
    // ends the walk.
    for (QWidget* w = f.window->window.nextInFocusChain(); w && w != &f.window->window && w != afterPage;
         w = w->nextInFocusChain())
        if (review->isAncestorOf(w) && (w->focusPolicy() & Qt::TabFocus)) reviewFirst = true;
    EXPECT_TRUE(reviewFirst);

    // A future first date shows its locked card at once; today's cards come with the day.
    TodayPageFixture later;
    later.show("2025-06-03");
    EXPECT_TRUE(later.find<SectionCard>("today-future-locked")->isVisible());
    EXPECT_EQ(later.page->body()->findChild<ReviewSection*>(), nullptr);
    // After a future first date the cards do not exist yet, so choosing an open day has to build
    // them rather than just show them.
    later.select(TodayPageFixture::today);
    ASSERT_NE(later.page->body()->findChild<ReviewSection*>(), nullptr);
    EXPECT_TRUE(later.page->body()->findChild<ReviewSection*>()->isVisible());
    // The locked card is hidden and not deleted, so the lookup still finds it here.
    EXPECT_FALSE(later.find<SectionCard>("today-future-locked")->isVisible());
}

// A shell may make the page as its scroll area's child and set it as the area's widget only
// after: the grid's tiles are placed before the page is under the viewport.
TEST(TodayPage, APageMadeUnderAScrollAreaBeforeItIsItsWidgetShowsItsTiles) {
    TodayPageFixture f;
    // Times are minutes from midnight: 540 to 600 is 09:00 to 10:00. One item means one tile to
    // look for below.
    f.repos().planItem.createScheduled(
        {.date = TodayPageFixture::today, .plannedEnd = 600, .plannedStart = 540, .title = "Early"});
    auto* paper = new QScrollArea(f.window->body);
    paper->setWidgetResizable(true);
    f.page = new TodayPage(*f.container, paper);
    // Moves the page from the area itself to its viewport, after the constructor has already read
    // the day. The tile has to survive that change of parent.
    paper->setWidget(f.page);
    f.window->add(paper);
    f.window->show();
    settle();
    ASSERT_NE(f.page->grid(), nullptr);
    EXPECT_EQ(f.page->grid()->findChildren<DayGridTile*>().size(), 1);
}

TEST(TodayPage, ANewDateUpdatesTheSameBodyAndTheMinimalModeReachesTheGrid) {
    TodayPageFixture f;
    f.show();
    // A QPointer turns null when its object is deleted, so the comparisons below prove that the
    // same body lived on, not that a new one took its place.
    QPointer<TodayBody> first = f.page->body();
    f.select("2025-06-03");
    ASSERT_NE(f.page->body(), nullptr);
    EXPECT_EQ(f.page->body(), first.data());
    EXPECT_TRUE(f.page->body()->isFuture());
    EXPECT_EQ(f.page->grid()->controller().date(), "2025-06-03");
    // With no date picked in the bar, its date chip follows the page's date.
    EXPECT_EQ(f.page->body()->addPlanBar()->dateTimeAction()->findChild<ShellLabel*>("add-plan-date-chip")->text(),
              u8("日期 · 2025-06-03"));
    // The future day swaps the cards for the locked one; back on an open day they return.
    auto* locked = f.find<SectionCard>("today-future-locked");
    ASSERT_NE(locked, nullptr);
    EXPECT_TRUE(locked->isVisible());
    EXPECT_TRUE(f.find<ShellLabel>("future-plan-hint")->isVisible());
    EXPECT_FALSE(f.page->body()->findChild<ReviewSection*>()->isVisible());
    f.select(TodayPageFixture::today);
    EXPECT_EQ(f.page->body(), first.data());
    EXPECT_FALSE(locked->isVisible());
    EXPECT_FALSE(f.find<ShellLabel>("future-plan-hint")->isVisible());
    EXPECT_TRUE(f.page->body()->findChild<ReviewSection*>()->isVisible());
    EXPECT_TRUE(f.page->body()->findChild<MoodSection*>()->isVisible());
    // Goes back to the future day, because the update below changes the log of that date.
    f.select("2025-06-03");

    QPointer<TodayBody> before = f.page->body();
    // Plain SQL with no invalidation by the test: the page has to pick the change up on its own.
    // The UPDATE works only because visiting the date has left a log row for it; without one it
    // would match nothing and the grid would not turn minimal.
    f.db->executeScript("UPDATE day_log SET mode = 'minimal' WHERE date = '2025-06-03';");
    settle();
    // The same body, its grid now minimal.
    EXPECT_EQ(f.page->body(), before.data());
    EXPECT_TRUE(f.page->grid()->controller().isMinimal());
}

TEST(TodayPage, ShowsTheErrorOrTheMissingLogInsteadOfTheBody) {
    for (bool failing : {true, false}) {
        TodayPageFixture f(AppLocalizations::en());
        // One round makes the log provider throw, the other makes it return no log. The override
        // is set before show(), so the page starts in that state instead of changing to it.
        f.container->overrideWith(dayLogProvider, std::function<std::optional<DayLogData>(Ref&)>(
                                                      [failing](Ref&) -> std::optional<DayLogData> {
                                                          if (failing) throw std::runtime_error("disk gone");
                                                          return std::nullopt;
                                                      }));
        f.show();
        EXPECT_EQ(f.page->body(), nullptr);
        auto* error = f.find<QLabel>("today-error");
        auto* note = f.find<ShellLabel>("today-no-log");
        // Both labels exist in either state, so only their visibility tells the two apart.
        ASSERT_NE(error, nullptr);
        ASSERT_NE(note, nullptr);
        EXPECT_EQ(error->isVisible(), failing);
        EXPECT_EQ(note->isVisible(), !failing);
        if (failing) {
            EXPECT_TRUE(error->text().contains("disk gone"));
        } else {
            EXPECT_EQ(note->text(), u8("No log yet for this day"));
        }
    }
}

TEST(TodayPage, CheckInFirstHabitPicksTheFirstNotDoneHabitOfTheDate) {
    TodayPageFixture f;
    auto& habits = f.repos().habit;
    const std::string done = habits.create("冥想", std::string("2025-01-01"));
    // A second between the creations gives each habit its own creation time, so the order of the
    // three does not hang on a tie.
    f.clock.advanceMillis(1000);
    const std::string skipped = habits.create("读书", std::string("2025-01-01"));
    f.clock.advanceMillis(1000);
    const std::string run = habits.create("跑步", std::string("2025-01-01"));
    habits.upsertCheckin({done, "2025-05-30", 1.0, CheckinStatus::done, ""});
    // A check-in of another status does not count as done.
    habits.upsertCheckin({skipped, "2025-05-30", 1.0, CheckinStatus::skip, ""});
    f.show("2025-05-30");
    // The page stands on 30 May, not on today, so the check-in has to land on the selected date.
    f.page->checkInFirstHabit();
    EXPECT_EQ(f.notice(), u8("已打卡：读书"));
    // The first habit is done and passed over; the skipped one is still open and comes before the
    // third. Its value rises from 1 to 2, and the other two stay as they were.
    EXPECT_EQ(habits.checkinCount("2025-05-30", skipped), 2.0);
    EXPECT_EQ(habits.checkinCount("2025-05-30", done), 1.0);
    EXPECT_FALSE(habits.findCheckin(run, "2025-05-30"));
    EXPECT_FALSE(habits.findCheckin(skipped, "2025-06-01"));
    // Sets the status to done explicitly, so the next call moves on to the third habit and the one
    // after that finds none left.
    habits.upsertCheckin({skipped, "2025-05-30", 1.0, CheckinStatus::done, ""});
    f.page->checkInFirstHabit();
    EXPECT_EQ(f.notice(), u8("已打卡：跑步"));
    f.page->checkInFirstHabit();
    EXPECT_EQ(f.notice(), u8("今天没有待打卡的习惯"));
    // The banner shows the notice, and it stays on another date until "Got it".
    f.select("2025-05-31");
    auto* banner = f.find<TodayNoticeBanner>("today-notice");
    ASSERT_NE(banner, nullptr);
    EXPECT_TRUE(banner->isVisible());
    EXPECT_EQ(banner->text(), u8("今天没有待打卡的习惯"));
    QTest::mouseClick(f.find<QWidget>("today-notice-dismiss"), Qt::LeftButton);
    settle();
    // Dismissing has to clear the stored notice as well as hide the banner.
    EXPECT_FALSE(f.container->read(todayNoticeProvider).has_value());
    EXPECT_FALSE(banner->isVisible());
}

TEST(TodayPage, CheckInFirstHabitWritesNothingOnAFutureDayOrWithoutHabits) {
    {
        TodayPageFixture f(AppLocalizations::en());
        const std::string id = f.repos().habit.create("Read", std::string("2025-01-01"));
        f.show("2025-06-02");
        f.page->checkInFirstHabit();
        EXPECT_EQ(f.notice(), u8("Future days are plan-only: check in once the day arrives."));
        // The whole year is searched, so a check-in written to some other date by mistake would
        // show up too.
        EXPECT_TRUE(f.repos().habit.listCheckinsRange("2025-01-01", "2025-12-31").empty());
        (void)id;
    }
    {
        TodayPageFixture f(AppLocalizations::en());
        f.show();
        f.page->checkInFirstHabit();
        EXPECT_EQ(f.notice(), u8("No habits to check in today"));
    }
}

TEST(TodayPage, CheckInFailureGoesToTheNotice) {
    TodayPageFixture f;
    f.repos().habit.create("读书", std::string("2025-01-01"));
    f.show();
    // Added after the page is shown. The day has no check-in yet, so the write is an insert, which
    // the trigger aborts; the message from SQLite then has to reach the notice.
    f.db->executeScript("CREATE TRIGGER fail_checkin BEFORE INSERT ON habit_checkin BEGIN SELECT RAISE(ABORT, 'disk full'); END");
    f.page->checkInFirstHabit();
    EXPECT_TRUE(f.notice().startsWith(u8("打卡失败："))) << f.notice().toStdString();
    EXPECT_TRUE(f.notice().contains("disk full"));
}

TEST(TodayPage, PageKeysMoveTheDateUnlessATextFieldHasTheFocus) {
    TodayPageFixture f;
    // 1 March of a leap year: one step back must give 29 February, and two steps forward from
    // there 2 March.
    f.show("2024-03-01");
    QWidget* grid = f.page->grid();
    grid->setFocusPolicy(Qt::StrongFocus);
    f.press(grid, Qt::Key_Left);
    EXPECT_EQ(f.selected(), "2024-02-29");
    // Asks the page for its grid again, as the date has changed since the pointer above was taken.
    f.press(f.page->grid(), Qt::Key_Right);
    f.press(f.page->grid(), Qt::Key_Right);
    EXPECT_EQ(f.selected(), "2024-03-02");

    QLineEdit* edit = f.field();
    edit->setCursorPosition(3);
    // Inside the field, Left belongs to the text: the cursor goes from 3 to 2 and the date stays.
    f.press(edit, Qt::Key_Left);
    EXPECT_EQ(f.selected(), "2024-03-02");
    EXPECT_EQ(edit->cursorPosition(), 2);
    // Ctrl+D and Ctrl+T still act from the field.
    f.press(edit, Qt::Key_D, Qt::ControlModifier);
    EXPECT_EQ(f.notice(), u8("今天没有待打卡的习惯"));
    // Ctrl+T jumps from March 2024 straight to today while the title field has the focus.
    f.press(f.find<QLineEdit>("add-plan-title"), Qt::Key_T, Qt::ControlModifier);
    EXPECT_EQ(f.selected(), TodayPageFixture::today);
}

TEST(TodayPage, TheAddButtonsOpenTheHabitAndTodoFormsOverThePage) {
    TodayPageFixture f;
    f.show();
    std::vector<QWidget*> over;
    // The hooks keep the widget each form was opened from. It has to lie inside the page, so that
    // the form stands over it.
    f.dialogs->whileHabitQuickOpen = [&](QWidget* context) { over.push_back(context); };
    f.dialogs->whileQuickTodoOpen = [&](QWidget* context) { over.push_back(context); };
    f.find<QAbstractButton>("today-add-habit")->click();
    f.find<QAbstractButton>("today-add-todo")->click();
    EXPECT_EQ(f.dialogs->calls, (std::vector<QString>{"habitQuick", "quickTodo"}));
    ASSERT_EQ(over.size(), 2u);
    for (QWidget* context : over) EXPECT_TRUE(context && f.page->isAncestorOf(context));
}

TEST(TodayPage, CtrlNOpensTheQuickTodoFromATextField) {
    TodayPageFixture f;
    f.show();
    QLineEdit* edit = f.field();
    edit->setFocus();
    settle();
    bool opened = false;
    // Checked without settling after the key, so the form has to open while the key event is being
    // handled. Its context must be the page itself, not the field that had the focus.
    f.dialogs->whileQuickTodoOpen = [&](QWidget* context) { opened = context == f.page; };
    QTest::keyClick(edit, Qt::Key_N, Qt::ControlModifier);
    EXPECT_TRUE(opened);
}

} // namespace
} // namespace zp::test

namespace zp::test {
namespace {

// Starts with the page shown on today, so the bar already exists when a test body begins. The bar
// belongs to the page's body, and the pointer is good only as long as that body lives.
struct AddPlanFixture : TodayPageFixture {
    AddPlanItemBar* bar = nullptr;
    AddPlanFixture() {
        show();
        bar = page->body()->addPlanBar();
    }
    // Submits with the Return key as a user would, then settles so that the stored row and the
    // emptied bar can be checked.
    void type(const QString& title) {
        bar->titleField()->setText(title);
        QTest::keyClick(bar->titleField(), Qt::Key_Return);
        settle();
    }
    void pickTime(int hour, int minute) {
        // The answer is queued first, because pickTime() asks the dialogs while it runs.
        dialogs->times.push_back(QTime(hour, minute));
        bar->pickTime();
    }
    // Reads today's rows only, so an item filed under another date does not appear here.
    std::vector<PlanItemData> items() { return repos().planItem.listByDate(today); }
};

TEST(AddPlanItemBar, AddsAnItemWithoutTimesOrAQuarterHourAtThePickedStart) {
    struct Case {
        std::optional<std::pair<int, int>> time;
        std::optional<std::int64_t> start, end;
    };
    // A picked 09:00 is minute 540 and ends a quarter of an hour later at 555. 23:50 is minute
    // 1430; a full quarter would reach 1445, so the end stops at midnight, 1440.
    const Case cases[] = {
        {std::nullopt, std::nullopt, std::nullopt},
        {std::make_pair(9, 0), 540, 555},
        {std::make_pair(23, 50), 1430, 1440},
    };
    for (const Case& c : cases) {
        AddPlanFixture f;
        if (c.time) f.pickTime(c.time->first, c.time->second);
        // The title carries blanks on both sides, and the stored one must have lost them.
        f.type(QStringLiteral("  写周报  "));
        const auto rows = f.items();
        ASSERT_EQ(rows.size(), 1u);
        EXPECT_EQ(rows[0].title, "写周报");
        EXPECT_EQ(rows[0].plannedStart, c.start);
        EXPECT_EQ(rows[0].plannedEnd, c.end);
        // A successful submit empties the field and forgets the picked time, so the next item
        // starts from nothing.
        EXPECT_TRUE(f.bar->titleField()->text().isEmpty());
        EXPECT_FALSE(f.bar->pickedStart());
        // A second Enter on the emptied field adds nothing.
        QTest::keyClick(f.bar->titleField(), Qt::Key_Return);
        EXPECT_EQ(f.items().size(), 1u);
    }
}

TEST(AddPlanItemBar, TheRealTimePickerTakesTypedDigitsAndEnter) {
    AddPlanFixture f;
    // Replaces the scripted dialogs with the Qt ones, so that pickTime() opens a real picker.
    f.container->override(dialogsProvider, std::shared_ptr<Dialogs>(std::make_shared<QtDialogs>(*f.container)));
    QString typedInto;
    bool stillOpen = false;
    // Types into whatever has the focus once the picker is up, as a user would.
    QTimer::singleShot(0, [&] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->objectName() == "time-of-day-dialog" && w->isVisible()) {
                // As the window manager does for a new dialog.
                QApplication::setActiveWindow(w);
                // The keys go to the application's focus widget, and there is none until the
                // picker's window is active.
                EXPECT_TRUE(QTest::qWaitForWindowActive(w));
            }
        QWidget* focus = QApplication::focusWidget();
        typedInto = focus ? focus->objectName() : QString();
        if (focus) {
            QTest::keyClicks(focus, QStringLiteral("1430"));
            QTest::keyClick(focus, Qt::Key_Return);
        }
        // Closes a picker that ignored the keys, so the test ends.
        QTimer::singleShot(0, [&] {
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* d = qobject_cast<QDialog*>(w); d && d->objectName() == "time-of-day-dialog" && d->isVisible()) {
                    // Reached only if the picker is still up after Return. It is then closed from
                    // here, and the test fails on this flag instead of hanging.
                    stillOpen = true;
                    d->reject();
                }
        });
    });
    // Does not return until the picker closes. The picker's own event loop runs the timer set
    // above, so that timer has to be queued before this call.
    f.bar->pickTime();
    EXPECT_EQ(typedInto, "time-of-day-edit");
    EXPECT_FALSE(stillOpen);
    // The four typed digits read as 14:30, which is minute 870.
    EXPECT_EQ(f.bar->pickedStart(), std::optional<int>(14 * 60 + 30));
}

TEST(AddPlanItemBar, TheDateTimeMenuFollowsTheThemeShownNow) {
    AddPlanFixture f;
    const AppTheme light = AppTheme::buildLight(DensityProfile::comfortable, AppAccent::ink);
    const AppTheme dark = AppTheme::buildDark(DensityProfile::comfortable, AppAccent::ink);
    // The second and third rounds catch a menu that keeps the colours of the theme it was first
    // opened under.
    for (const AppTheme* theme : {&dark, &light, &dark}) {
        // A live switch, then the menu as a click opens it.
        AppTheme::install(&f.window->window, *theme);
        settle();
        QColor menuWindow, menuText;
        // The colours are compared right after the click, so the menu has to run its event loop
        // inside that click. This timer fires there, reads the palette and closes the popup. If no
        // popup opens, both colours stay invalid and the checks fail.
        QTimer::singleShot(0, [&] {
            if (QWidget* popup = QApplication::activePopupWidget()) {
                menuWindow = popup->palette().color(QPalette::Window);
                menuText = popup->palette().color(QPalette::WindowText);
                popup->close();
            }
        });
        QTest::mouseClick(f.bar->dateTimeAction(), Qt::LeftButton);
        EXPECT_EQ(menuWindow, theme->palette.color(QPalette::Window)) << (theme == &dark ? "dark" : "light");
        EXPECT_EQ(menuText, theme->palette.color(QPalette::WindowText));
    }
}

TEST(AddPlanItemBar, AStartBeforeTheGridIsRefusedWithTheNotice) {
    AddPlanFixture f;
    // 05:30 lies before the grid's first hour, 06:00. The pick is dropped, so whatever depends on
    // a start, such as the reminder boxes and the time chip, stays as it was.
    f.pickTime(5, 30);
    EXPECT_FALSE(f.bar->pickedStart());
    EXPECT_EQ(f.notice(), u8("方格时间轴从 06:00 开始：更早的时刻排不进格子，这条会落在下方未排期带。"));
    EXPECT_FALSE(f.bar->reminderBoxes()->boxesEnabled());
    EXPECT_EQ(f.find<ShellLabel>("add-plan-time-chip")->text(), u8("时间 · 未排"));
    EXPECT_EQ(f.find<ShellLabel>("add-plan-date-chip")->text(), u8("日期 · 2025-06-01"));
}

TEST(AddPlanItemBar, ReminderFollowsTheStartAndClearingTheTimeUnticksIt) {
    AddPlanFixture f;
    using Kind = DateTimeAction::Kind;
    // Without a start there is nothing to clear, so the third entry comes only after a time is
    // picked.
    EXPECT_EQ(f.bar->dateTimeAction()->menuKinds(), (std::vector<Kind>{Kind::pickDate, Kind::pickTime}));
    f.pickTime(10, 0);
    EXPECT_EQ(f.find<ShellLabel>("add-plan-time-chip")->text(), u8("时间 · 10:00"));
    EXPECT_EQ(f.bar->dateTimeAction()->menuKinds(),
              (std::vector<Kind>{Kind::pickDate, Kind::pickTime, Kind::clearTime}));
    EXPECT_TRUE(f.bar->reminderBoxes()->boxesEnabled());
    f.find<QCheckBox>("reminder-pc-checkbox")->click();
    settle();
    // The first flag is the box just ticked; the other stays off.
    EXPECT_EQ(f.bar->reminderBoxes()->value(), (ReminderSelection{true, false}));
    // Clearing the time has to untick the box as well as disable it, or a tick nobody can change
    // would stay for the next pick.
    f.bar->clearTime();
    EXPECT_FALSE(f.bar->pickedStart());
    EXPECT_EQ(f.bar->reminderBoxes()->value(), ReminderSelection{});
    EXPECT_FALSE(f.bar->reminderBoxes()->boxesEnabled());

    f.pickTime(10, 0);
    f.find<QCheckBox>("reminder-pc-checkbox")->click();
    settle();
    f.type(QStringLiteral("开会"));
    const auto rows = f.items();
    ASSERT_EQ(rows.size(), 1u);
    // The box was ticked afresh after the clear. One ticked box gives one reminder, set to the
    // item's own start, 10:00 local time.
    const auto reminders = f.repos().reminder.listForTarget(rows[0].id);
    ASSERT_EQ(reminders.size(), 1u);
    EXPECT_EQ(reminders[0].remindAt, localMillis(2025, 6, 1, 10, 0));
    EXPECT_EQ(f.bar->reminderBoxes()->value(), ReminderSelection{});
}

TEST(AddPlanItemBar, APickedDateTakesTheItemThereWithoutTheNoDeadlineChoice) {
    AddPlanFixture f;
    // Queued before pickDate(), which takes the answer while it runs.
    f.dialogs->datePicks.push_back(DatePick::of(QStringLiteral("2025-06-04")));
    f.bar->pickDate();
    ASSERT_EQ(f.dialogs->datePickRequests.size(), 1u);
    // The picker opens on the date the bar shows, and the false says that the choice of no
    // deadline is not offered.
    EXPECT_EQ(f.dialogs->datePickRequests[0], std::make_pair(QStringLiteral("2025-06-01"), false));
    EXPECT_EQ(f.find<ShellLabel>("add-plan-date-chip")->text(), u8("日期 · 2025-06-04"));
    f.type(QStringLiteral("写周报"));
    // The item goes to the picked day alone, and the pick is used up by the submit.
    EXPECT_TRUE(f.items().empty());
    EXPECT_EQ(f.repos().planItem.listByDate("2025-06-04").size(), 1u);
    EXPECT_FALSE(f.bar->pickedDate());
}

TEST(AddPlanItemBar, AFailedSubmitKeepsTheTextAndThePickedStart) {
    AddPlanFixture f;
    f.pickTime(9, 0);
    // Makes the insert itself fail. A good submit clears both the text and the start; here both
    // stay, so pressing Return again would be enough to retry.
    f.db->executeScript("CREATE TRIGGER refuse BEFORE INSERT ON plan_item BEGIN SELECT RAISE(ABORT, 'disk full'); END;");
    f.type(QStringLiteral("写周报"));
    EXPECT_TRUE(f.items().empty());
    EXPECT_EQ(f.bar->titleField()->text(), QStringLiteral("写周报"));
    EXPECT_EQ(f.bar->pickedStart(), 540);
}

} // namespace
} // namespace zp::test
