/*
 * Checks how recurring tasks turn into plan items for a date and how edits to a task are stored
 * and logged. A task applies on a date when its weekday mask, date range and active state allow
 * it; materializeDate then adds the plan item, an occurrence row and, if asked for, a reminder,
 * and returns how many items it made. The other tests follow create, update, pause and archive
 * through the row, the log and a watcher.
 */
#include "core_data/tests/RepositoryFixture.h"

#include "core_domain/Dates.h"

#include <algorithm>

using namespace zp;

namespace {

// One bit per weekday, so days combine with |: monday | wednesday is 5.
constexpr int monday = 1, tuesday = 2, wednesday = 4;

class Recurring : public test::RepositoryTest {
protected:
    static constexpr const char* mondayDate = "2025-06-16"; // the fixture's today is Sunday 2025-06-15
    RecurringTaskRepository& recurring = repos.recurring;

    // With no startDate given, create uses the fixture's today, so such a task does not apply to
    // earlier dates.
    RecurringTaskFields fields(const std::string& title, int mask = monday) {
        return {.title = title, .note = "", .weekdayMask = mask, .startMinute = 600, .durationMinutes = 30};
    }
    RecurringTaskData task(const std::string& id) { return *db->recurringTask().findById(id); }
    std::vector<std::string> titlesOn(const std::string& date) {
        std::vector<std::string> out;
        for (const auto& p : repos.planItem.listByDate(date)) out.push_back(p.title);
        std::sort(out.begin(), out.end()); // items of one millisecond have no fixed order
        return out;
    }
};

using Titles = std::vector<std::string>;

} // namespace

TEST_F(Recurring, MaterialisesEachDateOnceHoweverOftenAsked) {
    RecurringTaskFields late = fields("Wind down", monday | wednesday);
    late.note = " lights off ";
    late.startMinute = 1410;
    late.durationMinutes = 60;
    late.notifyPc = true;
    std::string lateId = recurring.create(late);
    recurring.create(fields("Plan week"));

    EXPECT_EQ(recurring.materializeDate(mondayDate), 2);
    auto items = repos.planItem.listByDate(mondayDate);
    ASSERT_EQ(items.size(), 2u);
    // Both items are created in the same millisecond, so their order is open and the item is
    // picked by title.
    const PlanItemData& p = items[0].title == "Wind down" ? items[0] : items[1];
    EXPECT_EQ(p.detail, "lights off");
    EXPECT_EQ(p.estMinutes, 60);
    EXPECT_EQ(p.plannedStart, 1410);
    // 1410 + 60 would be 1470, past midnight, so the end stops at 1440 while the estimate keeps
    // the full 60 minutes.
    EXPECT_EQ(p.plannedEnd, 1440);
    EXPECT_EQ(p.sourceType, "manual");
    EXPECT_EQ(p.sourceId, lateId);
    EXPECT_EQ(p.originRef, "recurring:" + lateId);

    auto reminders = db->reminder().select();
    ASSERT_EQ(reminders.size(), 1u); // the quiet task asks for none
    EXPECT_EQ(reminders[0].targetId, p.id);
    EXPECT_EQ(reminders[0].remindAt, remindAtMillis(mondayDate, 1410));

    auto occurrence = db->recurringOccurrence().selectSingle({"task_id = ?", {lateId}});
    ASSERT_TRUE(occurrence);
    EXPECT_EQ(occurrence->planItemId, p.id);
    auto occurrenceLog = db->oplog().selectSingle({"entity_id = ?", {occurrence->id}});
    EXPECT_EQ(occurrenceLog->payload,
              R"({"task_id":")" + lateId + R"(","date":"2025-06-16","plan_item_id":")" + p.id + R"("})");

    // Comparing whole dumps shows that a repeated call leaves no trace, not just that it returns
    // 0.
    const std::string before = dump();
    EXPECT_EQ(recurring.materializeDate(mondayDate), 0);
    EXPECT_EQ(recurring.materializeDate(mondayDate), 0);
    EXPECT_EQ(dump(), before);

    EXPECT_EQ(recurring.materializeDate("2025-06-17"), 0); // Tuesday: in neither mask
    EXPECT_EQ(recurring.materializeDate("2025-06-18"), 1); // Wednesday: only the late one
    EXPECT_EQ(titlesOn("2025-06-18"), Titles{"Wind down"});
}

TEST_F(Recurring, AnOccurrenceTheUserDeletedStaysDeleted) {
    recurring.create(fields("Gym"));
    recurring.materializeDate(mondayDate);
    repos.planItem.softDelete(repos.planItem.listByDate(mondayDate).at(0).id);
    // No live item is left for the date, yet none is made again, so a missing plan item alone does
    // not trigger a new one.
    EXPECT_EQ(recurring.materializeDate(mondayDate), 0);
    EXPECT_TRUE(repos.planItem.listByDate(mondayDate).empty());
}

