/*
 * Tests the sync peer, sync conflict, festival and contact event tables on a small database that
 * holds only these four and their indices. Valid rows come from the fixture's builders; the tests
 * then compare them after reading, change single values to meet a constraint, or take required
 * values away. Cases in a list share one table and run in order, so some exist only to occupy a
 * key for the next one. Two of the tables restrict their values strictly, while the calendar
 * tables check little beyond their unique keys.
 */
#include "core_db/tables/CalendarTables.h"
#include "core_db/tables/SyncConflictTable.h"
#include "core_db/tables/SyncPeerTable.h"
#include "core_db/tests/ConstraintCases.h"
#include "core_db/tests/SchemaFixture.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

using namespace zp;

namespace {

// Used twice: to create the tables and to run the check of required flags over each of them, so a
// table added here is covered by both.
const std::vector<const TableSchema*> kSchemas = {
    &SyncPeerTable::tableSchema(),
    &SyncConflictTable::tableSchema(),
    &FestivalPrefTable::tableSchema(),
    &ContactEventTable::tableSchema(),
};

// Only addresses are taken, so the index objects need not be constructed yet when this list is
// built.
const std::vector<const IndexSchema*> kIndices = {
    &idxSyncPeerMachine,       &idxSyncConflictEntity,    &idxSyncConflictPeer,
    &idxFestivalPrefUpdatedAt, &idxContactEventUpdatedAt, &idxContactEventMonthDay,
};

// Member order matters: the folder supplies the path, the database opens in it, and the four table
// objects hold on to the database. Destruction runs the other way round, so the tables go first.
class SyncCalendarTables : public ::testing::Test {
protected:
    test::TempDir dir;
    test::SchemaDatabase db{dir.file("tables.db"), kSchemas, kIndices};
    SyncPeerTable peer{db};
    SyncConflictTable conflict{db};
    FestivalPrefTable festival{db};
    ContactEventTable contact{db};

    // Hash and salt are given as empty texts. That counts as a value, so the insert is accepted;
    // leaving them out would not be.
    static SyncPeerCompanion peerRow(const std::string& id, const std::string& code) {
        return SyncPeerCompanion::insert({.id = id, .machineCode = code, .secretHash = "", .secretSalt = "",
                                          .createdAt = 10, .updatedAt = 10, .originDeviceId = "dev-a"});
    }
    // Peer, row and field are the same in each conflict, so a test varies just the id and the
    // table name.
    static SyncConflictCompanion conflictRow(const std::string& id, const std::string& table) {
        return SyncConflictCompanion::insert({.id = id, .peerId = "dev-b", .entityTable = table, .entityId = "row-1",
                                              .fieldName = "title", .localUpdatedAt = 5, .remoteUpdatedAt = 6,
                                              .localDeviceId = "dev-a", .remoteDeviceId = "dev-b", .createdAt = 10,
                                              .updatedAt = 10, .originDeviceId = "dev-a"});
    }
    static FestivalPrefCompanion festivalRow(const std::string& id, const std::string& key) {
        return FestivalPrefCompanion::insert(
            {.id = id, .key = key, .createdAt = 10, .updatedAt = 10, .originDeviceId = "dev-a"});
    }
    // Key and type are parameters because together they form the unique key of the table.
    static ContactEventCompanion contactRow(const std::string& id, const std::string& key, const std::string& type) {
        return ContactEventCompanion::insert({.id = id, .contactKey = key, .contactName = "Li Lei", .eventType = type,
                                              .month = 3, .day = 14, .createdAt = 10, .updatedAt = 10,
                                              .originDeviceId = "dev-a"});
    }
};

} // namespace

TEST_F(SyncCalendarTables, RequiredFlagsFollowNullabilityAndDefaults) {
    for (const auto* schema : kSchemas) test::expectRequiredFlagsFollowDefaults(*schema);
}

TEST_F(SyncCalendarTables, IndicesExistOnTheirTablesAsStated) {
    // States the table of each index by hand, apart from kIndices, so an index declared on the
    // wrong table shows up. A new index needs an entry in both lists.
    const std::vector<std::pair<const IndexSchema*, std::string>> expected = {
        {&idxSyncPeerMachine, "sync_peer"},           {&idxSyncConflictEntity, "sync_conflict"},
        {&idxSyncConflictPeer, "sync_conflict"},      {&idxFestivalPrefUpdatedAt, "festival_pref"},
        {&idxContactEventUpdatedAt, "contact_event"}, {&idxContactEventMonthDay, "contact_event"},
    };
    test::expectIndicesOn(db, expected);
}

