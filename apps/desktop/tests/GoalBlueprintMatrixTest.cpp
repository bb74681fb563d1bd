/*
 * Drives the blueprint matrix as a user would, with clicks, keys and input method events, and
 * checks which callbacks it fires. The fixture fills the matrix with a small fixed set of goals
 * and turns each callback into a line of text in one list, so a test can compare both the content
 * and the order of what happened. The callbacks only record, so the goals shown stay as first set
 * whatever a test commits. Widgets are found by object name, and a name that is not found serves
 * as proof that a control is absent. Period texts, tab scaling and the drawn table rules are
 * checked as well.
 */
#include "apps/desktop/src/features/blueprint/GoalBlueprintMatrix.h"
#include "apps/desktop/src/foundation/theme/ThemeTokens.h"
#include "apps/desktop/src/foundation/controls/LedgerCheckbox.h"
#include "apps/desktop/tests/GoalsTestSupport.h"

#include <QAbstractButton>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QTest>

#include "apps/desktop/src/foundation/controls/GoalInlineEdit.h"

#include <gtest/gtest.h>

using namespace zp;
using namespace zp::test;

namespace {

constexpr std::int64_t kYearStart = 1735689600000; // 2025-01-01T00:00Z
// The last millisecond of 2025 in UTC: 365 days after kYearStart, less one.
constexpr std::int64_t kYearEnd = 1767225599999;

// Fields not set here keep the defaults of GoalRow, so such a goal counts as undated in the tests
// below.
GoalRow goal(const char* id, const char* title, GoalKind kind = GoalKind::blueprint) {
    GoalRow g;
    g.id = id;
    g.kind = kind;
    g.title = title;
    return g;
}

// Members are destroyed in reverse order, so calls outlives window and a callback fired while the
// window closes still has a list to write to. Keep that order when adding members.
struct MatrixTest : ::testing::Test {
    std::vector<std::string> calls;
    ControlWindow window;
    GoalBlueprintMatrix* matrix = nullptr;

