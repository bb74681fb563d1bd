/*
 * Tests the Gantt chart from the bottom up: parsing a day, laying out bars and blocks as
 * rectangles, turning a pixel drag into a change of dates, and finally the widget under simulated
 * mouse events. Elements are found by string keys that end in the id of a project or task. The
 * layout tests use 26 px per day and a timeline that starts at x 132, so expected positions are
 * sums of those numbers. A drag only previews new dates; the widget reports them through a
 * callback on release.
 */
#include "apps/desktop/src/features/projects/GanttChart.h"
#include "apps/desktop/tests/ControlsTestSupport.h"

#include <QPaintEvent>
#include <QTest>

namespace zp::test {
namespace {

using Opt = std::optional<std::string>;

GanttProject project(std::string id, Opt start, Opt end, std::vector<GanttMilestone> milestones = {}) {
    return {std::move(id), "P", std::move(start), std::move(end), std::move(milestones)};
}
// Takes the start before the target, while GanttMilestone is filled with the target first. Both
// are optional strings, so swapping them would still compile.
GanttMilestone task(std::string id, Opt start, Opt target) { return {std::move(id), "T", std::move(target), std::move(start)}; }

TEST(GanttModel, ParseDayTakesOnlyRealPaddedDays) {
    EXPECT_EQ(gantt::parseDay(std::string(" 2024-03-05 ")), QDate(2024, 3, 5));
    // Some of these fail on shape, such as the unpadded month in 2024-3-05; others have the right
    // shape but name no real day, such as 2024-04-31, since April has 30 days.
    for (const char* bad : {"2024-3-05", "2024-13-01", "2024-04-31", "2024-0a-05", "2024/03/05", "24-03-05x", ""})
        EXPECT_EQ(gantt::parseDay(std::string(bad)), std::nullopt) << bad;
    EXPECT_EQ(gantt::parseDay(std::nullopt), std::nullopt);
}

TEST(GanttModel, LayoutOfBarsAndBlocks) {
    const std::vector<GanttProject> projects{
        project("only-end", std::nullopt, "2024-03-01"),
        project("p", "2024-03-01", "2024-03-10",
                {task("same", "2024-03-02", "2024-03-02"), task("backwards", "2024-03-05", "2024-03-03"),
                 task("no-start", std::nullopt, "2024-03-04"), task("undated", "2024-03-01", std::nullopt),
                 task("bad", std::nullopt, "2024-02-30")}),
    };
    const GanttLayout layout = layoutGantt(projects, 26, 132, std::nullopt, std::nullopt);
    auto rect = [&](const QString& key) {
        for (const auto& e : layout.elements)
            if (e.key == key) return e.rect;
        return QRectF();
    };
    // A project with only an end gets a one-day bar on that day. 2024-03-01 opens the range, hence
    // x 132; 22 is a 26 px day less 4 px, and 12 centres the 10 px bar in its 34 px row below the
    // 24 px header.
    EXPECT_EQ(rect("gantt-bar-only-end"), QRectF(132, 24 + 12, 22, 10));
    EXPECT_EQ(rect("gantt-block-same").width(), 22);
    // Ending before its start: one day at the start.
    EXPECT_EQ(rect("gantt-block-backwards"), QRectF(132 + 4 * 26, rect("gantt-block-backwards").top(), 22, 20));
    EXPECT_TRUE(rect("gantt-handle-start-same").isValid());
    EXPECT_FALSE(rect("gantt-handle-start-no-start").isValid());
    EXPECT_EQ(rect("gantt-handle-end-no-start").right(), rect("gantt-block-no-start").right());
    EXPECT_FALSE(rect("gantt-block-undated").isValid());
    EXPECT_FALSE(rect("gantt-block-bad").isValid());
    // Neither undated nor bad is drawn, yet only one of the two counts as unscheduled.
    EXPECT_EQ(projects[1].unscheduledCount(), 1);
    EXPECT_TRUE(rect("gantt-unscheduled-p").isValid());
    // Header, two project rows and three drawn task rows.
    EXPECT_EQ(layout.height, 24 + 2 * 34 + 3 * 26);
    EXPECT_EQ(layout.timelineWidth, 10 * 26);
}

struct DragCase {
    const char* what;
    GanttDragEdge edge;
    double dx;
    std::optional<GanttRangeReport> report;
};

TEST(GanttDragController, RoundsToWholeDaysAndStopsAtTheOtherEdge) {
    const std::vector<GanttProject> projects{project(
        "p", std::nullopt, std::nullopt, {task("t", "2024-03-05", "2024-03-08"), task("n", std::nullopt, "2024-03-08")})};
    const QDate d5(2024, 3, 5), d8(2024, 3, 8);
    // The last two cases ask for ten days at 26 px each: the start would go from the 5th to the
    // 15th and is held at the 8th, the end would go back to 27 February and is held at the 5th.
    const std::vector<DragCase> cases{
        {"12 px is no day", GanttDragEdge::end, 12, std::nullopt},
        {"13 px is one day", GanttDragEdge::end, 13, GanttRangeReport{"t", d5, d8.addDays(1)}},
        {"-13 px is one day back", GanttDragEdge::start, -13, GanttRangeReport{"t", d5.addDays(-1), d8}},
        {"start past the end", GanttDragEdge::start, 26 * 10, GanttRangeReport{"t", d8, d8}},
        {"end before the start", GanttDragEdge::end, -26 * 10, GanttRangeReport{"t", d5, d5}},
    };
    for (const auto& c : cases) {
        GanttDragController drag;
        ASSERT_TRUE(drag.begin(projects, "t", c.edge)) << c.what;
        EXPECT_FALSE(drag.update("n", 500)) << c.what; // only the dragged task moves
        // The controller has to add up the pixels and round only the sum. For 13 px each half is
        // 6.5 px, a quarter of a day, which would be lost if rounded alone; the sum is half a day
        // and counts as one. 12 px is 0.46 of a day and gives none.
        drag.update("t", c.dx / 2);
        drag.update("t", c.dx / 2);
        EXPECT_EQ(drag.end(projects, 26), c.report) << c.what;
        EXPECT_FALSE(drag.active()) << c.what;
    }

    GanttDragController drag;
    ASSERT_TRUE(drag.begin(projects, "n", GanttDragEdge::end));
    // Two days on from the 8th gives the 10th, and the missing start stays missing in the report.
    drag.update("n", 26 * 2);
    EXPECT_EQ(drag.end(projects, 26), (GanttRangeReport{"n", std::nullopt, d8.addDays(2)}));

    // A task that went away meanwhile ends without a report; an undated one never starts.
    ASSERT_TRUE(drag.begin(projects, "t", GanttDragEdge::end));
    // 100 px would round to four days, so the empty result below comes from the missing task and
    // not from too small a move.
    drag.update("t", 100);
    EXPECT_EQ(drag.end({project("p", std::nullopt, std::nullopt)}, 26), std::nullopt);
    EXPECT_FALSE(drag.begin({project("p", {}, {}, {task("u", "2024-03-01", std::nullopt)})}, "u", GanttDragEdge::end));
}

struct MoveCase {
    const char* what;
    std::optional<GanttDayRange> before; // the preview the layout was made with
    // Without a value the task goes back to its stored dates.
    std::optional<GanttDayRange> after;
    bool inPlace; // false: the range changes, so only a whole layout will do
};

// moveDraggedTask() is a shortcut that edits an existing layout. Where it applies, it must give
// the same rectangles as layoutGantt() run afresh with the same preview. It declines with an empty
// result when the day range itself changes: an end on 26 March lies past the project's 20 March
// and widens the range, and leaving such a preview narrows it again.
TEST(GanttModel, MovingTheDraggedTaskPlacesItAsAWholeLayoutWould) {
    const std::vector<GanttProject> projects{
        project("p", "2024-03-01", "2024-03-20",
                {task("a", "2024-03-02", "2024-03-04"), task("t", "2024-03-05", "2024-03-08"),
                 task("n", std::nullopt, "2024-03-10")}),
        project("q", std::nullopt, "2024-03-12", {task("b", "2024-03-11", "2024-03-12")})};
    const QDate d(2024, 3, 1);
    const std::vector<MoveCase> cases{
        {"the end two days on", std::nullopt, GanttDayRange{d.addDays(4), d.addDays(9)}, true},
        {"the start three days back", GanttDayRange{d.addDays(4), d.addDays(9)},
         GanttDayRange{d.addDays(1), d.addDays(7)}, true},
        {"back on the stored dates", GanttDayRange{d.addDays(4), d.addDays(9)}, std::nullopt, true},
        {"no day moved", std::nullopt, GanttDayRange{d.addDays(4), d.addDays(7)}, true},
        {"past the range's end", std::nullopt, GanttDayRange{d.addDays(4), d.addDays(25)}, false},
        {"back inside a range it had widened", GanttDayRange{d.addDays(4), d.addDays(25)},
         GanttDayRange{d.addDays(4), d.addDays(9)}, false},
    };
    for (const auto& c : cases) {
        GanttLayout layout = layoutGantt(projects, 26, 132, std::string("t"), c.before);
        const GanttLayout was = layout;
        const auto changed = moveDraggedTask(layout, projects, 26, "t", c.after);
        ASSERT_EQ(changed.has_value(), c.inPlace) << c.what;
        if (!c.inPlace) continue;
        const GanttLayout whole = layoutGantt(projects, 26, 132, std::string("t"), c.after);
        ASSERT_EQ(layout.elements.size(), whole.elements.size()) << c.what;
        // Collects the old and new place of each element that moved. It starts null, and united()
        // with a null rectangle returns the other one; when no day moved it stays null, and so
        // must the returned area.
        QRectF moved;
        for (std::size_t i = 0; i < whole.elements.size(); ++i) {
            EXPECT_EQ(layout.elements[i].rect, whole.elements[i].rect)
                << c.what << " " << whole.elements[i].key.toStdString();
            if (was.elements[i].rect != whole.elements[i].rect)
                moved = moved.united(was.elements[i].rect).united(whole.elements[i].rect);
        }
        EXPECT_EQ(*changed, moved) << c.what;
        for (std::size_t i = 0; i < whole.elements.size(); ++i)
            if (whole.elements[i].milestoneIndex != 1 || whole.elements[i].projectIndex != 0)
                EXPECT_EQ(layout.elements[i].rect, was.elements[i].rect) << c.what; // only t's row moves
    }
}

// The callbacks capture this, so a configured fixture must stay where it is. window comes before
// chart because members are initialised in order and the chart is built inside it.
struct ChartFixture {
    std::unique_ptr<ControlWindow> window = std::make_unique<ControlWindow>(AppLocalizations::zh(), false, QSize(900, 400));
    GanttChart* chart = window->add(new GanttChart(window->body));
    std::vector<std::tuple<std::string, std::optional<QString>, QString>> reports;
    std::vector<std::string> selections;

