/*
 * Checks how contact events and festival preferences are stored, listed and logged. The tests
 * compare rows, list results and the exact JSON of log entries: a change must raise rev by one and
 * log the changed columns, and writing the stored values again must add nothing. A second
 * ZenPlotRepositories named "dev-b" on the same database plays another device. Deletions are made
 * with raw SQL, which adds no log entry and leaves rev alone, so the expected numbers count
 * repository writes only.
 */
#include "core_data/calendar/Festivals.h"
#include "core_data/tests/RepositoryFixture.h"

using namespace zp;

namespace {

// birthday() always uses the same contact key and event type, so importing it again addresses the
// same row, and only the name can vary.
class Contacts : public test::RepositoryTest {
protected:
    ContactEventRepository& contacts = repos.contactEvent;

    ContactImport birthday(const std::string& name = "Ann") {
        return {.contactKey = "c-1", .contactName = name, .eventType = "birthday", .month = 3, .day = 9,
                .year = 1990};
    }
    // Also finds a deleted row, as it does not filter on deleted_at. The row must exist, because
    // the result is dereferenced without a check.
    ContactEventData row() {
        return *db->contactEvent().selectSingle({"contact_key = ? AND event_type = ?",
                                                 {std::string("c-1"), std::string("birthday")}});
    }
};

// Takes two different keys from the built-in list, so the tests don't depend on particular
// festivals. at() throws if the list has fewer than two.
class FestivalPrefs : public test::RepositoryTest {
protected:
    FestivalPrefRepository& prefs = repos.festivalPref;
    const std::string key = builtInFestivals().at(0).key;
    const std::string other = builtInFestivals().at(1).key;

    FestivalPrefData row(const std::string& k) { return *db->festivalPref().selectSingle({"key = ?", {k}}); }
};

std::vector<std::string> names(const std::vector<ContactEvent>& events) {
    std::vector<std::string> out;
    for (const auto& e : events) out.push_back(e.contactName);
    return out;
}

using Names = std::vector<std::string>;
using Entries = std::vector<std::pair<std::string, std::string>>;

} // namespace

// Follows one row through its revisions: 0 after the import, 1 after the reminder, 2 after the
// rename and 3 after the revival. The repeated calls in between must not raise the number.
TEST_F(Contacts, ReimportWritesOnlyWhatChangedAndKeepsTheReminder) {
    contacts.upsertFromContact(birthday());
    ContactEventData r = row();
    EXPECT_EQ(r.rev, 0);
    EXPECT_EQ(logEntries().at(0).second,
              R"({"contact_key":"c-1","contact_name":"Ann","event_type":"birthday","month":3,"day":9,"year":1990,)"
              R"("source_ref":null,"created_at":1750000000000,"updated_at":1750000000000,)"
              R"("origin_device_id":"dev-a","rev":0})");

    // The clock is moved before a write so that its updated_at can be told from the one before.
    clock.advanceMillis(1000);
    contacts.setReminder(r.id, true, false, 480);
    contacts.setReminder(r.id, true, false, 480); // the same values: nothing
    EXPECT_EQ(row().rev, 1);
    EXPECT_EQ(logEntries().back().second,
              R"({"notify_pc":1,"notify_mobile":0,"remind_minute":480,"updated_at":1750000001000,"rev":1})");

    // Comparing whole dumps also catches a changed timestamp or an extra log row, which a look at
    // the name alone would miss.
    const std::string before = dump();
    contacts.upsertFromContact(birthday());
    EXPECT_EQ(dump(), before);

    ZenPlotRepositories phone(*db, std::string("dev-b"));
    clock.advanceMillis(1000);
    phone.contactEvent.upsertFromContact(birthday("Ann Lee"));
    r = row();
    EXPECT_EQ(r.contactName, "Ann Lee");
    EXPECT_EQ(r.rev, 2);
    EXPECT_EQ(r.updatedAt, start + 2000);
    // The origin remains the device that created the row, although "dev-b" wrote last, and the
    // reminder minute set earlier survives the rename.
    EXPECT_EQ(r.originDeviceId, "dev-a");
    EXPECT_EQ(r.remindMinute, 480);
    EXPECT_EQ(logEntries().back().second, R"({"contact_name":"Ann Lee","updated_at":1750000002000,"rev":2})");

    // A deletion from another device: the next import brings the event back.
    db->execute("UPDATE contact_event SET deleted_at = 5, source_ref = 'x'");
    EXPECT_TRUE(contacts.listAll().empty());
    // The name equals the stored one, so only source_ref and deleted_at may appear as changes in
    // the log. updated_at repeats 1750000002000 because the clock has not moved since the rename.
    contacts.upsertFromContact(birthday("Ann Lee"));
    EXPECT_FALSE(row().deletedAt);
    EXPECT_FALSE(row().sourceRef);
    EXPECT_EQ(logEntries().back().second,
              R"({"source_ref":null,"deleted_at":null,"updated_at":1750000002000,"rev":3})");
    EXPECT_EQ(contacts.listAll(), (std::vector<ContactEvent>{{.id = r.id, .contactName = "Ann Lee",
        .eventType = "birthday", .month = 3, .day = 9, .notifyPc = true, .notifyMobile = false, .remindMinute = 480}}));
}

