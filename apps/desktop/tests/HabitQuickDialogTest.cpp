#include "apps/desktop/src/foundation/l10n/AppLocalizations.h"
#include "apps/desktop/src/foundation/controls/ChipRow.h"
#include "apps/desktop/src/foundation/controls/OverlayHost.h"
#include "apps/desktop/src/features/habits/HabitQuickDialog.h"
#include "apps/desktop/tests/HabitsTestSupport.h"
#include "core_domain/Errors.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>

using namespace zp;
using namespace zp::test;

namespace {

using Kind = HabitQuickDialog::ScheduleKind;

struct QuickDialogTest : ::testing::Test {
    HabitFixture f; // today 2025-03-04, a Tuesday
    ControlWindow window{AppLocalizations::en()};
    HabitQuickDialog* dialog = nullptr;

    void SetUp() override {
        window.show();
        dialog = new HabitQuickDialog(window.body, f.container);
    }
    void TearDown() override { delete dialog; }
    void name(const QString& text) { child<QLineEdit>(dialog, "habit-dialog-name")->setText(text); }
    std::vector<HabitData> saved() { return f.habits().listActive(); }
    QString error() { return textOf(dialog, "dialog-error"); }
    std::vector<std::string> itemDates() {
        std::vector<std::string> out;
        for (int i = 0; i < 14; ++i) {
            const std::string d = QDate(2025, 3, 4).addDays(i).toString("yyyy-MM-dd").toStdString();
            for (const auto& item : f.repos().planItem.listByDate(d))
                if (item.sourceType == "habit") out.push_back(d);
        }
        return out;
    }
};

} // namespace

TEST_F(QuickDialogTest, StoresTheScheduleKindsAndPlacesIntervalHabitsForTwoWeeks) {
    name(" Read ");
    dialog->submit();
    ASSERT_EQ(saved().size(), 1u);
    const HabitData daily = saved()[0];
    EXPECT_EQ(daily.name, "Read");
    EXPECT_EQ(daily.scheduleType, "daily");
    EXPECT_FALSE(daily.weeklyN);
    EXPECT_EQ(daily.type, "normal");
    EXPECT_EQ(daily.startDate, "2025-03-04");
    EXPECT_TRUE(itemDates().empty());
    EXPECT_TRUE(dialog->isClosed());
    // A late second save after the close writes nothing.
    dialog->submit();
    EXPECT_EQ(saved().size(), 1u);
}

TEST_F(QuickDialogTest, EveryThreeDaysIsADailyScheduleWithAStep) {
    name("Stretch");
    dialog->selectKind(Kind::everyNDays);
    dialog->stepInterval(1);
    dialog->submit();
    const HabitData h = saved().at(0);
    EXPECT_EQ(h.scheduleType, "daily");
    EXPECT_EQ(h.weeklyN, 3);
    EXPECT_EQ(itemDates(), (std::vector<std::string>{"2025-03-04", "2025-03-07", "2025-03-10", "2025-03-13",
                                                      "2025-03-16"}));
}

TEST_F(QuickDialogTest, WeekdayKindsStoreASortedListAndNeedOneDay) {
    name("Gym");
    dialog->selectKind(Kind::weekdays);
    // The start date's weekday is chosen for an empty set.
    EXPECT_EQ(dialog->weekdaySet(), (std::set<int>{2}));
    dialog->toggleWeekday(2);
    dialog->submit();
    EXPECT_EQ(error(), "Pick at least one weekday");
    EXPECT_TRUE(saved().empty());
    dialog->toggleWeekday(4);
    dialog->toggleWeekday(1);
    dialog->submit();
    EXPECT_EQ(saved().at(0).scheduleType, "weekdays");
    EXPECT_EQ(saved().at(0).weekdays, "1,4");
    EXPECT_FALSE(saved().at(0).weeklyN);
}

TEST_F(QuickDialogTest, KindAndUnitSwitchesKeepTheStepperBounds) {
    dialog->selectKind(Kind::everyNWeeks);
    dialog->stepInterval(-5);
    EXPECT_EQ(dialog->interval(), 1);
    dialog->selectKind(Kind::everyNDays);
    EXPECT_EQ(dialog->interval(), 2);
    dialog->selectKind(Kind::everyNWeeks);
    EXPECT_EQ(dialog->interval(), 2);

    dialog->setFrequencyUnit(HabitFrequencyUnit::day);
    dialog->stepTimes(100);
    EXPECT_EQ(dialog->times(), 24);
    dialog->setFrequencyUnit(HabitFrequencyUnit::week);
    EXPECT_EQ(dialog->times(), 7);
    dialog->setFrequencyUnit(HabitFrequencyUnit::month);
    EXPECT_EQ(dialog->times(), 7);
    EXPECT_TRUE(child<QWidget>(dialog, "habit-dialog-frequency-times-plus")->isEnabled());
    dialog->setFrequencyUnit(HabitFrequencyUnit::week);
    EXPECT_FALSE(child<QWidget>(dialog, "habit-dialog-frequency-times-plus")->isEnabled());
}

