/*
 * Exercises the panels around the day grid: habit overview, to-do list, loop hints, habit marks
 * and unscheduled strip, plus drags to the grid. The fixture supplies a database, scripted dialogs
 * and a narrow window; tests seed rows, show a panel alone or inside a tool rail, then click,
 * press keys or write to the database. Habit and to-do rows are painted by one list each, so
 * helpers ask that list for a part's rectangle or text, while chips and hints are found by object
 * name. After a direct write the event loop must settle before widgets are checked.
 */
#include "apps/desktop/src/foundation/controls/GhostAction.h"
#include "apps/desktop/src/foundation/controls/TodayNotice.h"
#include "apps/desktop/src/state/DataProviders.h"
#include "apps/desktop/src/features/today/TodoRailFeed.h"
#include "apps/desktop/src/foundation/controls/OverlayHost.h"
#include "apps/desktop/src/foundation/controls/PriorityHoverBubble.h"
#include "apps/desktop/src/foundation/controls/ShellStyle.h"
#include "apps/desktop/src/shell/ToolRail.h"
#include "apps/desktop/src/features/today/DayGrid.h"
#include "apps/desktop/src/features/today/DayGridDrag.h"
#include "apps/desktop/src/features/today/HabitOverviewPanel.h"
#include "apps/desktop/src/features/today/LoopHintPanel.h"
#include "apps/desktop/src/features/today/TodayHabitMarks.h"
#include "apps/desktop/src/features/today/TodayRailBits.h"
#include "apps/desktop/src/features/today/TodoRailList.h"
#include "apps/desktop/src/features/today/TodoRailPanel.h"
#include "apps/desktop/src/features/today/UnscheduledStrip.h"
#include "apps/desktop/tests/ControlsTestSupport.h"

#include <QAccessible>
#include <QMimeData>
#include "core_data/stores/TimelineStore.h"

#include <QHelpEvent>
#include <QPointer>
#include <QToolTip>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>

namespace zp::test {
namespace {

// Reads a literal as UTF-8, so that marks such as ✓ and Chinese labels compare character by
// character.
QString u8(const char* text) { return QString::fromUtf8(text); }

// Rail panels over a real database; today is 2025-06-01, a Sunday.
struct RailFixture : StateFixture {
    // A Sunday is the last day of its ISO week, here the one that began on Monday 2025-05-26, so a
    // check-in on 28 May still counts for a weekly habit.
    static constexpr auto today = "2025-06-01";
    // Shared with the container: tests queue answers and read the recorded calls through this
    // pointer.
    std::shared_ptr<ScriptedDialogs> dialogs = std::make_shared<ScriptedDialogs>();
    std::unique_ptr<ControlWindow> window;

