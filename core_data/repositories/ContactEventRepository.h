#pragma once

#include "core_db/OplogWriter.h"
#include "core_domain/Entities.h"

#include <optional>
#include <string>
#include <vector>

namespace zp {

// A birthday or anniversary as the address book gives it.
struct ContactImport {
    std::string contactKey;
    std::string contactName;
    std::string eventType; // "birthday" or "anniversary"
    int month = 1;
    int day = 1;
    std::optional<int> year;
};

// Contacts' birthdays and anniversaries: one row per contact and event type. Lists give
// live events only.
class ContactEventRepository {
public:
    ContactEventRepository(ZenPlotDatabase& db, OplogWriter& writer) : db_(db), writer_(writer) {}

    // Inserts, updates or revives the contact's event; an unchanged import writes nothing.
    // The reminder settings are the user's and are kept.
    void upsertFromContact(const ContactImport& event);
    void setReminder(const std::string& id, bool notifyPc, bool notifyMobile, std::optional<int> remindMinute);

    // Ordered by contact_name, then id.
    std::vector<ContactEvent> listAll();
    // Ordered by day, contact_name, then id.
    std::vector<ContactEvent> listForMonth(int month);
    std::vector<ContactEvent> listForMonthDay(int month, int day);

private:
    static void requireMonth(int month);
    static void requireMonthDay(int month, int day);
    std::optional<ContactEventData> rowOfKey(const std::string& contactKey, const std::string& eventType);
    std::vector<ContactEvent> list(const Query& query);
    static ContactEvent toEntity(const ContactEventData& row);

    ZenPlotDatabase& db_;
    OplogWriter& writer_;
};

} // namespace zp
