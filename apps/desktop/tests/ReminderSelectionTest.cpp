#include "apps/desktop/src/l10n/L10nScope.h"
#include "core_data/stores/PlanItemReminders.h"
#include "apps/desktop/src/reminders/ReminderCheckboxes.h"
#include "core_data/tests/RepositoryFixture.h"

#include <QCheckBox>
#include <QDateTime>
#include <QLabel>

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

TEST(ReminderSelection, CheckboxesReportTicksAndShowTheirValue) {
    std::vector<ReminderSelection> reported;
    ReminderCheckboxes boxes({.pc = false, .mobile = true}, [&](const ReminderSelection& s) { reported.push_back(s); });
    auto* pc = boxes.findChild<QCheckBox*>("reminder-pc-checkbox");
    auto* mobile = boxes.findChild<QCheckBox*>("reminder-mobile-checkbox");
    auto* hint = boxes.findChild<QLabel*>("reminder-disabled-hint");
    ASSERT_TRUE(pc && mobile && hint);
    EXPECT_EQ(pc->text(), "电脑提醒");
    EXPECT_EQ(mobile->text(), "手机提醒");
    EXPECT_FALSE(pc->isChecked());
    EXPECT_TRUE(mobile->isChecked());
    EXPECT_TRUE(hint->isHidden());

    pc->click();
    ASSERT_EQ(reported.size(), 1u);
    EXPECT_EQ(reported[0], (ReminderSelection{.pc = true, .mobile = true}));
    // The owner decides: until it hands over the new value, the old one shows.
    EXPECT_FALSE(pc->isChecked());
    boxes.setValue(reported[0]);
    EXPECT_TRUE(pc->isChecked());
    mobile->click();
    EXPECT_EQ(reported.back(), (ReminderSelection{.pc = true, .mobile = false}));

    boxes.setBoxesEnabled(false);
    EXPECT_FALSE(pc->isEnabled());
    EXPECT_FALSE(mobile->isEnabled());
    EXPECT_FALSE(hint->isHidden());
    EXPECT_EQ(hint->text(), "未设置开始时刻，无法设置提醒");
    pc->click();
    EXPECT_EQ(reported.size(), 2u);
}

TEST(ReminderSelection, CheckboxesWithoutACallbackStayPut) {
    ReminderCheckboxes boxes;
    auto* pc = boxes.findChild<QCheckBox*>("reminder-pc-checkbox");
    ASSERT_TRUE(pc);
    EXPECT_TRUE(pc->isEnabled());
    pc->click();
    EXPECT_FALSE(pc->isChecked());
}

TEST(ReminderSelection, CheckboxesSpeakTheScopesLanguage) {
    L10nScope scope(AppLocalizations::en());
    auto* boxes = new ReminderCheckboxes({}, {}, false, &scope);
    EXPECT_EQ(boxes->findChild<QCheckBox*>("reminder-pc-checkbox")->text(), "Desktop reminder");
    EXPECT_EQ(boxes->findChild<QCheckBox*>("reminder-mobile-checkbox")->text(), "Phone reminder");
    EXPECT_EQ(boxes->findChild<QLabel*>("reminder-disabled-hint")->text(), "Set a start time first to add a reminder");
    scope.setLocalizations(AppLocalizations::zh());
    EXPECT_EQ(boxes->findChild<QCheckBox*>("reminder-pc-checkbox")->text(), "电脑提醒");
}