    // The language is a parameter so that a subclass can build the same matrix in Chinese; the
    // default argument is what lets TEST_F construct the fixture.
    explicit MatrixTest(const AppLocalizations& l10n = AppLocalizations::en()) : window(l10n, false, {1000, 700}) {
        GoalBlueprintCallbacks cb;
        cb.onSplit = [this](const GoalRow& g) { calls.push_back("split " + g.id); };
        // Records domain, horizon and text in that order, for example "create career ultimate
        // Write".
        cb.onCreate = [this](const QString& d, GoalHorizon h, const QString& t) {
            calls.push_back("create " + d.toStdString() + " " + GoalBlueprintMatrix::horizonName(h).toStdString() +
                            " " + t.toStdString());
        };
        cb.onEdit = [this](const GoalRow& g) { calls.push_back("edit " + g.id); };
        cb.onDelete = [this](const GoalRow& g) { calls.push_back("delete " + g.id); };
        cb.onToggleDone = [this](const GoalRow& g, bool done) {
            calls.push_back("done " + g.id + (done ? " true" : " false"));
        };
        // A missing end is written as "none", which keeps it apart from an end of 0.
        cb.onEditPeriod = [this](const GoalRow& g, std::int64_t s, std::optional<std::int64_t> e) {
            calls.push_back("period " + g.id + " " + std::to_string(s) + " " + (e ? std::to_string(*e) : "none"));
        };
        cb.onRename = [this](const GoalRow& g, const QString& t) { calls.push_back("rename " + g.id + " " + t.toStdString()); };
        matrix = window.add(new GoalBlueprintMatrix(l10n, cb, window.body));
        GoalRow yearly = goal("y1", "Run 1000 km", GoalKind::yearly);
        yearly.periodStart = kYearStart;
        yearly.periodEnd = kYearEnd;
        GoalRow done = goal("b3", "Done one");
        done.status = GoalStatus::done;
        // Children are keyed by the id of the goal they serve, so w1 appears under b1 once that is
        // expanded.
        GoalServesIndex index;
        GoalRow weekly = goal("w1", "Stretch", GoalKind::weekly);
        index.children["b1"] = {weekly};
        GoalRow first = goal("b1", "Own a house");
        first.keywords = " calm ";
        // Career has goals only under ultimate and health only under short. That leaves
        // health/ultimate and both long cells empty for the tests that need an empty cell or a
        // fresh create field.
        matrix->setData({{"career", {{GoalHorizon::ultimate, {first, goal("b2", "Teach")}}}},
                         {"health", {{GoalHorizon::short_, {goal("b4", "Swim"), yearly, done}}}}},
                        index);
        // Tests click at positions computed from widget sizes, so the layout must be finished
        // before a test body starts.
        window.show();
        settle();
    }
    // Returns null when no descendant has this name; tests rely on that to check that a control is
    // gone.
    template <class W = QWidget> W* at(const QString& key) { return matrix->findChild<W*>(key); }
    QLineEdit* editor(const QString& key) { return at<QLineEdit>(key); }
    void type(QLineEdit* e, const QString& text) {
        // Replaces the whole text, including the title an editor opened with, and leaves the
        // cursor at the end.
        e->setText(text);
    }
    void key(QWidget* w, Qt::Key k) {
        QTest::keyClick(w, k);
        settle();
    }
    // Clicks just inside the top left corner, where the title's words begin, since a click beside
    // the words expands the goal instead. The ASSERT here leaves only this helper, so a test goes
    // on after a failure and has to check for the editor itself.
    void tapTitle(const char* id) {
        auto* w = at(QStringLiteral("goal-blueprint-goal-text-") + id);
        ASSERT_TRUE(w) << id;
        QTest::mouseClick(w, Qt::LeftButton, {}, QPoint(2, 2));
        settle();
    }
    // Reads the text through the Qt property, so the helper needs no knowledge of the widget's
    // class.
    QString periodText(const char* id) {
        auto* w = at(QStringLiteral("goal-blueprint-period-text-") + id);
        return w ? w->property("text").toString() : QStringLiteral("<none>");
    }
};

} // namespace

TEST_F(MatrixTest, EmptyCellShowsOnlyTheAddButton) {
    // Health has goals only on the short tab, so its cell is empty on the tab the matrix opens
    // with.
    auto* pad = at(QStringLiteral("goal-blueprint-pad-goal-health"));
    ASSERT_TRUE(pad);
    const auto buttons = pad->findChildren<QAbstractButton*>();
    ASSERT_EQ(buttons.size(), 1);
    EXPECT_EQ(buttons[0]->objectName(), QStringLiteral("goal-blueprint-add-health-ultimate"));
    EXPECT_EQ(buttons[0]->text(), QStringLiteral("Add"));
    EXPECT_TRUE(at(QStringLiteral("goal-blueprint-pad-date-health"))->findChildren<QWidget*>().isEmpty());
    // The note belongs to the short tab, which is not the one selected at the start.
    EXPECT_FALSE(at(QStringLiteral("goal-blueprint-short-tab-note")));
}

TEST(MatrixChinese, AddButtonReadsPlus) {
    // TEST_F can only default-construct its fixture, which would give English. This local subclass
    // passes Chinese instead, and it needs the empty TestBody because that function is pure
    // virtual in the gtest base class.
    struct Zh : MatrixTest {
        Zh() : MatrixTest(AppLocalizations::zh()) {}
        void TestBody() override {}
    } t;
    EXPECT_EQ(t.at<QAbstractButton>(QStringLiteral("goal-blueprint-add-health-ultimate"))->text(), QStringLiteral("+"));
}