    // The dialogs and the date are in place before a panel is built, because panels read the
    // container as early as their constructor.
    explicit RailFixture(const AppLocalizations& l10n = AppLocalizations::zh()) {
        installDialogs(*container, dialogs);
        container->set(selectedDateProvider, std::string(today));
        window = std::make_unique<ControlWindow>(l10n, false, QSize(420, 900));
    }
    ZenPlotRepositories& repos() { return *container->read(repositoriesProvider); }
    // Adds the widget, shows the window and settles, so work put off until the first paint is done
    // on return. It can be called several times in one test; the widgets added earlier stay in the
    // window.
    template <class W> W* show(W* widget) {
        window->add(widget);
        window->show();
        settle();
        return widget;
    }
    // Changes the date under panels that are already shown; they have to follow it by themselves.
    void select(const std::string& date) {
        container->set(selectedDateProvider, date);
        settle();
    }
    template <class T = QWidget> T* find(const QString& key) { return window->window.findChild<T*>(key); }
    // A missing label gives a marked text with its key instead of a null pointer, so a failed
    // comparison names the label that was not there.
    QString text(const QString& key) {
        auto* label = find<ShellLabel>(key);
        return label ? label->text() : QStringLiteral("<missing %1>").arg(key);
    }
    // The assertion leaves only this helper when the button is missing. The test is marked as
    // failed but goes on after the call.
    void click(const QString& key) {
        auto* button = find<QAbstractButton>(key);
        ASSERT_NE(button, nullptr) << key.toStdString();
        button->click();
        settle();
    }
    // The object names of a panel's rows, top to bottom; the to-do rail's rows are its model's.
    std::vector<std::string> rowKeys(QWidget* panel) {
        std::vector<std::string> out;
        if (auto* todos = qobject_cast<TodoRailPanel*>(panel)) {
            // While the panel shows a note, the note's name is the only entry and the model's rows
            // are left out.
            if (todos->note()) out.push_back(todos->note()->objectName().toStdString());
            for (int i = 0; !todos->note() && i < todos->model()->rowCount(); ++i)
                out.push_back(todos->model()->rowAt(i).key.toStdString());
            return out;
        }
        for (int i = 0; i < panel->layout()->count(); ++i) {
            QWidget* w = panel->layout()->itemAt(i)->widget();
            // Spacers in the layout have no widget and are passed over. A painted list gives one
            // entry, however many rows it draws.
            if (w) out.push_back(w->objectName().toStdString());
        }
        return out;
    }
    // Null when the window holds no to-do panel, so a caller that may run without one has to check
    // the result.
    TodoRailView* todoList() {
        auto* panel = window->window.findChild<TodoRailPanel*>();
        return panel ? panel->list() : nullptr;
    }
    // A press and release at the middle of a part of a to-do rail row, as the pointer does it.
    void clickPart(const QString& key, TodoRailPart part) {
        TodoRailView* list = todoList();
        ASSERT_NE(list, nullptr);
        // The rectangle is in the viewport's coordinates, and empty for a part the row does not
        // show. The check on it keeps the click from landing on some other spot of the list.
        const QRect at = list->partRect(key, part);
        ASSERT_FALSE(at.isEmpty()) << key.toStdString();
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at.center());
        settle();
    }
    std::string habit(const std::string& name, const HabitOptions& options = {}) {
        return repos().habit.create(name, std::string("2025-01-01"), options);
    }
    // The habit overview's rows are painted by one list, reached by habit id.
    HabitOverviewList* overview() {
        auto* panel = window->window.findChild<HabitOverviewPanel*>();
        return panel ? panel->list() : nullptr;
    }
    QString habitText(const std::string& id, HabitOverviewPart part) {
        // An unknown habit has a row below 0. It gives a marked text, and the list is not asked
        // for a row it does not have.
        HabitOverviewList* list = overview();
        return list && list->rowOf(id) >= 0 ? list->partText(id, part) : QStringLiteral("<missing row>");
    }
    // Two things must hold: the list is visible within the body, and the part has a rectangle.
    // Undo, for example, has an empty one while there is nothing to take back. A disabled button
    // still counts as shown.
    bool habitShows(const std::string& id, HabitOverviewPart part) {
        HabitOverviewList* list = overview();
        return list && list->isVisibleTo(window->body) && !list->partRect(id, part).isEmpty();
    }
    // A press and release at the middle of a button of a habit row, as the pointer does it.
    void clickHabit(const std::string& id, HabitOverviewPart part) {
        HabitOverviewList* list = overview();
        ASSERT_NE(list, nullptr);
        const QRect at = list->partRect(id, part);
        ASSERT_FALSE(at.isEmpty()) << id;
        // This list paints on itself, so the click goes to the list. The to-do list scrolls, and
        // there the click goes to the viewport.
        QTest::mouseClick(list, Qt::LeftButton, {}, at.center());
        settle();
    }
};

// Three habits on one date: one done that day, one weekly and done on another day, one with a
// skipped entry. The mark goes by the selected date, while progress and undo of the weekly habit
// go by its week.
TEST(HabitOverviewPanel, MarksFollowTheDatesCheckinsAndProgressTheWeek) {
    RailFixture f;
    const std::string read = f.habit("Read");
    HabitOptions weekly;
    weekly.frequencyUnit = HabitFrequencyUnit::week;
    // Three times a week, so one check-in has to read as 1/3.
    weekly.frequencyTimes = 3;
    const std::string run = f.habit("Run", weekly);
    const std::string walk = f.habit("Walk");
    f.repos().habit.incrementCheckinAndBackfill("2025-06-01", read);
    // Another day of the same ISO week.
    f.repos().habit.incrementCheckinAndBackfill("2025-05-28", run);
    // A check-in that is not "done" leaves the habit open.
    f.repos().habit.incrementCheckinAndBackfill("2025-06-01", walk);
    // The entry is written as an ordinary check-in and its status changed afterwards, which leaves
    // a row that has a count but is not done.
    f.db->executeScript("UPDATE habit_checkin SET status = 'skip' WHERE habit_id = '" + walk + "';");
    f.show(new HabitOverviewPanel(*f.container, f.window->body));

    auto id = [](const std::string& s) { return QString::fromStdString(s); };
    using P = HabitOverviewPart;
    EXPECT_EQ(f.habitText(read, P::mark), u8("✓"));
    EXPECT_EQ(f.habitText(run, P::mark), u8("○"));
    EXPECT_EQ(f.habitText(walk, P::mark), u8("○"));
    // The weekly habit counts the whole week, so it can be undone from Sunday.
    EXPECT_TRUE(f.habitText(run, P::progress).startsWith("1/3")) << f.habitText(run, P::progress).toStdString();
    EXPECT_TRUE(f.habitShows(run, P::undo));
    EXPECT_TRUE(f.habitShows(read, P::undo));
    // Being done does not lock the button: a habit can be checked in more than once a day.
    EXPECT_TRUE(f.overview()->partEnabled(read, P::checkin));

    TodayHabitMarks* marks = f.show(new TodayHabitMarks(*f.container, f.window->body));
    EXPECT_TRUE(marks->isVisible());
    auto* chips = f.find("today-habit-marks");
    ASSERT_NE(chips, nullptr);
    QWidget* chip = chips->findChild<QWidget*>("today-habit-mark-" + id(read));
    ASSERT_NE(chip, nullptr);
    // The chip paints its name itself: a screen reader reads it from the chip, and the chip is
    // wide and tall enough for the name inside its margins.
    EXPECT_EQ(chip->accessibleName(), "Read");
    const QFontMetrics chipM(chip->font());
    // 16 px across and 6 px down is the least room asked for beyond the text itself.
    EXPECT_GE(chip->width(), chipM.horizontalAdvance("Read") + 16);
    EXPECT_GE(chip->height(), chipM.height() + 6);
    // A chip stands for a habit done on the selected date. The weekly one was done on another day
    // and the third was skipped, so neither has one.
    EXPECT_EQ(chips->findChild<QWidget*>("today-habit-mark-" + id(run)), nullptr);
    EXPECT_EQ(chips->findChild<QWidget*>("today-habit-mark-" + id(walk)), nullptr);

    // A future day: no check-in or undo, but the rows still drag, and no marks.
    f.select("2025-06-02");
    for (const std::string& h : {read, run, walk}) {
        // On a future day the check-in button stays in its place but is disabled, whereas undo
        // goes away altogether.
        EXPECT_FALSE(f.overview()->partEnabled(h, P::checkin));
        EXPECT_TRUE(f.habitShows(h, P::checkin));
        const auto start = f.overview()->dragStart(h);
        ASSERT_TRUE(start);
        // The receiver of a drag start owns its mime data. It goes into a smart pointer at once,
        // because the assertion below may leave the test early.
        std::unique_ptr<QMimeData> data(start->data);
        const auto payload = acceptedPayload(data.get(), f.overview());
        ASSERT_TRUE(payload);
        EXPECT_EQ(payload->text, "habit:" + id(h));
    }
    EXPECT_FALSE(f.habitShows(read, P::undo));
    EXPECT_FALSE(marks->isVisible());
}

// The chips sit under the day grid, below the first frame, and a day of many habits has as
// many: they are made once the page around them has painted, and look and act the same.
TEST(TodayHabitMarks, ChipsWaitForTheFirstPaintThenShowEveryDoneHabitInOrder) {
    RailFixture f(AppLocalizations::en());
    std::vector<std::string> done;
    for (int i = 0; i < 12; ++i) {
        done.push_back(f.habit("Habit " + std::to_string(i)));
        f.repos().habit.incrementCheckinAndBackfill(RailFixture::today, done.back());
    }
    // Left open at first. It is checked in after the paint, to cover a chip that comes when
    // nothing has to wait any more.
    const std::string later = f.habit("Later");
    auto* marks = new TodayHabitMarks(*f.container, f.window->body);
    auto key = [](const std::string& id) { return "today-habit-mark-" + QString::fromStdString(id); };
    // Before the first paint the chips are only counted; none of them exists as a widget yet.
    EXPECT_EQ(marks->chipsLeft(), done.size());
    EXPECT_EQ(marks->findChild<QWidget*>(key(done[0])), nullptr);

    f.show(marks);
    EXPECT_EQ(marks->chipsLeft(), 0u);
    auto* chips = f.find("today-habit-marks");
    ASSERT_NE(chips, nullptr);
    // In the active habits' order.
    std::vector<std::string> order;
    // The expected order is taken from the provider instead of from the order of creation, so the
    // test holds however the habits are sorted.
    const auto active = f.container->read(activeHabitsProvider);
    for (const HabitData& h : active.value())
        if (std::find(done.begin(), done.end(), h.id) != done.end()) order.push_back(h.id);
    ASSERT_EQ(order.size(), done.size());
    std::vector<QWidget*> shown;
    for (const std::string& id : order) {
        QWidget* chip = chips->findChild<QWidget*>(key(id));
        ASSERT_NE(chip, nullptr) << id;
        EXPECT_TRUE(chip->isVisible()) << id;
        EXPECT_GE(chip->width(), QFontMetrics(chip->font()).horizontalAdvance(chip->accessibleName()) + 16);
        shown.push_back(chip);
    }
    // Each chip after the one before, on its line or a later one.
    for (std::size_t i = 1; i < shown.size(); ++i) {
        const QPoint a = shown[i - 1]->pos(), b = shown[i]->pos();
        EXPECT_TRUE(b.y() > a.y() || (b.y() == a.y() && b.x() > a.x())) << i;
    }
    // The widget has to reach down to the bottom of its last chip, or the last line would be cut
    // off.
    EXPECT_GE(marks->height(), shown.back()->mapTo(marks, QPoint(0, shown.back()->height())).y());

    // Once painted, a new check-in shows its chip at once.
    f.repos().habit.incrementCheckinAndBackfill(RailFixture::today, later);
    // Drops the cached check-in data, so that the marks read the new row.
    invalidateHabitCheckinProviders(*f.container);
    settle();
    EXPECT_EQ(marks->chipsLeft(), 0u);
    QWidget* chip = f.find("today-habit-mark-" + QString::fromStdString(later));
    ASSERT_NE(chip, nullptr);
    EXPECT_TRUE(chip->isVisible());
    EXPECT_EQ(chip->accessibleName(), "Later");
}

// The page's date is moved to a past day before the clicks, so a write that used today instead
// would be caught by the check on 1 June.
TEST(HabitOverviewPanel, CheckInAndUndoWriteTheSelectedPastDate) {
    RailFixture f(AppLocalizations::en());
    const std::string read = f.habit("Read");
    f.show(new HabitOverviewPanel(*f.container, f.window->body));
    TodayHabitMarks* marks = f.show(new TodayHabitMarks(*f.container, f.window->body));
    // Nothing is done on today, so the marks are hidden. They appear only after a check-in on the
    // date chosen next.
    EXPECT_FALSE(marks->isVisible());
    f.select("2025-05-20");
    f.clickHabit(read, HabitOverviewPart::checkin);
    // The second press raises the value of the day's row to 2 instead of adding another row.
    f.clickHabit(read, HabitOverviewPart::checkin);
    auto checkins = f.repos().habit.listCheckinsRange("2025-05-20", "2025-05-20");
    ASSERT_EQ(checkins.size(), 1u);
    EXPECT_EQ(checkins[0].value, 2);
    EXPECT_EQ(f.habitText(read, HabitOverviewPart::mark), u8("✓"));
    EXPECT_TRUE(marks->isVisible());
    EXPECT_EQ(f.text("today-habit-marks-heading"), "Check in today");
    f.clickHabit(read, HabitOverviewPart::undo);
    // Undo takes back one check-in at a time: 2 becomes 1, and the row stays.
    EXPECT_EQ(f.repos().habit.listCheckinsRange("2025-05-20", "2025-05-20").at(0).value, 1);
    // Today must have no row at all, as the writes follow the selected date.
    EXPECT_TRUE(f.repos().habit.listCheckinsRange("2025-06-01", "2025-06-01").empty());

    // The day already has its row, so another check-in is an update. A trigger on inserts would
    // not be sure to stop it.
    f.db->executeScript(
        "CREATE TRIGGER refuse BEFORE UPDATE ON habit_checkin BEGIN SELECT RAISE(ABORT, 'disk full'); END;");
    f.clickHabit(read, HabitOverviewPart::checkin);
    const QString notice = f.container->read(todayNoticeProvider).value_or(QString());
    EXPECT_TRUE(notice.startsWith("Check-in failed: ")) << notice.toStdString();
    EXPECT_TRUE(notice.contains("disk full")) << notice.toStdString();
}

TEST(HabitOverviewPanel, ShowsTheEmptyAndErrorNotes) {
    RailFixture f(AppLocalizations::en());
    auto* panel = f.show(new HabitOverviewPanel(*f.container, f.window->body));
    EXPECT_EQ(f.text("habit-overview-empty"), "No habits scheduled for this day");
    // The new habit is written behind the panel's back; after settling, the list must have
    // replaced the empty note.
    f.habit("Read");
    settle();
    ASSERT_EQ(f.rowKeys(panel), std::vector<std::string>{"habit-overview-list"});
    const std::string date = f.container->read(selectedDateProvider);
    // Makes only the week sums of the selected date fail. The panel then has to take away the rows
    // it was showing and leave the error as its one entry.
    f.container->overrideWith(habitWeekSumsProvider(date), std::function<HabitWeekSums(Ref&)>(
                                                               [](Ref&) -> HabitWeekSums {
                                                                   throw std::runtime_error("gone");
                                                               }));
    settle();
    EXPECT_EQ(f.rowKeys(panel), std::vector<std::string>{"habit-overview-error"});
    EXPECT_EQ(f.text("habit-overview-error"), "Failed to load the habit overview");
}

// The rows are painted by one widget with no child widgets; a screen reader reaches each row as
// a list item, and the keyboard walks rows and buttons and presses them.
TEST(HabitOverviewPanel, RowsArePaintedAndReachedByScreenReadersAndTheKeyboard) {
    RailFixture f(AppLocalizations::en());
    const std::string read = f.habit("Read");
    const std::string run = f.habit("Run");
    f.repos().habit.incrementCheckinAndBackfill(RailFixture::today, read);
    auto* panel = f.show(new HabitOverviewPanel(*f.container, f.window->body));
    HabitOverviewList* list = panel->list();
    ASSERT_NE(list, nullptr);
    EXPECT_TRUE(list->findChildren<QWidget*>().isEmpty());
    EXPECT_EQ(f.rowKeys(panel), std::vector<std::string>{"habit-overview-list"});
    // The order of the two habits is left open. Rows 0 and 1 add up to 1 either way, and the steps
    // below go by these two numbers.
    const int readRow = list->rowOf(read), runRow = list->rowOf(run);
    ASSERT_EQ(readRow + runRow, 1);

    QAccessibleInterface* a = QAccessible::queryAccessibleInterface(list);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->role(), QAccessible::List);
    ASSERT_EQ(a->childCount(), 2);
    EXPECT_EQ(a->child(readRow)->role(), QAccessible::ListItem);
    // A row's name joins the habit, its progress and, only when it is done, the words for that. An
    // open habit therefore ends with its progress.
    EXPECT_EQ(a->child(readRow)->text(QAccessible::Name),
              "Read, " + list->partText(read, HabitOverviewPart::progress) + ", checked in");
    EXPECT_EQ(a->child(runRow)->text(QAccessible::Name), "Run, " + list->partText(run, HabitOverviewPart::progress));
    EXPECT_EQ(a->indexOfChild(a->child(1)), 1);
    EXPECT_EQ(a->child(1)->parent()->object(), list);
    // childAt() takes screen coordinates, so the point is mapped from the list first. The same
    // point serves for the tooltip below.
    const QPoint onRun = list->mapToGlobal(list->partRect(run, HabitOverviewPart::name).center());
    EXPECT_EQ(a->childAt(onRun.x(), onRun.y()), a->child(runRow));
    // The parts keep the keys their widgets had.
    for (HabitOverviewPart part : {HabitOverviewPart::mark, HabitOverviewPart::name, HabitOverviewPart::progress,
                                   HabitOverviewPart::checkin, HabitOverviewPart::source})
        EXPECT_EQ(list->rectOf(HabitOverviewList::keyOf(run, part)), list->partRect(run, part)) << int(part);
    EXPECT_EQ(list->rectOf("today-habit-checkin-undo-" + QString::fromStdString(read)), list->partRect(read, HabitOverviewPart::undo));
    // The undo key leads to a real rectangle only while there is something to undo. For the other
    // habit it gives an empty one, and so does the row key of an unknown habit.
    EXPECT_FALSE(list->rectOf("today-habit-checkin-undo-" + QString::fromStdString(read)).isEmpty());
    EXPECT_TRUE(list->rectOf("today-habit-checkin-undo-" + QString::fromStdString(run)).isEmpty()) << "nothing to undo";
    EXPECT_TRUE(list->rectOf("overview-habit-" + QString::fromStdString(run)).contains(list->partRect(run, HabitOverviewPart::name)));
    EXPECT_TRUE(list->rectOf("overview-habit-nobody").isEmpty());
    // The name's whole text is its tooltip, as it was the name label's.
    QHelpEvent tip(QEvent::ToolTip, list->mapFromGlobal(onRun), onRun);
    // The help event is sent straight to the list, so the test need not wait for a pointer to rest
    // there.
    QApplication::sendEvent(list, &tip);
    EXPECT_EQ(QToolTip::text(), "Run");
    QToolTip::hideText();
    // The focus is taken away first, to show that no row claims it while the list itself does not
    // have it.
    list->clearFocus();
    EXPECT_FALSE(a->child(0)->state().focused);
    EXPECT_EQ(a->focusChild(), nullptr);

