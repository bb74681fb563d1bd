#include "core_data/tests/RepositoryFixture.h"

#include <algorithm>

using namespace zp;

namespace {

class Reminders : public test::RepositoryTest {
protected:
    static constexpr const char* day = "2025-06-16";
    static constexpr std::int64_t t = start + 3'600'000;
    ReminderRepository& reminders = repos.reminder;
    std::string item = repos.planItem.create(day, "Stretch");

    std::vector<std::string> dueIds(std::int64_t at) {
        std::vector<std::string> out;
        for (const auto& r : reminders.dueAt(at)) out.push_back(r.id);
        return out;
    }
    ReminderData row(const std::string& id) { return *db->reminder().findById(id); }
};

using Ids = std::vector<std::string>;

} // namespace

TEST_F(Reminders, FiresOnceAtItsTimeAndAgainOnceMoved) {
    auto made = reminders.upsertForPlanItem(item, t, true, false);
    ASSERT_TRUE(made);
    EXPECT_EQ(dueIds(t - 1), Ids{});
    EXPECT_EQ(dueIds(t), Ids{made->id});
    EXPECT_EQ(dueIds(t + 86'400'000), Ids{made->id}); // missed while the program was closed

    reminders.markFired(made->id, t + 5);
    EXPECT_EQ(dueIds(t + 86'400'000), Ids{});
    EXPECT_EQ(row(made->id).lastFiredAt, t + 5);
    EXPECT_EQ(row(made->id).updatedAt, t + 5);

    reminders.upsertForPlanItem(item, t, true, false); // same time: still fired, nothing written
    EXPECT_EQ(dueIds(t + 86'400'000), Ids{});

    const std::int64_t later = t + 600'000;
    auto moved = reminders.upsertForPlanItem(item, later, true, false);
    EXPECT_EQ(moved->id, made->id);
    EXPECT_EQ(dueIds(later - 1), Ids{});
    EXPECT_EQ(dueIds(later), Ids{made->id});
    EXPECT_FALSE(row(made->id).lastFiredAt);

    auto entries = logEntries();
    ASSERT_EQ(entries.size(), 4u); // plan item, insert, fired, moved
    EXPECT_EQ(entries[2].second, R"({"last_fired_at":1750003600005,"updated_at":1750003600005,"rev":2})");
    EXPECT_EQ(entries[3].second,
              R"({"remind_at":1750004200000,"notify_pc":1,"notify_mobile":0,"updated_at":1750000000000,"rev":3,)"
              R"("last_fired_at":null})");
}

