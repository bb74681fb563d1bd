// The day grid over a real database: tiles, right-click scheduling, drops and their writes.
#include "apps/desktop/src/state/LearningProviders.h"
#include "apps/desktop/src/foundation/controls/LedgerCheckbox.h"
#include "apps/desktop/src/foundation/controls/PriorityHoverBubble.h"
#include "apps/desktop/src/features/today/DayGridDrag.h"
#include "apps/desktop/src/features/today/DayGridHandle.h"
#include "apps/desktop/src/features/today/SlotHoverCard.h"
#include "apps/desktop/src/features/today/SlotTitleDialog.h"
#include "apps/desktop/tests/DayGridTestSupport.h"

#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPaintEvent>
#include <QScreen>
#include <QScrollArea>
#include <QVBoxLayout>

#include <gtest/gtest.h>

using namespace zp;
using namespace zp::test;

namespace {

// Valid while the window starts at 06:00; after a test overrides the window, it no longer matches
// the rows. A tile's top is this plus 2, so an image dropped at rowTop(9) + 2 means exactly 09:00.
constexpr double rowTop(int hour) { return (hour - 6) * 44.0; }

using Range = std::pair<std::int64_t, std::int64_t>;

// A range dialog's answer with both trailing flags off; the tests that want a reminder build the
// range themselves and set the first flag.
SlotRange rangeOf(int start, int end) { return SlotRange{start, end, false, false}; }

} // namespace

// 570–675 is 09:30–11:15, which touches three hour rows. The head keeps the plain entry name;
// later tiles add -seg- and the row's index from the top of the window, so with a 06:00 start the
// 10 and 11 rows are 4 and 5. The same index ends the arrow names.
TEST(DayGridTiles, AnEntryAcrossRowsGetsOneTilePerRowWithArrowsAndOnlyTheHeadLive) {
    GridFixture f;
    const std::string id = f.add(570, 675, "Long read");
    f.show();
    auto* head = f.tile("day-grid-entry-" + id);
    auto* middle = f.tile("day-grid-entry-" + id + "-seg-4");
    auto* last = f.tile("day-grid-entry-" + id + "-seg-5");
    ASSERT_TRUE(head && middle && last);
    EXPECT_EQ(f.grid->tiles().size(), 3u);
    EXPECT_TRUE(head->isHead());
    EXPECT_FALSE(middle->isHead());
    // tickBox() builds the head's widgets if it has none yet; a tile that is not the head answers
    // null.
    EXPECT_NE(head->tickBox(), nullptr);
    EXPECT_EQ(middle->tickBox(), nullptr);
    EXPECT_EQ(last->tickBox(), nullptr);
    const QString sid = QString::fromStdString(id);
    EXPECT_NE(head->findChild<QWidget*>("day-grid-continue-down-" + sid + "-3"), nullptr);
    EXPECT_EQ(head->findChild<QWidget*>("day-grid-continue-up-" + sid + "-3"), nullptr);
    EXPECT_NE(middle->findChild<QWidget*>("day-grid-continue-up-" + sid + "-4"), nullptr);
    EXPECT_NE(middle->findChild<QWidget*>("day-grid-continue-down-" + sid + "-4"), nullptr);
    EXPECT_NE(last->findChild<QWidget*>("day-grid-continue-up-" + sid + "-5"), nullptr);
    EXPECT_EQ(last->findChild<QWidget*>("day-grid-continue-down-" + sid + "-5"), nullptr);
    // The head starts at 09:30 in the 09 row: half the width in, minute-precise.
    const double w = f.grid->gridWidth();
    EXPECT_NEAR(head->geometry().left(), w / 2 + 2, 1);
    EXPECT_NEAR(head->geometry().top(), rowTop(9) + 2, 1);
}

TEST(DayGridTiles, TilesAreKeptAcrossRefreshesAndHoverSurvives) {
    GridFixture f;
    const std::string a = f.add(600, 660, "A");
    const std::string b = f.add(720, 780, "B");
    f.show();
    // The pointer is kept on purpose: identity after the refresh shows that the tile was reused
    // and not replaced by an equal one.
    DayGridTile* tileA = f.tile("day-grid-entry-" + a);
    f.grid->setHovered(a);
    // Written through the repository, past the controller; the grid picks the change up by itself
    // while settle runs.
    f.repos().planItem.setTitle(a, "A2");
    settle();
    EXPECT_EQ(f.tile("day-grid-entry-" + a), tileA) << "updated, not rebuilt";
    EXPECT_EQ(tileA->segment().entry.title, "A2");
    EXPECT_EQ(f.grid->hoveredId(), a);
    // A late leave of A after entering B leaves B hovered.
    f.grid->setHovered(b);
    // The second argument names the tile being left. The hover is cleared only if that entry is
    // still the hovered one, because enter and leave events can arrive in either order.
    f.grid->setHovered(std::nullopt, a);
    EXPECT_EQ(f.grid->hoveredId(), b);
    f.grid->setHovered(std::nullopt, b);
    EXPECT_FALSE(f.grid->hoveredId().has_value());
}

TEST(DayGridTiles, TheTickBoxWritesTheTodoOrTheStatus) {
    GridFixture f;
    const std::string todoId = f.repos().todo.create("Report");
    const Todo todo = f.todo(todoId);
    // createFromTodo marks the to-do done and leaves the plan item pending, so the two states
    // differ from the start and each click below shows which one was written.
    const std::string fromTodo = f.store().createFromTodo(GridFixture::day, 600, 660, -1, GridFixture::day, todo);
    const std::string manual = f.add(720, 780, "Manual");
    f.show();
    auto* todoTick = f.tile("day-grid-entry-" + fromTodo)->tickBox();
    auto* manualTick = f.tile("day-grid-entry-" + manual)->tickBox();
    EXPECT_TRUE(todoTick->value()) << "the store completes the to-do at once";
    EXPECT_FALSE(manualTick->value());

    QTest::mouseClick(todoTick, Qt::LeftButton);
    settle();
    EXPECT_EQ(f.todo(todoId).status, TodoStatus::open);
    EXPECT_EQ(f.row(fromTodo).status, "pending") << "the plan status stays";
    EXPECT_FALSE(f.tile("day-grid-entry-" + fromTodo)->tickBox()->value());

    QTest::mouseClick(manualTick, Qt::LeftButton);
    settle();
    EXPECT_EQ(f.row(manual).status, "done");
    EXPECT_TRUE(f.tile("day-grid-entry-" + manual)->tickBox()->value());

    // With the to-do gone the box shows and writes the item's own status.
    f.repos().todo.softDelete(todoId);
    // Makes the tile read the pool again without the deleted to-do. From here the box follows the
    // plan status, which is still pending, and the next click writes that status.
    f.container->invalidate(todoPoolWithDoneProvider);
    settle();
    EXPECT_FALSE(f.tile("day-grid-entry-" + fromTodo)->tickBox()->value());
    QTest::mouseClick(f.tile("day-grid-entry-" + fromTodo)->tickBox(), Qt::LeftButton);
    settle();
    EXPECT_EQ(f.row(fromTodo).status, "done");
}

