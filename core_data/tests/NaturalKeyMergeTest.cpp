#include "RepositoryFixture.h"

#include <nlohmann/json.hpp>

namespace zp {
namespace {

using test::RepositoryTest;

// A second device with its own database, next to the fixture's device "dev-a".
class NaturalKeyMerge : public RepositoryTest {
protected:
    test::TempDir otherDir;
    std::unique_ptr<ZenPlotDatabase> otherDb = openZenPlotDatabase(otherDir.file("zenplot.db"));
    ZenPlotRepositories other{*otherDb, std::string("dev-b")};

    std::string lastPayloadOf(ZenPlotDatabase& on) {
        auto rows = on.oplog().select({.orderBy = "id DESC", .limit = 1});
        return rows.at(0).payload.value();
    }

    // What the sync merge does with a later insert whose natural key matches a row here: every
    // payload field except the engine's own columns is copied onto that row.
    void applyOnto(const std::string& table, const std::string& where, const Params& key, const std::string& payload) {
        std::string sets;
        Params params;
        const auto fields = nlohmann::ordered_json::parse(payload);
        for (const auto& [column, value] : fields.items()) {
            if (column == "id" || column == "created_at" || column == "updated_at" || column == "origin_device_id" ||
                column == "rev")
                continue;
            sets += (sets.empty() ? "" : ", ") + quoteIdentifier(column) + " = ?";
            if (value.is_null()) params.emplace_back();
            else if (value.is_string()) params.emplace_back(value.get<std::string>());
            else if (value.is_number_integer()) params.emplace_back(value.get<std::int64_t>());
            else params.emplace_back(value.get<double>());
        }
        params.insert(params.end(), key.begin(), key.end());
        ASSERT_FALSE(sets.empty());
        db->execute("UPDATE " + quoteIdentifier(table) + " SET " + sets + " WHERE " + where, params);
    }
};

TEST_F(NaturalKeyMerge, ASecondDevicesEmptyDayLogLeavesTheReviewAndMood) {
    const std::string day = "2025-06-16";
    DayLogData mine = repos.dayLog.ensureByDate(day);
    repos.dayLog.saveReview(mine.id, {.learning = "tests", .good = "shipped"});
    repos.dayLog.saveMood(mine.id, {.scores = {{MoodDimension::diligent, 7}}, .moodNote = "fine"}, "rest");
    const DayLogData before = *repos.dayLog.findByDate(day);

    other.dayLog.ensureByDate(day);
    applyOnto("day_log", "date = ?", {day}, lastPayloadOf(*otherDb));

    const DayLogData after = *repos.dayLog.findByDate(day);
    EXPECT_EQ(after.learning, "tests");
    EXPECT_EQ(after.good, "shipped");
    EXPECT_EQ(after.moodNote, "fine");
    EXPECT_EQ(after.nextAction, "rest");
    EXPECT_EQ(after.mood1, 7);
    EXPECT_EQ(after.mode, "full");
}

TEST_F(NaturalKeyMerge, ASecondDevicesContactImportLeavesTheReminder) {
    const ContactImport ann{.contactKey = "c-1", .contactName = "Ann", .eventType = "birthday", .month = 3, .day = 9};
    repos.contactEvent.upsertFromContact(ann);
    const std::string id = repos.contactEvent.listAll().at(0).id;
    repos.contactEvent.setReminder(id, true, false, 540);

    other.contactEvent.upsertFromContact(ann);
    applyOnto("contact_event", "contact_key = ? AND event_type = ?", {std::string("c-1"), std::string("birthday")},
              lastPayloadOf(*otherDb));

    const ContactEventData after = *db->contactEvent().findById(id);
    EXPECT_EQ(after.notifyPc, 1);
    EXPECT_EQ(after.remindMinute, 540);
    EXPECT_EQ(after.contactName, "Ann");
}

} // namespace
} // namespace zp