    // Tab lands on the first row; the arrows walk to Run.
    list->setFocus(Qt::TabFocusReason);
    settle();
    EXPECT_EQ(list->currentRow(), 0);
    EXPECT_TRUE(a->child(0)->state().selected);
    EXPECT_TRUE(a->child(0)->state().focused);
    EXPECT_EQ(a->focusChild(), a->child(0));
    QTest::keyClick(list, Qt::Key_Down);
    EXPECT_EQ(list->currentRow(), 1);
    EXPECT_TRUE(a->child(1)->state().focused);
    EXPECT_FALSE(a->child(0)->state().selected);
    // The current row is 1 here, so a step up is needed only if Run is row 0.
    if (runRow == 0) QTest::keyClick(list, Qt::Key_Up);
    ASSERT_EQ(list->currentRow(), runRow);
    // Space presses the current part of the row, which is check-in as long as Right has not moved
    // it.
    QTest::keyClick(list, Qt::Key_Space);
    settle();
    EXPECT_EQ(f.repos().habit.checkinCount(RailFixture::today, run), 1);
    EXPECT_TRUE(a->child(runRow)->text(QAccessible::Name).endsWith(", checked in"))
        << a->child(runRow)->text(QAccessible::Name).toStdString();
    // The keyboard stays on its row through the rebuild; Right reaches undo, which now shows.
    EXPECT_EQ(list->currentRow(), runRow);
    QTest::keyClick(list, Qt::Key_Right);
    EXPECT_EQ(list->currentPart(), HabitOverviewPart::undo);
    // Enter on undo takes Run from 1 back to 0 and must leave the other habit's count alone.
    QTest::keyClick(list, Qt::Key_Enter);
    settle();
    EXPECT_EQ(f.repos().habit.checkinCount(RailFixture::today, run), 0);
    EXPECT_EQ(f.repos().habit.checkinCount(RailFixture::today, read), 1);
    // Without anything to undo the keyboard is back on check-in.
    EXPECT_EQ(list->currentPart(), HabitOverviewPart::checkin);
}

// A screen reader walks the rows in sight: a long overview in a short scrolled rail offers
// only those, numbered from the first one shown.
TEST(HabitOverviewPanel, ScreenReadersWalkTheRowsInSight) {
    RailFixture f(AppLocalizations::en());
    std::vector<std::string> ids;
    // The number is padded to two digits, so sorting by name gives the same order as sorting by
    // creation.
    for (int i = 0; i < 40; ++i) ids.push_back(f.habit(QStringLiteral("Habit %1").arg(i, 2, 10, QLatin1Char('0')).toStdString()));
    auto* area = new QScrollArea(f.window->body);
    area->setWidgetResizable(true);
    // 160 px holds only a few of the 40 rows. The limits below, more than 2 and fewer than 12,
    // leave room for different fonts.
    area->setFixedSize(290, 160);
    auto* panel = new HabitOverviewPanel(*f.container);
    // The area takes ownership of the panel here, which is why it could be made without a parent.
    area->setWidget(panel);
    f.show(area);
    HabitOverviewList* list = panel->list();
    QAccessibleInterface* a = QAccessible::queryAccessibleInterface(list);
    ASSERT_NE(a, nullptr);
    const int shown = a->childCount();
    EXPECT_GT(shown, 2);
    EXPECT_LT(shown, 12);
    // Child 0 is the first row in sight. Before scrolling that is row 0 of the list; after it the
    // two differ.
    EXPECT_EQ(a->child(0)->text(QAccessible::Name), list->paintedRowName(0));
    EXPECT_EQ(list->paintedRows() > 0 && list->paintedRows() < 40, true) << list->paintedRows();
    // Scrolls to the very end, so the last row in sight must be the last of the list.
    area->verticalScrollBar()->setValue(area->verticalScrollBar()->maximum());
    settle();
    ASSERT_GT(a->childCount(), 0);
    // The last child is now row 39, while child 0 has become some row further down than the first.
    EXPECT_EQ(a->child(a->childCount() - 1)->text(QAccessible::Name), list->paintedRowName(39));
    EXPECT_NE(a->child(0)->text(QAccessible::Name), list->paintedRowName(0));
    // Child and index have to undo each other after the scroll as well, and one past the last
    // child has to give null.
    for (int i = 0; i < a->childCount(); ++i) EXPECT_EQ(a->indexOfChild(a->child(i)), i);
    EXPECT_EQ(a->child(a->childCount()), nullptr);
}

// A check-in or a rename sets the rows again; only the changed row is measured anew, and a
// renamed habit shows its new name.
TEST(HabitOverviewPanel, AChangeMeasuresOnlyItsRowAgain) {
    RailFixture f(AppLocalizations::en());
    std::vector<std::string> ids;
    for (int i = 0; i < 30; ++i) ids.push_back(f.habit(QStringLiteral("Habit %1").arg(i).toStdString()));
    auto* panel = f.show(new HabitOverviewPanel(*f.container, f.window->body));
    HabitOverviewList* list = panel->list();
    ASSERT_EQ(list->paintedRowCount(), 30);
    const int first = list->measuredRows();
    // A layout may measure a row at more than one width, so the first count has a lower limit
    // only.
    EXPECT_GE(first, 30);

    f.clickHabit(ids[3], HabitOverviewPart::checkin);
    EXPECT_EQ(f.habitText(ids[3], HabitOverviewPart::mark), u8("✓"));
    // The ticked row, at no more than the few widths a layout asks.
    EXPECT_GT(list->measuredRows(), first);
    // Measuring all rows again would add at least 30, far more than the 3 allowed here.
    EXPECT_LE(list->measuredRows(), first + 3);

    const std::string longName = "Read twenty pages of the history book before going to bed";
    f.repos().habit.updateHabit(ids[5], {.name = longName});
    // The rename goes through the repository. Dropping the cached habits makes the list read the
    // new name.
    f.container->invalidate(activeHabitsProvider);
    settle();
    const QStringList lines = list->nameLines(ids[5]);
    EXPECT_GT(lines.size(), 1);
    // Blanks are taken out of both texts, because a line may or may not keep the one it was broken
    // at. What must match is the rest, in the same order.
    EXPECT_EQ(lines.join(QString()).remove(' '), QString::fromStdString(longName).remove(' '));
    // The neighbour still has its own name on one line, so the new measurement went to the right
    // row.
    EXPECT_EQ(list->nameLines(ids[6]), QStringList{"Habit 6"});
}

// Every drag source carries "kind:id" in the private type; rail rows hang their image from
// the pointer, strip chips keep the grab offset. The grid reads both the same way.
TEST(TodayDragSources, PayloadsReachTheGridInThePrivateType) {
    RailFixture f;
    const std::string habit = f.habit("Read");
    const std::string todo = f.repos().todo.create("Write report");
    const std::string loose = f.repos().planItem.create(RailFixture::today, "Loose end");
    f.show(new HabitOverviewPanel(*f.container, f.window->body));
    f.show(new TodoRailPanel(*f.container, f.window->body));
    f.show(new UnscheduledStrip(*f.container, f.window->body));
    struct Case {
        QString key, payload;
        QPoint expectedOffset;
    };
    // Any point other than the origin would do: it tells a grab offset that was kept from one that
    // was dropped.
    const QPoint press(7, 5);
    const QString todoKey = "rail-todo-" + QString::fromStdString(todo);
    const Case cases[] = {
        {"overview-habit-" + QString::fromStdString(habit), "habit:" + QString::fromStdString(habit), {0, 0}},
        {todoKey, "todo:" + QString::fromStdString(todo), {0, 0}},
        {"unscheduled-chip-" + QString::fromStdString(loose), "plan:" + QString::fromStdString(loose), press},
    };
    const QString habitKey = "overview-habit-" + QString::fromStdString(habit);
    for (const Case& c : cases) {
        // The rail's to-dos and habits are rows of one list each, which is the drag's source.
        TodoRailView* list = c.key == todoKey ? f.todoList() : nullptr;
        HabitOverviewList* habits = c.key == habitKey ? f.overview() : nullptr;
        // Only a strip chip is a widget of its own and can be found by name. For the other two
        // keys this stays null and the painted list is used instead.
        auto* row = list || habits ? nullptr : f.find<DragSourceRow>(c.key);
        const QObject* source = list ? static_cast<QObject*>(list) : habits ? static_cast<QObject*>(habits) : row;
        ASSERT_NE(source, nullptr) << c.key.toStdString();
        const std::optional<DragStart> start = list     ? list->dragStart(c.key)
                                               : habits ? habits->dragStart(habit)
                                                        : row->dragStart(press);
        ASSERT_TRUE(start) << c.key.toStdString();
        // The test owns the mime data from here on, whichever source made it.
        std::unique_ptr<QMimeData> data(start->data);
        EXPECT_FALSE(data->hasText()) << "plain text would reach other programs";
        const auto payload = acceptedPayload(data.get(), source);
        ASSERT_TRUE(payload) << c.key.toStdString();
        EXPECT_EQ(payload->text, c.payload);
        EXPECT_EQ(payload->grabOffset, c.expectedOffset);
        EXPECT_EQ(start->hotSpot, c.expectedOffset);
        // Not from this process: refused.
        EXPECT_FALSE(acceptedPayload(data.get(), nullptr));
        auto startsDrag = [&](QPoint at, Qt::MouseButtons held) {
            if (habits) return HabitOverviewList::startsDrag(press, at, held);
            return list ? TodoRailView::startsDrag(press, at, held) : row->startsDrag(press, at, held);
        };
        // One pixel is too short a way for a drag and 40 are enough, but without the left button
        // held no distance starts one.
        EXPECT_FALSE(startsDrag(press + QPoint(1, 0), Qt::LeftButton));
        EXPECT_TRUE(startsDrag(press + QPoint(40, 0), Qt::LeftButton));
        EXPECT_FALSE(startsDrag(press + QPoint(40, 0), Qt::NoButton));
    }

    // The rail's to-do payload dropped on the grid plans the to-do at the picked range.
    DayGrid* grid = f.show(new DayGrid(*f.container, RailFixture::today, false, f.window->body));
    SlotRange range;
    // Minutes 600 to 660 are 10:00 to 11:00. The dialog hands this range back, and the stored item
    // must carry it.
    range.startMinute = 600;
    range.endMinute = 660;
    f.dialogs->slotRanges.push_back(range);
    const auto todoStart = f.todoList()->dragStart(todoKey);
    ASSERT_TRUE(todoStart);
    std::unique_ptr<QMimeData> data(todoStart->data);
    // The drop goes straight to the controller, without a pointer. The layout turns minute 600
    // into the height on the grid that onDrop() takes.
    grid->controller().onDrop(acceptedPayload(data.get(), grid)->text, grid->controller().layout()->yOfMinute(600));
    settle();
    const auto items = f.repos().planItem.listByDate(RailFixture::today);
    // Looked up by its source to-do, because the loose item made above stands on the same date.
    auto planned = std::find_if(items.begin(), items.end(), [&](const PlanItemData& i) { return i.sourceTodoId == todo; });
    ASSERT_NE(planned, items.end());
    EXPECT_EQ(planned->plannedStart, 600);
    EXPECT_EQ(planned->plannedEnd, 660);
}