TEST(DayGridTiles, OnAFutureDayTheBoxIsDisabledAndTheBadgeStillRegrades) {
    GridFixture f;
    const std::string id =
        f.store().createManual("2025-06-05", 600, 660, -1, "Later", GridFixture::day);
    f.repos().planItem.setQuadrant(id, Quadrant::q4);
    f.container->set(selectedDateProvider, std::string("2025-06-05"));
    f.show("2025-06-05");
    auto* tile = f.tile("day-grid-entry-" + id);
    ASSERT_NE(tile, nullptr);
    EXPECT_FALSE(tile->tickBox()->isActive());
    // Called past the disabled box: the controller itself must refuse a tick on a future day,
    // since the box is not its only caller.
    f.controller().toggleStatus(id);
    EXPECT_EQ(f.row(id).status, "pending");
    ASSERT_TRUE(tile->badge()->isVisible());
    // Unlike the status, the quadrant may be written ahead of its day. It is stored as text, so q1
    // reads back as Q1.
    f.controller().setQuadrant(id, Quadrant::q1);
    EXPECT_EQ(f.row(id).quadrant, std::optional<std::string>("Q1"));
}

// A tile makes its badge only once its entry has a quadrant; the badge then takes its place
// between the box and the title, and hides again when the quadrant goes.
TEST(DayGridTiles, TheBadgeComesWithTheFirstQuadrantInItsPlace) {
    GridFixture f;
    const std::string id = f.add(600, 660, "Plain");
    f.show();
    auto* tile = f.tile("day-grid-entry-" + id);
    ASSERT_NE(tile, nullptr);
    // badge() answers null for an entry that has had no quadrant, so callers must check it.
    EXPECT_EQ(tile->badge(), nullptr);
    // The title's left edge without a badge, the position it must return to when the quadrant is
    // removed.
    const int titleLeft = tile->titleLabel()->geometry().left();

    f.controller().setQuadrant(id, Quadrant::q2);
    settle();
    ASSERT_EQ(f.tile("day-grid-entry-" + id), tile);
    ASSERT_NE(tile->badge(), nullptr);
    EXPECT_TRUE(tile->badge()->isVisible());
    const QRect tick = tile->tickBox()->geometry(), badge = tile->badge()->geometry();
    EXPECT_GE(badge.left(), tick.right());
    EXPECT_LE(badge.right(), tile->titleLabel()->geometry().left());
    EXPECT_GT(tile->titleLabel()->geometry().left(), titleLeft);

    f.repos().planItem.setQuadrant(id, std::nullopt);
    settle();
    // The badge is hidden and not deleted, so from here badge() no longer tells whether the entry
    // has a quadrant.
    EXPECT_FALSE(tile->badge()->isVisible());
    EXPECT_EQ(tile->titleLabel()->geometry().left(), titleLeft);
}

TEST(DayGridTiles, ATileWithAnotherDrawnInsideItHidesItsTitle) {
    GridFixture f;
    for (int i = 0; i < 3; ++i) f.add(600, 660, "lane" + std::to_string(i));
    // The three hour-long entries fill the lanes, so 10:05–10:10 finds none free and is drawn
    // inside one of them.
    f.add(605, 610, "inner");
    f.show();
    const auto layout = f.controller().layout();
    ASSERT_EQ(layout->containedIn.size(), 1u);
    // containedIn holds indexes into layout->segments; its one value is the tile that carries the
    // inner one.
    const SlotSegment& container = layout->segments[layout->containedIn.begin()->second];
    // The inner tile starts in the container's own column: no room before it (0 − 33 − 6 < 8).
    EXPECT_EQ(layout->titleLimitOf(container, f.grid->gridWidth()), std::optional<double>(0));
    auto* tile = f.tile("day-grid-entry-" + container.entry.id);
    ASSERT_NE(tile, nullptr);
    // Zero and no value mean different things: 0 hides the title, an empty optional sets no limit
    // on it.
    EXPECT_EQ(tile->titleWidth(), std::optional<int>(0));
    EXPECT_FALSE(tile->titleLabel()->isVisible());
    EXPECT_TRUE(tile->tickBox()->isVisible());
    // The others keep their titles.
    for (DayGridTile* t : f.grid->tiles())
        if (t != tile && t->isHead()) {
            EXPECT_FALSE(t->titleWidth().has_value());
        }
}

// An idle head draws its box, badge and title itself; the widgets it makes when the pointer or
// the focus comes sit where those were drawn and look the same, in both themes.
TEST(DayGridTiles, AnIdleHeadDrawsWhatItsWidgetsWillShow) {
    struct Case {
        const char* name;
        bool dark;
        bool done;
        std::optional<Quadrant> quadrant;
        bool future;
        const char* title = "Reading notes";
    };
    for (const Case& c : {Case{"plain", false, false, std::nullopt, false},
                          Case{"done and graded", false, true, Quadrant::q1, false},
                          Case{"dark, graded", true, false, Quadrant::q3, false},
                          Case{"dark, done", true, true, std::nullopt, false},
                          Case{"future, graded", false, false, Quadrant::q2, true},
                          Case{"chinese title", false, false, Quadrant::q1, false, "深度工作：写第四章的提纲和笔记"},
                          Case{"dark, chinese title", true, true, std::nullopt, false, "读书笔记"}}) {
        SCOPED_TRACE(c.name);
        GridFixture f(AppLocalizations::zh(), c.dark);
        const std::string date = c.future ? "2025-06-05" : GridFixture::day;
        // The window's first focus lands on the first tile.
        f.store().createManual(date, 420, 450, -1, "first", GridFixture::day);
        const std::string id = f.store().createManual(date, 600, 660, -1, c.title, GridFixture::day);
        if (c.quadrant) f.repos().planItem.setQuadrant(id, *c.quadrant);
        f.container->set(selectedDateProvider, date);
        f.show(date);
        // Done is set after the grid is shown, through the controller, so the idle tile has to
        // redraw the box it paints itself.
        if (c.done) f.controller().toggleStatus(id);
        settle();
        DayGridTile* tile = f.tile("day-grid-entry-" + id);
        ASSERT_NE(tile, nullptr);
        // The comparison means nothing if the tile already has widgets, so this stops the test.
        // The picture has to be taken before tickBox() is called, because that call builds them.
        ASSERT_FALSE(tile->hasWidgets());
        EXPECT_EQ(tile->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly).size(), 0);
        const QImage drawn = tile->grab().toImage();

        ASSERT_NE(tile->tickBox(), nullptr);
        settle();
        EXPECT_EQ(tile->tickBox()->geometry(), tile->tickRect());
        EXPECT_EQ(tile->tickBox()->value(), c.done);
        EXPECT_EQ(tile->tickBox()->isActive(), !c.future);
        EXPECT_EQ(tile->titleLabel()->geometry(), tile->titleRect());
        EXPECT_EQ(tile->badge() != nullptr, c.quadrant.has_value());
        if (c.quadrant) EXPECT_EQ(tile->badge()->geometry(), tile->badgeRect());
        // Pixel for pixel: a shift of one pixel or another shade between the drawn and the real
        // widgets fails here.
        EXPECT_EQ(tile->grab().toImage(), drawn);
    }
}