// The four columns from endpoint on come after rev, behind the columns shared with other tables.
// ALTER TABLE ADD COLUMN can only append, so a file that gained them that way has the same order
// as a new one. The text also pins that a machine code is unique per transport, not on its own.
TEST_F(SyncCalendarTables, PeerCreateStatementKeepsLaterColumnsLast) {
    EXPECT_EQ(SyncPeerTable::tableSchema().createSql(),
              "CREATE TABLE IF NOT EXISTS \"sync_peer\" (\"id\" TEXT NOT NULL, \"display_name\" TEXT NOT NULL DEFAULT "
              "'', \"machine_code\" TEXT NOT NULL, \"secret_hash\" TEXT NOT NULL, \"secret_salt\" TEXT NOT NULL, "
              "\"transport\" TEXT NOT NULL DEFAULT 'lan', \"last_host\" TEXT NOT NULL DEFAULT '', \"last_port\" "
              "INTEGER NOT NULL DEFAULT 0, \"cursor_lamport\" INTEGER NOT NULL DEFAULT 0, \"cursor_device_id\" TEXT "
              "NOT NULL DEFAULT '', \"last_sync_at\" INTEGER NOT NULL DEFAULT 0, \"created_at\" INTEGER NOT NULL, "
              "\"updated_at\" INTEGER NOT NULL, \"deleted_at\" INTEGER NULL, \"origin_device_id\" TEXT NOT NULL, "
              "\"rev\" INTEGER NOT NULL DEFAULT 1, \"endpoint\" TEXT NOT NULL DEFAULT '', \"remote_user\" TEXT NOT "
              "NULL DEFAULT '', \"remote_secret\" BLOB NULL, \"remote_secret_salt\" BLOB NULL, PRIMARY KEY (\"id\"), "
              "CONSTRAINT sync_peer_machine_code_transport_unique UNIQUE (machine_code, transport), CONSTRAINT "
              "sync_peer_transport_check CHECK (transport IN ('lan','webdav')));");
}

TEST_F(SyncCalendarTables, MinimalInsertsReadBackWithColumnDefaults) {
    peer.insert(peerRow("dev-b", "ABCD-EFGH-JKLM-NPQR"));
    // Compares the whole row, so a changed default in a column the insert left out fails here.
    EXPECT_EQ(*peer.findById(std::string("dev-b")),
              (SyncPeerData{.id = "dev-b", .displayName = "", .machineCode = "ABCD-EFGH-JKLM-NPQR", .secretHash = "",
                            .secretSalt = "", .transport = "lan", .lastHost = "", .lastPort = 0, .cursorLamport = 0,
                            .cursorDeviceId = "", .lastSyncAt = 0, .createdAt = 10, .updatedAt = 10,
                            .deletedAt = std::nullopt, .originDeviceId = "dev-a", .rev = 1, .endpoint = "",
                            .remoteUser = "", .remoteSecret = std::nullopt, .remoteSecretSalt = std::nullopt}));

    // The id joins peer, table, row and field with bars, matching the values that conflictRow
    // fills in.
    conflict.insert(conflictRow("dev-b|goal|row-1|title", "goal"));
    auto c = *conflict.findById(std::string("dev-b|goal|row-1|title"));
    EXPECT_EQ(c.resolved, 0);
    EXPECT_EQ(c.rev, 1);
    // Both sides may lack a value, and that has to read back as absent, not as an empty text.
    EXPECT_FALSE(c.localValue.has_value());
    EXPECT_FALSE(c.remoteValue.has_value());

    // Both calendar tables count revisions from 0.
    festival.insert(festivalRow("f1", "qixi_festival"));
    // A festival is enabled unless stated otherwise, and its revision starts at 0, where the peer
    // and conflict rows above start at 1.
    EXPECT_EQ(*festival.findById(std::string("f1")),
              (FestivalPrefData{.id = "f1", .key = "qixi_festival", .enabled = 1, .createdAt = 10, .updatedAt = 10,
                                .deletedAt = std::nullopt, .originDeviceId = "dev-a", .rev = 0}));

    contact.insert(contactRow("e1", "contact-7", "birthday"));
    // Notifications are off by default, and year and reminder minute stay absent, so an event
    // without a known year can be stored.
    EXPECT_EQ(*contact.findById(std::string("e1")),
              (ContactEventData{.id = "e1", .contactKey = "contact-7", .contactName = "Li Lei", .eventType = "birthday",
                                .month = 3, .day = 14, .year = std::nullopt, .notifyPc = 0, .notifyMobile = 0,
                                .remindMinute = std::nullopt, .sourceRef = std::nullopt, .createdAt = 10,
                                .updatedAt = 10, .deletedAt = std::nullopt, .originDeviceId = "dev-a", .rev = 0}));
}

