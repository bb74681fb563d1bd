/*
 * Checks the controls of the goals page: row buttons, category sections, the upstream panel, the
 * week table and the quick-add field. Some of them are built from child widgets and are found by
 * object name. The upstream list and the week table paint their rows themselves, so the tests ask
 * them for the rectangle, text or glyph of a keyed part and send clicks to the list at that place.
 * Actions are reported through callbacks that count or record, which lets a test check that each
 * click reached its own goal exactly once. Where time matters, fake timers are fired by hand
 * instead of waiting.
 */
#include "apps/desktop/src/features/goals/GoalsPageControls.h"
#include "apps/desktop/src/foundation/theme/AppTheme.h"
#include "apps/desktop/src/features/goals/GoalRowActions.h"
#include "apps/desktop/src/features/goals/GoalSectionList.h"
#include "apps/desktop/src/foundation/controls/GoalStyle.h"
#include "apps/desktop/src/features/goals/GoalUpstreamPanel.h"
#include "apps/desktop/src/features/goals/GoalWeekTable.h"
#include "apps/desktop/src/features/goals/GoalPaintedList.h"
#include "apps/desktop/tests/ControlsTestSupport.h"

#include <QLineEdit>
#include <QAccessible>
#include <QTest>

#include <gtest/gtest.h>

using namespace zp;
using namespace zp::test;

namespace {

GoalRow goalRow(const std::string& id, const std::string& title, std::optional<std::string> domain = std::nullopt) {
    GoalRow g;
    g.id = id;
    g.kind = GoalKind::weekly;
    g.title = title;
    g.domain = std::move(domain);
    return g;
}

// Puts the key into the fallback text, so a failed comparison names the label that was not found.
QString labelText(QWidget* root, const QString& key) {
    auto* label = root->findChild<ShellLabel*>(key);
    return label ? label->text() : QStringLiteral("<missing %1>").arg(key);
}

} // namespace

// Compares a row with an edit button to one without. The button accounts for the difference in
// width, 80 against 52, and totalWidth must give the same figures without building a widget.
TEST(GoalRowActionsTest, WidthsKeysAndCallbacks) {
    ControlWindow w(AppLocalizations::en());
    int edits = 0, deletes = 0, toggles = 0;
    auto* full = w.add(new GoalRowActions(AppLocalizations::en(),
                                          {"e-key", "d-key", [&] { ++edits; }, [&] { ++deletes; }, "g1", true,
                                           [&] { ++toggles; }, true}));
    auto* bare = w.add(new GoalRowActions(AppLocalizations::zh(),
                                          {"e2", "d2", [&] { ++edits; }, [&] { ++deletes; }, "", false,
                                           [&] { ++toggles; }, false}));
    w.show();
    EXPECT_EQ(full->width(), 80);
    EXPECT_EQ(bare->width(), 52);
    EXPECT_EQ(GoalRowActions::totalWidth(true), 80);
    EXPECT_EQ(GoalRowActions::totalWidth(false), 52);

    ASSERT_TRUE(full->findChild<QWidget*>("e-key"));
    // An edit action was supplied here too, but the last flag is false, so no button is made.
    EXPECT_EQ(bare->findChild<QWidget*>("e2"), nullptr);
    auto* doneFull = full->findChild<GoalIconButton*>("goal-row-done-g1");
    // With an empty goal id the object name has no suffix.
    auto* doneBare = bare->findChild<GoalIconButton*>("goal-row-done");
    ASSERT_TRUE(doneFull && doneBare);
    // A done goal's toggle still offers to mark as done.
    EXPECT_EQ(doneFull->toolTip(), "Mark as done");
    EXPECT_EQ(doneFull->glyph(), GoalIconButton::Glyph::checkedCircle);
    EXPECT_EQ(doneBare->toolTip(), "标记完成");
    EXPECT_EQ(doneBare->glyph(), GoalIconButton::Glyph::circle);
    EXPECT_EQ(full->findChild<QWidget*>("d-key")->toolTip(), "Delete");
    EXPECT_EQ(full->findChild<QWidget*>("e-key")->toolTip(), "Edit goal");

    QTest::mouseClick(full->findChild<QWidget*>("e-key"), Qt::LeftButton);
    QTest::mouseClick(full->findChild<QWidget*>("d-key"), Qt::LeftButton);
    QTest::mouseClick(doneFull, Qt::LeftButton);
    QTest::mouseClick(doneBare, Qt::LeftButton);
    // Both rows share the counters, so the two toggles are one click on each row.
    EXPECT_EQ(std::tie(edits, deletes, toggles), std::make_tuple(1, 1, 2));

    // Asked for an edit button without an action: none is shown.
    auto* noAction = new GoalRowActions(AppLocalizations::en(), {"e3", "d3", {}, [] {}, "x", false, [] {}, true});
    EXPECT_EQ(noAction->findChild<QWidget*>("e3"), nullptr);
    // The width follows the flag and not the action, so the row keeps its 80 px even though the
    // button is missing.
    EXPECT_EQ(noAction->width(), 80);
    // This widget was never added to a window, so the test has to delete it.
    delete noAction;
}