// Several entries of one to-do: a tick on one shows on every tile of that to-do, also on the
// tiles that are only drawn (no widgets of their own yet).
TEST(DayGridTiles, ATickShowsOnEveryTileOfItsTodoAtOnce) {
    GridFixture f;
    const std::string todoId = f.repos().todo.create("Report");
    const Todo todo = f.todo(todoId);
    std::vector<std::string> ids;
    // 700 is 11:40–12:10, so the second entry crosses into the 12 row; the names used below,
    // without a suffix, pick the heads.
    for (int start : {600, 700, 800})
        ids.push_back(f.store().createFromTodo(GridFixture::day, start, start + 30, -1, GridFixture::day, todo));
    f.show();
    // Starts at 1 because the window's first focus gives the first head its widgets.
    for (std::size_t i = 1; i < ids.size(); ++i) ASSERT_FALSE(f.tile("day-grid-entry-" + ids[i])->hasWidgets());
    // Taken while the to-do is still done, before the click reopens it.
    const QImage doneFace = f.tile("day-grid-entry-" + ids[1])->grab().toImage();

    QTest::mouseClick(f.tile("day-grid-entry-" + ids[0])->tickBox(), Qt::LeftButton);
    settle();
    ASSERT_EQ(f.todo(todoId).status, TodoStatus::open);
    for (std::size_t i = 1; i < ids.size(); ++i) {
        SCOPED_TRACE(i);
        DayGridTile* tile = f.tile("day-grid-entry-" + ids[i]);
        ASSERT_FALSE(tile->hasWidgets());
        const QImage drawn = tile->grab().toImage();
        EXPECT_NE(drawn, doneFace) << "the drawn tile still shows the to-do done";
        // tickBox() builds the widgets, so it comes after the picture of the drawn face; the last
        // check then compares that picture with the tile once real widgets are in place.
        EXPECT_FALSE(tile->tickBox()->value());
        settle();
        EXPECT_EQ(tile->grab().toImage(), drawn);
    }
}

// A day of many entries makes one widget per tile; the pointer and the focus bring a head its
// box, badge and title, and the hovered entry its grips.
TEST(DayGridTiles, AnIdleDayMakesOneWidgetPerTile) {
    GridFixture f;
    std::vector<std::string> ids;
    // Twelve hours of three lanes, starting at :00, :05 and :10 and ending at :40. No entry leaves
    // its row, so there are as many tiles as entries: 36.
    for (int hour = 7; hour < 19; ++hour)
        for (int lane = 0; lane < 3; ++lane) ids.push_back(f.add(hour * 60 + lane * 5, hour * 60 + 40));
    f.show();
    const auto tiles = f.grid->tiles();
    ASSERT_EQ(tiles.size(), ids.size());
    // Only the head the window's first focus landed on has widgets of its own, and no entry
    // has grips.
    for (DayGridTile* t : tiles)
        if (!t->hasFocus()) EXPECT_TRUE(t->findChildren<QWidget*>().isEmpty()) << t->objectName().toStdString();
    EXPECT_TRUE(f.grid->area()->findChildren<DayGridHandle*>().isEmpty());

    // ids[4] is the second lane of the 08 row, 08:05–08:40; ids[5] is its neighbour in the same
    // row and must get no grips.
    DayGridTile* hovered = f.tile("day-grid-entry-" + ids[4]);
    QTest::mouseMove(hovered, QPoint(hovered->width() / 2, hovered->height() / 2));
    settle();
    EXPECT_TRUE(hovered->hasWidgets());
    EXPECT_EQ(f.grid->hoveredId(), std::optional<std::string>(ids[4]));
    EXPECT_NE(f.grid->handle("day-grid-edge-handle-start-" + QString::fromStdString(ids[4])), nullptr);
    EXPECT_EQ(f.grid->handle("day-grid-edge-handle-start-" + QString::fromStdString(ids[5])), nullptr);

    // The focus brings the widgets at once, without a settle, and not to the neighbour: ids[10] is
    // in the same row.
    DayGridTile* focused = f.tile("day-grid-entry-" + ids[9]);
    focused->setFocus(Qt::TabFocusReason);
    EXPECT_TRUE(focused->hasWidgets());
    EXPECT_FALSE(f.tile("day-grid-entry-" + ids[10])->hasWidgets());
}

namespace {

// Counts the paint events each widget gets, and where a layer was asked to paint.
struct PaintLog : QObject {
    std::map<QObject*, int> events;
    // In each widget's own coordinates, added up over its paints; the reader has to translate them
    // before comparing.
    std::map<QObject*, QRegion> regions;
    void watch(QWidget* w) { w->installEventFilter(this); }
    // Returning false lets the event go on, so watching does not change what is painted.
    bool eventFilter(QObject* o, QEvent* e) override {
        if (e->type() == QEvent::Paint) {
            ++events[o];
            regions[o] += static_cast<QPaintEvent*>(e)->region();
        }
        return false;
    }
};

} // namespace