// The four rows tell the sort orders apart. The full list goes by name, although Zoe's February
// event is the earliest. Within March the day comes first, so Amy on the 20th is last, and the tie
// on the 9th puts Bob before Zoe although Zoe was imported first.
TEST_F(Contacts, ListsByMonthAndDay) {
    contacts.upsertFromContact(birthday("Zoe"));
    // Uses the key of the first row with another event type, which must give a second row. Day 31
    // of February is stored and found as given, without being checked against a calendar.
    contacts.upsertFromContact({.contactKey = "c-1", .contactName = "Zoe", .eventType = "anniversary", .month = 2,
                                .day = 31});
    contacts.upsertFromContact({.contactKey = "c-2", .contactName = "Bob", .eventType = "birthday", .month = 3,
                                .day = 9});
    contacts.upsertFromContact({.contactKey = "c-3", .contactName = "Amy", .eventType = "birthday", .month = 3,
                                .day = 20});
    EXPECT_EQ(db->contactEvent().count(), 4);
    EXPECT_EQ(names(contacts.listAll()), (Names{"Amy", "Bob", "Zoe", "Zoe"}));
    EXPECT_EQ(names(contacts.listForMonth(3)), (Names{"Bob", "Zoe", "Amy"}));
    EXPECT_EQ(names(contacts.listForMonthDay(3, 9)), (Names{"Bob", "Zoe"}));
    EXPECT_EQ(names(contacts.listForMonthDay(2, 31)), Names{"Zoe"});
    EXPECT_TRUE(contacts.listForMonthDay(2, 30).empty());
}

// Switching off and on again must reuse the row: one row remains, rev goes from 0 to 1, and the
// origin stays with the first device.
TEST_F(FestivalPrefs, OffThenOnKeepsOneRow) {
    prefs.setEnabled(key, false);
    FestivalPrefData r = row(key);
    EXPECT_EQ(r.enabled, 0);
    EXPECT_EQ(r.rev, 0);
    EXPECT_EQ(logEntries(), (Entries{{"upsert", R"({"key":")" + key + R"(","enabled":0})"}}));
    EXPECT_EQ(prefs.disabledKeys(), std::set<std::string>{key});

    // Repeats the stored value, so the log must still hold only the entry of the first call.
    prefs.setEnabled(key, false);
    EXPECT_EQ(log().size(), 1u);

    ZenPlotRepositories phone(*db, std::string("dev-b"));
    clock.advanceMillis(1000);
    phone.festivalPref.setEnabled(key, true);
    EXPECT_EQ(db->festivalPref().count(), 1);
    EXPECT_EQ(row(key).enabled, 1);
    EXPECT_EQ(row(key).rev, 1);
    EXPECT_EQ(row(key).originDeviceId, "dev-a");
    EXPECT_EQ(logEntries().back().second, R"({"enabled":1,"updated_at":1750000001000,"rev":1})");
    EXPECT_TRUE(prefs.disabledKeys().empty());

    prefs.setEnabled(other, true); // a festival without a row still gets one
    EXPECT_EQ(row(other).enabled, 1);
}

TEST_F(FestivalPrefs, AWriteRevivesADeletedRow) {
    prefs.setEnabled(key, false);
    db->execute("UPDATE festival_pref SET deleted_at = 5");
    // A deleted row no longer switches its festival off, even though its enabled column is still
    // 0.
    EXPECT_TRUE(prefs.disabledKeys().empty());

    clock.advanceMillis(1000);
    prefs.setEnabled(key, false); // the stored value, but the row was deleted
    FestivalPrefData r = row(key);
    EXPECT_FALSE(r.deletedAt);
    EXPECT_EQ(r.rev, 1);
    // enabled is missing from this entry because it was 0 before and after; clearing deleted_at is
    // the only change, yet it counts as a revision.
    EXPECT_EQ(logEntries().back().second, R"({"deleted_at":null,"updated_at":1750000001000,"rev":1})");
    EXPECT_EQ(prefs.disabledKeys(), std::set<std::string>{key});
}

TEST_F(FestivalPrefs, KeysAreTakenAsGivenAndSetAllWritesNothingOnAFailure) {
    // The leading space is kept, so this is a different key from the festival's own and has its
    // own row.
    prefs.setEnabled(" " + key, false);
    EXPECT_EQ(prefs.disabledKeys(), std::set<std::string>{" " + key});
    const auto logged = logEntries().size();

    // The blank key stands between two valid ones, so the checks below would notice if the entry
    // before it had been written. The set and the log must stay as they were.
    EXPECT_THROW(prefs.setAll({{key, false}, {"  ", false}, {other, false}}), InvalidArgumentError);
    EXPECT_EQ(prefs.disabledKeys(), std::set<std::string>{" " + key});
    EXPECT_EQ(logEntries().size(), logged);
}

// The equal counts hold only if each built-in key is distinct and gets exactly one row and one log
// entry. The second setAll repeats the stored values and must log nothing.
TEST_F(FestivalPrefs, SetAllInsertsEveryKeyOnceAndThenNothing) {
    std::vector<std::pair<std::string, bool>> all;
    for (const auto& f : builtInFestivals()) all.emplace_back(f.key, true);
    prefs.setAll(all);
    EXPECT_EQ(db->festivalPref().select({"enabled = 1", {}}).size(), builtInFestivals().size());
    EXPECT_EQ(logEntries().size(), builtInFestivals().size());
    prefs.setAll(all);
    EXPECT_EQ(logEntries().size(), builtInFestivals().size());
    EXPECT_EQ(db->festivalPref().select().size(), builtInFestivals().size());
}