TEST_F(MatrixTest, RenameCommitsOnlyAChangedTrimmedTitle) {
    const struct {
        // An unchanged title and a blank one must both close the editor silently, while "  New "
        // is committed as "New". The matrix data is never updated, so every round opens with the
        // same title.
        const char* text;
        std::vector<std::string> calls;
    } cases[] = {{"Own a house", {}}, {"   ", {}}, {"  New ", {"rename b1 New"}}};
    for (const auto& c : cases) {
        calls.clear();
        tapTitle("b1");
        auto* e = editor(QStringLiteral("goal-blueprint-inline-b1"));
        ASSERT_TRUE(e);
        EXPECT_EQ(e->text(), QStringLiteral("Own a house"));
        type(e, QString::fromUtf8(c.text));
        key(e, Qt::Key_Return);
        EXPECT_EQ(calls, c.calls) << c.text;
        // Return closes the editor even when there was nothing to commit.
        EXPECT_FALSE(editor(QStringLiteral("goal-blueprint-inline-b1")));
    }
    // Escape cancels; the focus loss that follows finds nothing open.
    calls.clear();
    tapTitle("b1");
    auto* e = editor(QStringLiteral("goal-blueprint-inline-b1"));
    type(e, QStringLiteral("Other"));
    key(e, Qt::Key_Escape);
    EXPECT_TRUE(calls.empty());
}

TEST_F(MatrixTest, EnterWhileComposingNeitherRenamesNorCreates) {
    tapTitle("b1");
    auto* e = editor(QStringLiteral("goal-blueprint-inline-b1"));
    type(e, QStringLiteral("House"));
    // An event with preedit text puts the field into composition, as an input method does while a
    // word is still being chosen. Return then belongs to the input method and must not submit the
    // title.
    QInputMethodEvent composing(QStringLiteral("fang"), {});
    QCoreApplication::sendEvent(e, &composing);
    key(e, Qt::Key_Return);
    EXPECT_TRUE(calls.empty());
    // The same pointer shows that the editor stayed open and was not rebuilt, which would have
    // lost the composition.
    ASSERT_EQ(editor(QStringLiteral("goal-blueprint-inline-b1")), e);
    // This event has no preedit text, so it ends the composition, and its commit string goes in at
    // the cursor behind "House". The next Return is an ordinary one and submits.
    QInputMethodEvent commit;
    commit.setCommitString(QStringLiteral("房"));
    QCoreApplication::sendEvent(e, &commit);
    key(e, Qt::Key_Return);
    EXPECT_EQ(calls, std::vector<std::string>{"rename b1 House房"});

    calls.clear();
    click(matrix, QStringLiteral("goal-blueprint-add-career-ultimate"));
    auto* c = editor(QStringLiteral("goal-blueprint-inline-create-career-ultimate"));
    ASSERT_TRUE(c);
    type(c, QStringLiteral("Write"));
    // The create field has its own commit path, so it gets the same composing event as the rename
    // field.
    QCoreApplication::sendEvent(c, &composing);
    key(c, Qt::Key_Return);
    EXPECT_TRUE(calls.empty());
}

