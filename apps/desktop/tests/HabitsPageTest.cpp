#include "apps/desktop/src/foundation/l10n/AppLocalizations.h"
#include "apps/desktop/src/app/PageRegistry.h"
#include "apps/desktop/src/features/habits/HabitsPage.h"
#include "apps/desktop/src/foundation/controls/LedgerCheckbox.h"
#include "apps/desktop/src/foundation/controls/OverlayHost.h"
#include "apps/desktop/tests/HabitsTestSupport.h"

#include <QTest>
#include <gtest/gtest.h>

using namespace zp;
using namespace zp::test;

namespace {

struct HabitsPageTest : ::testing::Test {
    HabitFixture f; // today 2025-03-04
    ControlWindow window{AppLocalizations::en()};
    HabitsPage* page = nullptr;

    void open(const std::string& date = "2025-03-04") {
        f.container.set(selectedDateProvider, date);
        page = window.add(new HabitsPage(f.container, window.body));
        window.show();
    }
    LedgerCheckbox* box(const std::string& id) {
        return child<LedgerCheckbox>(page, QString::fromStdString("habit-check-" + id));
    }
    void tap(const std::string& id) {
        QTest::mouseClick(box(id), Qt::LeftButton);
        settle();
    }
};

} // namespace

TEST_F(HabitsPageTest, FutureDaysAreReadOnlyWithTheHint) {
    const std::string id = f.habit("Read");
    open("2025-03-05");
    EXPECT_TRUE(child<QWidget>(page, "habits-page-future-hint")->isVisible());
    EXPECT_EQ(textOf(page, "habits-page-date"), "2025-03-05 · Wed");
    EXPECT_FALSE(box(id)->isActive());
    tap(id);
    EXPECT_FALSE(f.habits().findCheckin(id, "2025-03-05"));
}

TEST_F(HabitsPageTest, TickOverwritesASkipAndUntickDeletesTheWholeRow) {
    const std::string id = f.habit("Read");
    f.habits().upsertCheckin({id, "2025-03-03", 3, CheckinStatus::skip, "n"});
    open("2025-03-03");
    EXPECT_FALSE(child<QWidget>(page, "habits-page-future-hint")->isVisible());
    EXPECT_FALSE(box(id)->value());
    tap(id);
    auto row = f.habits().findCheckin(id, "2025-03-03");
    ASSERT_TRUE(row);
    EXPECT_EQ(row->value, 1);
    EXPECT_EQ(row->status, "done");
    EXPECT_TRUE(box(id)->value());
    f.habits().upsertCheckin({id, "2025-03-03", 3, CheckinStatus::done, ""});
    settle();
    tap(id);
    EXPECT_FALSE(f.habits().findCheckin(id, "2025-03-03"));
    EXPECT_FALSE(box(id)->value());
}

TEST_F(HabitsPageTest, TargetsAndLaterStartsAndTheEmptyText) {
    HabitOptions half;
    half.targetCount = 2.5;
    half.targetUnit = "次";
    const std::string a = f.habit("Water", "2025-01-01", half);
    HabitOptions one;
    one.targetCount = 1;
    one.targetUnit = "次";
    const std::string b = f.habit("Walk", "2025-01-01", one);
    const std::string later = f.habit("Swim", "2025-03-10");
    open();
    EXPECT_EQ(textOf(page, QString::fromStdString("habits-page-target-" + a)), "Target 2.5 times");
    EXPECT_EQ(textOf(page, QString::fromStdString("habits-page-target-" + b)), "<none>");
    EXPECT_FALSE(box(later));
    EXPECT_EQ(habitTargetText(2.5, "次", AppLocalizations::zh()), "目标 2.5次");
    EXPECT_EQ(habitTargetText(3, "次", AppLocalizations::en()), "Target 3 times");
    EXPECT_EQ(weekdayLabelOf("2025-03-04", AppLocalizations::zh()), "周二");
    EXPECT_EQ(weekdayLabelOf("2025-13-04", AppLocalizations::zh()), "");
    f.container.set(selectedDateProvider, std::string("2024-12-01"));
    settle();
    EXPECT_EQ(textOf(page, "habits-page-empty"), "No habits yet");
}

TEST_F(HabitsPageTest, AFailedTickIsAWriteFailedMessageAndTheBoxKeepsTheStoredState) {
    const std::string id = f.habit("Read");
    f.db->executeScript("CREATE TRIGGER refuse BEFORE INSERT ON habit_checkin BEGIN SELECT RAISE(ABORT, 'disk full'); END;");
    open();
    tap(id);
    EXPECT_FALSE(f.habits().findCheckin(id, "2025-03-04"));
    EXPECT_FALSE(box(id)->value());
    QWidget* message = OverlayHost::of(window.body).currentMessage();
    ASSERT_TRUE(message);
    EXPECT_TRUE(message->accessibleName().startsWith("Write failed: ")) << message->accessibleName().toStdString();
}

TEST(HabitPagesInTheShell, TheTableBuildsTheManagerAndTheHabitsPageOffTheRail) {
    HabitFixture f;
    ControlWindow window{AppLocalizations::zh()};
    window.show();
    const PageContext context{f.container, [](const QString&) {}};
    const PageEntry* manager = findShellPage("habit_manager");
    ASSERT_TRUE(manager);
    EXPECT_EQ(manager->shortcutDigit, 8);
    ShellPage built = manager->factory(context, window.body);
    EXPECT_EQ(built.page->objectName(), "page-habit_manager");
    EXPECT_TRUE(built.page->findChild<QWidget*>("habit-manager-page"));
    const PageEntry* habits = findShellPage("habits");
    ASSERT_TRUE(habits);
    EXPECT_FALSE(habits->onRail);
    EXPECT_EQ(habits->shortcutDigit, 0);
    ShellPage page = habits->factory(context, window.body);
    EXPECT_TRUE(page.page->findChild<QWidget*>("habits-page"));
}

TEST_F(HabitsPageTest, ALiveLanguageSwitchRelabelsTheTitleDateAndHint) {
    f.habit("Read");
    open("2025-03-05");
    window.scope->setLocalizations(AppLocalizations::zh());
    settle();
    EXPECT_EQ(textOf(page, "habits-page-title"), "习惯");
    EXPECT_EQ(textOf(page, "habits-page-date"), "2025-03-05 · 周三");
    EXPECT_EQ(textOf(page, "habits-page-future-hint"), "未来日只做预排：习惯打卡在当天开放。");
}