// A tick changes the face of its own tiles only: no other tile, nor the grid under them, is
// painted again, though the day is read again.
TEST(DayGridTiles, ATickRepaintsOnlyTheTilesOfItsEntry) {
    GridFixture f;
    // Takes the window's first focus, so the long entry is ticked without a focus change of its
    // own.
    f.add(420, 450, "first");
    const std::string id = f.add(570, 675, "Long read");
    std::vector<std::string> others;
    for (int hour = 12; hour < 16; ++hour)
        for (int lane = 0; lane < 3; ++lane) others.push_back(f.add(hour * 60 + lane * 5, hour * 60 + 40));
    f.show();
    // Lets the first paints finish; the log starts empty and counts what the tick causes.
    settle();
    PaintLog log;
    std::vector<DayGridTile*> own, rest;
    for (DayGridTile* t : f.grid->tiles()) {
        log.watch(t);
        (t->segment().entry.id == id ? own : rest).push_back(t);
    }
    ASSERT_EQ(own.size(), 3u);
    QRegion ownArea;
    for (DayGridTile* t : own) ownArea += t->geometry();
    // Direct children of the area that are not tiles are watched too; they may be painted again,
    // but only where the ticked tiles lie.
    for (QWidget* layer : f.grid->area()->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
        if (!qobject_cast<DayGridTile*>(layer)) log.watch(layer);
    log.watch(f.grid->area());

    f.controller().toggleStatus(id);
    settle();
    ASSERT_EQ(f.row(id).status, "done");
    for (DayGridTile* t : own) EXPECT_GE(log.events[t], 1) << t->objectName().toStdString();
    // operator[] adds a zero for a tile that was not painted, so a missing entry counts as no
    // paint.
    for (DayGridTile* t : rest) EXPECT_EQ(log.events[t], 0) << t->objectName().toStdString();
    for (const auto& [widget, region] : log.regions) {
        auto* w = static_cast<QWidget*>(widget);
        // Tiles are judged by their counts above; the region check is for the layers and the area
        // itself.
        if (qobject_cast<DayGridTile*>(w)) continue;
        const QRegion inArea = region.translated(w->mapTo(f.grid->area(), QPoint()));
        EXPECT_TRUE((inArea - ownArea).isEmpty()) << w->objectName().toStdString() << " painted beyond the ticked tiles";
    }
}

// A write to one entry reads the whole day again, but only that entry's tiles are handed their
// segment again; every other tile stays the same object with the same face and card.
TEST(DayGridTiles, ARowChangeSetsOnlyTheTilesOfItsEntry) {
    GridFixture f;
    const std::string ticked = f.add(570, 675, "Long read");
    const std::string ranked = f.add(420, 450, "first");
    for (int hour = 12; hour < 16; ++hour)
        for (int lane = 0; lane < 3; ++lane) f.add(hour * 60 + lane * 5, hour * 60 + 40);
    f.show();
    settle();
    const std::vector<DayGridTile*> before = f.grid->tiles();
    const QString levelBefore = f.tile("day-grid-entry-" + ranked)->hoverCard()->content().levelLabel;
    std::map<DayGridTile*, QImage> faces;
    for (DayGridTile* t : before) faces[t] = t->grab().toImage();
    // Counts the entry's tiles in the list taken at the start: 3 for 09:30–11:15 and 1 for
    // 07:00–07:30. These are the numbers of tiles the last sync may set.
    auto tilesOf = [&](const std::string& id) {
        std::size_t n = 0;
        for (DayGridTile* t : before) n += t->segment().entry.id == id;
        return n;
    };

    f.controller().toggleStatus(ticked);
    settle();
    ASSERT_EQ(f.row(ticked).status, "done");
    EXPECT_EQ(f.grid->tilesSetLastSync(), tilesOf(ticked));
    EXPECT_TRUE(f.tile("day-grid-entry-" + ticked)->tickBox()->value());
    // The layout kept over the tick is the one the day would be laid out in afresh.
    const SlotLayout fresh = layoutSlots(f.controller().window(), f.controller().entries());
    const auto& kept = f.controller().layout()->segments;
    ASSERT_EQ(kept.size(), fresh.segments.size());
    for (std::size_t i = 0; i < kept.size(); ++i) {
        EXPECT_EQ(toText(kept[i]), toText(fresh.segments[i]));
        // The entries are compared too, so a layout kept with the old status inside would fail.
        EXPECT_EQ(kept[i].entry, fresh.segments[i].entry) << toText(kept[i]);
    }

    // The entry with a new quadrant shows its badge; the ticked one keeps its tick.
    f.controller().setQuadrant(ranked, Quadrant::q1);
    settle();
    EXPECT_EQ(f.grid->tilesSetLastSync(), tilesOf(ranked));
    DayGridTile* rankedHead = f.tile("day-grid-entry-" + ranked);
    EXPECT_FALSE(rankedHead->badgeRect().isEmpty());
    EXPECT_NE(rankedHead->hoverCard()->content().levelLabel, levelBefore);
    EXPECT_TRUE(f.tile("day-grid-entry-" + ticked)->tickBox()->value());

    // Same pointers in the same order: after two writes no tile was rebuilt or moved in the list.
    EXPECT_EQ(f.grid->tiles(), before);
    for (DayGridTile* t : before) {
        const std::string& id = t->segment().entry.id;
        // Bystanders keep their exact face; the heads of the two changed entries must look
        // different. The later tiles of the ticked entry are not judged here.
        if (id != ticked && id != ranked) EXPECT_EQ(t->grab().toImage(), faces[t]) << t->objectName().toStdString();
        else if (t->isHead()) EXPECT_NE(t->grab().toImage(), faces[t]) << t->objectName().toStdString();
    }
}

// The faces and arrows kept as pictures follow a live theme switch: after it, each tile looks
// as on a grid shown in that theme from the start.
TEST(DayGridTiles, ALiveThemeSwitchRedrawsTheKeptPictures) {
    auto build = [](GridFixture& f) {
        f.add(420, 450, "first");
        const std::string id = f.add(570, 675, "Long read");
        f.add(780, 810, "short");
        f.show();
        settle();
        return id;
    };
    auto faces = [](GridFixture& f, const std::string& id) {
        std::vector<QImage> out;
        for (const std::string& key : {"day-grid-entry-" + id, "day-grid-entry-" + id + "-seg-4",
                                       "day-grid-entry-" + id + "-seg-5"}) {
            DayGridTile* t = f.tile(key);
            // A missing tile is reported and left out, so the result gets shorter; the size
            // comparison below then stops before images of different tiles are paired.
            EXPECT_NE(t, nullptr) << key;
            if (t) out.push_back(t->grab().toImage());
        }
        return out;
    };
    GridFixture live;
    const std::string id = build(live);
    // Twice, so the second paint comes from the kept pictures.
    faces(live, id);
    const std::vector<QImage> light = faces(live, id);
    // Installed on the window of a running grid, whose tiles have already painted from their kept
    // pictures, so a stale one would show up as a light tile.
    AppTheme::install(&live.window->window, AppTheme::buildDark(DensityProfile::comfortable, AppAccent::ink));
    settle();
    const std::vector<QImage> switched = faces(live, id);

    GridFixture dark(AppLocalizations::zh(), true);
    const std::string darkId = build(dark);
    const std::vector<QImage> fresh = faces(dark, darkId);
    ASSERT_EQ(switched.size(), fresh.size());
    for (std::size_t i = 0; i < fresh.size(); ++i) {
        SCOPED_TRACE(i);
        // The first check shows that the picture changed, the second that it changed to exactly
        // the dark one.
        EXPECT_NE(switched[i], light[i]);
        EXPECT_EQ(switched[i], fresh[i]);
    }
}

namespace {

// A grid 3,000 px down the content of a 400 px high scroll area; the content is not yet the
// area's widget.
std::pair<QScrollArea*, QWidget*> gridBelowTheFold(GridFixture& f) {
    auto* scroll = f.window->add(new QScrollArea(f.window->body));
    scroll->setFixedHeight(400);
    scroll->setWidgetResizable(true);
    // No parent yet: setWidget hands it to the scroll area, which then owns it. Until then the
    // grid inside has no place on a screen, and a caller that skips setWidget leaks it.
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    auto* spacer = new QWidget(content);
    spacer->setFixedHeight(3000);
    column->addWidget(spacer);
    f.grid = new DayGrid(*f.container, GridFixture::day, false, content);
    column->addWidget(f.grid);
    return {scroll, content};
}

} // namespace

// Tiles out of sight wait until the area is painted: a grid scrolled out of view makes none
// for a new entry until it is scrolled to.
TEST(DayGridTiles, TilesOutOfSightComeWhenTheAreaIsPainted) {
    GridFixture f;
    auto [scroll, content] = gridBelowTheFold(f);
    scroll->setWidget(content);
    f.window->show();
    // With the grid 3000 px down, a very tall screen could show it at once and the counts below
    // would not hold.
    if (f.grid->screen()->availableGeometry().height() > 2900) GTEST_SKIP() << "a screen taller than the spacer";

    // Added after the grid is shown; one hour in one row, so exactly one tile is owed.
    const std::string id = f.add(600, 660, "late");
    settle();
    EXPECT_EQ(f.grid->tilesLeft(), 1u);
    const QString key = "day-grid-entry-" + QString::fromStdString(id);
    EXPECT_EQ(f.grid->area()->findChild<DayGridTile*>(key), nullptr);
    // Scrolling leads to a paint of the area, and that paint makes the waiting tile.
    scroll->ensureWidgetVisible(f.grid->area());
    settle();
    EXPECT_EQ(f.grid->tilesLeft(), 0u);
    EXPECT_NE(f.grid->area()->findChild<DayGridTile*>(key), nullptr);
}

// Made before it is laid out, a grid counts nothing as on screen: a grid the page puts below
// what a screen shows makes no tile at start, and makes them once scrolled to.
TEST(DayGridTiles, AGridMadeBelowTheScreenMakesItsTilesOnlyWhenScrolledTo) {
    GridFixture f;
    std::vector<std::string> ids;
    // 08:00–08:40 up to 13:00–13:40, each inside one row, so tilesLeft() must equal the number of
    // entries.
    for (int i = 0; i < 6; ++i) ids.push_back(f.add(480 + 60 * i, 520 + 60 * i, "entry " + std::to_string(i)));
    auto [scroll, content] = gridBelowTheFold(f);
    // Checked before setWidget: the six entries are already in the database, but the grid has no
    // place on the screen.
    EXPECT_EQ(f.grid->area()->findChildren<DayGridTile*>().size(), 0u);
    scroll->setWidget(content);
    f.window->show();
    if (f.grid->screen()->availableGeometry().height() > 2900) GTEST_SKIP() << "a screen taller than the spacer";
    settle();
    EXPECT_EQ(f.grid->area()->findChildren<DayGridTile*>().size(), 0u);
    EXPECT_EQ(f.grid->tilesLeft(), ids.size());
    scroll->ensureWidgetVisible(f.grid->area());
    settle();
    EXPECT_EQ(f.grid->tilesLeft(), 0u);
    for (const std::string& id : ids)
        EXPECT_NE(f.grid->area()->findChild<DayGridTile*>("day-grid-entry-" + QString::fromStdString(id)), nullptr) << id;
}

TEST(DayGridTiles, ScreenReadersHearTheTitleAndTheTime) {
    GridFixture f;
    const std::string id = f.add(390, 435, "晨跑");
    f.show();
    // The head's name gives the whole entry, 390 to 435, though the entry crosses 07:00 and the
    // head covers only its first half hour.
    EXPECT_EQ(f.tile("day-grid-entry-" + id)->accessibleName(), QStringLiteral("晨跑 06:30–07:15"));
}

TEST(DayGridTiles, LearningProgressLabelInBothLanguages) {
    GridFixture f;
    auto& r = f.repos();
    const std::string material = r.learning.upsertMaterial(r.learning.upsertCategory("Lang"), "Verbs");
    r.learning.replaceSections(material, {{"s0", 10}, {"s1", 10}, {"s2", 10}, {"s3", 10}, {"s4", 10}});
    const std::string plan = r.learning.createPlan(
        {.dailyMinutes = 15, .materialId = material, .startDay = "2025-06-01", .weekdayMask = 127});
    // The section ids are made by the repository, so they are read back through the progress
    // provider instead of being assumed.
    const auto sections = f.container->read(learningSectionProgressProvider({material, plan})).value();
    r.learning.markSectionDone(plan, sections.at(0).sectionId, "2025-05-30");
    const std::string section = sections.at(2).sectionId;
    const std::string item = r.planItem.createScheduled({.date = GridFixture::day, .originRef = "learning:" + material + ":" + section,
                                                         .plannedEnd = 660, .plannedStart = 600, .title = "Verbs 3"});
    // No section in the reference, so there is nothing to number and no label.
    const std::string bare = r.planItem.createScheduled(
        {.date = GridFixture::day, .originRef = "learning:" + material, .plannedEnd = 780, .plannedStart = 720, .title = "Bare"});
    f.show();
    auto label = [&](const std::string& id, const AppLocalizations& l) {
        for (const auto& e : f.controller().entries())
            if (e.id == id) return f.controller().learningProgressLabel(e, l);
        return std::optional<QString>();
    };
    EXPECT_EQ(label(item, AppLocalizations::zh()), std::optional<QString>("第2节 / 共5节 · 已完成1节"));
    EXPECT_EQ(label(item, AppLocalizations::en()), std::optional<QString>("Section 2 of 5 · 1 completed"));
    EXPECT_EQ(label(bare, AppLocalizations::zh()), std::nullopt);
    EXPECT_EQ(f.tile("day-grid-entry-" + item)->hoverCard()->content().progress,
              std::optional<QString>("第2节 / 共5节 · 已完成1节"));
    // Progress written elsewhere reaches the card.
    r.learning.markSectionDone(plan, sections.at(1).sectionId, "2025-05-31");
    settle();
    // The finished count goes from 1 to 2, while the section number stays: it names the entry's
    // own section, not the next one due.
    EXPECT_EQ(f.tile("day-grid-entry-" + item)->hoverCard()->content().progress,
              std::optional<QString>("第2节 / 共5节 · 已完成2节"));
}

TEST(DayGridScheduling, RightClickMinutes) {
    GridFixture f;
    f.show();
    auto& c = f.controller();
    EXPECT_EQ(c.minuteAt(rowTop(9) + 22), 570);
    // 10 px is 13.6 minutes into the row and goes back to 09:00, not forward to the nearest
    // quarter.
    EXPECT_EQ(c.minuteAt(rowTop(9) + 10), 540);
    EXPECT_LE(c.minuteAt(f.grid->area()->height() - 1), 1440);
    EXPECT_EQ(c.minuteAt(1e6), 1440);
    // The window now starts at 08:00, so rowTop no longer applies. A y above the area gives the
    // window's start, 480, and the area's last pixel at most its end, 1200.
    f.container->override(dayWindowProvider, DayWindow::fromHours(8, 20));
    settle();
    EXPECT_LE(c.minuteAt(f.grid->area()->height() - 1), 1200);
    EXPECT_EQ(c.minuteAt(-50), 480);
}

TEST(DayGridScheduling, CancelAnywhereWritesNothing) {
    GridFixture f;
    f.show();
    // A real right click on the area opens the menu, once the click is over: the menu's own loop
    // inside the press would outlive the grip the press went to (dropped as the hover ends).
    f.dialogs->slotMenus.push_back(std::nullopt);
    // Starts as held, so the check below fails if the menu callback does not run.
    Qt::MouseButtons heldAtMenu = Qt::RightButton;
    f.dialogs->onSlotMenu = [&] { heldAtMenu = QGuiApplication::mouseButtons(); };
    // A whole click: a press alone leaves the button held in QTest's pointer for later tests.
    QTest::mouseClick(f.grid->area(), Qt::RightButton, {}, QPoint(50, int(rowTop(9) + 22)));
    // The click only queues the menu; it opens once the event loop runs in settle.
    EXPECT_TRUE(f.dialogs->calls.empty());
    settle();
    EXPECT_EQ(f.dialogs->calls, std::vector<QString>{"slotMenu"});
    EXPECT_EQ(heldAtMenu, Qt::NoButton);
    // The callback refers to a local variable and must not outlive it.
    f.dialogs->onSlotMenu = nullptr;

    // An empty answer cancels a dialog. The first round stops at the range, the second at the
    // title; a row may be written only after the last dialog is answered.
    f.dialogs->slotMenus.push_back(SlotMenuChoice(SlotMenuManual{}));
    f.dialogs->slotRanges.push_back(std::nullopt);
    f.controller().onContextMenu(570);
    f.dialogs->slotMenus.push_back(SlotMenuChoice(SlotMenuManual{}));
    f.dialogs->slotRanges.push_back(rangeOf(600, 630));
    f.dialogs->slotTitles.push_back(std::nullopt);
    f.controller().onContextMenu(570);
    EXPECT_TRUE(f.db->planItem().select().empty());
}

TEST(DayGridScheduling, TheTitleDialogNamesTheClickedMinuteAndTheItemGetsTheRange) {
    GridFixture f;
    f.show();
    f.dialogs->slotMenus.push_back(SlotMenuChoice(SlotMenuManual{}));
    // The range differs from the clicked 570, which tells the two apart: the title dialog is asked
    // about the click, the row gets 600–645. The set flag asks for a reminder and comes back as
    // notifyPc.
    f.dialogs->slotRanges.push_back(SlotRange{600, 645, true, false});
    f.dialogs->slotTitles.push_back(QString("Write"));
    f.controller().onContextMenu(570);
    EXPECT_EQ(f.dialogs->slotTitleMinutes, std::vector<int>{570});
    const auto rows = f.db->planItem().select();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].title, "Write");
    EXPECT_EQ(f.range(rows[0].id), Range(600, 645));
    const auto reminders = f.db->reminder().select();
    ASSERT_EQ(reminders.size(), 1u);
    EXPECT_EQ(reminders[0].notifyPc, 1);
    EXPECT_NE(f.tile("day-grid-entry-" + rows[0].id), nullptr);
}

