/*
 * Works the habits tab, its manager sheet, the habit form and the add button as a user would, then
 * checks the result on screen and in the habit repository. Today is fixed at 4 March 2025, which
 * is why check-ins are looked up under that literal date. Habits are mostly seeded before open(),
 * which builds the tab. Cards are reached by id through one list widget, so a tick is a mouse
 * click at a computed rectangle, while the sheets are worked through named widgets. Refused writes
 * are staged with database triggers.
 */
#include "apps/desktop/src/phone/MobileCardList.h"
#include "apps/desktop/src/phone/MobileHabitSheets.h"
#include "apps/desktop/src/phone/MobileHabitsTab.h"
#include "apps/desktop/tests/MobileTestSupport.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QTest>
#include <gtest/gtest.h>

using namespace zp;
using namespace zp::test;

namespace {

struct HabitsTab {
    std::unique_ptr<MobileFixture> f;
    MobileHabitsTab* tab = nullptr;

    explicit HabitsTab(const AppLocalizations& l10n = AppLocalizations::en())
        : f(std::make_unique<MobileFixture>(localMillis(2025, 3, 4, 9, 0), l10n)) {}
    void open() {
        tab = f->window.add(new MobileHabitsTab(f->container, f->window.body));
        f->window.show();
    }
    MobileCardList* list() { return f->find<MobileCardList>("mobile-habits-cards"); }
    // The habit's card, or none when it is not listed.
    const MobileCard* card(const std::string& id) { return list()->cardOf(QString::fromStdString(id)); }
    bool listed(const std::string& id) { return card(id) != nullptr; }
    bool checked(const std::string& id) { return card(id) && card(id)->lead == MobileCard::Lead::done; }
    // ASSERT returns from this helper alone: if the habit has no check area the failure is
    // recorded, no click is sent and the calling test runs on.
    void tick(const std::string& id) {
        const QRect check = list()->checkRect(QString::fromStdString(id));
        ASSERT_FALSE(check.isNull());
        QTest::mouseClick(list(), Qt::LeftButton, {}, check.center());
        settle();
    }
    // An unlisted habit gives an empty text, so comparing with the expected status fails instead
    // of crashing.
    QString status(const std::string& id) { return card(id) ? card(id)->meta : QString(); }
    // Returns null when the sheet did not open. The form opens inside this same sheet, so the
    // pointer also serves to read the form's error text.
    QDialog* manager() {
        f->press("mobile-habits-manage");
        return f->sheet("mobile-habit-sheet");
    }
    // Looks through active habits only, so an archived habit comes back as nullopt, just like an
    // unknown id.
    std::optional<HabitData> stored(const std::string& id) {
        for (const auto& h : f->habits().listActive())
            if (h.id == id) return h;
        return std::nullopt;
    }
};

HabitOptions target(double count, const char* unit) {
    HabitOptions o;
    o.targetCount = count;
    o.targetUnit = unit;
    return o;
}

} // namespace

TEST(MobileHabitHelpers, NumbersAndFrequencyText) {
    // Whole numbers are written without decimals and fractions with two, so 2.5 becomes "2.50".
    EXPECT_EQ(mobileFormatNumber(3), "3");
    EXPECT_EQ(mobileFormatNumber(2.5), "2.50");
    EXPECT_EQ(mobileFormatNumber(0), "0");
    HabitData h{};
    h.frequencyUnit = std::string("week");
    h.frequencyTimes = 3;
    EXPECT_EQ(mobileFrequencyText(AppLocalizations::en(), h), "Week 3");
    EXPECT_EQ(mobileFrequencyText(AppLocalizations::zh(), h), "每周 3");
    // A unit outside the known ones gives no text at all, even though a count of 3 is still set.
    h.frequencyUnit = std::string("year");
    EXPECT_EQ(mobileFrequencyText(AppLocalizations::en(), h), "");
    h.frequencyUnit = std::string("day");
    // A known unit without a count gives no text either; both parts are needed.
    h.frequencyTimes.reset();
    EXPECT_EQ(mobileFrequencyText(AppLocalizations::en(), h), "");
}

