/*
 * Exercises the typed table layer against a database file: companions, partial rows whose columns
 * may be absent, go in, and full row records come out through findById or map. Raw execute and
 * select build the states that the typed calls would refuse, such as a REAL in an integer column.
 * The fixture is rebuilt for each TEST_F, so a test starts from its own database and can compare
 * counts with plain numbers. The number conversion is also tested without a database.
 */
#include "core_db/ZenPlotDatabase.h"
#include "core_db/sql/SqliteException.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <limits>

using namespace zp;

namespace {

class TableLayer : public ::testing::Test {
protected:
    // Must stay declared above db: members are built in declaration order and the initialiser of
    // db calls dir.file(). In the reverse order of teardown, db is released before dir.
    test::TempDir dir;
    std::unique_ptr<ZenPlotDatabase> db = openZenPlotDatabase(dir.file("zenplot.db"));

    // Leaves deletedAt and rev absent, so a stored row shows what the database fills in: null and
    // 1.
    SettingsCompanion themeRow() {
        return SettingsCompanion::insert({.id = "s1", .key = "theme_mode", .value = "dark", .createdAt = 10,
                                          .updatedAt = 10, .originDeviceId = "dev-a"});
    }
};

} // namespace

TEST_F(TableLayer, InsertWithoutRequiredColumnIsRefusedBeforeSql) {
    // Both id and value stay absent, but value has a default of '' in the schema, so id is the one
    // column to complain about.
    SettingsCompanion c;
    c.key = "theme_mode";
    c.createdAt = 1;
    c.updatedAt = 1;
    c.originDeviceId = "d";
    try {
        db->settings().insert(c);
        FAIL() << "an insert without id must be refused";
    } catch (const InvalidDataException& e) {
        std::string text = e.what();
        EXPECT_NE(text.find("id: 缺少必填列"), std::string::npos) << text;
        // An absent column prints as Value.absent() and a set one with its content, so the message
        // shows which of the two it was.
        EXPECT_NE(text.find("SettingsCompanion(id: Value.absent(), key: Value(theme_mode)"), std::string::npos) << text;
    }
    EXPECT_EQ(db->settings().count(), 0);
}

TEST_F(TableLayer, NullInNotNullColumnIsRefusedForInsertAndUpdate) {
    auto c = themeRow();
    // Assigning nullopt makes the column present with a null, which differs from never setting it;
    // the DEFAULT '' does not step in.
    c.value = std::nullopt;
    EXPECT_THROW(db->settings().insert(c), InvalidDataException);
    db->settings().insert(themeRow());
    SettingsCompanion change;
    change.key = std::nullopt;
    // The change leaves other required columns out, which an update may do; it is refused for the
    // null it carries.
    EXPECT_THROW(db->settings().updateById(change, std::string("s1")), InvalidDataException);
    EXPECT_EQ(db->settings().findById(std::string("s1"))->key, "theme_mode");
}

TEST_F(TableLayer, UpdateChangesOnlyPresentColumns) {
    db->settings().insert(themeRow());
    auto before = *db->settings().findById(std::string("s1"));

    SettingsCompanion change;
    change.updatedAt = 20;
    change.rev = 2;
    // The result is the number of rows changed.
    EXPECT_EQ(db->settings().updateById(change, std::string("s1")), 1);
    auto after = *db->settings().findById(std::string("s1"));
    EXPECT_EQ(after.updatedAt, 20);
    EXPECT_EQ(after.rev, 2);
    // Putting back the two changed fields and comparing whole records proves that no other column
    // moved.
    after.updatedAt = before.updatedAt;
    after.rev = before.rev;
    EXPECT_EQ(after, before);

    SettingsCompanion kill;
    kill.deletedAt = 30;
    db->settings().updateById(kill, std::string("s1"));
    SettingsCompanion revive;
    // A present null writes NULL over the 30; an absent deletedAt would have left the row marked
    // as deleted.
    revive.deletedAt = std::nullopt;
    db->settings().updateById(revive, std::string("s1"));
    EXPECT_FALSE(db->settings().findById(std::string("s1"))->deletedAt.has_value());
    EXPECT_TRUE(SettingsCompanion().toColumns().empty());
}