TEST(DayGridScheduling, TitleDialogKeepsABlankTitleOpen) {
    ControlWindow w(AppLocalizations::en());
    w.show();
    SlotTitleDialog dialog(w.body, 570);
    EXPECT_EQ(dialog.windowTitle(), "What are you doing at 09:30?");
    // open() returns at once, so the test can type into the visible dialog.
    dialog.open();
    dialog.field()->setText("   ");
    QTest::keyClick(dialog.field(), Qt::Key_Return);
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_FALSE(dialog.title().has_value());
    // Surrounding spaces do not count: three of them alone are refused above, and here the title
    // comes back as Run.
    dialog.field()->setText("  Run  ");
    QTest::mouseClick(dialog.findChild<QWidget*>("slot-title-confirm"), Qt::LeftButton);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.title(), std::optional<QString>("Run"));
    // The end of the day reads 24:00 and does not wrap to 00:00.
    EXPECT_EQ(SlotTitleDialog(w.body, 1440).windowTitle(), "What are you doing at 24:00?");
}

TEST(DayGridScheduling, TodoAndHabitFromTheMenu) {
    GridFixture f;
    const std::string todoId = f.repos().todo.create("Report");
    const std::string habitId = f.repos().habit.create("Run");
    f.show();
    // No title answer is queued: a to-do or habit brings its own title, so the range is the only
    // question after the menu.
    f.dialogs->slotMenus.push_back(SlotMenuChoice(SlotMenuTodo{f.todo(todoId)}));
    f.dialogs->slotRanges.push_back(rangeOf(600, 630));
    f.controller().onContextMenu(600);
    HabitData habit = *f.db->habit().findById(habitId);
    f.dialogs->slotMenus.push_back(SlotMenuChoice(SlotMenuHabit{habit}));
    f.dialogs->slotRanges.push_back(rangeOf(720, 750));
    f.controller().onContextMenu(720);
    // Sorted by start, so the to-do at 600 is row 0 and the habit at 720 is row 1.
    const auto rows = f.db->planItem().select({.orderBy = "planned_start"});
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].sourceTodoId, std::optional<std::string>(todoId));
    EXPECT_EQ(f.todo(todoId).status, TodoStatus::done);
    EXPECT_EQ(rows[1].isHabitRef, 1);
    // On the current day, planning a habit also checks it in; on a later day it does not.
    EXPECT_EQ(f.db->habitCheckin().select().size(), 1u);
}