TEST(MobileHabitsTab, TickStoresOneAndADonePlanItemUntickKeepsTheItem) {
    HabitsTab t;
    const auto id = t.f->habit("Read");
    t.open();
    EXPECT_EQ(textOf(t.tab, "mobile-habits-summary"), "0 of 1 checked in");
    EXPECT_EQ(t.status(id), "Not yet");
    t.tick(id);
    EXPECT_EQ(t.f->habits().checkinCount("2025-03-04", id), 1);
    EXPECT_TRUE(t.checked(id));
    EXPECT_EQ(t.status(id), "Checked in");
    EXPECT_EQ(textOf(t.tab, "mobile-habits-summary"), "1 of 1 checked in");
    // The tick also leaves a plan item that is already done and points back to the habit through
    // sourceId.
    auto plan = t.f->planOf();
    ASSERT_EQ(plan.size(), 1u);
    EXPECT_EQ(plan[0].status, "done");
    EXPECT_EQ(plan[0].sourceId, id);
    // The second tick takes the check-in back to 0, but the plan item made by the first one stays.
    t.tick(id);
    EXPECT_EQ(t.f->habits().checkinCount("2025-03-04", id), 0);
    EXPECT_FALSE(t.checked(id));
    EXPECT_EQ(t.f->planOf().size(), 1u);
}

TEST(MobileHabitsTab, TargetCountsShowDoneOverTargetWithTheUnit) {
    struct Case {
        const AppLocalizations* l10n;
        double value;
        const char* text;
    };
    // The unit is stored as "次" in each case. English shows it as "times" and Chinese leaves it as
    // it is, so the translation happens on display.
    const Case cases[] = {
        {&AppLocalizations::en(), 0, "0/3 times"}, {&AppLocalizations::en(), 1, "1/3 times"},
        {&AppLocalizations::zh(), 0, "0/3 次"},    {&AppLocalizations::zh(), 1, "1/3 次"},
        {&AppLocalizations::en(), 2.5, "2.50/3 times"},
    };
    for (const auto& c : cases) {
        HabitsTab t(*c.l10n);
        const auto id = t.f->habit("Push-ups", "2025-01-01", target(3, "次"));
        // For 0 nothing is stored, so "0/3" has to come from a missing check-in. The value 2.5
        // goes in through the repository and shows as "2.50/3 times".
        if (c.value > 0) t.f->habits().upsertCheckin({id, "2025-03-04", c.value, CheckinStatus::done, ""});
        t.open();
        EXPECT_EQ(t.status(id), c.text);
    }
    // One tick adds 1 towards the target rather than filling it: 1 of 8. A unit such as "cups" is
    // shown as stored.
    HabitsTab t;
    const auto id = t.f->habit("Water", "2025-01-01", target(8, "cups"));
    t.open();
    t.tick(id);
    EXPECT_EQ(t.status(id), "1/8 cups");
}

TEST(MobileHabitsTab, AFailedCheckInShowsItsPrefix) {
    HabitsTab t;
    const auto id = t.f->habit("Read");
    t.open();
    // Added after the habit is stored and the tab is open, so the tick's own insert is the
    // statement that is refused.
    t.f->db->executeScript(
        "CREATE TRIGGER refuse BEFORE INSERT ON habit_checkin BEGIN SELECT RAISE(ABORT, 'disk full'); END;");
    t.tick(id);
    EXPECT_TRUE(t.f->message().startsWith("Check-in failed: ")) << t.f->message().toStdString();
    // The card must not stay ticked after the refusal, and the stored count must still be 0.
    EXPECT_FALSE(t.checked(id));
    EXPECT_EQ(t.f->habits().checkinCount("2025-03-04", id), 0);
}