TEST_F(TableLayer, RowRecordsCompareHashAndPrintByEveryField) {
    db->settings().insert(themeRow());
    auto a = *db->settings().findById(std::string("s1"));
    // A second read gives a separate record, so equality has to come from the contents.
    auto b = *db->settings().findById(std::string("s1"));
    EXPECT_EQ(a, b);
    EXPECT_EQ(a.hash(), b.hash());
    EXPECT_EQ(a.rev, 1) << "rev takes its SQL default";
    EXPECT_EQ(a.toString(), "Setting(id: s1, key: theme_mode, value: dark, createdAt: 10, updatedAt: 10, "
                            "deletedAt: null, originDeviceId: dev-a, rev: 1)");
    b.rev = 2;
    EXPECT_NE(a, b);
    // Unequal records may share a hash in general; for this fixed pair a difference shows that rev
    // feeds the hash.
    EXPECT_NE(a.hash(), b.hash());
    EXPECT_EQ(a.toJson().dump(), R"({"id":"s1","key":"theme_mode","value":"dark","createdAt":10,"updatedAt":10,)"
                                 R"("deletedAt":null,"originDeviceId":"dev-a","rev":1})");
}

TEST_F(TableLayer, ConstraintViolationsChangeNothing) {
    db->settings().insert(themeRow());
    auto dup = themeRow();
    // With a new id the primary key is free, so the clash comes from the unique constraint on key.
    dup.id = "s2";
    EXPECT_THROW(db->settings().insert(dup), SqliteException);

    // Expecting SqliteException rather than InvalidDataException means that the companion checks
    // let "merge" through and the database refuses it.
    auto bad = OplogCompanion::insert({.entityTable = "settings", .entityId = "x", .op = "merge", .lamport = 1,
                                       .deviceId = "d", .createdAt = 1});
    EXPECT_THROW(db->oplog().insert(bad), SqliteException);
    EXPECT_EQ(db->settings().count(), 1);
    EXPECT_EQ(db->oplog().count(), 0);
}

TEST_F(TableLayer, UpsertOnPrimaryKeyOverwritesPresentColumnsOnly) {
    db->settings().insert(themeRow());
    SettingsCompanion change;
    // Moves rev off its default of 1, so the later check can tell a kept value from a reset one.
    change.rev = 7;
    db->settings().updateById(change, std::string("s1"));
    auto again = themeRow();
    again.value = "light";
    // The companion has no rev: value becomes "light" through the conflict on id "s1", and rev
    // stays 7.
    db->settings().insertOnConflictUpdate(again);
    auto row = *db->settings().findById(std::string("s1"));
    EXPECT_EQ(row.value, "light");
    EXPECT_EQ(row.rev, 7);
}

TEST_F(TableLayer, MapReadsPrefixedColumnsAndRefusesNullInNotNull) {
    db->settings().insert(themeRow());
    // The aliases carry a dot and so need quotes; map with prefix "s" then looks up "s.key" where
    // it would otherwise read "key".
    auto rows = db->select("SELECT id AS \"s.id\", key AS \"s.key\", value AS \"s.value\", created_at AS \"s.created_at\", "
                           "updated_at AS \"s.updated_at\", deleted_at AS \"s.deleted_at\", origin_device_id AS "
                           "\"s.origin_device_id\", rev AS \"s.rev\" FROM settings");
    EXPECT_EQ(db->settings().map(rows.at(0), "s").key, "theme_mode");
    // Selects a literal NULL as key, since the NOT NULL column itself could not hold one.
    auto broken = db->select("SELECT id, NULL AS key, value, created_at, updated_at, deleted_at, origin_device_id, rev FROM settings");
    EXPECT_THROW(db->settings().map(broken.at(0)), ZenPlotException);
}