TEST(TodoRailPanel, GroupsByDueDateWithTheUndatedLast) {
    RailFixture f;
    // The pool's order is the creation order.
    auto create = [&](const char* title, std::optional<std::string> due) {
        // The clock moves on before each to-do, so no two share a creation time and C stays ahead
        // of D under their common date.
        f.clock.advanceMillis(10);
        return f.repos().todo.create(title, due);
    };
    const std::string a = create("A", "2024-05-02");
    const std::string b = create("B", std::nullopt);
    const std::string c = create("C", "2024-05-01");
    const std::string d = create("D", "2024-05-01");
    auto* panel = f.show(new TodoRailPanel(*f.container, f.window->body));
    auto row = [](const std::string& id) { return "rail-todo-" + id; };
    // Spacers have no widget, so only headers and rows are listed.
    const std::vector<std::string> expected{"rail-todo-group-2024-05-01", row(c), row(d), "rail-todo-group-2024-05-02",
                                        row(a), "rail-todo-group-undated", row(b)};
    // Dates go upwards, to-dos of one date keep the order they were made in, and the undated group
    // closes the list although B was made second.
    EXPECT_EQ(f.rowKeys(panel), expected);
    // Header and row both answer for the due part: the header gives the bare date, a dated row
    // puts its label in front, and an undated row gives nothing.
    EXPECT_EQ(panel->list()->partText("rail-todo-group-2024-05-01", TodoRailPart::due), "2024-05-01");
    EXPECT_EQ(panel->list()->partText(QString::fromStdString(row(a)), TodoRailPart::due), u8("截止 2024-05-02"));
    EXPECT_TRUE(panel->list()->partText(QString::fromStdString(row(b)), TodoRailPart::due).isEmpty());
}

// The first frame reads one batch and paints only the rows in sight; scrolling near the end
// reads the next ones, in the same order as the whole pool sorted; a later to-do is inserted
// as one row and a change to a read row changes only that row.
TEST(TodoRailPanel, ALongPoolIsReadInBatchesAsTheListScrolls) {
    RailFixture f;
    std::vector<std::string> made;
    // One transaction turns the 300 inserts into a single commit.
    f.db->transaction([&] {
        for (int i = 0; i < 300; ++i) {
            f.clock.advanceMillis(1);
            std::optional<std::string> due;
            // Every third to-do gets a date, and i % 17 spreads these over 10 to 26 June. That
            // makes 100 dated ones in 17 groups, with the 200 undated ones behind them.
            if (i % 3 == 0) due = "2025-06-" + std::to_string(10 + i % 17);
            made.push_back(f.repos().todo.create("T" + std::to_string(i), due));
        }
    });
    // Scheduled late in the order, so only a later batch shows it.
    const std::string slottedLate = made[298];
    f.repos().todo.pullToPlan(slottedLate, RailFixture::today, 600);
    auto* panel = f.show(new TodoRailPanel(*f.container, f.window->body));
    ASSERT_NE(panel->list(), nullptr);
    // Date headers are rows of the model too. They are left out, because the batch size counts
    // to-dos only.
    auto entryIds = [&] {
        std::vector<std::string> out;
        for (int i = 0; i < panel->model()->rowCount(); ++i)
            if (panel->model()->rowAt(i).kind == TodoRailRow::Kind::entry) out.push_back(panel->model()->rowAt(i).todoId);
        return out;
    };
    EXPECT_EQ(int(entryIds().size()), TodoRailFeed::batchSize);
    EXPECT_GT(panel->list()->delegate()->paintedRows(), 0);
    // Painting must stay within about one batch, nowhere near the 300 to-dos of the pool.
    EXPECT_LT(panel->list()->delegate()->paintedRows(), TodoRailFeed::batchSize + 20);
    // At most 480 px: the list keeps to a limited height and scrolls inside it instead of growing
    // with its rows.
    EXPECT_LE(panel->list()->height(), 12 * 40);
    EXPECT_TRUE(panel->model()->canFetchMore());

    // Counts resets from the first batch on. Later batches have to be added to the rows already
    // there, as a reset would make the view start over.
    QSignalSpy resets(panel->model(), &QAbstractItemModel::modelReset);
    QScrollBar* bar = panel->list()->verticalScrollBar();
    // Each trip to the end asks for more rows, and the settle lets the scroll range grow before
    // the next trip. The limit of 50 only stops a loop that makes no progress.
    for (int guard = 0; guard < 50 && panel->model()->canFetchMore(); ++guard) {
        bar->setValue(bar->maximum());
        settle();
    }
    EXPECT_FALSE(panel->model()->canFetchMore());
    std::vector<std::string> expected;
    // Sorts the whole pool in one go by the panel's own rule. Equal lists mean that nothing was
    // lost, repeated or swapped where two batches meet.
    for (const Todo& t : TodoRailPanel::railOrder(f.repos().todo.listOpen())) expected.push_back(t.id);
    EXPECT_EQ(entryIds(), expected);
    EXPECT_EQ(resets.size(), 0);
    const QString lateKey = "rail-todo-" + QString::fromStdString(slottedLate);
    // The slot was written before the panel existed, and the flag for it has to come with the late
    // batch as well.
    EXPECT_TRUE(panel->model()->rowAt(panel->model()->rowOf(lateKey)).scheduled);

    // These two spies start only now, because reading the batches has inserted rows of its own.
    QSignalSpy inserts(panel->model(), &QAbstractItemModel::rowsInserted);
    QSignalSpy changed(panel->model(), &QAbstractItemModel::dataChanged);
    // Undated and newest, so it belongs far down the order. The whole pool has been read by now,
    // so it has to appear at once and not wait for a batch.
    const std::string late = f.repos().todo.create("Late");
    settle();
    EXPECT_EQ(int(entryIds().size()), 301);
    EXPECT_GE(panel->model()->rowOf("rail-todo-" + QString::fromStdString(late)), 0);
    EXPECT_EQ(inserts.size(), 1);
    f.repos().todo.setTitle(made[5], "Renamed");
    settle();
    const int renamed = panel->model()->rowOf("rail-todo-" + QString::fromStdString(made[5]));
    // One signal for one renamed to-do. Its first argument is the index of the changed row, which
    // has to be the renamed one.
    ASSERT_EQ(changed.size(), 1);
    EXPECT_EQ(changed[0][0].value<QModelIndex>().row(), renamed);
    EXPECT_EQ(panel->model()->rowAt(renamed).title, "Renamed");
    EXPECT_EQ(resets.size(), 0);
}

// Only what was read is read again: a to-do that arrives far down the order waits for its batch.
TEST(TodoRailPanel, AChangeBeyondTheReadRowsWaitsForItsBatch) {
    RailFixture f;
    f.db->transaction([&] {
        for (int i = 0; i < 100; ++i) {
            // Separate creation times give the 100 to-dos of this one date a fixed order.
            f.clock.advanceMillis(1);
            f.repos().todo.create("D" + std::to_string(i), std::string("2025-06-02"));
        }
    });
    auto* panel = f.show(new TodoRailPanel(*f.container, f.window->body));
    // Counts the rows read so far, the date's header among them. It is taken before the next
    // writes, so the growth can be measured.
    const int rows = panel->model()->rowCount();
    // An undated to-do sorts behind all 100 dated ones and so falls past the last row read. The
    // next one, due on 1 June, sorts in front of them.
    const std::string undated = f.repos().todo.create("Undated");
    const std::string first = f.repos().todo.create("First", std::string("2025-06-01"));
    settle();
    EXPECT_LT(panel->model()->rowOf("rail-todo-" + QString::fromStdString(undated)), 0);
    // Row 0 is the new date's header, so the to-do itself is row 1.
    EXPECT_EQ(panel->model()->rowOf("rail-todo-" + QString::fromStdString(first)), 1);
    // The new date's header and row came before the rows read.
    EXPECT_EQ(panel->model()->rowCount(), rows + 2);
    EXPECT_TRUE(panel->model()->canFetchMore());
}