TEST(MobileHabitForm, TimesMustFitTheUnit) {
    struct Case {
        const char* unit; // chip key suffix, or "" for none
        const char* times;
        const char* error; // "" when saved
    };
    // The upper limits are 24 for day, 7 for week and 31 for month, and the lower limit is 1. Day
    // and month are tried at the limit itself (24, 31), day and week one above it (25, 8). A
    // fraction such as 2.5 gets the same range message. Unit and count must come together or both
    // be left out, and leaving out both is a valid save.
    const Case cases[] = {
        {"week", "8", "Times must be an integer between 1 and 7"},
        {"day", "24", ""},
        {"day", "25", "Times must be an integer between 1 and 24"},
        {"month", "31", ""},
        {"day", "0", "Times must be an integer between 1 and 24"},
        {"week", "0", "Times must be an integer between 1 and 7"},
        {"month", "0", "Times must be an integer between 1 and 31"},
        {"week", "2.5", "Times must be an integer between 1 and 7"},
        {"week", "", "Frequency needs a count as well"},
        {"", "3", "Pick a frequency unit for the count"},
        {"", "", ""},
    };
    for (const auto& c : cases) {
        // Names the case in each failure, for example "week/8".
        SCOPED_TRACE(std::string(c.unit) + "/" + c.times);
        // Each case gets its own fixture, so the habit count after saving is exactly 0 or 1.
        HabitsTab t;
        t.open();
        auto* sheet = t.manager();
        ASSERT_TRUE(sheet);
        t.f->press("mobile-habit-new");
        t.f->type("mobile-habit-name", "Stretch");
        // An empty suffix means that no chip is pressed and the form is saved without a unit.
        if (*c.unit) t.f->press(QStringLiteral("mobile-habit-freq-") + c.unit);
        t.f->type("mobile-habit-times", c.times);
        t.f->press("mobile-habit-save");
        const auto habits = t.f->habits().listActive();
        if (*c.error) {
            EXPECT_EQ(textOf(sheet, "mobile-habit-error"), c.error);
            EXPECT_TRUE(habits.empty());
        } else {
            ASSERT_EQ(habits.size(), 1u);
            EXPECT_EQ(t.f->message(), "Saved: Stretch");
            // Back in the list, with the new habit.
            EXPECT_TRUE(t.f->find<QWidget>(QString::fromStdString("mobile-habit-edit-" + habits[0].id)));
        }
    }
}

TEST(MobileHabitForm, NameIsRequiredAndUnitChipsAreExclusive) {
    HabitsTab t;
    t.open();
    auto* sheet = t.manager();
    EXPECT_EQ(textOf(sheet, "mobile-habit-list-empty"), "No habits yet — tap Add habit");
    t.f->press("mobile-habit-new");
    t.f->press("mobile-habit-save");
    EXPECT_EQ(textOf(sheet, "mobile-habit-error"), "Name is required");
    t.f->press("mobile-habit-freq-day");
    t.f->press("mobile-habit-freq-week");
    // Pressing week after day must release day, so at most one unit is chosen.
    EXPECT_FALSE(t.f->find<QAbstractButton>("mobile-habit-freq-day")->isChecked());
    EXPECT_TRUE(t.f->find<QAbstractButton>("mobile-habit-freq-week")->isChecked());
    // Back replaces the form with the manager's list, recognised by its add button.
    t.f->press("mobile-habit-back");
    EXPECT_TRUE(t.f->find<QWidget>("mobile-habit-new"));
}

TEST(MobileHabitForm, EditingClearsTheFrequencyOnlyWhenUnitAndTimesAreGone) {
    HabitsTab t;
    HabitOptions o;
    o.frequencyUnit = HabitFrequencyUnit::week;
    o.frequencyTimes = 3;
    const auto id = t.f->habit("Swim", "2025-01-01", o);
    t.open();
    auto* sheet = t.manager();
    t.f->press(QString::fromStdString("mobile-habit-edit-" + id));
    EXPECT_TRUE(t.f->find<QAbstractButton>("mobile-habit-freq-week")->isChecked());
    EXPECT_EQ(t.f->find<QLineEdit>("mobile-habit-times")->text(), "3");
    // Pressing the chosen chip again clears it. The count of 3 is still in its field, so the save
    // is refused and the stored unit stays "week".
    t.f->press("mobile-habit-freq-week"); // deselect
    t.f->press("mobile-habit-save");
    EXPECT_EQ(textOf(sheet, "mobile-habit-error"), "Pick a frequency unit for the count");
    EXPECT_EQ(t.stored(id)->frequencyUnit, "week");
    // With the count emptied as well, the save goes through and must clear both stored fields, not
    // just leave them untouched.
    t.f->type("mobile-habit-times", "");
    t.f->press("mobile-habit-save");
    EXPECT_FALSE(t.stored(id)->frequencyUnit);
    EXPECT_FALSE(t.stored(id)->frequencyTimes);
}