TEST(GoalSectionListTest, SectionsInOrderAndNothingWhenEmpty) {
    ControlWindow w(AppLocalizations::en());
    std::vector<GoalRow> rows{goalRow("a", "A", "health"), goalRow("b", "B", "custom:Read"), goalRow("c", "C")};
    const auto groups = groupSectionsByCategory<GoalRow>(
        rows, [](const GoalRow& g) { return g.domain ? std::optional<QString>(QString::fromStdString(*g.domain)) : std::nullopt; },
        AppLocalizations::en());
    auto* list = w.add(GoalSectionList::build<GoalRow>(groups, [](const GoalRow& g) {
        // The row is created without a parent; the list places it inside its section, as the
        // lookup of "row-c" below confirms.
        auto* row = new QWidget;
        row->setObjectName(QString::fromStdString("row-" + g.id));
        row->setFixedHeight(20);
        return row;
    }));
    auto* empty = w.add(GoalSectionList::build<GoalRow>({}, [](const GoalRow&) { return new QWidget; }));
    w.show();

    EXPECT_EQ(labelText(list, "goal-section-title-health"), "Health & Leisure");
    EXPECT_EQ(labelText(list, "goal-section-title-custom:Read"), "Read");
    EXPECT_EQ(labelText(list, "goal-section-title-none"), "Uncategorized");
    auto* health = list->findChild<QWidget*>("goal-section-health");
    auto* custom = list->findChild<QWidget*>("goal-section-custom:Read");
    auto* none = list->findChild<QWidget*>("goal-section-none");
    ASSERT_TRUE(health && custom && none);
    EXPECT_LT(health->y(), custom->y());
    // Sections are 12 px apart, measured from the bottom of one to the top of the next.
    EXPECT_EQ(custom->y(), health->y() + health->height() + 12);
    EXPECT_LT(custom->y(), none->y());
    EXPECT_TRUE(none->findChild<QWidget*>("row-c"));

    // An empty list must take no room at all, neither in its actual height nor in the size it asks
    // of a layout.
    EXPECT_EQ(empty->height(), 0);
    EXPECT_EQ(empty->sizeHint().height(), 0);
    EXPECT_TRUE(empty->findChildren<QWidget*>().isEmpty());
}