TEST(TodoRailPanel, AScheduledTodoIsReadOnlyAndThePlanButtonPullsWithTheStoredReminders) {
    RailFixture f(AppLocalizations::en());
    const std::string slotted = f.repos().todo.create("Slotted");
    // The start at minute 600 is what makes a to-do scheduled. The other one also goes on the
    // plan, but without a start, and can therefore still be planned and dragged.
    f.repos().todo.pullToPlan(slotted, RailFixture::today, 600, true, false);
    const std::string loose = f.repos().todo.create("Loose");
    // On the plan without a start, with the desktop reminder stored.
    const std::string planItem = f.repos().todo.pullToPlan(loose, RailFixture::today);
    f.repos().reminder.upsertForPlanItem(planItem, localMillis(2025, 6, 1, 18, 0), true, false);
    f.show(new TodoRailPanel(*f.container, f.window->body));
    const QString s = QString::fromStdString(slotted), l = QString::fromStdString(loose);
    TodoRailView* list = f.todoList();
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->partText("rail-todo-" + s, TodoRailPart::status), "Scheduled");
    EXPECT_TRUE(list->partRect("rail-todo-" + s, TodoRailPart::plan).isEmpty());
    EXPECT_FALSE(list->partRect("rail-todo-" + s, TodoRailPart::status).isEmpty());
    // A scheduled row shows its status where the button would be, and it gives no drag either.
    EXPECT_FALSE(list->dragStart("rail-todo-" + s));
    ASSERT_TRUE(list->dragStart("rail-todo-" + l));
    EXPECT_TRUE(list->partText("rail-todo-" + l, TodoRailPart::status).isEmpty());
    delete list->dragStart("rail-todo-" + l)->data;

    // The answer holds a date, a start minute, here 540 for 09:00, and the two reminder flags.
    f.dialogs->todoPlans.push_back(TodoPlanResult{"2025-06-03", 540, true, true});
    f.clickPart("rail-todo-" + l, TodoRailPart::plan);
    // The dialog was opened with the flags stored for the plan item, not with fresh defaults.
    ASSERT_EQ(f.dialogs->todoPlanReminders.size(), 1u);
    EXPECT_TRUE(f.dialogs->todoPlanReminders[0].pc);
    EXPECT_FALSE(f.dialogs->todoPlanReminders[0].mobile);
    EXPECT_EQ(list->partText("rail-todo-" + l, TodoRailPart::status), "Scheduled");
    EXPECT_FALSE(list->dragStart("rail-todo-" + l));
    // The to-do was on today's plan without a time; now one item stands on 3 June at 09:00.
    const auto items = f.repos().planItem.listByDate("2025-06-03");
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0].plannedStart, 540);
}

// Writes that leave the rows as they are (an item moved on the grid, the slot of a to-do done
// long ago) keep the built rows; scheduling one of the rail's to-dos builds them again.
TEST(TodoRailPanel, OnlyAChangeOfItsRowsBuildsThemAgain) {
    RailFixture f(AppLocalizations::en());
    const std::string open = f.repos().todo.create("Open");
    const std::string done = f.repos().todo.create("Done long ago");
    // A finished to-do has left the rail but keeps its plan item, which can still be moved on the
    // grid.
    const std::string doneItem = f.repos().todo.pullToPlan(done, "2025-05-01", 600);
    f.repos().todo.markDone(done);
    const std::string manual = f.repos().planItem.create(RailFixture::today, "Walk", std::nullopt);
    auto* panel = f.show(new TodoRailPanel(*f.container, f.window->body));
    const QString key = "rail-todo-" + QString::fromStdString(open);
    ASSERT_GE(panel->model()->rowOf(key), 0);
    // Four spies for rows that change, reset, arrive or go. Their counts are added up below, so
    // one check covers all four kinds of signal.
    QSignalSpy changed(panel->model(), &QAbstractItemModel::dataChanged);
    QSignalSpy resets(panel->model(), &QAbstractItemModel::modelReset);
    QSignalSpy inserts(panel->model(), &QAbstractItemModel::rowsInserted);
    QSignalSpy removes(panel->model(), &QAbstractItemModel::rowsRemoved);
    // One item has no to-do behind it and the other belongs to a finished one, so neither move
    // changes what a row of the rail shows.
    TimelineStore(f.repos()).reschedule(manual, 540, 600);
    TimelineStore(f.repos()).reschedule(doneItem, 660, 700);
    settle();
    EXPECT_EQ(changed.size() + resets.size() + inserts.size() + removes.size(), 0);
    // A slot at minute 720, noon, turns the open to-do into a scheduled one. Its row changes in
    // place and is neither removed nor added again.
    f.repos().todo.pullToPlan(open, RailFixture::today, 720);
    settle();
    // Only that row changed.
    ASSERT_EQ(changed.size(), 1);
    EXPECT_EQ(changed[0][0].value<QModelIndex>().row(), panel->model()->rowOf(key));
    EXPECT_EQ(resets.size() + inserts.size() + removes.size(), 0);
    EXPECT_EQ(panel->list()->partText(key, TodoRailPart::status), "Scheduled");
}

TEST(TodoRailPanel, AFailedPullIsShownAndTheRowStays) {
    RailFixture f(AppLocalizations::en());
    const std::string id = f.repos().todo.create("Loose");
    f.show(new TodoRailPanel(*f.container, f.window->body));
    // Makes the insert fail inside SQLite. The dialog's answer is a valid one, so the error comes
    // from the write alone.
    f.db->executeScript("CREATE TRIGGER refuse BEFORE INSERT ON plan_item BEGIN SELECT RAISE(ABORT, 'disk full'); END;");
    f.dialogs->todoPlans.push_back(TodoPlanResult{"2025-06-01", 540, false, false});
    const QString key = "rail-todo-" + QString::fromStdString(id);
    f.clickPart(key, TodoRailPart::plan);
    // The error comes as an overlay message over the window's body, and its text can be read from
    // the accessible name.
    QWidget* message = OverlayHost::of(f.window->body).currentMessage();
    ASSERT_TRUE(message);
    EXPECT_TRUE(message->accessibleName().contains("disk full")) << message->accessibleName().toStdString();
    // The row can still be dragged, so it has not turned into a scheduled one although the dialog
    // gave an answer.
    auto start = f.todoList()->dragStart(key);
    ASSERT_TRUE(start);
    // This drag was made only for the check, so its mime data is deleted by hand.
    delete start->data;
    // A cancelled dialog writes nothing.
    f.dialogs->todoPlans.push_back(std::nullopt);
    f.clickPart(key, TodoRailPart::plan);
    // The button opened the dialog a second time, so the failed write did not disable it.
    EXPECT_EQ(f.dialogs->calls.size(), 2u);
}

// The painted list stays usable without a pointer: it takes the focus, the arrows pass over the
// date headers, Enter or Space plans the current to-do, and every row has a name for a reader.
TEST(TodoRailPanel, KeyboardMovesBetweenToDosAndEnterOrSpacePlansTheCurrentOne) {
    RailFixture f(AppLocalizations::en());
    f.clock.advanceMillis(10);
    const std::string first = f.repos().todo.create("First", std::string("2025-06-02"), std::nullopt, std::string("Q1"));
    f.clock.advanceMillis(10);
    const std::string second = f.repos().todo.create("Second");
    f.clock.advanceMillis(10);
    const std::string third = f.repos().todo.create("Third");
    // With a slot on the plan, Third stays in the list but has nothing to press.
    f.repos().todo.pullToPlan(third, RailFixture::today, 600);
    auto* panel = f.show(new TodoRailPanel(*f.container, f.window->body));
    TodoRailView* list = panel->list();
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->focusPolicy() & Qt::TabFocus, Qt::TabFocus);
    list->setFocus();
    // Reads the current row's key from the model, as the rows are no widgets that could hold the
    // focus themselves.
    auto current = [&] { return list->currentIndex().data(TodoRailModel::KeyRole).toString().toStdString(); };
    settle();
    // The focus lands on the first to-do, past its date's header.
    EXPECT_EQ(current(), "rail-todo-" + first);
    // Focus given by code or pointer shows no ring; it comes with the first key below and goes
    // again with a click.
    EXPECT_FALSE(list->showsFocusRing()) << "no ring until the keyboard is used";
    QTest::keyClick(list, Qt::Key_Down);
    EXPECT_EQ(current(), "rail-todo-" + second) << "the undated gap is passed over";
    EXPECT_TRUE(list->showsFocusRing());
    QTest::keyClick(list, Qt::Key_Down);
    EXPECT_EQ(current(), "rail-todo-" + third);
    // The scheduled one has no action.
    QTest::keyClick(list, Qt::Key_Return);
    settle();
    EXPECT_TRUE(f.dialogs->calls.empty());
    // From Third back up to Second, the one that can be planned with Space. The answer below puts
    // it at minute 480, 08:00.
    QTest::keyClick(list, Qt::Key_Up);
    f.dialogs->todoPlans.push_back(TodoPlanResult{"2025-06-01", 480, false, false});
    QTest::keyClick(list, Qt::Key_Space);
    settle();
    ASSERT_EQ(f.dialogs->calls.size(), 1u);
    EXPECT_EQ(list->partText("rail-todo-" + QString::fromStdString(second), TodoRailPart::status), "Scheduled");
    // An empty answer is a cancelled dialog. First stays unplanned, and only the number of calls
    // goes up.
    f.dialogs->todoPlans.push_back(std::nullopt);
    QTest::keyClick(list, Qt::Key_Up);
    EXPECT_EQ(current(), "rail-todo-" + first);
    QTest::keyClick(list, Qt::Key_Enter);
    settle();
    EXPECT_EQ(f.dialogs->calls.size(), 2u);
    // A click on a row's title makes it current and drops the ring.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                      list->partRect("rail-todo-" + QString::fromStdString(third), TodoRailPart::title).center());
    EXPECT_EQ(current(), "rail-todo-" + third);
    EXPECT_FALSE(list->showsFocusRing());
    EXPECT_EQ(f.dialogs->calls.size(), 2u) << "a click on the title plans nothing";

    QAccessibleInterface* a = QAccessible::queryAccessibleInterface(list);
    ASSERT_NE(a, nullptr);
    QStringList names;
    // The names are gathered first and then searched, so the date headers between the to-dos do
    // not matter.
    for (int i = 0; i < a->childCount(); ++i) names << a->child(i)->text(QAccessible::Name);
    // A name strings together title, priority, due date and the action at hand. A scheduled row
    // gives its status in place of the action.
    EXPECT_TRUE(names.contains("First, " + AppLocalizations::en().priorityMarksLabel(Quadrant::q1) +
                               ", Due 2025-06-02, Add to main plan"))
        << names.join(" | ").toStdString();
    EXPECT_TRUE(names.contains("Third, Scheduled")) << names.join(" | ").toStdString();
}