// The y is that of the dragged image's top, and a tile's top is 2 px below its minute. Row 14 + 24
// is therefore 22 px, half an hour, giving 870; + 3 in row 9 is 1 px, 1.36 minutes, giving 541.
// With a 22:00 window end, 21:30 plus an hour is cut to 1320.
TEST(DayGridDrops, PlanPayloadsMoveByTheImagesTopLeft) {
    struct Case {
        const char* name;
        int start, end;
        double topLeftY;
        Range expected;
        int windowEnd = 24;
    };
    const std::vector<Case> cases = {
        {"half into the 14 row", 540, 600, rowTop(14) + 24, {870, 930}},
        {"where it was", 540, 600, rowTop(9) + 2, {540, 600}},
        {"one pixel lower", 540, 600, rowTop(9) + 3, {541, 601}},
        {"cut at the window's end", 540, 600, rowTop(21) + 24, {1290, 1320}, 22},
    };
    for (const auto& c : cases) {
        GridFixture f;
        if (c.windowEnd != 24) f.container->override(dayWindowProvider, DayWindow::fromHours(6, c.windowEnd));
        const std::string id = f.add(c.start, c.end);
        f.show();
        const auto updatesBefore = f.oplog().size();
        f.controller().onDrop(QString::fromStdString("plan:" + id), c.topLeftY);
        EXPECT_EQ(f.range(id), c.expected) << c.name;
        if (c.expected == Range(c.start, c.end)) {
            EXPECT_EQ(f.oplog().size(), updatesBefore) << c.name << ": nothing written";
        }
    }
}

