/*
 * Defines the specs of two calendar tables, each with one unique key, and the statements for their
 * indexes. The column lists come from the header's macros, so constraint and index texts must use
 * the SQL names given there.
 */
#include "core_db/tables/CalendarTables.h"

namespace zp {

// The sync engine matches rows by these unique keys, so they must stay plain, non-partial keys.
ZP_DEFINE_TABLE_SPEC(FestivalPref, "festival_pref", ZP_FESTIVAL_PREF_COLUMNS,
                     "CONSTRAINT festival_pref_key_unique UNIQUE (key)")

ZP_DEFINE_TABLE_SPEC(ContactEvent, "contact_event", ZP_CONTACT_EVENT_COLUMNS,
                     "CONSTRAINT contact_event_contact_event_type_unique UNIQUE (contact_key, event_type)")

const IndexSchema idxFestivalPrefUpdatedAt{"idx_festival_pref_updated_at",
                                         "CREATE INDEX idx_festival_pref_updated_at ON festival_pref (updated_at)"};
// Without IF NOT EXISTS, running this twice on one database fails.
const IndexSchema idxContactEventUpdatedAt{"idx_contact_event_updated_at",
                                         "CREATE INDEX idx_contact_event_updated_at ON contact_event (updated_at)"};
// Month leads, so the index serves lookups by month or by month and day, not by day alone.
const IndexSchema idxContactEventMonthDay{"idx_contact_event_month_day",
                                        "CREATE INDEX idx_contact_event_month_day ON contact_event (month, day)"};

} // namespace zp