// Pointing at a row's marks puts the one read-only badge over them, with that row's keys; a
// language switch relabels the rows in place.
TEST(TodoRailPanel, TheBadgeFollowsThePointerAndALanguageSwitchRelabelsInPlace) {
    RailFixture f;
    const std::string marked = f.repos().todo.create("Marked", std::string("2025-06-03"), std::nullopt, std::string("Q2"));
    auto* panel = f.show(new TodoRailPanel(*f.container, f.window->body));
    TodoRailView* list = panel->list();
    const QString key = "rail-todo-" + QString::fromStdString(marked);
    const QRect badge = list->partRect(key, TodoRailPart::badge);
    ASSERT_FALSE(badge.isEmpty());
    // The badge is made for the row under the pointer, so the pointer has to be over the painted
    // marks before it can be looked up.
    QTest::mouseMove(list->viewport(), badge.center());
    settle();
    PriorityHoverBubble* hover = list->hoverBadge();
    ASSERT_NE(hover, nullptr);
    EXPECT_EQ(hover->objectName(), "rail-" + key + "-badge");
    EXPECT_EQ(hover->quadrant(), Quadrant::q2);
    EXPECT_TRUE(hover->isReadOnly());
    // The badge has to cover the painted marks exactly, so that nothing seems to jump when the
    // pointer arrives.
    EXPECT_EQ(hover->geometry().topLeft(), badge.topLeft());
    // An enter event sent by hand opens the bubble. It is closed again before the language
    // changes.
    QEnterEvent enter(QPointF(2, 2), QPointF(2, 2), QPointF(2, 2));
    QCoreApplication::sendEvent(hover, &enter);
    EXPECT_TRUE(hover->isOpen());
    hover->close();

    EXPECT_EQ(list->partText(key, TodoRailPart::due), u8("截止 2025-06-03"));
    // No reset and the same list afterwards mean that the language switch replaced the texts and
    // kept the rows.
    QSignalSpy resets(panel->model(), &QAbstractItemModel::modelReset);
    f.window->scope->setLocalizations(AppLocalizations::en());
    settle();
    EXPECT_EQ(list->partText(key, TodoRailPart::due), "Due 2025-06-03");
    EXPECT_EQ(panel->model()->index(panel->model()->rowOf(key)).data(Qt::AccessibleTextRole).toString(),
              "Marked, " + AppLocalizations::en().priorityMarksLabel(Quadrant::q2) + ", Due 2025-06-03, Add to main plan");
    EXPECT_EQ(resets.size(), 0);
    EXPECT_EQ(panel->list(), list);
}

TEST(UnscheduledStrip, ListsOnlyItemsWithoutAnyTime) {
    RailFixture f;
    ScheduledPlanItem timed;
    timed.date = RailFixture::today;
    timed.title = "Timed";
    timed.plannedStart = 540;
    timed.plannedEnd = 600;
    f.repos().planItem.createScheduled(timed);
    auto* strip = f.show(new UnscheduledStrip(*f.container, f.window->body));
    // The day's only item has a time, so the strip is hidden as a whole.
    EXPECT_FALSE(strip->isVisible());
    const std::string plain = f.repos().planItem.create(RailFixture::today, "Plain");
    const std::string graded = f.repos().planItem.create(RailFixture::today, "Graded", Quadrant::q2);
    f.repos().planItem.create(RailFixture::today, "Third");
    const std::string half = f.repos().planItem.create(RailFixture::today, "Half");
    // Gives this item a start but no end. That already counts as having a time, so the strip lists
    // 3 of the day's 5 items.
    f.db->executeScript("UPDATE plan_item SET planned_start = 600 WHERE id = '" + half + "';");
    settle();
    EXPECT_TRUE(strip->isVisible());
    EXPECT_EQ(f.text("unscheduled-strip-title"), u8("未排时段 (3)"));
    EXPECT_EQ(strip->items().size(), 3u);
    const QString p = QString::fromStdString(plain), g = QString::fromStdString(graded);
    // An ungraded item has a plain label in place of the badge; a graded one has the badge and not
    // the label.
    EXPECT_EQ(f.text("unscheduled-chip-unclassified-" + p), u8("未分级"));
    EXPECT_EQ(f.find("unscheduled-chip-" + p)->findChild<PriorityHoverBubble*>(), nullptr);
    EXPECT_EQ(f.find("unscheduled-chip-unclassified-" + g), nullptr);

    // The badge regrades at once, and the chip stays.
    auto* badge = f.find("unscheduled-chip-" + g)->findChild<PriorityHoverBubble*>();
    ASSERT_NE(badge, nullptr);
    // Turns null if the chip is built anew. Still set after the regrade, it proves that the same
    // badge took the new grade.
    QPointer<PriorityHoverBubble> kept(badge);
    strip->setQuadrant(graded, Quadrant::q1);
    settle();
    EXPECT_EQ(f.repos().planItem.listByDate(RailFixture::today).size(), 5u);
    // Read from the table itself, because the grade has to be stored as well as shown.
    EXPECT_EQ(*f.db->planItem().select({.where = "id = '" + graded + "'"}).at(0).quadrant, "Q1");
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->quadrant(), Quadrant::q1);
}

TEST(UnscheduledStrip, ATapOpensTheDetailsAtNineAndAFailedSaveSaysSo) {
    RailFixture f(AppLocalizations::en());
    const std::string id = f.repos().planItem.create(RailFixture::today, "Loose");
    f.show(new UnscheduledStrip(*f.container, f.window->body));
    auto* chip = f.find<DragSourceRow>("unscheduled-chip-" + QString::fromStdString(id));
    ASSERT_NE(chip, nullptr);
    PlanItemDetailResult result;
    result.title = "Loose, timed";
    result.plannedStart = 600;
    result.plannedEnd = 630;
    f.dialogs->planItemDetails.push_back(result);
    // Pressed and released at one point without moving, so it counts as a tap and not as the start
    // of a drag.
    QTest::mouseClick(chip, Qt::LeftButton, {}, QPoint(4, 4));
    settle();
    ASSERT_EQ(f.dialogs->planItemDetailRanges.size(), 1u);
    // The item has no times of its own, so the dialog opens at 09:00 to 09:30, minutes 540 to 570.
    EXPECT_EQ(f.dialogs->planItemDetailRanges[0], std::make_pair(540, 570));
    auto row = f.repos().planItem.listByDate(RailFixture::today).at(0);
    EXPECT_EQ(row.title, "Loose, timed");
    EXPECT_EQ(row.plannedStart, 600);

    // The failing save needs another item: the first one has a time by now and is no longer in the
    // strip.
    const std::string other = f.repos().planItem.create(RailFixture::today, "Other");
    settle();
    f.db->executeScript("CREATE TRIGGER refuse BEFORE UPDATE ON plan_item BEGIN SELECT RAISE(ABORT, 'disk full'); END;");
    f.dialogs->planItemDetails.push_back(result);
    QTest::mouseClick(f.find("unscheduled-chip-" + QString::fromStdString(other)), Qt::LeftButton, {}, QPoint(4, 4));
    settle();
    QWidget* message = OverlayHost::of(f.window->body).currentMessage();
    ASSERT_TRUE(message);
    // The message names the table that could not be written and does not pass on the text from
    // SQLite.
    EXPECT_EQ(message->accessibleName(), "Write failed: plan_item");
}

TEST(LoopHintPanel, BarsCountTheDay) {
    struct Case {
        int items, done, noted, cancelled;
        const char *planMark, *planValue, *fillMark, *fillValue;
        double planRatio, fillRatio;
        bool planAttention, fillAttention;
    };
    // In the second case 3 of 4 items are done, so the plan bar stands at 0.75 with 1 left. One of
    // those 3 has a note, so the backfill bar stands at 1/3 with 2 left. A day without items has
    // ratios of 0 too, but asks for no attention, and its backfill shows a dash.
    const Case cases[] = {
        {0, 0, 0, 0, "✓", "0", "●", "—", 0, 0, false, false},
        {4, 3, 1, 0, "○", "1", "▸", "2", 0.75, 1.0 / 3, true, true},
        // A cancelled item counts nowhere.
        {2, 2, 2, 1, "✓", "0", "●", "0", 1, 1, false, false},
    };
    for (const Case& c : cases) {
        RailFixture f(AppLocalizations::en());
        // Cancelled items come after the counted ones. With 2 items and 1 cancelled, indexes 0 and
        // 1 count and 2 is cancelled; within the counted ones, the lowest indexes are done and
        // noted.
        for (int i = 0; i < c.items + c.cancelled; ++i) {
            const std::string id = f.repos().planItem.create(RailFixture::today, "Item " + std::to_string(i));
            if (i >= c.items) f.repos().planItem.setStatus(id, PlanStatus::cancelled);
            else if (i < c.done) f.repos().planItem.setStatus(id, PlanStatus::done);
            if (i < c.noted) f.repos().planItem.setResultNote(id, "noted");
        }
        f.show(new LoopHintPanel(*f.container, f.window->body));
        auto* plan = f.find<LoopHintBar>("loop-hint-plan");
        auto* fill = f.find<LoopHintBar>("loop-hint-backfill");
        ASSERT_TRUE(plan && fill);
        EXPECT_EQ(plan->entry().mark, u8(c.planMark)) << c.items;
        EXPECT_EQ(plan->value(), u8(c.planValue)) << c.items;
        EXPECT_DOUBLE_EQ(plan->entry().ratio, c.planRatio) << c.items;
        EXPECT_EQ(plan->entry().needsAttention, c.planAttention) << c.items;
        EXPECT_EQ(fill->entry().mark, u8(c.fillMark)) << c.items;
        EXPECT_EQ(fill->value(), u8(c.fillValue)) << c.items;
        EXPECT_DOUBLE_EQ(fill->entry().ratio, c.fillRatio) << c.items;
        EXPECT_EQ(fill->entry().needsAttention, c.fillAttention) << c.items;
        // No review or mood is ever written here, so these two bars read the same in each case.
        EXPECT_EQ(f.find<LoopHintBar>("loop-hint-review")->value(), "Not written");
        EXPECT_EQ(f.find<LoopHintBar>("loop-hint-mood")->value(), "Not logged");
    }
}

TEST(LoopHintPanel, StallHintsHideForTheDayAndReturnAfterMidnight) {
    RailFixture f(AppLocalizations::en());
    // No real timer runs: the day turns only when the test moves the clock and calls recheck().
    auto timer = std::make_unique<FakeDayTimer>();
    auto source = std::make_shared<TodaySource>(std::move(timer));
    f.container->override(todaySourceProvider, source);
    ProjectStore projects(f.repos());
    // The projects are made a month earlier, so their last progress decides the count and not
    // their age.
    f.clock.setMillis(localMillis(2025, 5, 1, 9, 0));
    const std::string twoDays = projects.createProject("Two");
    const std::string threeDays = projects.createProject("Three");
    const std::string fiveDays = projects.createProject("Five");
    f.clock.setMillis(localMillis(2025, 6, 1, 9, 0));
    // Seen from 1 June, the last progress lies 2, 3 and 5 days back. The hint begins at 3, so the
    // first project has none yet.
    projects.appendIncrement(twoDays, "2025-05-30", "p", "n");
    projects.appendIncrement(threeDays, "2025-05-29", "p", "n");
    projects.appendIncrement(fiveDays, "2025-05-27", "p", "n");
    f.show(new LoopHintPanel(*f.container, f.window->body));
    // Looks the block up afresh on each call, because blocks come and go while the test runs.
    auto block = [&](const std::string& id) { return f.find("loop-hint-stall-" + QString::fromStdString(id)); };
    EXPECT_EQ(block(twoDays), nullptr);
    ASSERT_NE(block(threeDays), nullptr);
    EXPECT_EQ(f.text("loop-hint-stall-text-" + QString::fromStdString(threeDays)),
              "\"Three\" has had no progress for 3 days; push it one step when it comes to mind.");
    ASSERT_NE(block(fiveDays), nullptr);
    // Most days first.
    EXPECT_LT(block(fiveDays)->y(), block(threeDays)->y());

    f.click("loop-hint-stall-dismiss-" + QString::fromStdString(threeDays));
    EXPECT_EQ(block(threeDays), nullptr);
    EXPECT_NE(block(fiveDays), nullptr);
    // A dismissal is kept as project and date together, so it holds for that day only.
    EXPECT_EQ(f.container->read(stallDismissedProvider),
              std::set<std::string>{threeDays + "|2025-06-01"});
    f.click("loop-hint-stall-dismiss-" + QString::fromStdString(fiveDays));
    // With its last block gone the holder hides itself, though it still exists and can be looked
    // up.
    EXPECT_FALSE(f.find("loop-hint-stalls")->isVisible());

    f.clock.setMillis(localMillis(2025, 6, 2, 0, 1));
    // One minute past midnight, the recheck makes the source notice the new date. The dismissals
    // kept for 1 June no longer match it.
    source->recheck();
    settle();
    ASSERT_NE(block(threeDays), nullptr);
    // Each count is a day higher: 3 has become 4, and the project that stood at 2 reaches 3 and
    // shows for the first time.
    EXPECT_EQ(f.text("loop-hint-stall-text-" + QString::fromStdString(threeDays)),
              "\"Three\" has had no progress for 4 days; push it one step when it comes to mind.");
    EXPECT_NE(block(twoDays), nullptr);
    EXPECT_NE(block(fiveDays), nullptr);
}