TEST(DayGridDrops, AMoveKeepsTheStoredLengthOfAnItemCutByTheWindow) {
    GridFixture f;
    const std::string id = f.add(300, 420);
    f.show();
    // Only 06:00–07:00 of the item is visible, but the move keeps the stored 120 minutes: it ends
    // at 720 and not at 660.
    f.controller().onDrop(QString::fromStdString("plan:" + id), rowTop(10) + 2);
    EXPECT_EQ(f.range(id), Range(600, 720));
}

TEST(DayGridDrops, RefusedPayloadsWriteNothing) {
    GridFixture f;
    const std::string todoId = f.repos().todo.create("Gone");
    f.repos().todo.markDone(todoId);
    const std::string habitId = f.repos().habit.create("Old");
    f.repos().habit.archive(habitId);
    const std::string id = f.add(540, 600);
    f.show();
    const auto before = f.oplog().size();
    // In order: a finished to-do, an archived habit, a plan reference with a part too many, an id
    // that does not exist and an unknown kind.
    for (const std::string& payload : std::vector<std::string>{"todo:" + todoId, "habit:" + habitId, "plan:" + id + ":x", "plan:nope", "note:1"})
        f.controller().onDrop(QString::fromStdString(payload), rowTop(14));
    EXPECT_EQ(f.oplog().size(), before);
    EXPECT_TRUE(f.dialogs->calls.empty());
}

TEST(DayGridDrops, TodoAndHabitDropsAskForTheRange) {
    GridFixture f;
    const std::string todoId = f.repos().todo.create("Report");
    const std::string habitId = f.repos().habit.create("Run");
    f.container->set(selectedDateProvider, std::string("2025-06-03"));
    f.show("2025-06-03");
    const auto before = f.oplog().size();
    f.dialogs->slotRanges.push_back(rangeOf(870, 900));
    // A to-do has no length to keep, so the drop asks for a range; a scheduled plan item is moved
    // without a question.
    f.controller().onDrop(QString::fromStdString("todo:" + todoId), rowTop(14) + 22);
    const auto rows = f.db->planItem().select();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(f.todo(todoId).status, TodoStatus::done);
    // One plan item and the to-do's completion, logged together.
    EXPECT_EQ(f.oplog().size(), before + 2);

    f.dialogs->slotRanges.push_back(rangeOf(600, 630));
    f.controller().onDrop(QString::fromStdString("habit:" + habitId), rowTop(10));
    const auto habitRows = f.db->planItem().select({.where = "is_habit_ref = 1"});
    ASSERT_EQ(habitRows.size(), 1u);
    EXPECT_EQ(habitRows[0].status, "pending") << "a future date only plans the habit";
    EXPECT_TRUE(f.db->habitCheckin().select().empty());
}

TEST(DayGridDrops, AnUnscheduledItemDroppedOnTheGridGetsTheAskedRangeAndReminder) {
    GridFixture f;
    const std::string id = f.repos().planItem.create(GridFixture::day, "Loose");
    f.show();
    f.dialogs->slotRanges.push_back(SlotRange{600, 660, true, false});
    // This plan item has no times, so it goes through the range question like a to-do, and the set
    // flag adds the reminder.
    f.controller().onDrop(QString::fromStdString("plan:" + id), rowTop(10));
    EXPECT_EQ(f.range(id), Range(600, 660));
    EXPECT_EQ(f.db->reminder().select().size(), 1u);
}

TEST(DayGridDrops, OnlyThePrivateTypeFromThisProcessIsAccepted) {
    QObject source;
    std::unique_ptr<QMimeData> ours(makeDragPayload("plan:p1", QPoint(5, 7)));
    const auto payload = acceptedPayload(ours.get(), &source);
    ASSERT_TRUE(payload.has_value());
    EXPECT_EQ(payload->text, "plan:p1");
    EXPECT_EQ(payload->grabOffset, QPoint(5, 7));
    // A drop's source object is null when the drag comes from another process; the payload itself
    // is the same as above.
    EXPECT_FALSE(acceptedPayload(ours.get(), nullptr)) << "from another program";
    QMimeData plain;
    plain.setText("plan:p1");
    // The right text in the wrong format is refused, even from inside the process.
    EXPECT_FALSE(acceptedPayload(&plain, &source));
    std::unique_ptr<QMimeData> noColon(makeDragPayload("plan", QPoint()));
    EXPECT_FALSE(acceptedPayload(noColon.get(), &source));
}

TEST(DayGridWrites, AFailingStoreShowsTheFailureAndLeavesNoRow) {
    GridFixture f(AppLocalizations::en());
    const std::string id = f.add(540, 600);
    f.show();
    // Makes the database refuse each insert, so the failure comes from the real write at the end
    // of the dialogs. The item above has to be added before this.
    f.db->executeScript("CREATE TRIGGER refuse BEFORE INSERT ON plan_item BEGIN SELECT RAISE(ABORT, 'disk full'); END;");
    f.dialogs->slotMenus.push_back(SlotMenuChoice(SlotMenuManual{}));
    f.dialogs->slotRanges.push_back(rangeOf(600, 630));
    f.dialogs->slotTitles.push_back(QString("New"));
    f.controller().onContextMenu(600);
    EXPECT_TRUE(f.message().startsWith("Write failed: ")) << f.message().toStdString();
    EXPECT_TRUE(f.message().contains("disk full"));
    EXPECT_EQ(f.db->planItem().select().size(), 1u);
    // A flag left set after the failure would block later work, because a busy controller ignores
    // drops and menus.
    EXPECT_FALSE(f.controller().isBusy());

    // The quick actions share the path.
    f.db->executeScript("CREATE TRIGGER refuse2 BEFORE UPDATE ON plan_item BEGIN SELECT RAISE(ABORT, 'locked'); END;");
    f.controller().toggleStatus(id);
    EXPECT_TRUE(f.message().contains("locked"));
    EXPECT_EQ(f.row(id).status, "pending");
}

