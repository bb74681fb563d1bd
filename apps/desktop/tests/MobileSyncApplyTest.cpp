#include "apps/desktop/src/phone/MobileCardList.h"
#include "apps/desktop/src/phone/MobileHabitsTab.h"
#include "apps/desktop/src/phone/MobileTodoTab.h"
#include "apps/desktop/src/features/sync/SyncProviders.h"
#include "apps/desktop/tests/MobileTestSupport.h"
#include "core_sync/PeerStore.h"
#include "core_sync/SyncEngine.h"

#include <QAccessible>
#include <QTest>
#include <gtest/gtest.h>

using namespace zp;
using namespace zp::test;

namespace {

// Another device with its own database: what it writes reaches the phone as its operations.
struct PeerDevice {
    TempDir dir;
    std::unique_ptr<ZenPlotDatabase> db = openZenPlotDatabase(dir.file("peer.db"));
    ZenPlotRepositories repos{*db, std::string("laptop")};
    std::shared_ptr<OplogWriter> writer = std::make_shared<OplogWriter>(*db, std::string("laptop"));
    PeerStore peers{*db, writer};
    SyncEngine engine{*db, [] { return std::string("CODE-LAPTOP"); }, writer, peers, {}, nullptr};
};

struct PhoneTabs {
    MobileFixture f;
    MobileTodoTab* todos = nullptr;
    MobileHabitsTab* habits = nullptr;
    std::shared_ptr<PeerStore> peers = f.container.read(peerStoreProvider);
    // The engine a sync run applies the peer's batch with, on the phone's own database.
    SyncEngine engine{*f.db, [] { return std::string("CODE-PHONE"); }, f.container.read(oplogWriterProvider), *peers,
                      {}, nullptr};

    PhoneTabs() {
        todos = f.window.add(new MobileTodoTab(f.container, f.window.body));
        habits = f.window.add(new MobileHabitsTab(f.container, f.window.body));
        f.window.show();
        settle();
    }
    RemoteApplyResult receive(PeerDevice& peer) {
        const auto result = engine.applyRemoteOps(peer.engine.collectUnsentOps(), "laptop");
        settle();
        return result;
    }
    const MobileCard* habitCard(const std::string& id) { return habits->list()->cardOf(QString::fromStdString(id)); }
};

} // namespace

// A sync run's apply is a write no phone screen made: the open tabs show it as the desktop's
// pages do, without a pull or reopening.
TEST(MobileSyncApply, APeersChangesShowOnTheOpenTodoAndHabitsTabs) {
    PhoneTabs phone;
    PeerDevice laptop;
    EXPECT_EQ(phone.todos->list()->rowCount(), 0u);
    EXPECT_EQ(textOf(phone.habits, "mobile-habits-empty"), "No habits scheduled today");

    const std::string todo = laptop.repos.todo.create("Written on the laptop");
    const std::string habit = laptop.repos.habit.create("Stretch", "2025-01-01");
    laptop.repos.habit.incrementCheckinAndBackfill("2025-03-04", habit);
    EXPECT_GT(phone.receive(laptop).applied, 0);

    const QString todoId = QString::fromStdString(todo);
    ASSERT_TRUE(phone.todos->list()->todoOf(todoId));
    EXPECT_EQ(phone.todos->list()->titleText(todoId), "Written on the laptop");
    EXPECT_EQ(textOf(phone.todos, "mobile-todo-summary"), AppLocalizations::en().mobileTodoSummary(1, 0));
    ASSERT_TRUE(phone.habitCard(habit));
    EXPECT_EQ(phone.habitCard(habit)->lead, MobileCard::Lead::done);
    EXPECT_EQ(textOf(phone.habits, "mobile-habits-summary"), "1 of 1 checked in");

    // Later edits arrive the same way: a rename, a done to-do, an undone check-in.
    laptop.repos.todo.setTitle(todo, "Renamed on the laptop");
    laptop.repos.habit.decrementCheckin("2025-03-04", habit);
    EXPECT_GT(phone.receive(laptop).applied, 0);
    EXPECT_EQ(phone.todos->list()->titleText(todoId), "Renamed on the laptop");
    EXPECT_EQ(phone.habitCard(habit)->lead, MobileCard::Lead::open);
    EXPECT_EQ(textOf(phone.habits, "mobile-habits-summary"), "0 of 1 checked in");
    laptop.repos.todo.markDone(todo);
    phone.receive(laptop);
    EXPECT_FALSE(phone.todos->list()->todoOf(todoId));
}

// The painted cards are reached and named by the keyboard: arrows move between cards, Space
// ticks, and the list answers to a screen reader with the current card's name.
TEST(MobileCardLists, KeyboardMovesBetweenNamedCards) {
    PhoneTabs phone;
    const auto read = phone.f.habit("Read");
    const auto run = phone.f.habit("Run");
    phone.f.repos().todo.create("Buy milk");
    settle();
    MobileCardList* list = phone.habits->list();
    ASSERT_EQ(list->rowCount(), 2u);
    EXPECT_EQ(list->accessibleNameOf(QString::fromStdString(read)), "Read, Not yet");
    list->setFocus(Qt::TabFocusReason);
    settle();
    ASSERT_TRUE(list->hasFocus());
    const QString first = list->currentId();
    EXPECT_EQ(list->accessibleName(), list->accessibleNameOf(first));
    QTest::keyClick(list, Qt::Key_Down);
    const QString second = list->currentId();
    EXPECT_NE(second, first);
    EXPECT_EQ(list->accessibleName(), list->accessibleNameOf(second));
    QTest::keyClick(list, Qt::Key_Space);
    settle();
    EXPECT_EQ(phone.f.habits().checkinCount("2025-03-04", second.toStdString()), 1);
    // The name follows the card's new state; the keyboard stays on it.
    EXPECT_EQ(list->currentId(), second);
    EXPECT_TRUE(list->accessibleName().endsWith("Checked in")) << list->accessibleName().toStdString();
    QTest::keyClick(list, Qt::Key_Down); // past the last card: stays
    EXPECT_EQ(list->currentId(), second);
    (void)run;

    MobileTodoList* todos = phone.todos->list();
    ASSERT_EQ(todos->rowCount(), 1u);
    const QString todo = QString::fromStdString(phone.f.repos().todo.listOpen().at(0).id);
    EXPECT_EQ(todos->accessibleNameOf(todo), "Buy milk, " + todos->metaText(todo));
}