TEST_F(QuickDialogTest, BlankNameIsRefusedInBothLanguages) {
    name("   ");
    dialog->submit();
    EXPECT_EQ(error(), "Habit name is required");
    EXPECT_FALSE(dialog->isClosed());
    EXPECT_TRUE(saved().empty());
    EXPECT_EQ(AppLocalizations::zh().habitQuickNameRequired(), "习惯名不能为空");
    EXPECT_EQ(AppLocalizations::zh().habitQuickPickWeekday(), "请至少选择一个星期");
}

TEST_F(QuickDialogTest, MinimumFrequencyAndEnterInTheNoteSave) {
    name("Water");
    child<QLineEdit>(dialog, "habit-dialog-description")->setText("  glasses ");
    child<QCheckBox>(dialog, "habit-dialog-target-count-toggle")->setChecked(true);
    dialog->setFrequencyUnit(HabitFrequencyUnit::week);
    QTest::keyClick(child<QLineEdit>(dialog, "habit-dialog-description"), Qt::Key_Return);
    const HabitData h = saved().at(0);
    EXPECT_EQ(h.type, "count");
    EXPECT_EQ(h.targetCount, 3.0);
    EXPECT_EQ(h.targetUnit, "次");
    EXPECT_EQ(h.description, "glasses");
    EXPECT_EQ(h.frequencyUnit, "week");
    EXPECT_EQ(h.frequencyTimes, 3);
}

TEST_F(QuickDialogTest, StartDateComesFromTheCalendarAndFarStartsPlaceNothing) {
    name("Walk");
    dialog->selectKind(Kind::everyNDays);
    f.dialogs->dates.push_back(std::nullopt);
    dialog->pickStartDate();
    EXPECT_EQ(dialog->startDate(), "2025-03-04");
    f.dialogs->dates.push_back(QDate(2025, 3, 18));
    dialog->pickStartDate();
    EXPECT_EQ(dialog->startDate(), "2025-03-18");
    dialog->submit();
    EXPECT_EQ(saved().at(0).startDate, "2025-03-18");
    EXPECT_TRUE(itemDates().empty());
}

TEST(HabitDialogError, TextOfStateAndArgumentErrorsIsTheirMessage) {
    EXPECT_EQ(errorMessage(std::make_exception_ptr(StateError("habit gone"))), "habit gone");
    EXPECT_EQ(errorMessage(std::make_exception_ptr(InvalidArgumentError::withMessage("bad times"))), "bad times");
    EXPECT_EQ(errorMessage(std::make_exception_ptr(std::runtime_error("disk"))), "disk");
}

TEST_F(QuickDialogTest, AFailedPlacementClosesWithTheWarningAndCreatesOnce) {
    f.db->executeScript("CREATE TRIGGER refuse BEFORE INSERT ON plan_item BEGIN SELECT RAISE(ABORT, 'no room'); END;");
    name("Stretch");
    dialog->selectKind(Kind::everyNDays);
    dialog->submit();
    EXPECT_TRUE(dialog->isClosed());
    EXPECT_EQ(saved().size(), 1u);
    QWidget* message = OverlayHost::of(window.body).currentMessage();
    ASSERT_TRUE(message);
    EXPECT_TRUE(message->accessibleName().startsWith("Habit saved, but it could not be added to the plan: "))
        << message->accessibleName().toStdString();
    dialog->submit();
    EXPECT_EQ(saved().size(), 1u);
}

TEST_F(QuickDialogTest, ARefusedCreateKeepsTheFormOpenWithItsValues) {
    f.db->executeScript("CREATE TRIGGER refuse BEFORE INSERT ON habit BEGIN SELECT RAISE(ABORT, 'disk full'); END;");
    name("Stretch");
    dialog->selectKind(Kind::everyNDays);
    dialog->submit();
    EXPECT_FALSE(dialog->isClosed());
    EXPECT_TRUE(error().contains("disk full")) << error().toStdString();
    EXPECT_EQ(child<QLineEdit>(dialog, "habit-dialog-name")->text(), "Stretch");
    EXPECT_TRUE(child<QLineEdit>(dialog, "habit-dialog-name")->isEnabled());
    f.db->executeScript("DROP TRIGGER refuse;");
    dialog->submit();
    EXPECT_TRUE(dialog->isClosed());
    EXPECT_EQ(saved().size(), 1u);
}