// Only a reminder whose minute is already over when it is made is stored as fired; one missed
// later, while the program was closed, still fires.
TEST_F(Reminders, OneMadeForAMinuteAlreadyOverIsStoredAsFired) {
    const std::int64_t minute = start - start % 60'000;
    struct Case {
        std::int64_t remindAt;
        bool fired;
    } cases[] = {{minute - 60'000, true}, {minute - 1, true}, {minute, false}, {start, false}, {t, false}};
    for (const Case& c : cases) {
        const std::string planItem = repos.planItem.create(day, "Case " + std::to_string(c.remindAt));
        auto made = reminders.upsertForPlanItem(planItem, c.remindAt, true, false);
        ASSERT_TRUE(made);
        const auto due = dueIds(t + 86'400'000);
        EXPECT_EQ(std::count(due.begin(), due.end(), made->id), c.fired ? 0 : 1) << c.remindAt;
        EXPECT_EQ(row(made->id).lastFiredAt, c.fired ? std::optional<std::int64_t>(start) : std::nullopt)
            << c.remindAt;
    }
    // The mark travels with the insert, so other devices do not fire it either.
    const auto entries = logEntries();
    EXPECT_EQ(std::count_if(entries.begin(), entries.end(),
                            [](const auto& e) { return e.second.find(R"("last_fired_at":1750000000000)") != std::string::npos; }),
              2);
}

TEST_F(Reminders, UpsertKeepsOneLiveReminderPerItem) {
    EXPECT_FALSE(reminders.upsertForPlanItem(item, t, false, false));
    EXPECT_EQ(log().size(), 1u); // only the plan item

    ZenPlotRepositories other(*db, std::string("dev-b"));
    auto made = other.reminder.upsertForPlanItem(item, t, false, true);
    ASSERT_TRUE(made);
    EXPECT_EQ(*made, (Reminder{.id = made->id, .targetId = item, .remindAt = t, .notifyPc = false, .notifyMobile = true}));
    EXPECT_EQ(logEntries().back().second,
              R"({"target_type":"plan_item","target_id":")" + item +
                  R"(","remind_at":1750003600000,"repeat_rule":"none","repeat_detail":"","enabled":1,)"
                  R"("notify_pc":0,"notify_mobile":1,"created_at":1750000000000,"updated_at":1750000000000,)"
                  R"("origin_device_id":"dev-b","rev":1})");

    clock.advanceMillis(1000);
    auto changed = reminders.upsertForPlanItem(item, t + 60'000, true, true);
    EXPECT_EQ(changed->id, made->id);
    EXPECT_TRUE(changed->notifyPc);
    ReminderData r = row(made->id);
    EXPECT_EQ(r.rev, 2);
    EXPECT_EQ(r.updatedAt, start + 1000);
    EXPECT_EQ(r.originDeviceId, "dev-b");
    std::size_t logged = log().size();
    reminders.upsertForPlanItem(item, t + 60'000, true, true);
    EXPECT_EQ(log().size(), logged);

    clock.advanceMillis(1000);
    EXPECT_FALSE(reminders.upsertForPlanItem(item, t, false, false));
    r = row(made->id);
    EXPECT_EQ(r.deletedAt, start + 2000);
    EXPECT_EQ(r.rev, 3);
    EXPECT_EQ(logEntries().back(), (std::pair<std::string, std::string>{"delete", R"({"deleted_at":1750000002000})"}));
    EXPECT_TRUE(reminders.listForTarget(item).empty());

    auto again = reminders.upsertForPlanItem(item, t, true, false);
    EXPECT_NE(again->id, made->id);
    EXPECT_EQ(reminders.listForTarget(item).size(), 1u);
}

TEST_F(Reminders, UpsertChangesOnlyTheEarliestOfSeveral) {
    auto insert = [&](const char* id, std::int64_t createdAt, std::int64_t at) {
        db->reminder().insert(ReminderCompanion::insert({.id = std::string(id), .targetType = std::string("plan_item"),
            .targetId = item, .remindAt = at, .createdAt = createdAt, .updatedAt = createdAt,
            .originDeviceId = std::string("dev-b")}));
        db->execute("UPDATE reminder SET notify_pc = 1 WHERE id = ?", {std::string(id)});
    };
    insert("r-c", start - 10, t);
    insert("r-b", start - 20, t + 2);
    insert("r-a", start - 20, t + 1); // same creation time as r-b, smaller id

    reminders.upsertForPlanItem(item, t + 9, true, false);
    EXPECT_EQ(row("r-a").remindAt, t + 9);
    EXPECT_EQ(row("r-b").remindAt, t + 2);
    EXPECT_EQ(row("r-c").remindAt, t);
    std::vector<std::string> listed;
    for (const auto& r : reminders.listForTarget(item)) listed.push_back(r.id);
    EXPECT_EQ(listed, (Ids{"r-c", "r-b", "r-a"})); // by time
}

TEST_F(Reminders, DueQuerySkipsWhatShouldNotFire) {
    auto make = [&](const std::string& id, const std::string& planItem, bool pc, bool mobile) {
        db->reminder().insert(ReminderCompanion::insert({.id = id, .targetType = std::string("plan_item"),
            .targetId = planItem, .remindAt = t, .createdAt = start, .updatedAt = start,
            .originDeviceId = std::string("dev-a")}));
        db->execute("UPDATE reminder SET notify_pc = ?, notify_mobile = ? WHERE id = ?",
                    {std::int64_t{pc}, std::int64_t{mobile}, id});
    };
    make("desktop", item, true, false);
    make("phone", item, false, true); // the desktop scheduler skips it by itself
    make("silent", item, false, false);
    make("disabled", item, true, false);
    db->execute("UPDATE reminder SET enabled = 0 WHERE id = 'disabled'");
    make("deleted", item, true, false);
    db->execute("UPDATE reminder SET deleted_at = 1 WHERE id = 'deleted'");
    make("orphan", "no-such-item", true, false);
    std::string gone = repos.planItem.create(day, "gone");
    make("of-deleted-item", gone, true, false);
    repos.planItem.softDelete(gone);
    make("of-todo", "todo-1", true, false);
    db->execute("UPDATE reminder SET target_type = 'todo' WHERE id = 'of-todo'");

    EXPECT_EQ(dueIds(t), (Ids{"desktop", "of-todo", "phone"}));
}

TEST_F(Reminders, FiredMarkReachesDeletedReminders) {
    auto made = reminders.upsertForPlanItem(item, t, true, false);
    reminders.upsertForPlanItem(item, t, false, false);
    reminders.markFired(made->id, t);
    EXPECT_EQ(row(made->id).lastFiredAt, t);
    EXPECT_EQ(row(made->id).rev, 3);
}
