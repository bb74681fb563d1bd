/*
 * Runs the projects page on a real database with a scripted date picker and fake timers, from
 * error texts and dialogs up to the chart, the cards and keyboard use. Most tests write rows
 * through a store, open the page, act on it by mouse, key or state call, and then compare the page
 * state with what is shown. The cards are painted by one ProjectCardColumn instead of being built
 * from widgets, so a part is found by a string key and clicked at its rectangle. Loading and
 * layout need the event loop, which is why settle() follows opening and many changes.
 */
#include "apps/desktop/src/features/projects/MilestoneList.h"
#include "apps/desktop/src/features/projects/ProjectCard.h"
#include "apps/desktop/src/features/projects/ProjectCardColumn.h"
#include "apps/desktop/src/features/projects/ProjectErrorMessage.h"
#include "apps/desktop/src/features/projects/ProjectsPage.h"
#include "apps/desktop/src/features/projects/ProjectsPageState.h"
#include "apps/desktop/src/state/DataProviders.h"
#include "apps/desktop/src/app/QtDialogs.h"
#include "apps/desktop/src/features/projects/DateRangeDialog.h"
#include "apps/desktop/src/features/projects/GanttChart.h"
#include "apps/desktop/src/foundation/controls/ShellStyle.h"
#include "apps/desktop/src/foundation/controls/ScrimDialog.h"
#include "apps/desktop/tests/ControlsTestSupport.h"

#include <QAccessible>
#include <QCalendarWidget>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTimer>
#include <QTest>

namespace zp::test {
namespace {

// Written as a call, u8("..."), this is an ordinary function and not the u8 literal prefix, which
// needs the quote directly after it. It turns the source's UTF-8 bytes into a QString for
// comparison.
QString u8(const char* text) { return QString::fromUtf8(text); }

TEST(ProjectErrorMessage, MapsEachFailureInBothLanguages) {
    struct Case {
        // Each case throws instead of holding an exception object, so the concrete type survives.
        // The handler sees only std::exception, and projectErrorMessage has to tell the types
        // apart from that reference.
        std::function<void()> raise;
        const char* zh;
        const char* en;
    };
    // Known validation codes are translated. An unknown code such as project.other comes back as
    // it is, and argument and format errors give their own message in both languages. A
    // DomainValidationException keeps its type name in front of the text.
    const std::vector<Case> cases{
        {[] { throw MissingEntityException("milestone", "m1"); }, "任务 m1 不存在", "Task m1 does not exist"},
        {[] { throw MissingEntityException("project", "p1"); }, "项目 p1 不存在", "Project p1 does not exist"},
        {[] { throw ProjectValidationError("project.name.required", "name", ""); }, "项目名称不能为空",
         "Project name cannot be empty"},
        {[] { throw ProjectValidationError("project.task_title.required", "title", ""); }, "任务标题不能为空",
         "Task title cannot be empty"},
        {[] { throw ProjectValidationError("project.source_type.invalid", "x", ""); }, "只接受 project / increment",
         "Only project / increment is accepted"},
        {[] { throw ProjectValidationError("project.date_format.invalid", "iso", "x"); }, "日期必须是 YYYY-MM-DD 格式",
         "Date must be in YYYY-MM-DD format"},
        {[] { throw ProjectValidationError("project.date_range.invalid", "dateRange", "b..a"); },
         "开始日期不能晚于结束日期", "Start date cannot be after the end date"},
        {[] { throw ProjectValidationError("project.other", "x", "y"); }, "project.other", "project.other"},
        {[] { throw InvalidArgumentError(std::string("n"), "bad value", std::string("v")); }, "bad value", "bad value"},
        {[] { throw FormatException("Invalid number: x"); }, "Invalid number: x", "Invalid number: x"},
        {[] { throw DomainValidationException("startDate 日期不存在"); }, "DomainValidationException: startDate 日期不存在",
         "DomainValidationException: startDate 日期不存在"},
    };
    for (const auto& c : cases) {
        try {
            c.raise();
        } catch (const std::exception& e) {
            EXPECT_EQ(projectErrorMessage(AppLocalizations::zh(), e), u8(c.zh));
            EXPECT_EQ(projectErrorMessage(AppLocalizations::en(), e), u8(c.en));
        }
    }
}

TEST(DateRangeDialog, KeepsTheBoundsAndNeverRunsBackwards) {
    ControlWindow w;
    w.show();
    const QDate first(2000, 1, 1), last(2100, 12, 31);
    // Both proposed days lie before the lower bound, so both are moved up to it:
    // 1990-01-01..1990-01-03 becomes 2000-01-01..2000-01-01.
    DateRangeDialog dialog(w.body, {QDate(1990, 1, 1), QDate(1990, 1, 3)}, first, last);
    EXPECT_EQ(dialog.range(), (DayRange{first, first}));
    EXPECT_EQ(dialog.lastCalendar()->maximumDate(), last);
    // Moving the first day past the last one pulls the last along, which leaves a one-day range
    // and not a backward one.
    dialog.firstCalendar()->setSelectedDate(QDate(2030, 5, 1));
    EXPECT_EQ(dialog.range(), (DayRange{QDate(2030, 5, 1), QDate(2030, 5, 1)}));
    dialog.lastCalendar()->setSelectedDate(QDate(2030, 4, 1)); // before the first: refused
    EXPECT_EQ(dialog.range().last, QDate(2030, 5, 1));

    // Escape answers none.
    QtDialogs dialogs(*new ProviderContainer(&w.window));
    // dateRange returns the answer itself, so the test cannot press a key after calling it. The
    // key press is queued beforehand and runs once the dialog is spinning the event loop.
    QTimer::singleShot(0, [] {
        if (auto* open = ScrimDialog::active()) QTest::keyClick(open, Qt::Key_Escape);
    });
    EXPECT_EQ(dialogs.dateRange(w.body, {QDate(2025, 6, 1), QDate(2025, 6, 7)}, first, last), std::nullopt);
}

// Adds a window, a scripted picker and a store to the database and container of StateFixture. The
// window is built in the constructor body, after the scripted dialogs are installed, so a page
// made later already finds them. The page belongs to the window's widget tree.
struct PageFixture : StateFixture {
    FakeUiTimers timers;
    // Answers are queued in dateRanges, with nullopt for a dismissed picker, and each call is
    // recorded in dateRangeRequests. An answer has to be pushed before the click that opens the
    // picker.
    std::shared_ptr<ScriptedDialogs> dialogs = std::make_shared<ScriptedDialogs>();
    std::unique_ptr<ControlWindow> window;
    ZenPlotRepositories repos{*db, std::string("dev-a")};
    // Writes to the same database as the page but past the page's own state, so the tests use it
    // before the page loads its list.
    ProjectStore store{repos};
    ProjectsPage* page = nullptr;
    // Has to agree with the day the page itself takes as today, since tests compare the picker's
    // proposal and the overdue marks with it.
    const QDate today{2025, 6, 1};

