#include "core_data/tests/RepositoryFixture.h"

using namespace zp;

namespace {

class PlanItems : public test::RepositoryTest {
protected:
    static constexpr const char* day = "2025-06-16";
    PlanItemRepository& items = repos.planItem;

    std::optional<std::string> backfill(const std::string& section, std::int64_t from, std::int64_t to,
                                        const std::string& material = "m") {
        return items.createLearningBackfill({.date = day, .materialId = material, .plannedEnd = to,
                                             .plannedStart = from, .sectionId = section, .title = " Chapter "});
    }
    PlanItemData row(const std::string& id) { return *db->planItem().findById(id); }
};

std::vector<std::string> titles(const std::vector<PlanItemData>& rows) {
    std::vector<std::string> out;
    for (const auto& r : rows) out.push_back(r.title);
    return out;
}

} // namespace

TEST_F(PlanItems, LifecycleLogsEveryWriteAndTheItemLeavesItsDay) {
    std::vector<std::vector<std::string>> seen;
    auto watch = items.watchByDate(day, [&](const auto& rows) { seen.push_back(titles(rows)); });

    std::string id = items.create(day, "  Read  ", Quadrant::q2);
    clock.advanceMillis(1000);
    items.setTitle(id, "Read more");
    items.setTitle(id, "Read more");        // same value: nothing written
    items.setQuadrant(id, Quadrant::q2);    // same value: nothing written
    clock.advanceMillis(1000);
    items.setStatus(id, PlanStatus::done);
    clock.advanceMillis(1000);
    items.softDelete(id);

    PlanItemData r = row(id);
    EXPECT_EQ(r.rev, 4);
    EXPECT_EQ(r.createdAt, start);
    EXPECT_EQ(r.updatedAt, start + 3000);
    EXPECT_EQ(r.deletedAt, start + 3000);
    EXPECT_EQ(r.doneAt, start + 2000);
    EXPECT_EQ(r.originDeviceId, "dev-a");

    using Entries = std::vector<std::pair<std::string, std::string>>;
    EXPECT_EQ(logEntries(),
              (Entries{{"upsert", R"({"date":"2025-06-16","title":"Read","quadrant":"Q2"})"},
                       {"upsert", R"({"title":"Read more"})"},
                       {"upsert", R"({"status":"done","done_at":1750000002000})"},
                       {"delete", R"({"deleted_at":1750000003000})"}}));
    std::int64_t lamport = 0;
    for (const auto& entry : log()) {
        EXPECT_EQ(entry.entityTable, "plan_item");
        EXPECT_EQ(entry.entityId, id);
        EXPECT_EQ(entry.deviceId, "dev-a");
        EXPECT_EQ(entry.lamport, ++lamport);
    }

    EXPECT_TRUE(items.listByDate(day).empty());
    using Seen = std::vector<std::vector<std::string>>;
    EXPECT_EQ(seen, (Seen{{}, {"Read"}, {"Read more"}, {"Read more"}, {}}));
}

TEST_F(PlanItems, StatusChangesKeepDoneAtInStepWithTheLog) {
    std::string id = items.create(day, "Run");
    items.setStatus(id, PlanStatus::done);
    clock.advanceMillis(500);
    items.setStatus(id, PlanStatus::pending);
    EXPECT_FALSE(row(id).doneAt);
    items.setStatus(id, PlanStatus::cancelled);

    auto entries = logEntries();
    ASSERT_EQ(entries.size(), 4u);
    EXPECT_EQ(entries[2].second, R"({"status":"pending","done_at":null})");
    EXPECT_EQ(entries[3].second, R"({"status":"cancelled"})");
    EXPECT_EQ(row(id).updatedAt, start + 500);
}

TEST_F(PlanItems, ScheduledItemCarriesItsSourceAndMayBeEmptyInTime) {
    std::string id = items.createScheduled({.date = day, .detail = "weekly", .estMinutes = 30,
                                            .originRef = "recurring:t1", .plannedEnd = 600, .plannedStart = 600,
                                            .sourceId = "t1", .title = " Standup "});
    PlanItemData r = row(id);
    EXPECT_EQ(r.title, "Standup");
    EXPECT_EQ(r.plannedStart, 600);
    EXPECT_EQ(r.plannedEnd, 600);
    EXPECT_EQ(r.sourceId, "t1");
    EXPECT_EQ(r.originRef, "recurring:t1");
    EXPECT_EQ(r.status, "pending");
    EXPECT_EQ(r.rev, 1);
    auto payload = nlohmann::json::parse(log().at(0).payload.value());
    EXPECT_EQ(payload["origin_ref"], "recurring:t1");
    EXPECT_EQ(payload["est_minutes"], 30);
    EXPECT_EQ(payload["detail"], "weekly");
}