TEST_F(SyncCalendarTables, PeerBlobsRoundTripAndCompareByBytes) {
    auto row = peerRow("dev-b", "CODE");
    // The zero byte comes first on purpose: code treating the value as a C string would see it as
    // empty.
    row.remoteSecret = Bytes{0x00, 0x7f, 0xff};
    row.remoteSecretSalt = Bytes{0x01};
    peer.insert(row);
    // Read twice so that a and b own separate buffers; equality and hash must then depend on the
    // contents and not on where they lie.
    auto a = *peer.findById(std::string("dev-b"));
    auto b = *peer.findById(std::string("dev-b"));
    EXPECT_EQ(a.remoteSecret, (Bytes{0x00, 0x7f, 0xff})) << "bytes must survive a zero byte";
    EXPECT_EQ(a, b);
    EXPECT_EQ(a.hash(), b.hash());
    // Changes the last byte from 0xff to 0xfe, so a comparison by length or by the first bytes
    // alone would miss it.
    b.remoteSecret->back() = 0xfe;
    EXPECT_NE(a, b);
    EXPECT_NE(a.hash(), b.hash());
}

TEST_F(SyncCalendarTables, PeerTransportAndMachineKey) {
    // Builds the change for one case. The deletion time is set only when given; otherwise the
    // column stays out of the insert and is stored as null.
    auto peerWith = [](const char* code, const char* transport, std::optional<std::int64_t> deletedAt = std::nullopt) {
        return [=](SyncPeerCompanion& c) {
            c.machineCode = std::string(code);
            c.transport = std::string(transport);
            if (deletedAt) c.deletedAt = *deletedAt;
        };
    };
    // The fourth case stores AAAA over lan as a removed peer, and the fifth shows that this row
    // still holds its key: marking a peer as deleted does not free the code and transport for a
    // new row. The sixth succeeds because the transport is part of the key. W1 to W3 differ, so
    // those cases cannot fail on the unique rule.
    test::runConstraintCases<SyncPeerTable>(
        peer, [](int i) { return peerRow("dev-" + std::to_string(i), "CODE-" + std::to_string(i)); },
        {
            {"webdav", peerWith("W1", "webdav"), ""},
            {"transport outside the list", peerWith("W2", "usb"), "sync_peer_transport_check"},
            {"transport compared by case", peerWith("W3", "LAN"), "sync_peer_transport_check"},
            {"removed peer", peerWith("AAAA", "lan", 5), ""},
            {"same code and transport", peerWith("AAAA", "lan"), "UNIQUE constraint failed"},
            {"same code over the other transport", peerWith("AAAA", "webdav"), ""},
        });
}

TEST_F(SyncCalendarTables, ConflictEntityTableIsOneOfTheSyncedTables) {
    // Written out here instead of being taken from the schema, so the sixteen names are an
    // independent statement of what the check must accept. A table that joins the sync has to be
    // added here as well as to the constraint.
    const std::vector<std::string> synced = {"settings",     "day_log",        "plan_item",         "todo",
                                             "habit",        "habit_checkin",  "project",           "project_milestone",
                                             "project_increment", "reminder",  "recurring_task",    "recurring_occurrence",
                                             "goal",         "goal_link",      "festival_pref",     "contact_event"};
    std::vector<test::ConstraintCase<SyncConflictCompanion>> cases;
    // The name is captured by value, as the case runs after the loop variable is gone.
    for (const auto& t : synced)
        cases.push_back({t, [t](SyncConflictCompanion& c) { c.entityTable = t; }, ""});
    // Real tables that do not take part in the sync are refused like unknown ones, and "Habit"
    // shows that the comparison heeds case.
    for (const char* t : {"sync_peer", "oplog", "sync_state", "sync_conflict", "learning_plan", "Habit"})
        cases.push_back({t, [t](SyncConflictCompanion& c) { c.entityTable = std::string(t); },
                         "sync_conflict_entity_table_check"});
    test::runConstraintCases<SyncConflictTable>(
        conflict, [](int i) { return conflictRow("k" + std::to_string(i), "todo"); }, cases);
}