TEST(DayGridWrites, ADropDuringAWriteIsIgnored) {
    GridFixture f;
    const std::string a = f.add(540, 600);
    const std::string b = f.add(720, 780);
    f.show();
    // A write that, while it runs, sees another drop arrive.
    f.dialogs->slotMenus.push_back(SlotMenuChoice(SlotMenuManual{}));
    f.dialogs->slotRanges.push_back(rangeOf(600, 630));
    f.dialogs->slotTitles.push_back(QString("New"));
    bool sawBusy = false;
    // A write notifies the providers while it is still running, which gives a hook inside it. The
    // grid is the context object, so the connection ends with it.
    QObject::connect(f.container.get(), &ProviderContainer::providerChanged, f.grid, [&] {
        // Changes outside a write are passed over; without this guard the nested drop could be
        // accepted and move the entry.
        if (!f.controller().isBusy()) return;
        sawBusy = true;
        f.controller().onDrop(QString::fromStdString("plan:" + b), rowTop(14));
        f.controller().onContextMenu(900);
    });
    f.controller().onContextMenu(600);
    (void)a;
    ASSERT_TRUE(sawBusy);
    EXPECT_EQ(f.range(b), Range(720, 780));
    // One round of dialogs: the menu at 900 was ignored too, or slotMenu would be listed twice.
    EXPECT_EQ(f.dialogs->calls, (std::vector<QString>{"slotMenu", "slotRange", "slotTitle"}));
    EXPECT_FALSE(f.controller().isBusy());
}

TEST(DayGridView, AnItemWithItsEndAtItsStartShowsAQuarterHourAtTheStart) {
    // Each pair is the stored minute and the start shown. At 1440 there is no room after it, so
    // the quarter hour is drawn as 1425–1440.
    for (const std::pair<int, int>& c : {std::pair{600, 600}, std::pair{1440, 1425}}) {
        GridFixture f;
        const std::string id = f.add(540, 600);
        // Set by SQL, which tells no provider, so the items are invalidated by hand.
        f.db->executeScript("UPDATE plan_item SET planned_start = " + std::to_string(c.first) +
                            ", planned_end = " + std::to_string(c.first) + " WHERE id = '" + id + "';");
        f.container->invalidate(planItemsProvider);
        f.show();
        DayGridTile* tile = f.tile("day-grid-entry-" + id);
        ASSERT_NE(tile, nullptr) << c.first;
        EXPECT_TRUE(tile->isVisible());
        // One quarter of its hour's row: a column of the four.
        EXPECT_GE(tile->width(), f.grid->gridWidth() / 4 - 4) << c.first;
        EXPECT_EQ(tile->segment().entry.startMinute, c.second);
        EXPECT_EQ(tile->segment().entry.endMinute, c.second + 15);
        // The quarter hour is only shown; the stored row keeps its zero length.
        EXPECT_EQ(f.range(id), std::make_pair(std::int64_t(c.first), std::int64_t(c.first)));
    }
}

TEST(DayGridView, EmptyDayHintAndTheBoxBeforeData) {
    for (const AppLocalizations* l : {&AppLocalizations::zh(), &AppLocalizations::en()}) {
        GridFixture f(*l);
        f.show();
        auto* hint = f.grid->findChild<QLabel*>("day-grid-empty-hint");
        ASSERT_NE(hint, nullptr);
        EXPECT_TRUE(hint->isVisible());
        EXPECT_EQ(hint->text(), l->isEnglish() ? "Right-click any cell to start scheduling" : "右键任意一格开始排期");
        EXPECT_NE(f.grid->findChild<QWidget*>("day-grid-hour-6"), nullptr);
        EXPECT_NE(f.grid->findChild<QWidget*>("day-grid-segment-mark-12"), nullptr);
    }
    GridFixture f;
    f.container->overrideWith(planItemsProvider, std::function<std::vector<PlanItemData>(Ref&)>([](Ref&) -> std::vector<PlanItemData> {
        throw std::runtime_error("not yet");
    }));
    f.container->override(dayWindowProvider, DayWindow::fromHours(8, 20));
    f.show();
    // The grid already takes the height of its 12 rows, 528 px, so the page need not jump when the
    // data comes; the area with the tiles stays hidden until then.
    EXPECT_EQ(f.grid->height(), 12 * 44);
    EXPECT_FALSE(f.grid->area()->isVisible());
}

TEST(DayGridView, TheWindowFollowsThePreferences) {
    StateFixture f;
    AppPreferences prefs;
    prefs.dailyStartHour = 8;
    prefs.dailyEndHour = 20;
    f.container->override(currentPreferencesProvider, prefs);
    EXPECT_EQ(f.container->read(dayWindowProvider), DayWindow::fromHours(8, 20));
    // An end equal to the start is widened to one hour, so the grid has at least one row.
    prefs.dailyEndHour = 8;
    f.container->override(currentPreferencesProvider, prefs);
    EXPECT_EQ(f.container->read(dayWindowProvider), DayWindow::fromHours(8, 9));
}

TEST(DayGridView, HourLabelsShowTheWindowsTrueHours) {
    GridFixture f;
    f.container->override(dayWindowProvider, DayWindow::fromHours(0, 24));
    f.show();
    auto* first = f.grid->findChild<QLabel*>("day-grid-hour-0");
    auto* fifth = f.grid->findChild<QLabel*>("day-grid-hour-5");
    ASSERT_TRUE(first && fifth);
    EXPECT_EQ(first->text(), "00:00");
    EXPECT_EQ(fifth->text(), "05:00");
    // The mark sits 21.5 px into its row: 264 + 21.5 is cut to 285.
    EXPECT_EQ(f.grid->findChild<QWidget*>("day-grid-segment-mark-6")->y(), int(6 * 44 + 21.5));
}

TEST(DayGridView, HourLabelsTakeTheFaintColourOfALiveThemeSwitch) {
    GridFixture f;
    f.show();
    for (const bool dark : {true, false}) {
        const AppTheme theme = dark ? AppTheme::buildDark(DensityProfile::comfortable, AppAccent::ink)
                                    : AppTheme::buildLight(DensityProfile::comfortable, AppAccent::ink);
        AppTheme::install(&f.window->window, theme);
        auto* label = f.grid->findChild<QLabel*>(QStringLiteral("day-grid-hour-12"));
        ASSERT_TRUE(label) << dark;
        EXPECT_EQ(label->palette().color(QPalette::WindowText), theme.tokens.faint) << dark;
    }
}

TEST(DayGridView, TheSegmentMarksStayClearOfTheHourLabelsAtEveryWidth) {
    for (int width : {700, 900, 1400}) {
        GridFixture f(AppLocalizations::zh(), false, {width, 1000});
        f.show();
        for (int hour : {6, 12, 18}) {
            auto* mark = f.grid->findChild<QWidget*>(QString("day-grid-segment-mark-%1").arg(hour));
            auto* label = f.grid->findChild<QLabel*>(QString("day-grid-hour-%1").arg(hour));
            ASSERT_TRUE(mark && label) << width << " " << hour;
            // The text is right-aligned in the label: where its ink begins.
            const int textLeft = label->geometry().right() + 1 - label->fontMetrics().horizontalAdvance(label->text());
            // right() is the last pixel of the mark, so at least two free pixels lie between it
            // and the text.
            EXPECT_GE(textLeft, mark->geometry().right() + 3) << width << " " << hour;
            EXPECT_GE(label->width(), label->fontMetrics().horizontalAdvance(label->text())) << width;
        }
    }
}