    void configure(std::vector<GanttProject> projects) {
        GanttChartConfig c;
        c.projects = std::move(projects);
        c.emptyLabel = QStringLiteral("No date to lay out");
        c.unscheduledLabel = [](int n) { return QString::number(n) + QStringLiteral(" unscheduled"); };
        c.onRangeChanged = [this](const std::string& id, const std::optional<QString>& s, const QString& t) {
            reports.emplace_back(id, s, t);
        };
        c.onSelectMilestone = [this](const std::string& id) { selections.push_back(id); };
        chart->setConfig(std::move(c));
    }
};

// The project has no dates of its own, so the range is just the task's four days and dragging its
// end outwards has to widen it. Movement counts from the press: 40 px would be two days, and 78 px
// is three, from the 8th to the 11th.
TEST(GanttChart, DraggingAHandleWidensTheRangeAndReportsOnce) {
    ChartFixture f;
    f.configure({project("p", std::nullopt, std::nullopt, {task("t", "2024-03-05", "2024-03-08")})});
    f.window->show();
    EXPECT_EQ(f.chart->headerDates(), QStringLiteral("2024-03-05 → 2024-03-08"));
    const QRect handle = f.chart->rectOf("gantt-handle-end-t");
    ASSERT_TRUE(handle.isValid());
    const QPoint at = handle.center();
    QTest::mousePress(f.chart, Qt::LeftButton, {}, at);
    QTest::mouseMove(f.chart, at + QPoint(40, 0));
    QTest::mouseMove(f.chart, at + QPoint(26 * 3, 0));
    EXPECT_EQ(f.chart->headerDates(), QStringLiteral("2024-03-05 → 2024-03-11"));
    EXPECT_TRUE(f.reports.empty());
    QTest::mouseRelease(f.chart, Qt::LeftButton, {}, at + QPoint(26 * 3, 0));
    ASSERT_EQ(f.reports.size(), 1u);
    EXPECT_EQ(f.reports[0], std::make_tuple(std::string("t"), std::optional<QString>("2024-03-05"), QString("2024-03-11")));
    // The drag state is clear: the block is back on its stored dates until the owner reloads.
    EXPECT_EQ(f.chart->headerDates(), QStringLiteral("2024-03-05 → 2024-03-08"));
    EXPECT_TRUE(f.selections.empty());

    QTest::mouseClick(f.chart, Qt::LeftButton, {}, f.chart->rectOf("gantt-block-t").center());
    EXPECT_EQ(f.selections, std::vector<std::string>{"t"});
}

// Paint areas the chart is asked for and layout requests its parent gets.
struct Repaints : QObject {
    QObject* chart = nullptr;
    std::vector<QRect> painted;
    int layoutRequests = 0;
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == chart && event->type() == QEvent::Paint)
            painted.push_back(static_cast<QPaintEvent*>(event)->rect());
        if (watched != chart && event->type() == QEvent::LayoutRequest) ++layoutRequests;
        // False lets the event go on to its widget, so the chart still paints and lays out as
        // usual.
        return false;
    }
};