// The two kinds of edit end differently when the user moves away: text typed for a new goal is
// kept, while a half-finished rename is dropped.
TEST_F(MatrixTest, FocusLossAndTabSwitchCommitCreatesButDropRenames) {
    click(matrix, QStringLiteral("goal-blueprint-add-career-ultimate"));
    type(editor(QStringLiteral("goal-blueprint-inline-create-career-ultimate")), QStringLiteral(" Write "));
    // Opening a rename takes the focus from the create field, which commits first.
    tapTitle("b2");
    EXPECT_EQ(calls, std::vector<std::string>{"create career ultimate Write"});
    ASSERT_TRUE(editor(QStringLiteral("goal-blueprint-inline-b2")));
    type(editor(QStringLiteral("goal-blueprint-inline-b2")), QStringLiteral("Lecture"));
    click(matrix, QStringLiteral("goal-blueprint-tab-long"));
    // The count still stands at the one create from before, so "Lecture" was not committed when
    // the tab changed.
    EXPECT_EQ(calls.size(), 1u);
    EXPECT_EQ(matrix->selectedHorizon(), GoalHorizon::long_);

    calls.clear();
    click(matrix, QStringLiteral("goal-blueprint-add-health-long"));
    type(editor(QStringLiteral("goal-blueprint-inline-create-health-long")), QStringLiteral("Sleep"));
    click(matrix, QStringLiteral("goal-blueprint-tab-short"));
    // The new goal goes to the horizon whose cell it was typed in, long, and not to the short tab
    // that was just clicked.
    EXPECT_EQ(calls, std::vector<std::string>{"create health long Sleep"});
    EXPECT_TRUE(at(QStringLiteral("goal-blueprint-short-tab-note")));

    // A blank create commits nothing on focus loss.
    calls.clear();
    click(matrix, QStringLiteral("goal-blueprint-add-health-short"));
    auto* e = editor(QStringLiteral("goal-blueprint-inline-create-health-short"));
    type(e, QStringLiteral("  "));
    e->clearFocus();
    settle();
    EXPECT_TRUE(calls.empty());
    EXPECT_FALSE(editor(QStringLiteral("goal-blueprint-inline-create-health-short")));
}

TEST_F(MatrixTest, YearlyGoalOnTheShortTabOffersOnlyTickRenameAndExpand) {
    click(matrix, QStringLiteral("goal-blueprint-tab-short"));
    // The blueprint goal in the same cell does have a split button, so the missing ones below are
    // due to the kind of goal and not to the tab.
    EXPECT_TRUE(at(QStringLiteral("goal-blueprint-split-b4")));
    for (const char* prefix : {"goal-blueprint-split-", "goal-blueprint-delete-", "goal-blueprint-period-tap-"})
        EXPECT_FALSE(at(QLatin1String(prefix) + QStringLiteral("y1"))) << prefix;
    // A yearly goal's period can be read here, though there is no tap target to change it.
    EXPECT_EQ(periodText("y1"), QStringLiteral("2025-01-01 ~ 2025-12-31"));

    auto* tick = at<LedgerCheckbox>(QStringLiteral("goal-blueprint-done-y1"));
    QTest::mouseClick(tick, Qt::LeftButton, {}, tick->rect().center());
    settle();
    tapTitle("y1");
    type(editor(QStringLiteral("goal-blueprint-inline-y1")), QStringLiteral("Run 1200 km"));
    key(editor(QStringLiteral("goal-blueprint-inline-y1")), Qt::Key_Return);
    EXPECT_EQ(calls, (std::vector<std::string>{"done y1 true", "rename y1 Run 1200 km"}));

    auto* cell = at(QStringLiteral("goal-blueprint-cell-y1"));
    // A point near the right edge lies beside the title, so the click expands the goal rather than
    // opening a rename.
    QTest::mouseClick(cell, Qt::LeftButton, {}, QPoint(cell->width() - 2, cell->height() / 2));
    settle();
    EXPECT_TRUE(matrix->isExpanded("y1"));
    // Expanding is allowed, but the button for the full editor is left out for a yearly goal.
    EXPECT_FALSE(at(QStringLiteral("goal-blueprint-edit-full-y1")));
}

TEST_F(MatrixTest, ExpandedBlueprintGoalShowsKeywordsWeeklyChildrenAndSettings) {
    auto* cell = at(QStringLiteral("goal-blueprint-cell-b1"));
    QTest::mouseClick(cell, Qt::LeftButton, {}, QPoint(cell->width() - 2, cell->height() / 2));
    settle();
    ASSERT_TRUE(matrix->isExpanded("b1"));
    // The child comes from the index passed to setData, and its title is prefixed with the name of
    // its kind.
    EXPECT_EQ(at<ShellLabel>(QStringLiteral("goal-blueprint-child-w1"))->text(), QStringLiteral("Weekly goal Stretch"));
    click(matrix, QStringLiteral("goal-blueprint-edit-full-b1"));
    click(matrix, QStringLiteral("goal-blueprint-split-b1"));
    click(matrix, QStringLiteral("goal-blueprint-delete-b2"));
    auto* period = at(QStringLiteral("goal-blueprint-period-tap-b1"));
    QTest::mouseClick(period, Qt::LeftButton, {}, period->rect().center());
    // The goal has no dates, so the period callback receives a start of 0 and no end.
    EXPECT_EQ(calls, (std::vector<std::string>{"edit b1", "split b1", "delete b2", "period b1 0 none"}));
}

