/*
 * Checks how day log rows are created, changed and read through DayLogRepository, and what its
 * writes leave in the change log. The tests begin with ensureByDate, whose row id is what
 * saveMood, saveReview and saveReviewTexts take, and then compare the row, its rev and the newest
 * payload. Raw UPDATE statements play changes from other devices, as they go round the repository
 * and its log. Equal dump() texts before and after a repeated save show that a save without
 * changes writes nothing.
 */
#include "core_data/tests/RepositoryFixture.h"

using namespace zp;

namespace {

class DayLogs : public test::RepositoryTest {
protected:
    static constexpr const char* day = "2025-06-16";
    DayLogRepository& logs = repos.dayLog;
};


} // namespace

TEST_F(DayLogs, EnsureCreatesOneRowAndLaterCallsOnlyRead) {
    // Collects what the watcher reports: null while the day has no row, then the new id. The
    // second ensureByDate must not add a third entry.
    std::vector<std::optional<std::string>> seen;
    auto watch = logs.watchByDate(day, [&](const auto& row) { seen.push_back(row ? std::optional(row->id) : std::nullopt); });

    DayLogData first = logs.ensureByDate(day);
    DayLogData again = logs.ensureByDate(day);
    EXPECT_EQ(first, again);
    EXPECT_EQ(first.rev, 1);
    EXPECT_EQ(first.createdAt, first.updatedAt);
    EXPECT_EQ(first.mode, "full");
    EXPECT_EQ(db->dayLog().count(), 1);
    // Columns at their defaults stay out of the payload.
    EXPECT_EQ(logEntries(), (std::vector<std::pair<std::string, std::string>>{{"upsert", R"({"date":"2025-06-16","mode":"full"})"}}));
    EXPECT_EQ(seen, (std::vector<std::optional<std::string>>{std::nullopt, first.id}));
}

TEST_F(DayLogs, EnsureRevivesASoftDeletedDayWithWhatItHeld) {
    DayLogData created = logs.ensureByDate(day);
    logs.saveReview(created.id, {.good = "shipped"});
    // A deletion that arrived from another device.
    db->execute("UPDATE day_log SET deleted_at = ?, rev = rev + 1 WHERE id = ?", {start + 10, created.id});
    EXPECT_FALSE(logs.findByDate(day));
    clock.advanceMillis(1000);

    DayLogData revived = logs.ensureByDate(day);
    EXPECT_EQ(revived.id, created.id);
    EXPECT_FALSE(revived.deletedAt);
    // Rev counts the writes: 1 for the creation, 2 for the review, 3 for the raw deletion and 4
    // for the revival.
    EXPECT_EQ(revived.rev, 4);
    EXPECT_EQ(revived.good, "shipped");
    EXPECT_EQ(revived.updatedAt, start + 1000);
    EXPECT_EQ(db->dayLog().count(), 1);

    auto last = log().back();
    EXPECT_EQ(last.op, "upsert");
    EXPECT_EQ(last.entityId, created.id);
    // A revival logs the content the row still holds together with the cleared deleted_at, not
    // just the column that changed.
    EXPECT_EQ(last.payload, R"({"date":"2025-06-16","mode":"full","good":"shipped","deleted_at":null})");
}

TEST_F(DayLogs, MoodWritesEveryDimensionAndLogsWhatItChanges) {
    std::string id = logs.ensureByDate(day).id;
    logs.saveMood(id, {.scores = {{MoodDimension::diligent, 7}, {MoodDimension::keepPromise, 8}}, .moodNote = "calm"},
                  "walk");
    EXPECT_EQ(logEntries().back().second,
              R"({"mood_1":7,"mood_3":8,"mood_failed":0,"mood_note":"calm","next_action":"walk"})");

    // Dropping a score clears it, on this device and in the log; a zero marks the day failed.
    logs.saveMood(id, {.scores = {{MoodDimension::keepPromise, 0}}, .failed = false, .moodNote = "calm"}, "walk");
    EXPECT_EQ(logEntries().back().second,
              R"({"mood_3":0,"mood_failed":1,"mood_note":"calm","next_action":"walk","mood_1":null})");
    DayLogData row = *logs.findByDate(day);
    EXPECT_EQ(row.mood1, std::nullopt);
    EXPECT_EQ(row.mood3, 0);
    EXPECT_EQ(row.moodFailed, 1);
    // One write by ensureByDate and two by saveMood.
    EXPECT_EQ(row.rev, 3);

    std::string before = dump();
    // The flag differs from the call before, but the zero score had already set mood_failed to 1.
    // The stored values would be the same, so neither row nor log may change.
    logs.saveMood(id, {.scores = {{MoodDimension::keepPromise, 0}}, .failed = true, .moodNote = "calm"}, "walk");
    EXPECT_EQ(dump(), before);
}

TEST_F(DayLogs, ReviewIsStoredAsTypedAndOnlyRealChangesAreWritten) {
    std::string id = logs.ensureByDate(day).id;
    ReviewDraft draft{.learning = " sql ", .good = "g", .improve = "", .controllable = "c", .uncontrollable = "u"};
    logs.saveReview(id, draft);
    EXPECT_EQ(logs.findByDate(day)->learning, " sql ");
    EXPECT_EQ(logEntries().back().second,
              R"({"learning":" sql ","good":"g","improve":"","controllable":"c","uncontrollable":"u"})");

    std::string before = dump();
    logs.saveReview(id, draft);
    EXPECT_EQ(dump(), before);
}

TEST_F(DayLogs, ReviewTextsLeaveTheOtherTwoColumnsAlone) {
    std::string id = logs.ensureByDate(day).id;
    logs.saveReview(id, {.learning = "old", .controllable = "c1", .uncontrollable = "u1"});
    // A newer edit of the other two, as a sync brings it: no log row of its own.
    db->execute("UPDATE day_log SET controllable = 'c2', uncontrollable = 'u2' WHERE id = ?", {id});

    // The row now holds c2 and u2 while the draft saved earlier held c1 and u1, so writing back
    // the older texts would show up below.
    EXPECT_TRUE(logs.saveReviewTexts(id, {.learning = "new", .good = "g", .improve = ""}));
    const auto row = logs.findByDate(day);
    EXPECT_EQ(row->learning, "new");
    EXPECT_EQ(row->good, "g");
    EXPECT_EQ(row->controllable, "c2");
    EXPECT_EQ(row->uncontrollable, "u2");
    EXPECT_EQ(logEntries().back().second, R"({"learning":"new","good":"g","improve":""})");

    const std::string before = dump();
    // False means that nothing differed; an unknown id throws instead.
    EXPECT_FALSE(logs.saveReviewTexts(id, {.learning = "new", .good = "g", .improve = ""}));
    EXPECT_EQ(dump(), before);
    EXPECT_THROW(logs.saveReviewTexts("missing", {}), StateError);
}

TEST_F(DayLogs, RangeIsOrderedAndSkipsDeletedDays) {
    for (const char* d : {"2025-06-17", "2025-06-15", "2025-06-16"}) logs.ensureByDate(d);
    db->execute("UPDATE day_log SET deleted_at = 1 WHERE date = '2025-06-16'");
    std::vector<std::string> dates;
    for (const auto& r : logs.listRange("2025-06-01", "2025-06-30")) dates.push_back(r.date);
    EXPECT_EQ(dates, (std::vector<std::string>{"2025-06-15", "2025-06-17"}));
    // A range that starts after its end is empty, not an error.
    EXPECT_TRUE(logs.listRange("2025-03-01", "2025-02-01").empty());
}