// Far down the rail the hints are below the first frame: they are made once the rail's view
// has painted, then read and act as ever.
TEST(LoopHintPanel, StallHintsWaitForTheRailsFirstPaint) {
    RailFixture f(AppLocalizations::en());
    // With the window only 300 px high and 1500 px of filler above the panel, the hints are far
    // out of sight at the first paint.
    f.window->window.resize(420, 300);
    f.clock.setMillis(localMillis(2025, 5, 1, 9, 0));
    const std::string id = ProjectStore(f.repos()).createProject("Shed");
    f.clock.setMillis(localMillis(2025, 6, 1, 9, 0));
    auto* tall = new QWidget;
    tall->setFixedHeight(1500);
    auto* panel = new LoopHintPanel(*f.container, f.window->body);
    auto* hints = panel->findChild<StallHints*>("loop-hint-stalls");
    ASSERT_NE(hints, nullptr);
    const QString key = "loop-hint-stall-" + QString::fromStdString(id);
    // The panel has been built but not painted: a block is due, yet no widget for it exists.
    EXPECT_TRUE(hints->waiting());
    EXPECT_EQ(hints->findChild<QWidget*>(key), nullptr);

    auto* rail = f.show(new ToolRail({{QStringLiteral("Above"), tall, std::nullopt},
                                      {QStringLiteral("Loop hint"), panel, std::nullopt}},
                                     false, shell_metrics::toolRailWidth, f.window->body));
    EXPECT_FALSE(hints->waiting());
    auto* block = f.find(key);
    ASSERT_NE(block, nullptr);
    // This asks whether the block or a parent up to the rail is hidden. Being scrolled out of
    // sight does not count as hidden.
    EXPECT_TRUE(block->isVisibleTo(rail));
    // The project has no progress at all, so its days run from the creation on 1 May, which is 31
    // days before 1 June.
    EXPECT_EQ(f.text("loop-hint-stall-text-" + QString::fromStdString(id)),
              "\"Shed\" has had no progress for 31 days; push it one step when it comes to mind.");
    // The block was added after the first layout, so the holder must have grown to make room for
    // it.
    EXPECT_GE(hints->height(), block->height());
    f.click("loop-hint-stall-dismiss-" + QString::fromStdString(id));
    EXPECT_EQ(f.find(key), nullptr);
}

// The rail sizes its cards by height for width; a wrapped hint must get all its lines.
TEST(LoopHintPanel, AWrappedStallHintGetsItsLinesInTheRail) {
    RailFixture f;
    f.clock.setMillis(localMillis(2025, 5, 1, 9, 0));
    const std::string id = ProjectStore(f.repos()).createProject("花园小屋的长长的名字");
    f.clock.setMillis(localMillis(2025, 6, 1, 9, 0));
    auto* panel = new LoopHintPanel(*f.container, f.window->body);
    f.show(new ToolRail({{QStringLiteral("闭环提示"), panel, std::nullopt}}, false, 290, f.window->body));
    auto* hint = f.find<ShellLabel>("loop-hint-stall-text-" + QString::fromStdString(id));
    ASSERT_NE(hint, nullptr);
    // Checks the setup first: unless the text really wraps at this width, the next check would
    // prove nothing.
    EXPECT_GT(hint->heightForWidth(hint->width()), hint->sizeHint().height());
    EXPECT_GE(hint->height(), hint->heightForWidth(hint->width()));
    auto* button = f.find("loop-hint-stall-dismiss-" + QString::fromStdString(id));
    // The button has to begin below the last line of the hint. Both points are mapped to the
    // panel, so they can be compared whatever widgets lie between.
    EXPECT_GE(button->mapTo(panel, QPoint(0, 0)).y(), hint->mapTo(panel, QPoint(0, hint->height())).y());

    // Heights are kept per width, but a larger text is measured again.
    const int before = hint->heightForWidth(200);
    QFont big = hint->font();
    // A font is sized either in pixels or in points, and a font set in points reports -1 pixels.
    // The size in use is the one to double.
    if (big.pixelSize() > 0) big.setPixelSize(big.pixelSize() * 2);
    else big.setPointSizeF(big.pointSizeF() * 2);
    hint->setFont(big);
    // A new label with the same text, font, line height and wrapping has no kept heights, so it
    // gives the true ones. The old label has to agree at 200 px, which it was asked before the
    // font grew, and at 120 px.
    ShellLabel fresh(hint->text(), &ThemeTokens::meta);
    fresh.setFont(big);
    fresh.setLineHeight(1.45);
    fresh.setWordWrap(true);
    EXPECT_GT(hint->heightForWidth(200), before);
    EXPECT_EQ(hint->heightForWidth(200), fresh.heightForWidth(200));
    EXPECT_EQ(hint->heightForWidth(120), fresh.heightForWidth(120));
}

TEST(TodayRailTitles, LongTodoTitlesTakeTwoLinesCutAndHabitNamesWrapInTheRail) {
    RailFixture f;
    const std::string shortTodo = f.repos().todo.create("Tea", std::nullopt);
    const std::string longTodo = f.repos().todo.create(
        "Write the long quarterly letter to every member of the garden club about the new shed and its keys",
        std::nullopt);
    const std::string habit = f.habit("Read twenty pages of the history book before going to bed");
    auto* todos = new TodoRailPanel(*f.container, f.window->body);
    auto* habits = new HabitOverviewPanel(*f.container, f.window->body);
    f.show(new ToolRail({{QStringLiteral("To-dos"), todos, std::nullopt}, {QStringLiteral("Habits"), habits, std::nullopt}},
                        false, 290, f.window->body));
    TodoRailView* list = todos->list();
    ASSERT_NE(list, nullptr);
    const QString one = "rail-todo-" + QString::fromStdString(shortTodo);
    const QString two = "rail-todo-" + QString::fromStdString(longTodo);
    EXPECT_EQ(list->titleLines(one).size(), 1);
    const QStringList lines = list->titleLines(two);
    ASSERT_EQ(lines.size(), 2);
    EXPECT_TRUE(lines[1].endsWith(u8("…"))) << lines[1].toStdString();
    // Measured against the one-line title in the same list, so the check holds for any font.
    EXPECT_GE(list->partRect(two, TodoRailPart::title).height(), 2 * list->partRect(one, TodoRailPart::title).height());
    // Nothing of the row reaches past the list's width.
    EXPECT_LE(list->partRect(two, TodoRailPart::plan).right(), list->viewport()->width());
    EXPECT_LE(list->partRect(two, TodoRailPart::title).right(), list->partRect(two, TodoRailPart::plan).left());
    // A name with no line limit shows whole.
    HabitOverviewList* overview = habits->list();
    ASSERT_EQ(overview->rowOf(habit), 0);
    const QStringList nameLines = overview->nameLines(habit);
    EXPECT_GT(nameLines.size(), 1);
    // Joined with blanks, the lines give the full name again, so nothing was cut off or lost at a
    // break.
    EXPECT_EQ(nameLines.join(' '), overview->partText(habit, HabitOverviewPart::name));
    const QRect name = overview->partRect(habit, HabitOverviewPart::name);
    // The rectangle must hold as many font lines as the name has lines, or the last one would run
    // into what follows.
    EXPECT_GE(name.height(), int(nameLines.size()) * QFontMetrics(shellFont(overview, ShellFace::ui, 12.5)).height());
    EXPECT_GE(overview->height(), overview->heightForWidth(overview->width()));
    EXPECT_LE(overview->partRect(habit, HabitOverviewPart::checkin).right(), overview->width());
}

TEST(TodayControls, GhostButtonsAreAnnouncedAsButtonsWithTheirState) {
    ControlWindow window(AppLocalizations::en());
    auto* on = window.add(new GhostAction("on", "Check in", [] {}, true, window.body));
    // Apart from their names and labels, the two differ only in the callback. Having none is what
    // makes this one read as disabled.
    auto* off = window.add(new GhostAction("off", "Undo", {}, true, window.body));
    window.show();
    for (GhostAction* button : {on, off}) {
        QAccessibleInterface* a = QAccessible::queryAccessibleInterface(button);
        ASSERT_NE(a, nullptr);
        EXPECT_EQ(a->role(), QAccessible::Button);
        EXPECT_EQ(a->text(QAccessible::Name), button->text());
        EXPECT_EQ(a->state().disabled, button == off);
    }
}

} // namespace
} // namespace zp::test

