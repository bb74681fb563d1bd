#include "RepositoryFixture.h"

#include "core_data/repositories/SyncedWrites.h"

#include <functional>
#include <optional>

namespace zp {
namespace {

using test::RepositoryTest;

// One todo row made on device "dev-a"; each write below runs on device "dev-b".
class SyncedWrites : public RepositoryTest {
protected:
    static constexpr std::int64_t made = 5;
    static constexpr std::int64_t now = 1000;
    OplogWriter writer{*db, std::string("dev-b")};

    void seed(bool deleted) {
        auto record = TodoCompanion::insert(
            {.id = std::string("t1"), .title = std::string("Old"), .createdAt = made, .updatedAt = made,
             .originDeviceId = std::string("dev-a")});
        record.rev = std::int64_t{3};
        if (deleted) record.deletedAt = made;
        db->todo().insert(record);
    }
};

TodoCompanion titled(const std::string& title) {
    TodoCompanion c;
    c.title = title;
    return c;
}

TEST_F(SyncedWrites, EachWriteKindStampsAndLogsByItsRule) {
    enum class Before { none, live, deleted };
    struct Row {
        std::int64_t updatedAt;
        std::string device;
        std::int64_t rev;
        std::optional<std::int64_t> deletedAt;
    };
    struct Case {
        const char* what;
        Before before;
        std::function<bool(OplogWriter&, TodoTable&)> write;
        bool wrote;
        std::optional<Row> after; // none: no row
        std::vector<std::pair<std::string, std::string>> log;
    };
    const Row untouched{made, "dev-a", 3, std::nullopt};
    const std::vector<Case> cases = {
        {"insert: listed keys, then what differs from the defaults", Before::none,
         [](OplogWriter& w, TodoTable& t) {
             auto r = TodoCompanion::insert({.id = std::string("t1"), .title = std::string("New"),
                                             .createdAt = std::int64_t{0}, .updatedAt = std::int64_t{0},
                                             .originDeviceId = std::string()});
             r.detail = std::string(); // named, but at its default
             r.dueDate = std::string("2025-06-20");
             r.projectId = std::nullopt;
             synced::insert(w, t, r, now, {.leading = {"title", "status"}});
             return true;
         },
         true, Row{now, "dev-b", 1, std::nullopt},
         {{"upsert", R"({"title":"New","status":"open","due_date":"2025-06-20"})"}}},
        {"insert: listed meta columns carry the values written", Before::none,
         [](OplogWriter& w, TodoTable& t) {
             auto r = TodoCompanion::insert({.id = std::string("t1"), .title = std::string("New"),
                                             .createdAt = std::int64_t{0}, .updatedAt = std::int64_t{0},
                                             .originDeviceId = std::string()});
             synced::insert(w, t, r, now, {.leading = {"title", "origin_device_id", "rev"}, .withId = true});
             return true;
         },
         true, Row{now, "dev-b", 1, std::nullopt},
         {{"upsert", R"({"title":"New","origin_device_id":"dev-b","rev":1,"id":"t1"})"}}},
        {"patch: this device, rev + 1, listed keys and changed columns", Before::live,
         [](OplogWriter& w, TodoTable& t) {
             TodoCompanion c = titled("New");
             c.detail = std::string(); // as held: not logged
             c.estMinutes = std::int64_t{20};
             return synced::patch(w, t, "t1", c, now, {"title"}, std::string("gone"));
         },
         true, Row{now, "dev-b", 4, std::nullopt}, {{"upsert", R"({"title":"New","est_minutes":20})"}}},
        {"patch of what is held writes nothing", Before::live,
         [](OplogWriter& w, TodoTable& t) { return synced::patch(w, t, "t1", titled("Old"), now, {"title"}, std::nullopt); },
         false, untouched, {}},
        {"patch of a missing row without a message writes nothing", Before::none,
         [](OplogWriter& w, TodoTable& t) { return synced::patch(w, t, "t1", titled("New"), now, {}, std::nullopt); },
         false, std::nullopt, {}},
        {"patch keeping the device: rev + 1, origin stays", Before::live,
         [](OplogWriter& w, TodoTable& t) {
             return synced::patch(w, t, "t1", titled("New"), now, {"title", "updated_at", "rev"}, std::nullopt,
                                  synced::Stamp::keepDevice);
         },
         true, Row{now, "dev-a", 4, std::nullopt}, {{"upsert", R"({"title":"New","updated_at":1000,"rev":4})"}}},
        {"patch of a deleted row leaves it deleted", Before::deleted,
         [](OplogWriter& w, TodoTable& t) { return synced::patch(w, t, "t1", titled("New"), now, {}, std::nullopt); },
         true, Row{now, "dev-b", 4, made}, {{"upsert", R"({"title":"New"})"}}},
        {"status change: only updated_at moves", Before::live,
         [](OplogWriter& w, TodoTable& t) {
             TodoCompanion c;
             c.status = std::string("done");
             c.completedAt = now;
             return synced::changeStatus(w, t, "t1", c, now, {"status", "completed_at"}, std::nullopt);
         },
         true, Row{now, "dev-a", 3, std::nullopt}, {{"upsert", R"({"status":"done","completed_at":1000})"}}},
        {"revive: deleted_at cleared and logged as null", Before::deleted,
         [](OplogWriter& w, TodoTable& t) { return synced::revive(w, t, "t1", titled("Old"), now, {"title"}, std::nullopt); },
         true, Row{now, "dev-b", 4, std::nullopt}, {{"upsert", R"({"title":"Old","deleted_at":null})"}}},
        {"revive of a live row is a patch", Before::live,
         [](OplogWriter& w, TodoTable& t) { return synced::revive(w, t, "t1", titled("New"), now, {"title"}, std::nullopt); },
         true, Row{now, "dev-b", 4, std::nullopt}, {{"upsert", R"({"title":"New"})"}}},
        {"revive writing an unchanged value all the same", Before::live,
         [](OplogWriter& w, TodoTable& t) {
             return synced::revive(w, t, "t1", titled("Old"), now, {"title"}, std::nullopt, synced::Stamp::full,
                                   synced::Unchanged::write);
         },
         true, Row{now, "dev-b", 4, std::nullopt}, {{"upsert", R"({"title":"Old"})"}}},
        {"soft delete: this device, rev + 1, a delete entry", Before::live,
         [](OplogWriter& w, TodoTable& t) { return synced::softDelete(w, t, "t1", now); },
         true, Row{now, "dev-b", 4, now}, {{"delete", R"({"deleted_at":1000})"}}},
        {"soft delete keeping device and rev", Before::live,
         [](OplogWriter& w, TodoTable& t) {
             return synced::softDelete(w, t, "t1", now, synced::MissingRow::ignore, synced::Stamp::keepDeviceAndRev);
         },
         true, Row{now, "dev-a", 3, now}, {{"delete", R"({"deleted_at":1000})"}}},
        {"soft delete of a missing row, logged", Before::none,
         [](OplogWriter& w, TodoTable& t) { return synced::softDelete(w, t, "t1", now); },
         false, std::nullopt, {{"delete", R"({"deleted_at":1000})"}}},
        {"soft delete of a missing row, ignored", Before::none,
         [](OplogWriter& w, TodoTable& t) { return synced::softDelete(w, t, "t1", now, synced::MissingRow::ignore); },
         false, std::nullopt, {}},
    };

    for (const auto& c : cases) {
        db->execute("DELETE FROM todo");
        db->execute("DELETE FROM oplog");
        if (c.before != Before::none) seed(c.before == Before::deleted);

        EXPECT_EQ(c.write(writer, db->todo()), c.wrote) << c.what;
        auto row = db->todo().findById(std::string("t1"));
        ASSERT_EQ(row.has_value(), c.after.has_value()) << c.what;
        if (row) {
            EXPECT_EQ(row->updatedAt, c.after->updatedAt) << c.what;
            EXPECT_EQ(row->originDeviceId, c.after->device) << c.what;
            EXPECT_EQ(row->rev, c.after->rev) << c.what;
            EXPECT_EQ(row->deletedAt, c.after->deletedAt) << c.what;
            EXPECT_EQ(row->createdAt, c.before == Before::none ? now : made) << c.what;
        }
        EXPECT_EQ(logEntries(), c.log) << c.what;
    }
}

TEST_F(SyncedWrites, AMissingRowWithAMessageFailsAndWritesNothing) {
    expectRefusals({
        {"patch", [&] { synced::patch(writer, db->todo(), "t1", titled("x"), now, {}, std::string("todo t1 gone")); },
         "Bad state: todo t1 gone"},
        {"status", [&] { synced::changeStatus(writer, db->todo(), "t1", titled("x"), now, {}, std::string("gone")); },
         "Bad state: gone"},
        {"revive", [&] { synced::revive(writer, db->todo(), "t1", titled("x"), now, {}, std::string("gone")); },
         "Bad state: gone"},
    });
}

TEST_F(SyncedWrites, DeclaredDefaultsComeFromTheTableMetadata) {
    auto defaultOf = [](const TableSchema& schema, const char* column) {
        return synced::declaredDefault(*schema.column(column));
    };
    EXPECT_EQ(defaultOf(db->planItem().schema(), "source_type"), SqlValue(std::string("manual")));
    EXPECT_EQ(defaultOf(db->planItem().schema(), "detail"), SqlValue(std::string()));
    EXPECT_EQ(defaultOf(db->planItem().schema(), "is_habit_ref"), SqlValue(std::int64_t{0}));
    EXPECT_EQ(defaultOf(db->planItem().schema(), "planned_start"), SqlValue());
    EXPECT_EQ(defaultOf(db->planItem().schema(), "title"), std::nullopt); // must be given
    EXPECT_EQ(defaultOf(db->habitCheckin().schema(), "value"), SqlValue(1.0));
    EXPECT_EQ(defaultOf(db->contactEvent().schema(), "rev"), SqlValue(std::int64_t{0}));
    EXPECT_TRUE(synced::sameValue(SqlValue(1.0), SqlValue(std::int64_t{1})));
    EXPECT_FALSE(synced::sameValue(SqlValue(std::string("1")), SqlValue(std::int64_t{1})));
}

} // namespace
} // namespace zp