TEST_F(TableLayer, CreateStatementFollowsTheDeclaredColumns) {
    EXPECT_EQ(db->settings().createTableStatement(),
              "CREATE TABLE IF NOT EXISTS \"settings\" (\"id\" TEXT NOT NULL, \"key\" TEXT NOT NULL, \"value\" TEXT "
              "NOT NULL DEFAULT '', \"created_at\" INTEGER NOT NULL, \"updated_at\" INTEGER NOT NULL, \"deleted_at\" "
              "INTEGER NULL, \"origin_device_id\" TEXT NOT NULL, \"rev\" INTEGER NOT NULL DEFAULT 1, PRIMARY KEY "
              "(\"id\"), CONSTRAINT settings_key_unique UNIQUE (key));");
    // SQLite takes AUTOINCREMENT only within the column definition, so this key is declared there,
    // while settings names its key in a table-level clause.
    EXPECT_EQ(db->oplog().columns().front().definitionSql(), "\"id\" INTEGER NOT NULL PRIMARY KEY AUTOINCREMENT");
}

TEST_F(TableLayer, RequiredFlagsAgreeWithNullabilityAndDefaults) {
    for (auto* table : db->allTables()) {
        for (const auto& col : table->columns()) {
            // A column is required when nothing else can supply its value: settings.key is, but
            // rev (default 1) and deleted_at (nullable) are not.
            bool expected = !col.nullable && !col.hasAnyDefault();
            EXPECT_EQ(col.requiredOnInsert, expected) << table->actualTableName() << "." << col.sqlName;
        }
        EXPECT_EQ(table->primaryKey().front()->sqlName, "id");
    }
}

TEST_F(TableLayer, RegistryGivesTheSameInstancesEachTime) {
    auto first = db->allTables();
    auto second = db->allTables();
    // The lists hold pointers, so equality means the same table objects in the same order, not
    // just similar ones.
    EXPECT_EQ(first, second);
    EXPECT_EQ(first.front()->actualTableName(), "settings");
    auto alias = db->settings().createAlias("s2");
    EXPECT_EQ(alias.aliasedName(), "s2");
    EXPECT_EQ(alias.actualTableName(), "settings");
}

TEST(IntegerReads, AWholeRealOutsideTheInt64RangeIsAReadErrorNotAValue) {
    struct Case { double stored; std::optional<std::int64_t> read; };
    // The edges are uneven: -2^63 is a valid int64, while 2^63 is not. 2.5 is well within range
    // but refused because it is not whole.
    const Case cases[] = {
        {-9223372036854775808.0, std::numeric_limits<std::int64_t>::min()},
        {9007199254740992.0, 9007199254740992LL},
        {9223372036854775808.0, std::nullopt}, // 2^63, one past the largest
        {-1.7e308, std::nullopt},
        {1e300, std::nullopt},
        {2.5, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        if (c.read) EXPECT_EQ(toInteger(SqlValue(c.stored), "n"), *c.read);
        else EXPECT_THROW(toInteger(SqlValue(c.stored), "n"), ZenPlotException);
    }
}

TEST_F(TableLayer, ARealBeyondInt64InAnIntegerColumnFailsTheRowNamingTableAndColumn) {
    // SQLite keeps such a value as REAL in an INTEGER column.
    db->execute("INSERT INTO learning_section (id, material_id, title, minutes, sort_order, created_at, updated_at) "
                "VALUES ('odd', 'm', 't', 15, -1.7e308, 1, 1)");
    // Checks the premise first: had SQLite converted the value to an integer, the failures
    // expected below would prove nothing.
    ASSERT_EQ(db->select("SELECT typeof(sort_order) AS t FROM learning_section WHERE id = 'odd'").front().text("t"), "real");
    try {
        db->learningSection().findById(std::string("odd"));
        FAIL() << "the row must not read";
    } catch (const ZenPlotException& e) {
        std::string text = e.what();
        EXPECT_NE(text.find("learning_section"), std::string::npos) << text;
        EXPECT_NE(text.find("sort_order"), std::string::npos) << text;
    }
    auto row = db->selectFirst("SELECT sort_order FROM learning_section WHERE id = 'odd'");
    EXPECT_THROW(row->integer("sort_order"), ZenPlotException);
    // The optional reader gives none for NULL only as far as a value is truly missing; an
    // unreadable number still throws.
    EXPECT_THROW(row->optionalInteger("sort_order"), ZenPlotException);
}
