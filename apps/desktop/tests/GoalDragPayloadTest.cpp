#include "apps/desktop/src/features/goals/GoalDragPayload.h"

#include <QCoreApplication>
#include <QDragEnterEvent>
#include <QMimeData>
#include <QWidget>

#include <gtest/gtest.h>

using namespace zp;

namespace {

GoalRow goal(const std::string& id) {
    GoalRow g;
    g.id = id;
    g.kind = GoalKind::yearly;
    g.title = "goal " + id;
    return g;
}

} // namespace

TEST(GoalDragPayloadTest, ParsesOnlyTheExactPrefixWithAnId) {
    const std::vector<std::pair<QString, std::optional<QString>>> cases{
        {"goal://abc", QString("abc")}, {"goal://", std::nullopt},   {"goal:// x", QString(" x")},
        {"GOAL://x", std::nullopt},     {" goal://x", std::nullopt}, {"todo:abc", std::nullopt},
        {"plan:abc", std::nullopt},     {"habit:abc", std::nullopt}, {"", std::nullopt},
    };
    for (const auto& [text, want] : cases) EXPECT_EQ(goalIdFromDragPayload(text), want) << text.toStdString();
    for (const QString id : {"a", "019a-ff", " spaced ", "goal://nested"})
        EXPECT_EQ(goalIdFromDragPayload(goalDragPayloadFor(id)), id);
}

TEST(GoalDragPayloadTest, OnlyThisProcessesPrivateFormatCounts) {
    EXPECT_EQ(goalDragPayloadOf(goalDragMimeData("abc").get()), QString("goal://abc"));

    QMimeData plain;
    plain.setText("goal://abc");
    EXPECT_EQ(goalDragPayloadOf(&plain), std::nullopt);

    // The text is still a valid goal payload here, but the overwritten process mark no longer
    // matches, so it must be refused.
    auto foreign = goalDragMimeData("abc");
    foreign->setData("application/x-zenplot-drag-process", "1");
    EXPECT_EQ(goalDragPayloadOf(foreign.get()), std::nullopt);
    EXPECT_EQ(goalDragPayloadOf(nullptr), std::nullopt);
}

TEST(GoalDragPayloadTest, DropTargetHoversAndAddsOnlyListedGoals) {
    std::vector<GoalRow> upstream{goal("y1"), goal("y2")};
    std::vector<std::string> added;
    std::vector<bool> hovers;
    // The target asks for the goals through a callback and hands back the matching row, so the add
    // callback gets a GoalRow and not just an id.
    GoalDropTarget target([&] { return upstream; }, [&](const GoalRow& g) { added.push_back(g.id); },
                          [&](bool h) { hovers.push_back(h); });

    QMimeData plain;
    plain.setText("goal://y1");
    EXPECT_FALSE(target.enter(&plain));
    EXPECT_FALSE(target.drop(&plain));
    EXPECT_FALSE(target.enter(goalDragMimeData("").get()));
    EXPECT_TRUE(hovers.empty());

    EXPECT_TRUE(target.enter(goalDragMimeData("y2").get()));
    EXPECT_TRUE(target.hovering());
    target.leave();
    EXPECT_EQ(hovers, (std::vector<bool>{true, false}));

    // An id of another list (a monthly goal dropped where yearly ones are listed) does nothing.
    EXPECT_TRUE(target.enter(goalDragMimeData("m9").get()));
    // Entering checks just the payload, so "m9" hovers; the lookup in the list happens on drop,
    // which fails but still ends the hover.
    EXPECT_FALSE(target.drop(goalDragMimeData("m9").get()));
    EXPECT_FALSE(target.hovering());
    EXPECT_TRUE(added.empty());

    // No enter precedes this drop: the target takes the payload from the drop itself, not from an
    // earlier hover.
    EXPECT_TRUE(target.drop(goalDragMimeData("y2").get()));
    EXPECT_EQ(added, std::vector<std::string>{"y2"});
}

TEST(GoalDragPayloadTest, AWidgetsDragEventsReachItsDropTarget) {
    QWidget list;
    std::vector<std::string> added;
    auto target = std::make_shared<GoalDropTarget>([] { return std::vector<GoalRow>{goal("y1")}; },
                                                   [&](const GoalRow& g) { added.push_back(g.id); });
    // Installing the filter is what makes the plain widget accept drops; the test keeps its own
    // share of the target to inspect its state.
    new GoalDropFilter(&list, target);
    EXPECT_TRUE(list.acceptDrops());

    QMimeData plain;
    plain.setText("goal://y1");
    QDragEnterEvent refused(QPoint(5, 5), Qt::CopyAction, &plain, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&list, &refused);
    EXPECT_FALSE(refused.isAccepted());

    // Qt's drag events hold a bare pointer to the mime data, so it has to outlive both the enter
    // and the drop event.
    const auto data = goalDragMimeData("y1");
    QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, data.get(), Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&list, &enter);
    EXPECT_TRUE(enter.isAccepted());
    EXPECT_TRUE(target->hovering());
    QDropEvent drop(QPointF(5, 5), Qt::CopyAction, data.get(), Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&list, &drop);
    EXPECT_TRUE(drop.isAccepted());
    EXPECT_FALSE(target->hovering());
    EXPECT_EQ(added, std::vector<std::string>{"y1"});
}