TEST(MobileHabitForm, ArchiveRemovesTheHabitEverywhereAndClosesTheManager) {
    HabitsTab t;
    const auto id = t.f->habit("Swim");
    t.open();
    ASSERT_TRUE(t.listed(id));
    t.manager();
    t.f->press(QString::fromStdString("mobile-habit-edit-" + id));
    t.f->press("mobile-habit-archive");
    // Archiving closes the whole manager, unlike saving a new habit from it, which goes back to
    // the list.
    EXPECT_FALSE(t.f->sheet("mobile-habit-sheet"));
    EXPECT_EQ(t.f->message(), "Archived: Swim");
    EXPECT_FALSE(t.stored(id));
    EXPECT_FALSE(t.listed(id));
    EXPECT_EQ(textOf(t.tab, "mobile-habits-empty"), "No habits scheduled today");
}

TEST(MobileHabitsFab, OnlyTheHabitsTabHasOneAndItOpensTheAddSheet) {
    HabitsTab t;
    t.open();
    // Only index 1 is the habits tab; the factory returns null for the others.
    for (int index : {0, 2, 3, 4, 5}) EXPECT_EQ(mobileHabitsFab(t.f->container, t.f->window.body, index), nullptr);
    auto* fab = mobileHabitsFab(t.f->container, t.f->window.body, 1);
    ASSERT_TRUE(fab);
    EXPECT_EQ(fab->objectName(), "mobile-habits-fab-new");
    EXPECT_EQ(fab->toolTip(), "Add habit");
    fab->click();
    settle();
    ASSERT_TRUE(t.f->sheet("mobile-habit-create-sheet"));
    // The form stands alone in this sheet, with no list behind it, so it has no back button and
    // saving closes the sheet.
    EXPECT_FALSE(t.f->find<QWidget>("mobile-habit-back"));
    t.f->type("mobile-habit-name", "Journal");
    t.f->press("mobile-habit-save");
    EXPECT_FALSE(t.f->sheet("mobile-habit-create-sheet"));
    ASSERT_EQ(t.f->habits().listActive().size(), 1u);
    const auto made = t.f->habits().listActive()[0];
    // The form was given only a name. The start date falls to the fixture's today and the schedule
    // to daily, which together make the habit due straight away.
    EXPECT_EQ(made.startDate, "2025-03-04");
    EXPECT_EQ(made.scheduleType, "daily");
    // A new habit is due at once.
    EXPECT_TRUE(t.listed(made.id));
}

TEST(MobileHabitsTab, ACheckInTouchesItsOwnRowAndKeepsTheOthersInOrder) {
    HabitsTab t;
    const auto read = t.f->habit("Read");
    const auto run = t.f->habit("Run");
    t.open();
    ASSERT_TRUE(t.listed(read) && t.listed(run));
    // measuredRows() is a running total that does not go down: 2 after opening, 3 after the tick,
    // and still 3 once a card has left.
    const std::size_t measured = t.list()->measuredRows();
    EXPECT_EQ(measured, 2u);
    const auto top = [&](const std::string& id) { return t.list()->cardRect(QString::fromStdString(id)).top(); };
    // The starting order is recorded rather than assumed; the test only asks that a check-in does
    // not change it.
    const bool readFirst = top(read) < top(run);
    t.tick(run);
    // Only the ticked card was measured again; the other kept its place.
    EXPECT_EQ(t.list()->measuredRows(), measured + 1);
    EXPECT_TRUE(t.checked(run));
    EXPECT_FALSE(t.checked(read));
    EXPECT_EQ(top(read) < top(run), readFirst);
    // A habit that leaves the list takes its card along; the rest stay.
    t.f->habits().archive(run);
    settle();
    EXPECT_FALSE(t.listed(run));
    EXPECT_TRUE(t.listed(read));
    EXPECT_EQ(t.list()->measuredRows(), measured + 1);
    EXPECT_EQ(textOf(t.tab, "mobile-habits-summary"), "0 of 1 checked in");
}