TEST(GoalUpstreamPanelTest, ShowsTheFirstStateThatApplies) {
    // Declared before the window so that it is destroyed after it, while the ring may still hold a
    // timer.
    FakeUiTimers timers;
    ControlWindow w(AppLocalizations::en());
    const GoalUpstreamPanel::Config base{GoalKind::yearly, "Open yearly goals", "Click or drag to add to this period",
                                         "No open goals", {}, {}, false, std::nullopt};
    auto loading = base;
    // Loading, an error and a goal are all set together to show which one wins: loading hides the
    // other two.
    loading.loading = true;
    loading.errorText = "Operation failed";
    loading.goals = {goalRow("y1", "Run")};
    auto* a = w.add(new GoalUpstreamPanel(loading));
    auto failed = base;
    failed.errorText = "Operation failed";
    auto* b = w.add(new GoalUpstreamPanel(failed));
    auto empty = base;
    empty.kind = GoalKind::monthly;
    auto* c = w.add(new GoalUpstreamPanel(empty));
    w.show();

    EXPECT_EQ(a->objectName(), "goal-upstream-panel-yearly");
    EXPECT_TRUE(a->findChild<QWidget*>("goal-upstream-loading-yearly"));
    EXPECT_EQ(labelText(a, "goal-upstream-hint-yearly"), "Click or drag to add to this period");
    EXPECT_EQ(a->findChild<QWidget*>("goal-upstream-error-yearly"), nullptr);
    EXPECT_EQ(a->findChild<QWidget*>("goal-upstream-item-yearly-y1"), nullptr);
    EXPECT_EQ(a->findChild<GoalPaintedList*>(), nullptr);
    // The ring turns on its own timer while shown.
    auto* ring = a->findChild<GoalBusyRing*>("goal-upstream-loading-yearly");
    // Only the first panel is loading, so exactly one timer is expected among the three panels.
    ASSERT_EQ(timers.armed().size(), 1u);
    const int before = ring->angle();
    timers.armed().front()->fire();
    EXPECT_NE(ring->angle(), before);
    // Still one after firing: the ring goes on turning without piling up timers.
    EXPECT_EQ(timers.armed().size(), 1u);
    a->hide();
    // Hiding the panel must stop the timer, or a ring nobody sees would keep waking the program.
    EXPECT_TRUE(timers.armed().empty());

    EXPECT_EQ(labelText(b, "goal-upstream-error-yearly"), "Operation failed");
    EXPECT_EQ(b->findChild<QWidget*>("goal-upstream-empty-yearly"), nullptr);
    EXPECT_EQ(labelText(c, "goal-upstream-empty-monthly"), "No open goals");
    EXPECT_EQ(c->findChild<QWidget*>("goal-upstream-loading-monthly"), nullptr);
}

TEST(GoalUpstreamPanelTest, EachClickPicksItsGoalOnce) {
    ControlWindow w;
    std::vector<std::string> picked;
    GoalUpstreamPanel::Config config{GoalKind::monthly, "未完成月目标", "点击或拖拽添加到当前周期", "暂无未完成目标",
                                     {goalRow("m1", "读书"), goalRow("m2", "跑步")},
                                     [&](const GoalRow& g) { picked.push_back(g.id); }, false, std::nullopt};
    auto* panel = w.add(new GoalUpstreamPanel(config));
    w.show();
    auto* list = panel->findChild<GoalPaintedList*>();
    ASSERT_TRUE(list);
    // One rectangle is looked up through itemKey and the other by its literal name, which pins
    // down the format of the key.
    const QRect first = list->rectOf(GoalUpstreamPanel::itemKey(GoalKind::monthly, "m1"));
    const QRect second = list->rectOf("goal-upstream-item-monthly-m2");
    ASSERT_FALSE(first.isNull() || second.isNull());
    EXPECT_LT(first.y(), second.y());
    EXPECT_EQ(list->toolTipOf("goal-upstream-item-monthly-m2"), QString());
    QTest::mouseClick(list, Qt::LeftButton, {}, second.center());
    QTest::mouseClick(list, Qt::LeftButton, {}, first.center());
    QTest::mouseClick(list, Qt::LeftButton, {}, first.center());
    // Clicking the same goal again picks it again; the panel itself does not filter repeats.
    EXPECT_EQ(picked, (std::vector<std::string>{"m2", "m1", "m1"}));
}