// Goals without dates show a dash in place of an empty cell. The done line depends on the status
// alone: b3 is done but has no date to show, and b4, being open, has no such line.
TEST_F(MatrixTest, DatesCellTexts) {
    click(matrix, QStringLiteral("goal-blueprint-tab-short"));
    EXPECT_EQ(periodText("b4"), QStringLiteral("—"));
    EXPECT_EQ(at<ShellLabel>(QStringLiteral("goal-blueprint-done-on-b3"))->text(), QStringLiteral("Done: —"));
    EXPECT_FALSE(at(QStringLiteral("goal-blueprint-done-on-b4")));
}

TEST(BlueprintPeriodText, LocalForBlueprintGoalsUtcForOthers) {
    // One zone on each side of UTC is needed. Read as local time, the start would fall on
    // 2024-12-31 in New York and the end on 2026-01-01 in Shanghai, so a local reading would fail
    // in either zone.
    for (const char* zone : {"Asia/Shanghai", "America/New_York"}) {
        LocalZone tz(zone);
        GoalRow yearly = goal("y", "y", GoalKind::yearly);
        yearly.periodStart = kYearStart;
        yearly.periodEnd = kYearEnd;
        EXPECT_EQ(blueprintPeriodText(yearly), QStringLiteral("2025-01-01 ~ 2025-12-31")) << zone;
    }
    ShanghaiTime tz;
    GoalRow g = goal("b", "b");
    g.periodStart = kYearStart; // 08:00 in Shanghai
    EXPECT_EQ(blueprintPeriodText(g), QStringLiteral("2025-01-01 ~ —"));
    // An end of 0 counts as no end, just like an unset one.
    g.periodEnd = 0;
    EXPECT_EQ(blueprintPeriodText(g), QStringLiteral("2025-01-01 ~ —"));
    // With neither start nor end left, the due date is shown by itself. It uses local time too, so
    // the last UTC millisecond of 2025 reads as the first day of 2026.
    g.periodStart = 0;
    g.dueDate = kYearEnd; // 2026-01-01 07:59 in Shanghai
    EXPECT_EQ(blueprintPeriodText(g), QStringLiteral("2026-01-01"));
}

TEST_F(MatrixTest, TabStripScalesDownAsAWholeWhenNarrow) {
    auto tabWidths = [this] {
        std::vector<int> out;
        for (const char* h : {"ultimate", "long", "mid", "short"})
            out.push_back(at(QStringLiteral("goal-blueprint-tab-") + h)->width());
        return out;
    };
    const std::vector<int> wide = tabWidths();
    auto* strip = at(QStringLiteral("goal-blueprint-tab-strip"));
    int natural = 0;
    for (int w : wide) natural += w;
    // There must be room to spare at first, or the widths measured above would already be scaled
    // and could not serve as the natural ones.
    ASSERT_LT(natural, strip->width());

    matrix->setFixedWidth(natural / 2);
    settle();
    ASSERT_LE(strip->width(), natural / 2);
    const std::vector<int> narrow = tabWidths();
    auto* last = at(QStringLiteral("goal-blueprint-tab-short"));
    EXPECT_LE(last->geometry().right(), strip->width());
    // Every tab has to shrink by the same factor as the strip. With a natural width of 400 and a
    // strip of 200, a 100 px tab may end up between 45 and 55 px; the tolerance covers rounding to
    // whole pixels.
    for (std::size_t i = 0; i < wide.size(); ++i)
        EXPECT_NEAR(double(narrow[i]) / wide[i], double(strip->width()) / natural, 0.05) << i;
}

