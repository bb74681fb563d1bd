/*
 * Takes in birthdays and anniversaries from contacts and lists them by month and day. An import is
 * validated, then looked up by contact key and event type: a missing row is inserted, a differing
 * or deleted one is rewritten and revived, and an identical live one is left alone. Reminder
 * settings go through a patch of their own, which is why an import never sets them. Each write
 * hands the shared writer the names of the columns to log. The lists share one helper that turns
 * rows into entities.
 */
#include "core_data/repositories/ContactEventRepository.h"

#include "core_data/repositories/SyncedWrites.h"
#include "core_domain/Clock.h"
#include "core_domain/Ids.h"

namespace zp {

namespace {

// Changes here keep the device that imported the event as its origin.
constexpr synced::Stamp keepDevice = synced::Stamp::keepDevice;

InvalidArgumentError numberError(const char* name, const char* message, std::int64_t value) {
    return InvalidArgumentError(name, message, std::to_string(value), false);
}

std::int64_t flag(bool on) { return on ? 1 : 0; }

// An empty optional stays empty, so an unknown year or a switched-off reminder time is written as
// null and not as 0.
std::optional<std::int64_t> wide(const std::optional<int>& v) {
    if (!v) return std::nullopt;
    return std::int64_t{*v};
}

} // namespace

void ContactEventRepository::requireMonth(int month) {
    if (month < 1 || month > 12) throw numberError("month", "必须在 1..12", month);
}

// The month is checked first, so a call with both values wrong reports the month. The day limit is
// 31 for every month.
void ContactEventRepository::requireMonthDay(int month, int day) {
    requireMonth(month);
    if (day < 1 || day > 31) throw numberError("day", "必须在 1..31", day);
}

ContactEvent ContactEventRepository::toEntity(const ContactEventData& row) {
    return {.id = row.id,
            .contactName = row.contactName,
            .eventType = row.eventType,
            .month = static_cast<int>(row.month),
            .day = static_cast<int>(row.day),
            .notifyPc = row.notifyPc != 0,
            .notifyMobile = row.notifyMobile != 0,
            .remindMinute = row.remindMinute ? std::optional<int>(static_cast<int>(*row.remindMinute)) : std::nullopt};
}

// Deleted rows are found as well; upsertFromContact needs that to revive the old row instead of
// inserting a second one for the same pair.
std::optional<ContactEventData> ContactEventRepository::rowOfKey(const std::string& contactKey,
                                                                 const std::string& eventType) {
    return db_.contactEvent().selectSingle(
        {.where = "contact_key = ? AND event_type = ?", .params = {contactKey, eventType}});
}

void ContactEventRepository::upsertFromContact(const ContactImport& e) {
    if (e.contactKey.empty()) throw InvalidArgumentError("contactKey", "不能为空", e.contactKey);
    if (e.eventType != "birthday" && e.eventType != "anniversary")
        throw InvalidArgumentError("eventType", "只接受 birthday / anniversary", e.eventType);
    requireMonthDay(e.month, e.day);

    // Taken once, so that a new row's created and updated times are equal.
    std::int64_t now = nowMillis();
    auto row = rowOfKey(e.contactKey, e.eventType);
    if (!row) {
        auto record = ContactEventCompanion::insert({
            .id = uuidV7(),
            .contactKey = e.contactKey,
            .contactName = e.contactName,
            .eventType = e.eventType,
            .month = std::int64_t{e.month},
            .day = std::int64_t{e.day},
            .createdAt = now,
            .updatedAt = now,
            .originDeviceId = std::string(),
        });
        record.year = wide(e.year);
        synced::insert(writer_, db_.contactEvent(), record, now,
                       {.leading = {"contact_key", "contact_name", "event_type", "month", "day", "year", "source_ref",
                                    "created_at", "updated_at", "origin_device_id", "rev"}});
        return;
    }

    // The list has two uses: empty means there is nothing to write, otherwise it names the columns
    // to log. If only the day moved from 3 to 4, it ends up as day, updated_at, rev.
    std::vector<std::string> logged;
    if (row->contactName != e.contactName) logged.emplace_back("contact_name");
    if (row->month != e.month) logged.emplace_back("month");
    if (row->day != e.day) logged.emplace_back("day");
    if (row->year != wide(e.year)) logged.emplace_back("year");
    // The update below clears source_ref, so a stored value counts as a change once; after that an
    // equal import finds null here.
    if (row->sourceRef) logged.emplace_back("source_ref");
    if (row->deletedAt) logged.emplace_back("deleted_at");
    // This test must come before updated_at and rev are added, or the list would never be empty.
    if (logged.empty()) return;
    logged.insert(logged.end(), {"updated_at", "rev"});

    // The change holds all imported values, even equal ones; only the logged list is narrowed to
    // the differences. The notify and remind fields stay unset.
    ContactEventCompanion change;
    change.contactName = e.contactName;
    change.month = std::int64_t{e.month};
    change.day = std::int64_t{e.day};
    change.year = wide(e.year);
    change.sourceRef = std::nullopt;
    // A new import brings a deleted event back.
    synced::revive(writer_, db_.contactEvent(), row->id, change, now, logged, std::nullopt, keepDevice);
}

void ContactEventRepository::setReminder(const std::string& id, bool notifyPc, bool notifyMobile,
                                         std::optional<int> remindMinute) {
    // Minutes count from midnight, so 0 is 00:00 and 1439 is 23:59. No value is allowed and clears
    // the stored minute.
    if (remindMinute && (*remindMinute < 0 || *remindMinute > 1439))
        throw numberError("remindMinute", "必须在 0..1439（当天第几分钟）", *remindMinute);
    ContactEventCompanion change;
    change.notifyPc = flag(notifyPc);
    change.notifyMobile = flag(notifyMobile);
    change.remindMinute = wide(remindMinute);
    synced::patch(writer_, db_.contactEvent(), id, change, nowMillis(),
                  {"notify_pc", "notify_mobile", "remind_minute", "updated_at", "rev"}, "纪念日不存在：" + id, keepDevice);
}

std::vector<ContactEvent> ContactEventRepository::list(const Query& query) {
    std::vector<ContactEvent> out;
    for (const auto& row : db_.contactEvent().select(query)) out.push_back(toEntity(row));
    return out;
}

std::vector<ContactEvent> ContactEventRepository::listAll() {
    // Names can repeat, so the id settles the order of equal ones.
    return list({.where = "deleted_at IS NULL", .orderBy = "contact_name ASC, id ASC"});
}

std::vector<ContactEvent> ContactEventRepository::listForMonth(int month) {
    // A bad month throws here; without the check the query would just return an empty list.
    requireMonth(month);
    return list({.where = "deleted_at IS NULL AND month = ?",
                 .params = {std::int64_t{month}},
                 .orderBy = "day ASC, contact_name ASC, id ASC"});
}

std::vector<ContactEvent> ContactEventRepository::listForMonthDay(int month, int day) {
    requireMonthDay(month, day);
    return list({.where = "deleted_at IS NULL AND month = ? AND day = ?",
                 .params = {std::int64_t{month}, std::int64_t{day}},
                 .orderBy = "day ASC, contact_name ASC, id ASC"});
}

} // namespace zp