namespace {

// Holds a table configuration with three goals that differ in category, classification and
// progress, and records each callback as a line in events. The callbacks capture this, so a copy
// of the harness would still write to the events of the original.
struct WeekTableHarness {
    std::vector<std::string> events;
    GoalWeekTable::Config config;

    WeekTableHarness() {
        // The braces hold the number of plan items, how many of them are done, and whether some
        // are unplaced. The number behind them is the one shown in the order column.
        GoalWeekItem plain{goalRow("w1", "Write report"), {0, 0, false}, 1, std::nullopt};
        GoalRow classed = goalRow("w2", "Run 3 times", "health");
        classed.priorityAbc = PriorityAbc::a;
        // Local noon is well away from midnight, so the due date shown is clearly the 7th.
        classed.dueDate = QDate(2025, 3, 7).startOfDay().addSecs(12 * 3600).toMSecsSinceEpoch();
        classed.status = GoalStatus::done;
        GoalRow served = goalRow("y1", "Get fit");
        GoalWeekItem second{classed, {8, 5, true}, 2, served};
        GoalRow both = goalRow("w3", "Call mum", "family");
        // Has both a quadrant and a letter class, to show which of them the table prefers.
        both.quadrant = Quadrant::q1;
        both.priorityAbc = PriorityAbc::c;
        GoalWeekItem third{both, {3, 1, false}, 3, std::nullopt};
        config.view.items = {plain, second, third};
        config.onEdit = [this](const GoalRow& g) { events.push_back("edit " + g.id); };
        config.onDelete = [this](const GoalRow& g) { events.push_back("delete " + g.id); };
        config.onToggleDone = [this](const GoalRow& g) { events.push_back("done " + g.id); };
        config.onStartTitleEdit = [this](const GoalRow& g) { events.push_back("start " + g.id); };
        config.onSubmitTitleEdit = [this](const GoalRow& g, const QString& t) {
            events.push_back("submit " + g.id + " " + t.toStdString());
        };
        config.onCancelTitleEdit = [this] { events.push_back("cancel"); };
        // A fixed 6 px per character makes column widths independent of the installed fonts; a
        // 12-character unit measures 72.
        config.measure = [](const QString& unit, WeekCellStyle) { return 6.0 * unit.size(); };
    }
};

} // namespace