TEST_F(SyncCalendarTables, CalendarKeysAreUniqueAndValuesUnchecked) {
    // Works like peerWith above: a time marks the row as soft-deleted, and leaving it out keeps
    // the row live.
    auto key = [](const char* k, std::optional<std::int64_t> deletedAt = std::nullopt) {
        return [=](FestivalPrefCompanion& c) {
            c.key = std::string(k);
            if (deletedAt) c.deletedAt = *deletedAt;
        };
    };
    // The first case occupies "chuxi" with a soft-deleted row, and the second is refused because
    // of it. To bring a festival back, the existing row has to be updated instead of a new one
    // inserted. Key text and flag are otherwise free, so even 7 is stored.
    test::runConstraintCases<FestivalPrefTable>(
        festival, [](int i) { return festivalRow("f" + std::to_string(i), "key-" + std::to_string(i)); },
        {
            {"soft-deleted festival", key("chuxi", 5), ""},
            {"same key again", key("chuxi"), "UNIQUE constraint failed"},
            {"any key text", key(" not a festival "), ""},
            {"any flag value", [](FestivalPrefCompanion& c) { c.enabled = std::int64_t{7}; }, ""},
        });

    auto event = [](const char* k, const char* type, std::optional<std::int64_t> deletedAt = std::nullopt) {
        return [=](ContactEventCompanion& c) {
            c.contactKey = std::string(k);
            c.eventType = std::string(type);
            if (deletedAt) c.deletedAt = *deletedAt;
        };
    };
    // The same pattern on a key of two columns: c-1 with "birthday" is taken by the deleted row,
    // while c-1 with "anniversary" is free. The list ends with values that no calendar or clock
    // has.
    test::runConstraintCases<ContactEventTable>(
        contact, [](int i) { return contactRow("e" + std::to_string(i), "contact-" + std::to_string(i), "birthday"); },
        {
            {"soft-deleted birthday", event("c-1", "birthday", 5), ""},
            {"same contact and type", event("c-1", "birthday"), "UNIQUE constraint failed"},
            {"same contact, other type", event("c-1", "anniversary"), ""},
            {"any event type", event("c-2", "wedding"), ""},
            {"30 February", [](ContactEventCompanion& c) {
                 // Month and day are not checked against each other, so a reader of these rows
                 // cannot assume that they form a real date.
                 c.month = 2;
                 c.day = 30;
             }, ""},
            {"month and minute out of range", [](ContactEventCompanion& c) {
                 // Each value is out of range even by itself: there are 12 months, and the last
                 // minute of a day is 1439. The table stores them all the same.
                 c.month = 13;
                 c.remindMinute = std::int64_t{5000};
             }, ""},
        });
}

TEST_F(SyncCalendarTables, InsertWithoutRequiredColumnsNamesEachOne) {
    // Pairs an insert with the fields its exception must name. The names are those of the
    // companion's members, such as machineCode, not the SQL columns, and the comparison depends on
    // their order.
    struct Case {
        std::string what;
        std::function<void()> insert;
        std::vector<std::string> missing;
    };
    // The empty companions show the full set of required fields. Columns with a default or that
    // allow null, such as displayName or localValue, must not appear.
    const std::vector<Case> cases = {
        {"empty peer", [&] { peer.insert(SyncPeerCompanion{}); },
         {"id", "machineCode", "secretHash", "secretSalt", "createdAt", "updatedAt", "originDeviceId"}},
        {"empty conflict", [&] { conflict.insert(SyncConflictCompanion{}); },
         {"id", "peerId", "entityTable", "entityId", "fieldName", "localUpdatedAt", "remoteUpdatedAt",
          "localDeviceId", "remoteDeviceId", "createdAt", "updatedAt", "originDeviceId"}},
        {"festival without key", [&] {
             auto c = festivalRow("f1", "chuxi");
             // Takes back a value the builder had set, so the field counts as not given, which
             // differs from an empty text.
             c.key = Field<std::string>::absent();
             festival.insert(c);
         }, {"key"}},
        {"contact event without month and day", [&] {
             auto c = contactRow("e1", "c-1", "birthday");
             c.month = Field<std::int64_t>::absent();
             c.day = Field<std::int64_t>::absent();
             contact.insert(c);
         }, {"month", "day"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        try {
            c.insert();
            // Does not end the test, so the remaining cases still run; the trace above names the
            // case at fault.
            ADD_FAILURE() << "insert was accepted";
        } catch (const InvalidDataException& e) {
            EXPECT_EQ(test::missingFields(e.what()), c.missing) << e.what();
        }
    }
    // A refused insert must leave nothing behind, and this test stores no valid row, so all four
    // tables have to be empty.
    for (TableBase* t : std::initializer_list<TableBase*>{&peer, &conflict, &festival, &contact})
        EXPECT_EQ(t->count(), 0) << t->actualTableName();
}