TEST_F(PlanItems, BackfillMergesMeetingSectionsOfOneMaterialAndRecordsEachOnce) {
    auto first = backfill("s1", 540, 570);
    ASSERT_TRUE(first);
    PlanItemData r = row(*first);
    EXPECT_EQ(r.title, "Chapter");
    EXPECT_EQ(r.status, "done");
    EXPECT_EQ(r.originRef, "learning:m:s1");
    EXPECT_EQ(r.sourceId, std::nullopt);
    auto entries = logEntries();
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_NE(entries[0].second.find(R"("origin_ref":"learning:m:s1")"), std::string::npos);
    EXPECT_EQ(entries[1].second, R"({"status":"done","done_at":1750000000000})");

    EXPECT_FALSE(backfill("s1", 540, 570)); // already recorded
    EXPECT_EQ(log().size(), 2u);

    EXPECT_EQ(backfill("s2", 570, 600), first); // touches the end of s1
    r = row(*first);
    EXPECT_EQ(r.plannedStart, 540);
    EXPECT_EQ(r.plannedEnd, 600);
    EXPECT_EQ(r.resultNote, "s1, s2");
    EXPECT_EQ(r.originRef, "learning:m:s1");
    EXPECT_EQ(logEntries().back().second, R"({"planned_start":540,"planned_end":600,"result_note":"s1, s2"})");

    std::string before = dump();
    EXPECT_EQ(backfill("s2", 570, 600), first); // merged before: nothing changes, nothing is written
    EXPECT_EQ(dump(), before);

    auto later = backfill("s3", 660, 690);  // a gap: its own item
    auto other = backfill("s1", 560, 580, "n"); // meets the span, but another material
    ASSERT_TRUE(later && other);
    EXPECT_NE(*later, *first);
    EXPECT_NE(*other, *first);
    EXPECT_EQ(row(*first).plannedEnd, 600);
    EXPECT_EQ(items.listByDate(day).size(), 3u);
}

TEST_F(PlanItems, BackfillWidensAnEmptySpanAndKeepsTheSectionListClean) {
    auto id = backfill("s1", 600, 600);
    EXPECT_EQ(row(*id).plannedEnd, 601);

    items.setResultNote(*id, "s1，s4, s1");
    EXPECT_EQ(backfill("s5", 601, 610), id);
    EXPECT_EQ(row(*id).resultNote, "s1, s4, s5");
}

TEST_F(PlanItems, SoftDeleteTakesTheRecurringOccurrenceAlong) {
    std::string id = items.createScheduled({.date = day, .detail = "", .estMinutes = std::nullopt,
                                            .originRef = "recurring:t1", .plannedEnd = 630, .plannedStart = 600,
                                            .sourceId = "t1", .title = "Gym"});
    db->recurringTask().insert(RecurringTaskCompanion::insert({.id = std::string("t1"), .title = std::string("Gym"),
        .weekdayMask = std::int64_t{127}, .startMinute = std::int64_t{600}, .createdAt = start, .updatedAt = start,
        .originDeviceId = std::string("dev-a")}));
    for (const char* occ : {"o1", "o2"})
        db->recurringOccurrence().insert(RecurringOccurrenceCompanion::insert({.id = std::string(occ),
            .taskId = std::string("t1"), .date = std::string(occ == std::string("o1") ? day : "2025-06-17"),
            .planItemId = id, .createdAt = start, .updatedAt = start, .originDeviceId = std::string("dev-b")}));
    db->execute("UPDATE recurring_occurrence SET deleted_at = 5 WHERE id = 'o2'");

    clock.advanceMillis(1000);
    items.softDelete(id);

    auto o1 = *db->recurringOccurrence().findById(std::string("o1"));
    EXPECT_EQ(o1.deletedAt, start + 1000);
    EXPECT_EQ(o1.rev, 2);
    EXPECT_EQ(o1.originDeviceId, "dev-a");
    EXPECT_EQ(db->recurringOccurrence().findById(std::string("o2"))->deletedAt, 5); // already gone: untouched

    auto rows = log();
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[1].entityTable, "recurring_occurrence");
    EXPECT_EQ(rows[1].op, "delete");
    EXPECT_EQ(rows[1].payload, R"({"deleted_at":1750000001000})");
    EXPECT_EQ(rows[2].entityId, id);
    EXPECT_EQ(rows[2].payload, R"({"deleted_at":1750000001000})");
}

TEST_F(PlanItems, RangeListsLiveItemsByDate) {
    items.create("2025-06-17", "b");
    items.create("2025-06-15", "a");
    items.create("2025-06-18", "c");
    items.softDelete(items.create("2025-06-16", "gone"));
    EXPECT_EQ(titles(items.listRange("2025-06-15", "2025-06-17")), (std::vector<std::string>{"a", "b"}));
    EXPECT_TRUE(items.listRange("2025-06-18", "2025-06-15").empty());
}

TEST_F(PlanItems, DeviceIdComesFromTheAggregate) {
    ZenPlotRepositories selftest(*db, std::string("selftest"));
    std::string a = selftest.planItem.create(day, "a");
    EXPECT_EQ(row(a).originDeviceId, "selftest");
    EXPECT_EQ(log().back().deviceId, "selftest");

    ZenPlotRepositories plain(*db);
    std::string b = plain.planItem.create(day, "b");
    auto device = db->syncState().selectSingle({"key = ?", {std::string("device_id")}});
    ASSERT_TRUE(device);
    EXPECT_EQ(row(b).originDeviceId, device->value);
    EXPECT_EQ(log().back().deviceId, device->value);
}

// A reminder that is due is labelled with its item's title, also once the item is deleted.
TEST_F(PlanItems, TitleOfAnItemDeletedOrNot) {
    const std::string id = items.create("2025-06-16", "Call Ann");
    EXPECT_EQ(items.titleOf(id), "Call Ann");
    items.softDelete(id);
    EXPECT_EQ(items.titleOf(id), "Call Ann");
    EXPECT_EQ(items.titleOf("missing"), std::nullopt);
}
