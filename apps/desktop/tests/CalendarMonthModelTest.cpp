#include "apps/desktop/src/foundation/l10n/AppLocalizations.h"
#include "apps/desktop/src/features/calendar/CalendarMonthModel.h"

#include <gtest/gtest.h>

namespace zp {
namespace {

QString u8(const char* text) { return QString::fromUtf8(text); }

CalendarDaySummary day(const std::string& date) { return CalendarDaySummary{.date = date}; }

// A fixture month, March 2025, with today the 20th.
struct MarchFixture {
    std::string today = "2025-03-20";
    std::vector<CalendarDaySummary> days;

    MarchFixture() {
        for (int d = 1; d <= 31; ++d) {
            auto s = day(isoDateOf(d));
            s.isFuture = s.date > today;
            days.push_back(s);
        }
        at(3).planCount = 0; // only cancelled items: the summary counts none of them
        at(4).habitDueCount = 1;
        at(5).moodFailed = true;
        at(6) = sealed(at(6).date);
        at(8).hasReview = true; // a Saturday with records
        at(25).planCount = 3;   // a future day with plans
    }
    static std::string isoDateOf(int d) { return "2025-03-" + std::string(d < 10 ? "0" : "") + std::to_string(d); }
    static CalendarDaySummary sealed(const std::string& date) {
        auto s = day(date);
        s.planCount = s.doneCount = s.doneWithNoteCount = 2;
        s.hasReview = true;
        s.moodAverage = 6.5;
        return s;
    }
    CalendarDaySummary& at(int d) { return days[d - 1]; }
    std::vector<CalendarCellState> cells(const DateCaptions& festivals = {}, const DateCaptions& contacts = {}) {
        return calendarCells("2025-03", days, today, festivals, contacts);
    }
    static const CalendarCellState& cell(const std::vector<CalendarCellState>& cells, const std::string& date) {
        for (const auto& c : cells)
            if (c.cell.date == date) return c;
        ADD_FAILURE() << "no cell " << date;
        return cells.front();
    }
};

TEST(CalendarMonthTally, CountsOnlyElapsedDaysOfTheMonth) {
    MarchFixture f;
    f.days.push_back(MarchFixture::sealed("2025-04-01")); // another month's summary
    f.days.push_back(MarchFixture::sealed("2025-030"));   // a key prefix that is not followed by "-"
    const auto tally = CalendarMonthTally::of(f.days, "2025-03");
    // 20 days up to today: the sealed 6th; the 4th, 5th and 8th with gaps; 16 unrecorded.
    EXPECT_EQ(tally, (CalendarMonthTally{20, 1, 3, 16}));
    EXPECT_EQ(tally.elapsed, tally.closed + tally.gaps + tally.unrecorded);
    EXPECT_EQ(CalendarMonthTally::of(f.days, "garbage"), CalendarMonthTally{});
}

TEST(CalendarCells, MarksWashesBordersAndTones) {
    MarchFixture f;
    const auto cells = f.cells({{"2025-03-26", {"A", "B"}}, {"2025-02-28", {"X"}}}, {{"2025-03-26", {"Ann·生日"}}});
    ASSERT_EQ(cells.size(), 42u);
    EXPECT_EQ(cells.front().cell.date, "2025-02-24"); // the Monday before the 1st

    const auto& future = MarchFixture::cell(cells, "2025-03-26");
    EXPECT_FALSE(future.marksVisible);
    EXPECT_EQ(future.wash(), 0);
    EXPECT_EQ(future.border(), CalendarCellBorder::none);
    EXPECT_EQ(future.numberTone(), CalendarNumberTone::faint);
    EXPECT_EQ(future.festivals, (QStringList{"A", "B"}));
    EXPECT_EQ(future.contacts, QStringList{"Ann·生日"});
    EXPECT_EQ(future.accessibleLabel(AppLocalizations::zh()), u8("2025-03-26，未来"));
    EXPECT_EQ(future.accessibleLabel(AppLocalizations::en()), u8("2025-03-26, Upcoming"));

    const auto& unrecorded = MarchFixture::cell(cells, "2025-03-03");
    EXPECT_EQ(unrecorded.border(), CalendarCellBorder::unrecorded);
    EXPECT_EQ(unrecorded.numberTone(), CalendarNumberTone::faint);
    EXPECT_FALSE(unrecorded.marksVisible);
    EXPECT_EQ(unrecorded.accessibleLabel(AppLocalizations::en()), u8("2025-03-03, Not recorded"));

    const auto& habitOnly = MarchFixture::cell(cells, "2025-03-04");
    EXPECT_TRUE(habitOnly.marksVisible);
    EXPECT_FALSE(habitOnly.sealed());
    EXPECT_EQ(habitOnly.wash(), 0);
    EXPECT_EQ(habitOnly.channels.bits(), (std::array<bool, 4>{false, false, false, false}));
    EXPECT_EQ(habitOnly.numberTone(), CalendarNumberTone::ink);
    EXPECT_EQ(habitOnly.border(), CalendarCellBorder::none);
    EXPECT_EQ(habitOnly.accessibleLabel(AppLocalizations::zh()), u8("2025-03-04，闭环 0/4，有记录未闭合"));

    const auto& moodFailed = MarchFixture::cell(cells, "2025-03-05");
    EXPECT_EQ(moodFailed.channels.bits(), (std::array<bool, 4>{false, false, false, true}));
    EXPECT_EQ(moodFailed.wash(), 1);

    const auto& sealed = MarchFixture::cell(cells, "2025-03-06");
    EXPECT_TRUE(sealed.sealed());
    EXPECT_EQ(sealed.wash(), 4);
    EXPECT_EQ(sealed.accessibleLabel(AppLocalizations::en()), u8("2025-03-06, loops closed 4/4, Fully closed"));

    EXPECT_EQ(MarchFixture::cell(cells, "2025-03-08").numberTone(), CalendarNumberTone::meta); // weekend
    const auto& today = MarchFixture::cell(cells, "2025-03-20");
    EXPECT_TRUE(today.isToday());
    EXPECT_EQ(today.border(), CalendarCellBorder::today);
    EXPECT_EQ(today.numberTone(), CalendarNumberTone::ink);

    const auto& other = MarchFixture::cell(cells, "2025-02-28");
    EXPECT_TRUE(other.festivals.isEmpty());
    EXPECT_EQ(other.numberTone(), CalendarNumberTone::faint);
    EXPECT_EQ(other.border(), CalendarCellBorder::none);
    EXPECT_EQ(other.accessibleLabel(AppLocalizations::zh()), u8("2025-02-28，非本月"));

    EXPECT_TRUE(calendarCells("2025-3x", f.days, f.today, {}, {}).empty());
}

TEST(CalendarCaptions, FestivalsFollowLanguageAndSwitchedOffKeys) {
    const auto zh = festivalCaptions("2025-01", {}, true, AppLocalizations::zh());
    EXPECT_EQ(zh.at("2025-01-01"), QStringList{u8("元旦")});
    EXPECT_EQ(zh.at("2025-01-28"), QStringList{u8("除夕")});
    EXPECT_EQ(zh.at("2025-01-29"), QStringList{u8("春节")});
    const auto en = festivalCaptions("2025-01", {}, false, AppLocalizations::en());
    EXPECT_EQ(en.size(), 1u);
    EXPECT_EQ(en.at("2025-01-01"), QStringList{u8("New Year's Day")});
    EXPECT_EQ(festivalCaptions("2025-01", {"chuxi", "new_year"}, true, AppLocalizations::zh()).count("2025-01-28"), 0u);
    EXPECT_EQ(festivalCaptions("2025-01", {"chuxi", "new_year"}, true, AppLocalizations::zh()).count("2025-01-01"), 0u);
}

TEST(CalendarCaptions, ContactsByNameThenTypeAndLeapDays) {
    const std::vector<ContactEvent> events{
        {.id = "1", .contactName = "Zoe", .eventType = "birthday", .month = 3, .day = 9},
        {.id = "2", .contactName = "Ann", .eventType = "birthday", .month = 3, .day = 9},
        {.id = "3", .contactName = "Ann", .eventType = "anniversary", .month = 3, .day = 9},
        {.id = "4", .contactName = "Leap", .eventType = "birthday", .month = 2, .day = 29},
    };
    EXPECT_EQ(contactCaptions("2025-03", events, AppLocalizations::en()).at("2025-03-09"),
              (QStringList{u8("Ann·Anniversary"), u8("Ann·Birthday"), u8("Zoe·Birthday")}));
    EXPECT_EQ(contactCaptions("2024-02", events, AppLocalizations::zh()).at("2024-02-29"), QStringList{u8("Leap·生日")});
    EXPECT_EQ(contactCaptions("2025-02", events, AppLocalizations::zh()).count("2025-02-28"), 0u);
    EXPECT_EQ(contactCaptions("2025-02", events, AppLocalizations::zh()).count("2025-03-01"), 0u);
}

TEST(CalendarMonthKeys, ShiftAndDayNumbers) {
    struct Case {
        const char* key;
        int delta;
        const char* want;
    };
    for (const Case& c : {Case{"2024-12", 1, "2025-01"}, Case{"2025-01", -1, "2024-12"}, Case{"2024-02", 12, "2025-02"},
                          Case{"2024-2", 1, "2024-2"}, Case{"nope", -1, "nope"}})
        EXPECT_EQ(shiftMonthKey(c.key, c.delta), c.want) << c.key;
    EXPECT_EQ(dayNumberText("2025-03-05"), "5");
    EXPECT_EQ(dayNumberText("2025-02-30"), "2025-02-30");
}

TEST(CalendarDayPlanLabels, TimeSourceAndStatus) {
    const auto& zh = AppLocalizations::zh();
    const auto& en = AppLocalizations::en();
    PlanItemData item{};
    item.sourceType = "todo";
    item.plannedEnd = 600;
    EXPECT_EQ(planTimeLabel(item, zh), u8("未排时段")); // an end alone is no time
    item.plannedStart = 540;
    item.plannedEnd.reset();
    EXPECT_EQ(planTimeLabel(item, en), u8("09:00"));
    item.plannedEnd = 1440;
    EXPECT_EQ(planTimeLabel(item, en), u8("09:00–24:00"));
    EXPECT_EQ(clockLabel(0), "00:00");
    EXPECT_EQ(clockLabel(1439), "23:59");

    struct Source {
        const char* type;
        std::optional<std::string> origin;
        const char* en;
    };
    for (const Source& s : {Source{"todo", "recurring:r1", "Recurring"}, Source{"habit", "learning:x", "From study"},
                            Source{"habit", std::nullopt, "Habit"}, Source{"todo", "", "From to-do"},
                            Source{"project", std::nullopt, "Project"}, Source{"increment", std::nullopt, "Increment"},
                            Source{"manual", "other:1", "Manual"}, Source{"weird", std::nullopt, "Manual"}}) {
        item.sourceType = s.type;
        item.originRef = s.origin;
        EXPECT_EQ(planSourceLabel(item, en), u8(s.en)) << s.type;
    }
    item.originRef = "recurring:r1";
    EXPECT_EQ(planSourceLabel(item, zh), u8("循环任务"));

    EXPECT_EQ(planStatusLabel("deferred", zh), u8("已推迟"));
    EXPECT_EQ(planStatusLabel("done", en), u8("Done"));
    EXPECT_EQ(planStatusLabel("cancelled", en), u8("Cancelled"));
    EXPECT_EQ(planStatusLabel("pending", en), QString());
}

} // namespace
} // namespace zp