TEST_F(Recurring, OnlyActiveTasksWithinTheirDatesApply) {
    auto in = [&](const char* title, std::optional<std::string> from, std::optional<std::string> to) {
        RecurringTaskFields f = fields(title);
        f.startDate = std::move(from);
        f.endDate = std::move(to);
        return recurring.create(f);
    };
    in("starts later", "2025-06-23", std::nullopt);
    in("ended", "2025-06-01", "2025-06-15");
    // The end date is inclusive: this task still applies on 2025-06-16, while "ended", one day
    // shorter, does not.
    in("last day", "2025-06-01", mondayDate);
    std::string open = in("open start", std::nullopt, std::nullopt);
    RecurringTaskFields cleared = fields("open start");
    // create would fill an empty start with today, so the open start has to come from an update; a
    // blank string is stored as no date.
    cleared.startDate = " ";
    recurring.update(open, cleared, true);
    EXPECT_FALSE(task(open).startDate);
    // Both this task and the archived one start today and have the right weekday, so on mondayDate
    // only their state keeps them out.
    recurring.setActive(in("paused", std::nullopt, std::nullopt), false);
    recurring.archive(in("archived", std::nullopt, std::nullopt));

    EXPECT_EQ(recurring.materializeDate("2024-01-01"), 1); // a Monday long before today
    EXPECT_EQ(titlesOn("2024-01-01"), Titles{"open start"});
    EXPECT_EQ(recurring.materializeDate(mondayDate), 2);
    EXPECT_EQ(titlesOn(mondayDate), (Titles{"last day", "open start"}));
}

TEST_F(Recurring, UpdateWritesOnlyWhatDiffers) {
    RecurringTaskFields f = fields("  Review  ", monday | tuesday);
    f.endDate = "2025-06-15"; // equal to the default start date: allowed
    std::string id = recurring.create(f);
    RecurringTaskData created = task(id);
    EXPECT_EQ(created.title, "Review");
    EXPECT_EQ(created.startDate, "2025-06-15");
    EXPECT_EQ(created.active, 1);
    EXPECT_EQ(logEntries().at(0).second,
              R"({"title":"Review","weekday_mask":3,"start_minute":600,"duration_minutes":30,)"
              R"("start_date":"2025-06-15","end_date":"2025-06-15","notify_pc":0,"notify_mobile":0})");

    clock.advanceMillis(1000);
    RecurringTaskFields same = f;
    // create filled in this date, so it must be given here for the fields to match the stored row.
    // The padded title still counts as equal once trimmed.
    same.startDate = "2025-06-15";
    recurring.update(id, same, true);
    EXPECT_EQ(task(id), created);
    EXPECT_EQ(log().size(), 1u);

    RecurringTaskFields changed = same;
    changed.note = " new ";
    changed.endDate = std::nullopt;
    changed.notifyMobile = true;
    // The last argument is the active flag, which is logged with the three changed fields; the
    // four share one revision step, from 1 to 2.
    recurring.update(id, changed, false);
    RecurringTaskData r = task(id);
    EXPECT_EQ(r.rev, 2);
    EXPECT_EQ(r.updatedAt, start + 1000);
    EXPECT_EQ(logEntries().back().second, R"({"note":"new","end_date":null,"notify_mobile":1,"active":0})");
}

TEST_F(Recurring, ArchiveAndPauseKeepTheRevisionAndNeedARow) {
    // The task comes from another device, so the checks below can tell that pausing and archiving
    // through "dev-a" leave its origin untouched.
    ZenPlotRepositories other(*db, std::string("dev-b"));
    std::string id = other.recurring.create(fields("Read"));
    std::vector<std::size_t> seen;
    auto watch = recurring.watchActive([&](const auto& rows) { seen.push_back(rows.size()); });

    clock.advanceMillis(1000);
    // False means nothing was changed, which covers a flag that already has the value and, further
    // down, an unknown id.
    EXPECT_FALSE(recurring.setActive(id, true)); // already active
    EXPECT_TRUE(recurring.setActive(id, false));
    EXPECT_EQ(logEntries().back().second, R"({"active":0})");
    EXPECT_TRUE(recurring.setActive(id, true));
    EXPECT_TRUE(recurring.archive(id));
    RecurringTaskData r = task(id);
    EXPECT_EQ(r.active, 0);
    EXPECT_EQ(r.deletedAt, start + 1000);
    EXPECT_EQ(r.rev, 1);
    EXPECT_EQ(r.originDeviceId, "dev-b");
    // The payload names only deleted_at, although archiving sets active to 0 as well.
    EXPECT_EQ(logEntries().back(), (std::pair<std::string, std::string>{"delete", R"({"deleted_at":1750000001000})"}));
    EXPECT_TRUE(recurring.listActive().empty());
    // One call on subscribing, then one each for pause, resume and archive; the setActive that
    // changed nothing sends none.
    EXPECT_EQ(seen, (std::vector<std::size_t>{1, 0, 1, 0}));

    const std::string before = dump();
    EXPECT_FALSE(recurring.archive("no-such-task"));
    EXPECT_FALSE(recurring.setActive("no-such-task", false));
    EXPECT_EQ(dump(), before);
}