    explicit PageFixture(const AppLocalizations& l10n = AppLocalizations::zh()) {
        installDialogs(*container, dialogs);
        window = std::make_unique<ControlWindow>(l10n, false, QSize(1100, 1000));
    }
    // Call this after the rows are written: the page loads while settle() runs. Tests that need
    // the loading state, or a scroll area around the page, build the page themselves and set it up
    // in the same order.
    ProjectsPage* open() {
        page = window->add(new ProjectsPage(*container, window->body));
        window->show();
        settle();
        return page;
    }
    // A missing widget is recorded as a test failure, and null is still returned. To ask whether
    // something is there at all, use shown(), which takes absence as a plain no.
    template <class T = QWidget> T* find(const QString& key) {
        auto* w = window->window.findChild<T*>(key);
        EXPECT_NE(w, nullptr) << key.toStdString();
        return w;
    }
    // The card column when it paints the part with this key.
    ProjectCardColumn* viewOf(const QString& key) {
        for (auto* view : window->window.findChildren<ProjectCardColumn*>())
            if (view->hasKey(key)) return view;
        return nullptr;
    }
    // Painted parts come first, because they have no widget of their own; only a key that no
    // column knows is looked up as a ShellLabel.
    QString text(const QString& key) {
        if (auto* view = viewOf(key)) return view->textOf(key);
        auto* l = find<ShellLabel>(key);
        return l ? l->text() : QString();
    }
    // For a painted part, being present in the column's keys decides, together with the column
    // being visible. A part scrolled out of view therefore still counts as shown, as does a
    // widget, since isVisibleTo looks at hiding and not at clipping.
    bool shown(const QString& key) {
        if (auto* view = viewOf(key)) return view->isVisibleTo(&window->window);
        auto* w = window->window.findChild<QWidget*>(key);
        return w && w->isVisibleTo(&window->window);
    }
    // A click on a painted part, found by its key.
    void click(const QString& key) {
        // The click goes to the whole column at the centre of the part, so the column's own hit
        // testing is exercised too. The ASSERT leaves only this helper, and the calling test goes
        // on.
        auto* view = viewOf(key);
        ASSERT_NE(view, nullptr) << key.toStdString();
        QTest::mouseClick(view, Qt::LeftButton, {}, view->rectOf(key).center());
    }
    QString cardBanner(const std::string& projectId) { return page->cardOf(projectId)->bannerMessage(); }
    void type(QWidget* w, const QString& s) { QTest::keyClicks(w, s); }
};

TEST(ProjectsPage, FirstLoadShowsProgressThenTheEmptyHintAndChartBox) {
    for (const AppLocalizations* l10n : {&AppLocalizations::zh(), &AppLocalizations::en()}) {
        PageFixture f(*l10n);
        f.page = f.window->add(new ProjectsPage(*f.container, f.window->body));
        // Checked before the event loop runs: a new page starts out loading, and the settle()
        // below lets the load finish.
        EXPECT_TRUE(f.page->state().loading());
        f.window->show();
        settle();
        EXPECT_FALSE(f.shown("projects-loading"));
        EXPECT_TRUE(f.shown("projects-empty-hint"));
        EXPECT_EQ(f.text("projects-empty-hint"), l10n->isEnglish() ? u8("No project yet. Create one, then add tasks to it.")
                                                                   : u8("还没有项目。先建一个项目，再往里加任务。"));
        EXPECT_EQ(f.page->chart()->config().emptyLabel, l10n->isEnglish() ? u8("No date to lay out") : u8("没有可排期的日期"));
        // Without any dated task the chart has no range at all, which is what makes it show the
        // empty label instead of a grid.
        EXPECT_FALSE(f.page->chart()->layout().range.has_value());
        EXPECT_TRUE(f.shown("project-new-form"));
    }
}

TEST(ProjectsPage, NewProjectFormKeepsABlankNameAndAddsANamedOne) {
    PageFixture f;
    f.store.createProject("Old");
    f.open();
    auto* field = f.find<QLineEdit>("project-new-name");
    f.type(field, "   ");
    QTest::keyClick(field, Qt::Key_Return);
    EXPECT_EQ(f.find<NewProjectForm>("project-new-form")->errorMessage(), u8("项目名称不能为空"));
    // A refused name stays in the field as it was typed, blanks included, so the user can correct
    // it. The list still holds just the one project.
    EXPECT_EQ(field->text(), "   ");
    EXPECT_EQ(f.page->state().projects().size(), 1u);

    // Time moves on between the two creations, and Garden is then expected after Old in the list.
    f.clock.advanceMillis(1000);
    field->setText("Garden");
    QTest::mouseClick(f.find("project-new-submit"), Qt::LeftButton);
    EXPECT_TRUE(field->text().isEmpty());
    EXPECT_TRUE(f.find<NewProjectForm>("project-new-form")->errorMessage().isEmpty());
    const auto& projects = f.page->state().projects();
    ASSERT_EQ(projects.size(), 2u);
    EXPECT_EQ(projects[1].name, "Garden");
    EXPECT_NE(f.page->cardOf(projects[1].id), nullptr);
    EXPECT_FALSE(f.shown("projects-empty-hint"));
}

TEST(ProjectsPage, ChartReportsAndSelection) {
    PageFixture f;
    const std::string p = f.store.createProject("P");
    const std::string t = f.store.createMilestone(p, "Dig", "2025-06-02", "2025-06-04");
    f.open();
    auto& state = f.page->state();

    // Unknown task: nothing changes, not even the selection.
    state.ganttRangeChanged(AppLocalizations::zh(), "nope", QString("2025-06-01"), QString("2025-06-02"));
    EXPECT_EQ(state.selectedMilestoneId(), std::nullopt);

    state.selectMilestone(t);
    EXPECT_TRUE(f.shown(QStringLiteral("project-milestone-selected-") + QString::fromStdString(t)));
    EXPECT_EQ(f.page->chart()->config().selectedMilestoneId, t);
    // Selecting the selected task again clears the selection, so selectMilestone works as a
    // toggle. The next step relies on starting with nothing selected.
    state.selectMilestone(t);
    EXPECT_EQ(state.selectedMilestoneId(), std::nullopt);

    // A refused drag selects the task and shows the message in the page banner.
    f.db->execute("CREATE TRIGGER refuse BEFORE UPDATE ON project_milestone BEGIN SELECT RAISE(ABORT, 'disk full'); END");
    // The trigger makes each UPDATE of a milestone row fail while reads still work. The drag
    // selects its task even though the write is refused, and the error goes to the page banner,
    // not to the project's card.
    state.ganttRangeChanged(AppLocalizations::zh(), t, QString("2025-06-03"), QString("2025-06-04"));
    EXPECT_EQ(state.selectedMilestoneId(), t);
    EXPECT_TRUE(f.page->bannerMessage().contains("disk full"));
    EXPECT_TRUE(f.cardBanner(p).isEmpty());

    f.db->execute("DROP TRIGGER refuse");
    // The same drag goes through once the trigger is gone. Success has to clear the old message,
    // or the banner would go on reporting a failure that is over.
    state.ganttRangeChanged(AppLocalizations::zh(), t, QString("2025-06-03"), QString("2025-06-05"));
    EXPECT_TRUE(f.page->bannerMessage().isEmpty());
    EXPECT_EQ(f.text(QStringLiteral("project-milestone-range-") + QString::fromStdString(t)), u8("2025-06-03 → 2025-06-05"));
    // The result is an error text or nothing. A range without an end is accepted without a message
    // here.
    EXPECT_EQ(state.setTaskRange(AppLocalizations::zh(), state.projects()[0].milestones[0], QString("2025-06-01"),
                                 std::nullopt),
              std::nullopt);
}

TEST(ProjectsPage, TaskWritesReachTheTodoPool) {
    PageFixture f;
    const std::string p = f.store.createProject("P");
    f.open();
    // Reading the pool first means it exists before the write, so the new task has to reach a
    // provider that is already in use and not one that loads fresh afterwards.
    f.container->read(todoPoolProvider);
    ASSERT_EQ(f.page->state().addTask(AppLocalizations::zh(), p, "Dig", {f.today, f.today.addDays(2)}), std::nullopt);
    // The pool fills asynchronously. qWaitFor keeps the event loop running until the pool has data
    // and is not empty, or fails at its timeout.
    ASSERT_TRUE(QTest::qWaitFor([&] {
        const auto pool = f.container->read(todoPoolProvider);
        return pool.hasData() && !pool.value().empty();
    }));
    const auto todos = f.container->read(todoPoolProvider).value();
    ASSERT_EQ(todos.size(), 1u);
    EXPECT_EQ(todos[0].title, "Dig");
}

// The cards stand one under the other in the list's order, each with its lines; a screen reader
// is given only the rows in sight, and they follow the scrolling, also across a reload.
TEST(ProjectsPage, CardsStackInListOrderAndOnlyTheRowsInSightAreItems) {
    PageFixture f;
    for (int p = 0; p < 24; ++p) {
        const std::string id = f.store.createProject("P" + std::to_string(p));
        for (int m = 0; m < 30; ++m)
            f.store.createMilestone(id, "T" + std::to_string(m), "2025-06-01", "2025-06-03");
    }
    // The page is put into a scroll area here instead of using open(), because what counts as in
    // sight depends on the visible part of the page.
    auto* area = f.window->add(new QScrollArea(f.window->body));
    area->setWidgetResizable(true);
    f.page = new ProjectsPage(*f.container, area);
    area->setWidget(f.page);
    f.window->show();
    settle();
    ProjectCardColumn* cards = f.page->cards();
    QAccessibleInterface* list = QAccessible::queryAccessibleInterface(cards);
    ASSERT_NE(list, nullptr);
    // The chart above takes the first screen: few rows, if any, are in sight.
    const int rows = cards->paintedRowCount();
    // Each card paints its 30 tasks and three more rows: the title, the dates and the row that
    // adds a task. That makes 33 per card and 24 * 33 = 792 in all, far more than a screen reader
    // is handed.
    EXPECT_EQ(rows, 24 * 33);
    EXPECT_LT(list->childCount(), 40);
    f.page->state().reload();
    settle();
    EXPECT_EQ(cards->paintedRowCount(), rows);
    int lastBottom = 0;
    for (const auto& project : f.page->state().projects()) {
        const QRect card = cards->cardRect(project.id);
        EXPECT_EQ(card.top(), lastBottom) << project.name;
        // QRect::bottom() is the last row inside the card, so + 1 gives the top expected of the
        // next one. This leaves no gap or overlap between cards, and after the loop the value has
        // to equal the column's height.
        lastBottom = card.bottom() + 1;
        EXPECT_EQ(f.page->cardOf(project.id)->taskModel()->count(), 30);
        for (const auto& task : project.milestones)
            EXPECT_TRUE(card.contains(cards->rectOf("project-milestone-" + QString::fromStdString(task.id))));
    }
    EXPECT_EQ(cards->height(), lastBottom);

    // At the end, the last card's "＋" is among the few rows in sight.
    QScrollBar* bar = area->verticalScrollBar();
    bar->setValue(bar->maximum());
    settle();
    const std::string last = f.page->state().projects().back().id;
    const QRect add = cards->rectOf("project-add-task-" + QString::fromStdString(last));
    EXPECT_LT(list->childCount(), 60);
    bool spoken = false;
    // Accessible rectangles are in screen coordinates, so the centre of the painted row is mapped
    // to global before the comparison. Items are looked up by place, as their index depends on the
    // scroll position.
    for (int i = 0; i < list->childCount(); ++i)
        spoken = spoken || list->child(i)->rect().contains(cards->mapToGlobal(add.center()));
    EXPECT_TRUE(spoken);
}

TEST(ProjectCard, InlineTitleEscapeKeepsAndBlankRenameIsRefused) {
    PageFixture f;
    const std::string p = f.store.createProject("P");
    const std::string t = f.store.createMilestone(p, "Dig", "2025-06-02", "2025-06-04");
    f.open();
    const QString id = QString::fromStdString(t);
    ProjectCardColumn* titles = f.viewOf(QStringLiteral("project-milestone-") + id);
    ASSERT_NE(titles, nullptr);
    // Starts the rename without a click. The same QLineEdit is used for later edits under a new
    // object name, so the pointer fetched below stays good for the whole test.
    titles->beginEditing(t);
    auto* field = f.find<QLineEdit>(QStringLiteral("project-milestone-title-field-") + id);
    f.type(field, "Plant");
    QTest::keyClick(field, Qt::Key_Escape);
    EXPECT_FALSE(titles->editing());
    EXPECT_EQ(f.text(QStringLiteral("project-milestone-title-text-") + id), "Dig");
    EXPECT_EQ(f.page->state().projects()[0].milestones[0].title, "Dig");

    // The language is switched on the open page, so the second round shows that the message is
    // built in the language in force at the time of the refusal. The painted title keeps the
    // stored text both times.
    for (const AppLocalizations* l10n : {&AppLocalizations::zh(), &AppLocalizations::en()}) {
        f.window->scope->setLocalizations(*l10n);
        titles->beginEditing(t);
        field->setText("   ");
        QTest::keyClick(field, Qt::Key_Return);
        EXPECT_EQ(f.cardBanner(p), l10n->isEnglish() ? u8("Task title cannot be empty") : u8("任务标题不能为空"));
        EXPECT_EQ(f.text(QStringLiteral("project-milestone-title-text-") + id), "Dig");
    }

    // The project's name takes a click on its line and the same field.
    const QString name = QStringLiteral("project-title-text-") + QString::fromStdString(p);
    f.click(name);
    auto* nameField = f.find<QLineEdit>(QStringLiteral("project-title-field-") + QString::fromStdString(p));
    // Pointer equality proves that the project's name is edited in the very field the task title
    // used, now renamed for the project.
    ASSERT_EQ(nameField, field);
    EXPECT_EQ(field->text(), "P");
    // Row 0 of the column is the first card's title row, and the field has to cover it exactly.
    EXPECT_EQ(field->geometry(), titles->paintedRowRect(0));
    // The typed text replaces "P" instead of following it, because the edit starts with the old
    // text selected. The later name "Garden", and not "PGarden", depends on that.
    f.type(field, "Garden");
    QTest::keyClick(field, Qt::Key_Escape);
    EXPECT_EQ(f.text(name), "P");
    f.click(name);
    f.type(field, "Garden");
    QTest::keyClick(field, Qt::Key_Return);
    EXPECT_FALSE(titles->editing());
    EXPECT_EQ(f.page->state().projects()[0].name, "Garden");
    EXPECT_EQ(f.text(name), "Garden");
}

TEST(ProjectCard, TaskFormAddsOnPickAfterTitleOrAfterTheDebounce) {
    PageFixture f;
    const std::string p = f.store.createProject("P");
    f.open();
    auto* card = f.page->cardOf(p);
    f.click(QStringLiteral("project-add-task-") + QString::fromStdString(p));
    TaskForm* form = card->taskForm();
    ASSERT_NE(form, nullptr);

    // A title alone never adds; Enter asks for the range.
    f.type(form->titleField(), "Dig");
    // With no range picked there is nothing to add yet, so typing must not start the delay timer.
    EXPECT_TRUE(f.timers.armed().empty());
    QTest::keyClick(form->titleField(), Qt::Key_Return);
    EXPECT_EQ(f.find<ErrorBanner>(QStringLiteral("project-task-error-") + QString::fromStdString(p))->message(),
              u8("请选择起止日期"));

    // The picker proposes today through six days later within 2000..2100.
    f.dialogs->dateRanges.push_back(DayRange{f.today, f.today.addDays(1)});
    // The title is already there, so the picked range completes the form: the task is added at
    // once, without the delay, and the form closes.
    QTest::mouseClick(f.find("project-task-range-picker"), Qt::LeftButton);
    ASSERT_EQ(f.dialogs->dateRangeRequests.size(), 1u);
    EXPECT_EQ(f.dialogs->dateRangeRequests[0],
              std::make_tuple(DayRange{f.today, f.today.addDays(6)}, QDate(2000, 1, 1), QDate(2100, 12, 31)));
    ASSERT_EQ(f.page->state().projects()[0].milestones.size(), 1u);
    EXPECT_EQ(card->taskForm(), nullptr);

    // Range first, then typing: added 700 ms after the last key.
    f.click(QStringLiteral("project-add-task-") + QString::fromStdString(p));
    // The first form is gone after its task was added, so the pointer has to be fetched anew
    // before it is used.
    form = card->taskForm();
    f.dialogs->dateRanges.push_back(DayRange{f.today, f.today});
    QTest::mouseClick(form->findChild<QWidget*>("project-task-range-picker"), Qt::LeftButton);
    // A range without a title adds nothing: the count is still the one task from the first form,
    // and the form stays open.
    EXPECT_EQ(f.page->state().projects()[0].milestones.size(), 1u);
    f.type(form->titleField(), "Plant");
    // Five typed letters leave one armed timer and not five, since each key restarts the delay.
    // Firing it by hand stands for the 700 ms passing.
    auto armed = f.timers.armed();
    ASSERT_EQ(armed.size(), 1u);
    EXPECT_EQ(armed[0]->armed, std::chrono::milliseconds(700));
    armed[0]->fire();
    settle();
    ASSERT_EQ(f.page->state().projects()[0].milestones.size(), 2u);
    EXPECT_EQ(card->taskForm(), nullptr);
}

TEST(ProjectCard, RescheduleProposesTheTasksDatesAndADismissChangesNothing) {
    PageFixture f;
    const std::string p = f.store.createProject("P");
    const std::string t = f.store.createMilestone(p, "Dig", "2025-06-02", "2025-06-04");
    f.open();
    const QString button = QStringLiteral("project-milestone-reschedule-") + QString::fromStdString(t);
    // nullopt plays a dismissed picker. The picker is still asked, with the task's own dates as
    // the proposal, but the stored start date must stay as it was.
    f.dialogs->dateRanges.push_back(std::nullopt);
    f.click(button);
    ASSERT_EQ(f.dialogs->dateRangeRequests.size(), 1u);
    EXPECT_EQ(std::get<0>(f.dialogs->dateRangeRequests[0]), (DayRange{QDate(2025, 6, 2), QDate(2025, 6, 4)}));
    EXPECT_EQ(f.page->state().projects()[0].milestones[0].startDate, "2025-06-02");

    f.dialogs->dateRanges.push_back(DayRange{QDate(2025, 6, 10), QDate(2025, 6, 12)});
    f.click(button);
    settle();
    const auto& task = f.page->state().projects()[0].milestones[0];
    EXPECT_EQ(task.startDate, "2025-06-10");
    EXPECT_EQ(task.targetDate, "2025-06-12");
    EXPECT_TRUE(f.cardBanner(p).isEmpty());
}

TEST(ProjectCard, LineMarksAndColumns) {
    for (const AppLocalizations* l10n : {&AppLocalizations::zh(), &AppLocalizations::en()}) {
        PageFixture f(*l10n);
        const std::string p = f.store.createProject("P");
        const std::string empty = f.store.createProject("Empty");
        // The three dates test the edge of overdue against today, 2025-06-01. Due ends today and
        // is not late, Late ended the day before and is, and Done ended long ago but is achieved,
        // so it carries the done mark instead.
        const std::string due = f.store.createMilestone(p, "Due", "2025-06-01", "2025-06-01");
        const std::string late = f.store.createMilestone(p, "Late", "2025-05-30", "2025-05-31");
        const std::string done = f.store.createMilestone(p, "Done", "2025-05-01", "2025-05-02");
        f.store.setMilestoneAchieved(done, true);
        const std::string undated = f.store.createMilestone(p, "Undated", "2025-06-01", "2025-06-01");
        ProjectMilestoneCompanion clear;
        clear.targetDate = std::nullopt;
        // createMilestone is given both dates, so the end date is taken away by updating the row
        // directly. Such a task shows no reschedule button.
        f.db->projectMilestone().updateById(clear, undated);
        // Two items of the same project are planned for the same day. The card is expected to name
        // that day once, so planned.size() is 1 and not 2.
        for (const char* id : {"a", "b"}) {
            auto item = PlanItemCompanion::insert(
                {.id = id, .date = "2025-06-03", .title = id, .createdAt = 1, .updatedAt = 1, .originDeviceId = "d"});
            item.sourceType = std::string("project");
            item.sourceId = p;
            f.db->planItem().insert(item);
        }
        f.open();
        auto q = [](const std::string& s) { return QString::fromStdString(s); };
        EXPECT_FALSE(f.shown("project-milestone-overdue-" + q(due)));
        EXPECT_TRUE(f.shown("project-milestone-overdue-" + q(late)));
        EXPECT_EQ(f.text("project-milestone-overdue-" + q(late)), l10n->isEnglish() ? u8("Overdue") : u8("逾期"));
        EXPECT_FALSE(f.shown("project-milestone-overdue-" + q(done)));
        EXPECT_TRUE(f.shown("project-milestone-achieved-" + q(done)));
        EXPECT_TRUE(f.shown("project-milestone-reschedule-" + q(due)));
        EXPECT_FALSE(f.shown("project-milestone-reschedule-" + q(undated)));
        // Screen readers get each painted line by name: its title, its dates and its marks.
        auto spoken = [&](const QString& key) {
            // Finds the accessible row whose screen rectangle holds the centre of the painted
            // part, and returns its name. An unknown key or a row out of sight gives an empty
            // string.
            ProjectCardColumn* view = f.viewOf(key);
            QAccessibleInterface* list = view ? QAccessible::queryAccessibleInterface(view) : nullptr;
            if (!list) return QString();
            for (int i = 0; i < list->childCount(); ++i)
                if (QAccessibleInterface* row = list->child(i);
                    row && row->rect().contains(view->mapToGlobal(view->rectOf(key).center())))
                    return row->text(QAccessible::Name);
            return QString();
        };
        EXPECT_TRUE(spoken("project-milestone-title-text-" + q(due)).startsWith("Due"));
        EXPECT_EQ(spoken("project-milestone-" + q(late)),
                  l10n->isEnglish() ? u8("Late, 2025-05-30 → 2025-05-31, Overdue") : u8("Late，2025-05-30 → 2025-05-31，逾期"));
        // The first "Done" is the task's title and the last one the mark, so the English name
        // holds the word twice.
        EXPECT_EQ(spoken("project-milestone-" + q(done)),
                  l10n->isEnglish() ? u8("Done, 2025-05-01 → 2025-05-02, Done") : u8("Done，2025-05-01 → 2025-05-02，已完成"));
        // One task has a reschedule button and an end date, the other has neither, yet their dates
        // must end at the same x. The column keeps the button's space free so that the lines stay
        // aligned.
        EXPECT_EQ(f.viewOf("project-milestone-range-" + q(due))->rectOf("project-milestone-range-" + q(due)).right(),
                  f.viewOf("project-milestone-range-" + q(undated))->rectOf("project-milestone-range-" + q(undated)).right());
        EXPECT_EQ(f.text("project-range-" + q(empty)), l10n->isEnglish() ? u8("No start / end date") : u8("未设定起止日期"));
        EXPECT_EQ(f.text("project-no-task-" + q(empty)), l10n->isEnglish() ? u8("No task yet") : u8("还没有任务"));
        EXPECT_FALSE(f.shown("project-no-task-" + q(p)));
        const auto planned = f.page->cardOf(p)->plannedTexts();
        ASSERT_EQ(planned.size(), 1);
        EXPECT_EQ(planned[0], l10n->isEnglish() ? u8("Planned 2025-06-03") : u8("已排 2025-06-03"));
        EXPECT_EQ(f.text("project-planned-" + q(p)), planned[0]);
        EXPECT_FALSE(f.shown("project-planned-" + q(empty)));
        EXPECT_EQ(f.page->chart()->config().unscheduledLabel(3), l10n->isEnglish() ? u8("3 unscheduled") : u8("未排期 3 条"));

        // Unticking clears the done mark after the reload.
        f.viewOf("project-milestone-done-" + q(done))->setFocus();
        f.click("project-milestone-done-" + q(done));
        EXPECT_FALSE(f.shown("project-milestone-achieved-" + q(done)));
    }
}

// The painted cards take a language switch at once: marks, dates, days and names.
TEST(ProjectCardColumn, ALanguageSwitchRelabelsEveryCardInPlace) {
    PageFixture f;
    const std::string p = f.store.createProject("P");
    const std::string empty = f.store.createProject("Empty");
    const std::string late = f.store.createMilestone(p, "Late", "2025-05-30", "2025-05-31");
    auto item = PlanItemCompanion::insert(
        {.id = "a", .date = "2025-06-03", .title = "a", .createdAt = 1, .updatedAt = 1, .originDeviceId = "d"});
    item.sourceType = std::string("project");
    item.sourceId = p;
    f.db->planItem().insert(item);
    f.open();
    auto q = [](const std::string& s) { return QString::fromStdString(s); };
    ProjectCardColumn* cards = f.page->cards();
    // The empty project's card stands below P's card. If the new language changed the height of
    // any line above, its top would move, so comparing this one value covers P's whole card.
    const QRect emptyCard = cards->cardRect(empty);
    f.window->scope->setLocalizations(AppLocalizations::en());
    settle();
    EXPECT_EQ(f.text("project-no-task-" + q(empty)), u8("No task yet"));
    EXPECT_EQ(f.text("project-range-" + q(empty)), u8("No start / end date"));
    EXPECT_EQ(f.text("project-milestone-overdue-" + q(late)), u8("Overdue"));
    EXPECT_EQ(f.text("project-planned-" + q(p)), u8("Planned 2025-06-03"));
    // The key of the line itself gives the full spoken name, with title, dates and mark. It has to
    // be rebuilt on the switch as well, punctuation included.
    EXPECT_EQ(f.text("project-milestone-" + q(late)), u8("Late, 2025-05-30 → 2025-05-31, Overdue"));
    // The cards stand where they stood: the same lines, the same heights.
    EXPECT_EQ(cards->cardRect(empty).top(), emptyCard.top());
    f.window->scope->setLocalizations(AppLocalizations::zh());
    settle();
    EXPECT_EQ(f.text("project-milestone-overdue-" + q(late)), u8("逾期"));
    EXPECT_EQ(f.text("project-planned-" + q(p)), u8("已排 2025-06-03"));
}

// What a click on each painted part of a line does, and the pointer over it.
TEST(ProjectCardColumn, EachPartOfALineTakesItsOwnClick) {
    PageFixture f;
    const std::string p = f.store.createProject("P");
    const std::string t = f.store.createMilestone(p, "Dig", "2025-05-30", "2025-05-31");
    f.open();
    const QString id = QString::fromStdString(t);
    auto& state = f.page->state();
    ProjectCardColumn* view = f.page->cards();
    // The expected outcome of one click: whether the task is then done, whether it is selected,
    // whether its title is being edited, how many times the picker was asked, and the cursor over
    // that part.
    struct Case {
        const char* key;
        bool done, selected, editing;
        std::size_t pickerAsks;
        Qt::CursorShape cursor;
    };
    // The task ended the day before today, so it also has an overdue mark to click. The mark and
    // the dates have no action of their own and select the line, while the tick, title and button
    // act without selecting.
    const std::vector<Case> cases{
        {"project-milestone-done-", true, false, false, 0, Qt::PointingHandCursor},
        {"project-milestone-title-text-", false, false, true, 0, Qt::IBeamCursor},
        {"project-milestone-reschedule-", false, false, false, 1, Qt::PointingHandCursor},
        {"project-milestone-range-", false, true, false, 0, Qt::ArrowCursor},
        {"project-milestone-overdue-", false, true, false, 0, Qt::ArrowCursor},
        {"project-milestone-", false, true, false, 0, Qt::ArrowCursor},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        const QString key = QString::fromLatin1(c.key) + id;
        // The line itself is aimed at its left end, on the marker, away from every other part.
        const QPoint at = QString::fromLatin1(c.key) == "project-milestone-" ? QPoint(1, view->rectOf(key).center().y())
                                                                             : view->rectOf(key).center();
        ASSERT_FALSE(view->rectOf(key).isEmpty());
        QTest::mouseMove(view, at);
        EXPECT_EQ(view->cursor().shape(), c.cursor);
        // An answer is queued for every case so that the reschedule click finds one. The other
        // cases leave it unused, which is why the queue is cleared at the end of the round.
        f.dialogs->dateRanges.push_back(std::nullopt);
        // Requests pile up over the whole test, so a case is judged by the difference and not by
        // the total.
        const std::size_t asked = f.dialogs->dateRangeRequests.size();
        QTest::mouseClick(view, Qt::LeftButton, {}, at);
        settle();
        EXPECT_EQ(state.projects()[0].milestones[0].achievedAt.has_value(), c.done);
        EXPECT_EQ(state.selectedMilestoneId() == t, c.selected);
        EXPECT_EQ(view->editing(), c.editing);
        EXPECT_EQ(f.dialogs->dateRangeRequests.size() - asked, c.pickerAsks);
        // Back to the start for the next case.
        if (view->editing()) QTest::keyClick(view->editor(), Qt::Key_Escape);
        // The cases share one page and one database row, so each has to undo its effect. Selecting
        // the task a second time clears it, because the selection toggles.
        if (c.done) state.setTaskAchieved(AppLocalizations::zh(), state.projects()[0].milestones[0], false);
        if (c.selected) state.selectMilestone(t);
        f.dialogs->dateRanges.clear();
    }
    // A press on the tick that ends elsewhere ticks nothing.
    QTest::mousePress(view, Qt::LeftButton, {}, view->rectOf("project-milestone-done-" + id).center());
    QTest::mouseRelease(view, Qt::LeftButton, {}, view->rectOf("project-milestone-range-" + id).center());
    EXPECT_FALSE(state.projects()[0].milestones[0].achievedAt.has_value());
}

// One field, over the edited line only; it stays through a reload and goes with its line.
TEST(ProjectCardColumn, EditingOneLineRenamesOnlyThatLine) {
    PageFixture f;
    const std::string p = f.store.createProject("P");
    const std::string first = f.store.createMilestone(p, "Dig", "2025-06-02", "2025-06-04");
    const std::string second = f.store.createMilestone(p, "Plant", "2025-06-05", "2025-06-06");
    f.open();
    ProjectCardColumn* view = f.page->cards();
    // The column has no text field until the first edit, and afterwards there is exactly one,
    // which is shown, hidden and moved as needed.
    EXPECT_TRUE(view->findChildren<QLineEdit*>().isEmpty());
    const QString key = "project-milestone-title-text-" + QString::fromStdString(second);
    // Taken before the click, since the field has to sit exactly where the title was painted.
    const QRect title = view->rectOf(key);
    f.click(key);
    ASSERT_EQ(view->findChildren<QLineEdit*>().size(), 1);
    QLineEdit* field = f.find<QLineEdit>("project-milestone-title-field-" + QString::fromStdString(second));
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(field->geometry(), title);
    EXPECT_TRUE(field->hasFocus());
    EXPECT_EQ(field->selectedText(), "Plant");

    // A write elsewhere on the card reloads it; the field and its text stay.
    f.type(field, "Water");
    // Ticking the first task rewrites the card the second one is being edited in. The typed but
    // unsaved "Water" must survive that, so a reload may not refill or close the field while its
    // line still exists.
    ASSERT_EQ(f.page->state().setTaskAchieved(AppLocalizations::zh(), f.page->state().projects()[0].milestones[0], true),
              std::nullopt);
    EXPECT_TRUE(view->editing());
    EXPECT_EQ(field->text(), "Water");
    EXPECT_TRUE(field->isVisible());

    QTest::keyClick(field, Qt::Key_Return);
    EXPECT_FALSE(view->editing());
    EXPECT_FALSE(field->isVisible());
    const auto& tasks = f.page->state().projects()[0].milestones;
    // The first title has to stay "Dig": the rename goes to the task under the field, not to the
    // first row or the one written last.
    EXPECT_EQ(tasks[0].title, "Dig");
    EXPECT_TRUE(tasks[0].achievedAt.has_value()); // Enter in the field is not the list's key
    EXPECT_EQ(tasks[1].title, "Water");
    EXPECT_EQ(view->textOf(key), "Water");
    EXPECT_TRUE(view->hasFocus());

    // The edited line deleted under the field: the field goes.
    view->beginEditing(first);
    EXPECT_TRUE(field->isVisible());
    // Marks the row as deleted directly in the database, so the page knows nothing of it until the
    // reload. The edit then has no line left and must end by itself, with the field hidden.
    f.db->execute("UPDATE project_milestone SET deleted_at = 1 WHERE id = '" + first + "'");
    f.page->state().reload();
    EXPECT_FALSE(view->editing());
    EXPECT_FALSE(field->isVisible());
}

// A write or a selection changes the card it touches; the other cards' models hear nothing.
TEST(ProjectCardColumn, AChangeUpdatesOnlyItsCard) {
    PageFixture f;
    const std::string a = f.store.createProject("A");
    const std::string b = f.store.createProject("B");
    const std::string ta = f.store.createMilestone(a, "Dig", "2025-06-02", "2025-06-04");
    f.store.createMilestone(b, "Plant", "2025-06-02", "2025-06-04");
    f.open();
    auto spies = [&](const std::string& project) {
        // Each card has its own task model, so watching both signals of both models shows which
        // cards a change touched. QSignalSpy cannot be copied, hence the unique_ptr pairs that can
        // be returned from the lambda.
        MilestoneListModel* model = f.page->cardOf(project)->taskModel();
        return std::make_pair(std::make_unique<QSignalSpy>(model, &QAbstractItemModel::dataChanged),
                              std::make_unique<QSignalSpy>(model, &QAbstractItemModel::modelReset));
    };
    auto [changedA, resetA] = spies(a);
    auto [changedB, resetB] = spies(b);
    // A tick changes one existing row, so it arrives as a single dataChanged and not as a reset,
    // and the selection below adds one more. A reset here would make views rebuild the card for
    // nothing.
    f.click("project-milestone-done-" + QString::fromStdString(ta));
    EXPECT_EQ(changedA->count(), 1);
    ProjectCardColumn* view = f.page->cards();
    // x = 1 hits the left end of the line, clear of the tick, title and dates, so the click
    // selects the task.
    QTest::mouseClick(view, Qt::LeftButton, {}, QPoint(1, view->rectOf("project-milestone-" + QString::fromStdString(ta)).center().y()));
    EXPECT_EQ(changedA->count(), 2);
    EXPECT_EQ(f.page->state().selectedMilestoneId(), ta);
    // A new task changes the number of rows, which the model announces with one reset. Project B's
    // spies must still be at zero after all three changes.
    ASSERT_EQ(f.page->state().addTask(AppLocalizations::zh(), a, "Weed", {f.today, f.today}), std::nullopt);
    EXPECT_EQ(resetA->count(), 1);
    EXPECT_EQ(f.page->cardOf(a)->taskModel()->count(), 2);
    EXPECT_EQ(changedB->count(), 0);
    EXPECT_EQ(resetB->count(), 0);
}

// The keyboard walks the lines and their parts and acts on them as a click would.
TEST(ProjectCardColumn, KeyboardWalksLinesAndParts) {
    PageFixture f;
    const std::string p = f.store.createProject("P");
    f.store.createMilestone(p, "Dig", "2025-06-02", "2025-06-04");
    const std::string second = f.store.createMilestone(p, "Plant", "2025-06-05", "2025-06-06");
    f.open();
    ProjectCardColumn* view = f.page->cards();
    view->setFocus();
    // The focus starts on the first line, so a single Down reaches the second. The part starts at
    // the tick.
    QTest::keyClick(view, Qt::Key_Down);
    EXPECT_EQ(view->currentId(), second);
    EXPECT_EQ(view->currentPart(), MilestonePart::done);
    QTest::keyClick(view, Qt::Key_Space);
    EXPECT_TRUE(f.page->state().projects()[0].milestones[1].achievedAt.has_value());
    // Right moves from the tick to the title, where Return opens the field. Escape closes it and
    // hands the focus back to the column, so the walk can go on from the same part.
    QTest::keyClick(view, Qt::Key_Right);
    QTest::keyClick(view, Qt::Key_Return);
    EXPECT_EQ(view->editedId(), second);
    QTest::keyClick(view->editor(), Qt::Key_Escape);
    EXPECT_FALSE(view->editing());
    EXPECT_TRUE(view->hasFocus());
    QTest::keyClick(view, Qt::Key_Right);
    QTest::keyClick(view, Qt::Key_Right); // stops at the last part
    EXPECT_EQ(view->currentPart(), MilestonePart::reschedule);
    // The answer has to be there before Space presses the reschedule part; the dismissal leaves
    // the dates alone for the names checked below.
    f.dialogs->dateRanges.push_back(std::nullopt);
    QTest::keyClick(view, Qt::Key_Space);
    EXPECT_EQ(f.dialogs->dateRangeRequests.size(), 1u);
    QAccessibleInterface* list = QAccessible::queryAccessibleInterface(view);
    ASSERT_NE(list, nullptr);
    // This short card is wholly in sight, so all of its rows are items. The second name is the
    // project's own span, from the earliest start 2025-06-02 to the latest end 2025-06-06.
    QStringList names;
    QAccessibleInterface* current = nullptr;
    for (int i = 0; i < list->childCount(); ++i) {
        names << list->child(i)->text(QAccessible::Name);
        // The line the keyboard stands on is marked as selected for a screen reader, although no
        // task was selected in the page state.
        if (list->child(i)->state().selected) current = list->child(i);
    }
    EXPECT_EQ(names, (QStringList{"P", u8("2025-06-02 → 2025-06-06"), u8("Dig，2025-06-02 → 2025-06-04"),
                                  u8("Plant，2025-06-05 → 2025-06-06，已完成"), u8("添加任务")}));
    ASSERT_NE(current, nullptr);
    EXPECT_EQ(current->text(QAccessible::Name), u8("Plant，2025-06-05 → 2025-06-06，已完成"));

    // Tab goes from the lines to the card's "＋", which Space presses; Shift+Tab goes back.
    QTest::keyClick(view, Qt::Key_Tab);
    EXPECT_TRUE(view->hasFocus());
    // The column keeps the focus on Tab and moves only its inner position. The add row is no task,
    // so there is no current id while it is on it.
    EXPECT_EQ(view->currentId(), std::nullopt);
    QTest::keyClick(view, Qt::Key_Space);
    ASSERT_NE(f.page->cardOf(p)->taskForm(), nullptr);
    EXPECT_TRUE(f.page->cardOf(p)->taskForm()->titleField()->hasFocus());
    // Opening the form moved the focus to its title field, so the column needs it back before
    // Shift+Tab can be tested.
    view->setFocus();
    QTest::keyClick(view, Qt::Key_Backtab);
    EXPECT_EQ(view->currentId(), f.page->state().projects()[0].milestones[0].id);
}

// Twenty projects 97 days apart over five years, each with three one-day tasks 40 days apart: at
// 26 px a day the chart opens on the first day, so only the first project's bar and first block
// face the screen; every other bar stands at its own day further right, reached by scrolling
// sideways, and every card below is built with its tasks.
TEST(ProjectsPage, ProjectsSpreadOverYearsStandAtTheirDaysAndAllBuild) {
    PageFixture f;
    const QDate first(2022, 2, 7);
    std::vector<std::string> ids;
    for (int p = 0; p < 20; ++p) {
        ids.push_back(f.store.createProject("Project " + std::to_string(p)));
        for (int m = 0; m < 3; ++m) {
            // For p = 1 and m = 2 the offset is 97 + 80 = 177 days, which gives 2022-08-03. Start
            // and end are the same day, so each task is one block wide.
            const std::string day = gantt::dayText(first.addDays(p * 97 + m * 40)).toStdString();
            f.store.createMilestone(ids.back(), "Milestone " + std::to_string(m + 1), day, day);
        }
        // Each project gets a later creation time than the one before. The checks below use ids[p]
        // and projects()[p] as the same project, so the list has to keep this order.
        f.clock.advanceMillis(10);
    }
    auto* area = f.window->add(new QScrollArea(f.window->body));
    area->setWidgetResizable(true);
    f.page = new ProjectsPage(*f.container, area);
    area->setWidget(f.page);
    f.window->show();
    settle();
    GanttChart* chart = f.page->chart();
    // The last task of the last project lies 19 * 97 + 80 = 1923 days after the first, and the
    // header has to span all of that.
    EXPECT_EQ(chart->headerDates(), u8("2022-02-07 → ") + gantt::dayText(first.addDays(19 * 97 + 80)));
    const int nameWidth = static_cast<int>(chart->layout().nameWidth);
    for (int p = 0; p < 20; ++p) {
        SCOPED_TRACE(p);
        const QRect bar = chart->rectOf(gantt::barKey(ids[static_cast<std::size_t>(p)]));
        ASSERT_FALSE(bar.isEmpty());
        // Project 1 starts 97 days in, so its bar begins 97 * 26 = 2522 pixels to the right of the
        // name column.
        EXPECT_EQ(bar.left(), nameWidth + p * 97 * 26);
        // The bar runs from the first task's day to the last one's, 81 days counting both ends: 81
        // * 26 = 2106, less 4 pixels, is 2102.
        EXPECT_EQ(bar.width(), 80 * 26 + 26 - 4);
        // Sideways to the bar: it faces the screen.
        chart->setScrollOffset(p * 97 * 26);
        const QRect shown = chart->rectOf(gantt::barKey(ids[static_cast<std::size_t>(p)]));
        EXPECT_EQ(shown.left(), nameWidth);
        const auto& milestones = f.page->state().projects()[static_cast<std::size_t>(p)].milestones;
        EXPECT_EQ(chart->rectOf(gantt::blockKey(milestones[0].id)).left(), nameWidth);
        // rectOf depends on the scroll offset, so it goes back to 0 before the next project's
        // unscrolled position is measured.
        chart->setScrollOffset(0);
    }
    for (const auto& id : ids) {
        EXPECT_EQ(f.page->cardOf(id)->taskModel()->count(), 3);
        EXPECT_FALSE(f.page->cards()->cardRect(id).isEmpty());
    }
}

// Walking down a long card with the keyboard scrolls the page along.
TEST(ProjectCardColumn, TheKeyboardsLineStaysOnScreen) {
    PageFixture f;
    const std::string p = f.store.createProject("P");
    for (int m = 0; m < 60; ++m) f.store.createMilestone(p, "T" + std::to_string(m), "2025-06-01", "2025-06-03");
    auto* area = f.window->add(new QScrollArea(f.window->body));
    area->setWidgetResizable(true);
    f.page = new ProjectsPage(*f.container, area);
    area->setWidget(f.page);
    f.window->show();
    settle();
    // The chart's sixty task rows come first: down to the card's top.
    QScrollBar* bar = area->verticalScrollBar();
    ProjectCardColumn* view = f.page->cards();
    const QPoint top = view->mapTo(f.page, view->cardRect(p).topLeft());
    // Zero margins scroll just far enough to bring the card's top corner into view. The scroll
    // position saved next then belongs to the card, and any further movement comes from the
    // keyboard.
    area->ensureVisible(top.x(), top.y(), 0, 0);
    settle();
    const int before = bar->value();
    view->setFocus();
    // From the first of 60 lines, 59 presses reach the last one. The extra press has to stay there
    // and not leave the list or wrap around.
    for (int i = 0; i < 60; ++i) QTest::keyClick(view, Qt::Key_Down);
    settle();
    const std::string last = f.page->state().projects()[0].milestones.back().id;
    ASSERT_EQ(view->currentId(), last);
    const QRect row = view->rectOf("project-milestone-" + QString::fromStdString(last));
    // The line's rectangle is in column coordinates, so it is moved into the viewport's before the
    // test. The whole line has to be visible, not just its top edge.
    const QRect onScreen(view->mapTo(area->viewport(), row.topLeft()), row.size());
    EXPECT_GT(bar->value(), before);
    EXPECT_TRUE(area->viewport()->rect().contains(onScreen)) << onScreen.y();
}

} // namespace
} // namespace zp::test