TEST(GoalWeekTableTest, RowsShowTheirFiguresUnderTheirCategories) {
    ControlWindow w(AppLocalizations::en(), false, {1000, 600});
    WeekTableHarness h;
    auto* table = w.add(new GoalWeekTable(AppLocalizations::en(), h.config));
    w.show();

    EXPECT_TRUE(table->hasPart("goal-week-header-row"));
    // family before health before none.
    const QRect family = table->rectOf("goal-section-family");
    const QRect health = table->rectOf("goal-section-health");
    const QRect none = table->rectOf("goal-section-none");
    ASSERT_FALSE(family.isNull() || health.isNull() || none.isNull());
    EXPECT_LT(family.y(), health.y());
    EXPECT_LT(health.y(), none.y());
    // The goal was given no category, so its row must lie inside the last section.
    EXPECT_TRUE(none.contains(table->rectOf("goal-week-row-w1")));

    EXPECT_EQ(table->textOf("goal-week-order-w2"), "2");
    EXPECT_EQ(table->textOf("goal-week-quadrant-w1"), "Unclassified");
    EXPECT_EQ(table->textOf("goal-week-quadrant-w2"), "Class A must-do");
    // The quadrant wins over the letter class C that this goal also has; the class is shown only
    // when there is no quadrant, as for w2.
    EXPECT_EQ(table->textOf("goal-week-quadrant-w3"), "Do now");
    EXPECT_EQ(table->textOf("goal-week-due-w1"), "—");
    EXPECT_EQ(table->textOf("goal-week-due-w2"), "2025-03-07");
    // No plan items means 0 %, without dividing by zero.
    EXPECT_EQ(table->textOf("goal-week-done-w1"), "0%");
    // 5 of 8 is 62.5 %, which rounds up to 63, while 1 of 3 rounds down to 33.
    EXPECT_EQ(table->textOf("goal-week-done-w2"), "63%");
    EXPECT_EQ(table->textOf("goal-week-done-w3"), "33%");
    EXPECT_EQ(table->textOf("goal-week-completion-w1"), "Completion 0% · Plan items 0/0");
    EXPECT_EQ(table->textOf("goal-week-completion-w2"), "Completion 63% · Plan items 5/8");
    EXPECT_EQ(table->textOf("goal-week-serves-w1"), "—");
    EXPECT_EQ(table->textOf("goal-week-serves-w2"), "Get fit");
    EXPECT_EQ(table->textOf("goal-week-unplaced-w2"), "Unplaced");
    EXPECT_FALSE(table->hasPart("goal-week-unplaced-w1"));
    EXPECT_EQ(table->glyphOf("goal-row-done-w2"), GoalIconButton::Glyph::checkedCircle);
    EXPECT_EQ(table->glyphOf("goal-row-done-w1"), GoalIconButton::Glyph::circle);
    EXPECT_EQ(table->toolTipOf("goal-row-done-w2"), "Mark as done");
    EXPECT_EQ(table->toolTipOf("goal-week-row-edit-w1"), "Edit goal");

    // The columns follow the table's width; each cell fills its column but for a 4 px gap.
    ASSERT_TRUE(table->columns().goal);
    // Resolving the columns again from the same width, texts and measure must give what the table
    // uses, so its layout has no rules of its own.
    EXPECT_EQ(table->columns(), resolveWeekColumns(table->width(), table->columnTexts(), h.config.measure));
    // The cell is 40 px wide because the gap of 4 is already taken off its column.
    EXPECT_EQ(table->rectOf("goal-week-order-w1").width(), 40);
    EXPECT_EQ(table->rectOf("goal-week-due-w3").width(), 88);
    EXPECT_EQ(table->rectOf("goal-week-serves-w3").width(), static_cast<int>(*table->columns().serves) - 4);
    // The row buttons end the row at the table's right edge, 80 px wide.
    const QRect edit = table->rectOf("goal-week-row-edit-w3");
    const QRect done = table->rectOf("goal-row-done-w3");
    // In a QRect, right() is the last pixel inside, hence the added 1.
    EXPECT_EQ(done.right() - edit.left() + 1, 80);
    EXPECT_LE(done.right(), table->width() - 1);

    // Screen readers find each title by its text, as a button, where it is painted.
    QAccessibleInterface* list = QAccessible::queryAccessibleInterface(table);
    ASSERT_NE(list, nullptr);
    QAccessibleInterface* title = nullptr;
    // Painted titles are no widgets, so the table has to offer them as accessible children; the
    // wanted one is found by its name.
    for (int i = 0; i < list->childCount(); ++i)
        if (QAccessibleInterface* c = list->child(i); c && c->text(QAccessible::Name) == table->textOf("goal-week-title-w1"))
            title = c;
    ASSERT_NE(title, nullptr);
    EXPECT_FALSE(title->text(QAccessible::Name).isEmpty());
    EXPECT_EQ(title->role(), QAccessible::Button);
    // Accessible rectangles are in screen coordinates, so the painted one is mapped before
    // comparing.
    EXPECT_EQ(title->rect(), QRect(table->mapToGlobal(table->rectOf("goal-week-title-w1").topLeft()),
                                   table->rectOf("goal-week-title-w1").size()));
    EXPECT_EQ(list->indexOfChild(title) >= 0, true);

    // Rows have no widgets to click, so the event goes to the table at the centre of the painted
    // part.
    auto clickAt = [&](const char* key) { QTest::mouseClick(table, Qt::LeftButton, {}, table->rectOf(key).center()); };
    clickAt("goal-week-row-edit-w3");
    clickAt("goal-week-row-delete-w1");
    clickAt("goal-row-done-w2");
    clickAt("goal-week-title-w1");
    // A press that leaves the button before its release does nothing.
    QTest::mousePress(table, Qt::LeftButton, {}, table->rectOf("goal-row-done-w1").center());
    QTest::mouseRelease(table, Qt::LeftButton, {}, table->rectOf("goal-week-order-w1").center());
    // There is no "done w1": the press on that button was released over the order cell.
    EXPECT_EQ(h.events, (std::vector<std::string>{"edit w3", "delete w1", "done w2", "start w1"}));

    // A new view replaces the rows in place.
    h.config.view.items.pop_back();
    table->setConfig(AppLocalizations::en(), h.config);
    EXPECT_FALSE(table->hasPart("goal-week-row-w3"));
    EXPECT_FALSE(table->hasPart("goal-section-family"));
    // The new height only takes effect once the pending layout work has run.
    settle();
    EXPECT_EQ(table->height(), table->heightForWidth(table->width()));
}