TEST(GanttChart, ADragMoveRepaintsOnlyTheDraggedRowAndLaysOutNothingElse) {
    ChartFixture f;
    f.configure({project("p", "2024-03-01", "2024-03-20",
                         {task("a", "2024-03-02", "2024-03-04"), task("t", "2024-03-05", "2024-03-08"),
                          task("c", "2024-03-09", "2024-03-12"), task("d", "2024-03-13", "2024-03-16")})});
    f.window->show();
    // Lets pending first paints and layouts run before the filter goes in, so that they are not
    // counted as caused by the drag.
    QApplication::processEvents();
    Repaints seen;
    seen.chart = f.chart;
    f.chart->installEventFilter(&seen);
    f.chart->parentWidget()->installEventFilter(&seen);
    const QRect block = f.chart->rectOf("gantt-block-t");
    const QPoint at = f.chart->rectOf("gantt-handle-end-t").center();
    QTest::mousePress(f.chart, Qt::LeftButton, {}, at);
    QTest::mouseMove(f.chart, at + QPoint(26 * 2, 0));
    QApplication::processEvents();
    EXPECT_EQ(f.chart->rectOf("gantt-block-t").width(), block.width() + 26 * 2);
    ASSERT_FALSE(seen.painted.empty());
    // The block sits 3 px below the top of its row, and one more pixel is allowed above and below.
    const QRect row(0, block.top() - 3 - 1, f.chart->width(), int(gantt::rowHeightTask) + 2);
    for (const QRect& r : seen.painted) EXPECT_TRUE(row.contains(r)) << r.y() << " " << r.height();
    EXPECT_EQ(seen.layoutRequests, 0);
    // A move within the same day changes nothing on screen.
    seen.painted.clear();
    // 57 px is 2.2 days, which still rounds to two.
    QTest::mouseMove(f.chart, at + QPoint(26 * 2 + 5, 0));
    QApplication::processEvents();
    EXPECT_TRUE(seen.painted.empty());
    QTest::mouseRelease(f.chart, Qt::LeftButton, {}, at + QPoint(26 * 2 + 5, 0));
    EXPECT_EQ(f.chart->rectOf("gantt-block-t"), block);
}

TEST(GanttChart, WithoutDatesShowsOnlyTheEmptyBox) {
    ChartFixture f;
    // A task without dates adds nothing to the range, so there is no range at all, and rectOf()
    // gives a null rectangle for a bar that was not laid out.
    f.configure({project("p", std::nullopt, std::nullopt, {task("u", std::nullopt, std::nullopt)})});
    f.window->show();
    EXPECT_FALSE(f.chart->layout().range.has_value());
    EXPECT_TRUE(f.chart->rectOf("gantt-bar-p").isNull());
    EXPECT_TRUE(f.chart->headerDates().isEmpty());
}

} // namespace
} // namespace zp::test
