#include "core_data/stores/PlanItemReminders.h"
#include "core_data/tests/RepositoryFixture.h"

#include <QDateTime>

using namespace zp;

namespace {

std::int64_t localMillis(int y, int mo, int d, int h, int mi) {
    return QDateTime(QDate(y, mo, d), QTime(h, mi)).toMSecsSinceEpoch();
}

class ReminderSelectionStoreTest : public test::RepositoryTest {
protected:
    ReminderSelectionStoreTest() {
        setReminderChangedCallback([this] { ++notified; });
        itemId = repos.planItem.create("2025-03-01", "Call");
    }
    ~ReminderSelectionStoreTest() override { setReminderChangedCallback({}); }

    std::string itemId;
    int notified = 0;
};

} // namespace

TEST(ReminderSelection, ValueForms) {
    const ReminderSelection none;
    EXPECT_EQ(none.toString(), "ReminderSelection(pc: false, mobile: false)");
    const ReminderSelection phone = none.copyWith(std::nullopt, true);
    EXPECT_EQ(phone, (ReminderSelection{.pc = false, .mobile = true}));
    EXPECT_EQ(phone.copyWith(true).toString(), "ReminderSelection(pc: true, mobile: true)");
    EXPECT_NE(phone.hash(), phone.copyWith(true, false).hash());
}

TEST_F(ReminderSelectionStoreTest, SaveStoresOrLeavesTheReminder) {
    savePlanItemReminder("2025-03-01", itemId, repos, {.mobile = true}, 600);
    auto stored = repos.reminder.listForTarget(itemId);
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored[0].remindAt, localMillis(2025, 3, 1, 10, 0));
    EXPECT_FALSE(stored[0].notifyPc);
    EXPECT_TRUE(stored[0].notifyMobile);
    EXPECT_EQ(notified, 1);

    // No channel chosen and an unreadable date both leave the reminder as it was.
    const std::string before = dump();
    savePlanItemReminder("2025-03-01", itemId, repos, {}, 700);
    savePlanItemReminder("not a date", itemId, repos, {.pc = true}, 700);
    EXPECT_EQ(dump(), before);
    EXPECT_EQ(notified, 1);

    savePlanItemReminder("2025-03-01", itemId, repos, {.pc = true}, 1440);
    stored = repos.reminder.listForTarget(itemId);
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored[0].remindAt, localMillis(2025, 3, 2, 0, 0));
    EXPECT_TRUE(stored[0].notifyPc);
}

TEST_F(ReminderSelectionStoreTest, FailuresArePrintedNotThrown) {
    db->execute("CREATE TRIGGER fault BEFORE INSERT ON reminder BEGIN SELECT RAISE(ABORT, 'disk full'); END");
    EXPECT_NO_THROW(savePlanItemReminder("2025-03-01", itemId, repos, {.pc = true}, 600));
    EXPECT_TRUE(repos.reminder.listForTarget(itemId).empty());
    EXPECT_EQ(notified, 0);
    // The throwing form is what a caller writing inside its own transaction uses.
    EXPECT_THROW(writePlanItemReminder("2025-03-01", itemId, repos, {.pc = true}, 600), std::exception);
}

TEST_F(ReminderSelectionStoreTest, ClearRemovesTheLiveReminder) {
    const std::string before = dump();
    clearPlanItemReminder(itemId, repos);
    EXPECT_EQ(dump(), before);
    EXPECT_EQ(notified, 1);

    savePlanItemReminder("2025-03-01", itemId, repos, {.pc = true}, 600);
    clearPlanItemReminder(itemId, repos);
    EXPECT_TRUE(repos.reminder.listForTarget(itemId).empty());
    EXPECT_EQ(notified, 3);
}