TEST(GoalWeekTableTest, ChineseTextsAndTheInlineTitleEditor) {
    ControlWindow w(AppLocalizations::zh(), false, {1000, 600});
    WeekTableHarness h;
    // The row being edited is part of the configuration, so the editor is there from the start
    // without a click.
    h.config.editingId = "w1";
    h.config.editingText = "Write report";
    auto* table = w.add(new GoalWeekTable(AppLocalizations::zh(), h.config));
    w.show();
    EXPECT_EQ(table->textOf("goal-week-quadrant-w1"), "未分级");
    EXPECT_EQ(table->textOf("goal-week-unplaced-w2"), "未落位");
    EXPECT_EQ(table->textOf("goal-week-completion-w3"), "完成度 33% · 关联计划项 1/3");
    EXPECT_FALSE(table->hasPart("goal-week-title-w1"));
    auto* editor = table->findChild<QLineEdit*>("goal-week-title-edit-w1");
    ASSERT_TRUE(editor);
    // The editor takes the focus by itself, so the user can type at once.
    EXPECT_TRUE(editor->hasFocus());
    // One editor, standing in the title's place; no other row has a field.
    EXPECT_EQ(table->findChildren<QLineEdit*>().size(), 1);
    EXPECT_EQ(editor->geometry(), table->rectOf("goal-week-title-edit-w1"));
    QTest::keyClicks(editor, " v2");
    QTest::keyClick(editor, Qt::Key_Return);
    // Return only reports the text. The table leaves the editor open until a new configuration
    // clears editingId, so Escape still reaches the same field and reports a cancel.
    QTest::keyClick(editor, Qt::Key_Escape);
    EXPECT_EQ(h.events, (std::vector<std::string>{"submit w1 Write report v2", "cancel"}));
}

TEST(GoalsInputRowTest, TheQuickAddFieldTakesALiveThemeSwitch) {
    ControlWindow w(AppLocalizations::en(), true);
    auto* row = w.add(new GoalsInputRow(QStringLiteral("goal-week"), [](const QString&) { return true; }, w.body));
    w.show();
    // The three rounds cover a switch from light to dark and one back again, so a colour that is
    // set only once or in one direction would show up.
    for (bool dark : {false, true, false}) {
        AppTheme::install(&w.window, dark ? AppTheme::buildDark(DensityProfile::comfortable, AppAccent::ink)
                                          : AppTheme::buildLight(DensityProfile::comfortable, AppAccent::ink));
        row->update();
        settle();
        const ThemeTokens& t = ThemeTokens::of(row);
        // The text colour is read from the palette and the background from the style sheet, so
        // both have to be renewed with the theme. Updating just one of them could leave dark text
        // on a dark field.
        EXPECT_EQ(row->field()->palette().color(QPalette::Text), t.ink) << dark;
        EXPECT_TRUE(row->field()->styleSheet().contains(t.sunken.name(QColor::HexArgb))) << dark;
    }
}