TEST_F(MatrixTest, CellsDrawTheRulesBetweenRowsAndColumns) {
    const QColor line = ThemeTokens::of(matrix).line;
    auto* first = at(QStringLiteral("goal-blueprint-pad-goal-career"));
    auto* second = at(QStringLiteral("goal-blueprint-pad-goal-health"));
    auto* domain = at(QStringLiteral("goal-blueprint-pad-domain-health"));
    const QImage image = matrix->grab().toImage();
    // Takes a point in a pad's own coordinates and looks it up in the grab of the whole matrix.
    auto pixel = [&](QWidget* pad, QPoint p) { return image.pixelColor(pad->mapTo(matrix, p)); };
    // The rule lies in the top pixel row of the lower pad, so it is sampled at y = 0, halfway
    // along to stay clear of the crossing rules.
    EXPECT_EQ(pixel(second, QPoint(second->width() / 2, 0)), line);  // between the rows
    EXPECT_EQ(pixel(domain, QPoint(domain->width() / 2, 0)), line);
    EXPECT_EQ(pixel(first, QPoint(0, first->height() / 2)), line);   // between the columns
    EXPECT_NE(pixel(domain, QPoint(0, domain->height() / 2)), line); // none left of the table
}

TEST_F(MatrixTest, AClickBesideTheTitleExpandsAndOneOnItsWordsRenames) {
    // To the widget under the pointer, as a real click goes; what it ignores goes on to its parents.
    const auto clickAt = [this](QWidget* w, QPoint p) {
        const QPoint inWindow = w->mapTo(&window.window, p);
        // Finds the deepest visible child at that point. Sending the click straight to the cell
        // would skip a title widget lying over it, and with it the question of which of the two
        // reacts.
        QWidget* under = window.window.childAt(inWindow);
        ASSERT_TRUE(under);
        QTest::mouseClick(under, Qt::LeftButton, {}, under->mapFrom(&window.window, inWindow));
        settle();
    };
    auto* cell = at(QStringLiteral("goal-blueprint-cell-b1"));
    ASSERT_TRUE(cell);
    // One point is near the right edge at mid height, the other near the top edge at mid width;
    // both are inside the cell but off the words.
    for (const QPoint p : {QPoint(cell->width() - 6, cell->height() / 2), QPoint(cell->width() / 2, 2)}) {
        // The cell is looked up by name before each click, so the test does not depend on the same
        // widget surviving an expand or collapse.
        clickAt(at(QStringLiteral("goal-blueprint-cell-b1")), p);
        EXPECT_FALSE(editor(QStringLiteral("goal-blueprint-inline-b1"))) << p.x() << "," << p.y();
        EXPECT_TRUE(matrix->isExpanded("b1")) << p.x() << "," << p.y();
        // The full editor is within reach of the expanded goal.
        EXPECT_TRUE(at(QStringLiteral("goal-blueprint-edit-full-b1")));
        // The second click collapses the goal again, which also gives the next point a collapsed
        // cell to start from.
        clickAt(at(QStringLiteral("goal-blueprint-cell-b1")), p);
        EXPECT_FALSE(matrix->isExpanded("b1"));
    }
    auto* title = at<GoalTextTap>(QStringLiteral("goal-blueprint-goal-text-b1"));
    ASSERT_TRUE(title);
    // Aims at the middle of the painted words, since the widget holding them can be wider than its
    // text.
    clickAt(title, title->textBounds().center());
    EXPECT_TRUE(editor(QStringLiteral("goal-blueprint-inline-b1")));
    EXPECT_FALSE(matrix->isExpanded("b1"));
}