namespace zp::test {
namespace {

// At every text scale from 1 to 1.5 and in both languages, a rail row shows its title's first
// word, its due date and "Scheduled" whole, inside the row.
TEST(TodayRailFit, DueDatesAndTheStatusShowWholeInTheRailAtLargeText) {
    for (const AppLocalizations* l10n : {&AppLocalizations::zh(), &AppLocalizations::en()}) {
        for (double scale : {1.0, 1.25, 1.5}) {
            SCOPED_TRACE(testing::Message() << "scale " << scale << (l10n == &AppLocalizations::en() ? " en" : " zh"));
            RailFixture f(*l10n);
            // Set before the panel is made, so that its first layout is already at this scale.
            setTextScale(&f.window->window, scale);
            // The three to-dos cover the mixes a row can hold: a due date with the status, a due
            // date with the button, and the button without a date.
            const std::string study =
                f.repos().todo.create("Study", std::string("2025-06-02"), std::nullopt, std::string("Q1"));
            f.repos().todo.pullToPlan(study, RailFixture::today, 600);
            const std::string open = f.repos().todo.create("Study the chapter on rivers and their deltas",
                                                           std::string("2025-06-03"), std::nullopt, std::string("Q2"));
            const std::string plain = f.repos().todo.create("Study");
            auto* todos = new TodoRailPanel(*f.container, f.window->body);
            f.show(new ToolRail({{QStringLiteral("To-dos"), todos, std::nullopt}}, false, shell_metrics::toolRailWidth, f.window->body));
            TodoRailView* list = todos->list();
            ASSERT_NE(list, nullptr);
            const int width = list->viewport()->width();
            // The checks below measure due dates and the status with this font, and titles with
            // the next.
            const QFont mono = shellFont(list, ShellFace::mono, 10.5);
            const QFont title = shellFont(list, ShellFace::ui, 12.5);
            for (const std::string& id : {study, open, plain}) {
                const QString key = "rail-todo-" + QString::fromStdString(id);
                const QRect row = list->partRect(key, TodoRailPart::row);
                for (TodoRailPart part : {TodoRailPart::mark, TodoRailPart::badge, TodoRailPart::title, TodoRailPart::due,
                                          TodoRailPart::status, TodoRailPart::plan}) {
                    const QRect at = list->partRect(key, part);
                    // An empty rectangle belongs to a part this row does not show, such as the
                    // button of a scheduled to-do.
                    if (at.isEmpty()) continue;
                    EXPECT_GE(at.left(), row.left()) << key.toStdString() << " part " << int(part);
                    // QRect::right() is the last pixel inside, so a part that ends at the edge of
                    // the view has width - 1.
                    EXPECT_LE(at.right(), std::min(row.right(), width - 1)) << key.toStdString() << " part " << int(part);
                    EXPECT_LE(at.bottom(), row.bottom()) << key.toStdString() << " part " << int(part);
                }
                for (TodoRailPart part : {TodoRailPart::due, TodoRailPart::status}) {
                    const QString text = list->partText(key, part);
                    if (text.isEmpty()) continue;
                    // A rectangle narrower than its text would mean that the text is cut.
                    EXPECT_GE(list->partRect(key, part).width(), QFontMetrics(mono).horizontalAdvance(text))
                        << text.toStdString();
                }
                // All three titles begin with this word. Only the word has to fit, since the long
                // title may wrap or be cut after it.
                EXPECT_GE(list->partRect(key, TodoRailPart::title).width(),
                          QFontMetrics(title).horizontalAdvance(QStringLiteral("Study")))
                    << key.toStdString();
            }
            const QString studyKey = "rail-todo-" + QString::fromStdString(study);
            EXPECT_EQ(list->titleLines(studyKey), QStringList{"Study"});
            // Parts of one row may not lie over each other, however little room a large scale
            // leaves between them.
            EXPECT_FALSE(list->partRect(studyKey, TodoRailPart::status).intersects(list->partRect(studyKey, TodoRailPart::due)));
            EXPECT_FALSE(list->partRect(studyKey, TodoRailPart::title).intersects(list->partRect(studyKey, TodoRailPart::due)));
        }
    }
}

// At every text scale and in both languages a habit row's progress and buttons show whole inside
// the rail beside its name while they leave it room, else under it; at scale 1 always beside.
TEST(TodayRailFit, HabitButtonsShowWholeInTheRailAtLargeText) {
    for (const AppLocalizations* l10n : {&AppLocalizations::zh(), &AppLocalizations::en()}) {
        for (double scale : {1.0, 1.25, 1.5}) {
            SCOPED_TRACE(testing::Message() << "scale " << scale << (l10n == &AppLocalizations::en() ? " en" : " zh"));
            RailFixture f(*l10n);
            setTextScale(&f.window->window, scale);
            const std::string run = f.habit("Alpha run");
            // A check-in brings out the undo button, so the row has to fit its progress and both
            // buttons at once.
            f.repos().habit.incrementCheckinAndBackfill(RailFixture::today, run);
            auto* habits = new HabitOverviewPanel(*f.container, f.window->body);
            f.show(new ToolRail({{QStringLiteral("Habits"), habits, std::nullopt}}, false, shell_metrics::toolRailWidth,
                                f.window->body));
            HabitOverviewList* list = habits->list();
            ASSERT_EQ(list->rowOf(run), 0);
            const QRect row = list->partRect(run, HabitOverviewPart::row);
            const QRect name = list->partRect(run, HabitOverviewPart::name);
            const QRect checkin = list->partRect(run, HabitOverviewPart::checkin);
            const QRect undo = list->partRect(run, HabitOverviewPart::undo);
            ASSERT_FALSE(undo.isEmpty());
            for (const QRect& part : {list->partRect(run, HabitOverviewPart::progress), checkin, undo}) {
                // True only if the whole part lies within the row, not just a piece of it.
                EXPECT_TRUE(row.contains(part)) << part.x() << "," << part.y() << " " << part.width() << "x" << part.height();
                EXPECT_LE(part.right(), list->width() - 1);
                EXPECT_FALSE(part.intersects(name));
            }
            // Check-in ends before undo begins, so the two buttons share no column of pixels.
            EXPECT_LT(checkin.right(), undo.left());
            // The name keeps its words whole, on as many lines as it needs.
            const QStringList lines = list->nameLines(run);
            EXPECT_EQ(lines.join(' '), "Alpha run");
            for (const QString& line : lines)
                EXPECT_LE(QFontMetrics(shellFont(list, ShellFace::ui, 12.5)).horizontalAdvance(line), name.width())
                    << line.toStdString();
            if (scale == 1.0) {
                // Only at normal size is the place fixed: the button begins above the lower edge
                // of the name, so it stands beside it and not under it.
                EXPECT_LT(checkin.top(), name.bottom());
            }
        }
    }
}

} // namespace
} // namespace zp::test

namespace zp::test {
namespace {

// A wrapped label that notes every width it is asked its height at.
class WidthsLabel : public ShellLabel {
public:
    using ShellLabel::ShellLabel;
    // Notes the width and then answers as the base class does, so the layout comes out the same as
    // with a plain label. The method is const, which is why the list of widths is mutable.
    int heightForWidth(int width) const override {
        asked.push_back(width);
        return ShellLabel::heightForWidth(width);
    }
    // The widths in the order they were asked; one may be there several times.
    mutable std::vector<int> asked;
};

// Building the rail lays a panel out at the rail's width only: not first at a new widget's
// made-up size, where each wrapped label and row would be measured at some 70 to 100 px.
TEST(TodayRailFit, PanelsAreMeasuredOnlyAtTheRailsWidth) {
    for (const bool scrolls : {false, true}) {
        SCOPED_TRACE(scrolls ? "scrolls" : "fits");
        RailFixture f(AppLocalizations::en());
        // The low window makes the rail scroll and the high one leaves room to spare. The
        // assertion on the bar below checks that each case really came about.
        f.window->window.resize(420, scrolls ? 300 : 2000);
        auto* body = new QWidget;
        auto* column = new QVBoxLayout(body);
        column->setContentsMargins(0, 0, 0, 0);
        auto* label = new WidthsLabel(QStringLiteral("A hint long enough to take two lines or more in the rail"),
                                      &ThemeTokens::meta, body);
        label->setWordWrap(true);
        column->addWidget(label);
        // 600 px of blank space pushes the panel past the 300 px window; in the other case nothing
        // is added.
        column->addSpacing(scrolls ? 600 : 0);
        auto* rail = f.show(new ToolRail({{QStringLiteral("Hints"), body, std::nullopt}}, false,
                                         shell_metrics::toolRailWidth, f.window->body));
        const QScrollBar* bar = rail->findChild<QScrollArea*>("shell-rail-scroll")->verticalScrollBar();
        ASSERT_EQ(bar->isVisibleTo(rail), scrolls);
        // With no width noted, the loop at the end would pass without having checked anything.
        ASSERT_FALSE(label->asked.empty());
        EXPECT_GT(label->height(), label->sizeHint().height());
        // The only narrower width: the moment the bar comes, before the rail makes room for it.
        const int least = label->width() - bar->sizeHint().width();
        for (int w : label->asked) EXPECT_GE(w, least);
    }
}

// The rail's scroll bar stands beside the panels, not in their width: in English at the default
// rail width a short habit name keeps one line beside its progress, "Check in" and "Undo" whether
// the rail scrolls or not.
TEST(TodayRailFit, PanelsKeepTheirWidthWhenTheRailScrolls) {
    // Filled in the round that does not scroll, so false has to come first in the loop. Until then
    // -1 matches no real width.
    int unscrolledWidth = -1;
    for (const bool scrolls : {false, true}) {
        SCOPED_TRACE(scrolls ? "scrolls" : "fits");
        RailFixture f(AppLocalizations::en());
        f.window->window.resize(420, scrolls ? 300 : 2000);
        std::string tenth;
        // The variable is overwritten each time round and ends with the id of Habit 10. That row
        // gets the check-in below and thus both buttons.
        for (int i = 1; i <= 10; ++i) tenth = f.habit("Habit " + std::to_string(i));
        f.repos().habit.incrementCheckinAndBackfill(RailFixture::today, tenth);
        auto* habits = new HabitOverviewPanel(*f.container, f.window->body);
        auto* rail = f.show(new ToolRail({{QStringLiteral("Habits"), habits, std::nullopt}}, false,
                                         shell_metrics::toolRailWidth, f.window->body));
        auto* scroll = rail->findChild<QScrollArea*>("shell-rail-scroll");
        ASSERT_NE(scroll, nullptr);
        const QScrollBar* bar = scroll->verticalScrollBar();
        ASSERT_EQ(bar->isVisibleTo(scroll), scrolls);
        HabitOverviewList* list = habits->list();
        // Taken before the comparison, so the first round compares the width with itself and the
        // second with the one kept from the first.
        if (!scrolls) unscrolledWidth = list->width();
        EXPECT_EQ(list->width(), unscrolledWidth);
        ASSERT_FALSE(list->partRect(tenth, HabitOverviewPart::undo).isEmpty());
        EXPECT_EQ(list->nameLines(tenth), QStringList{"Habit 10"});
        if (scrolls) {
            // The bar stays inside the rail and clear of the panels.
            const QRect at(bar->mapTo(rail, QPoint(0, 0)), bar->size());
            EXPECT_LE(at.right(), rail->width() - 1);
            // The panel's right edge, mapped into the rail. The bar has to begin there or further
            // right.
            EXPECT_GE(at.left(), habits->mapTo(rail, QPoint(habits->width(), 0)).x());
        }
    }
}

} // namespace
} // namespace zp::test
