#pragma once

#include "core_db/sql/Record.h"

namespace zp {

// The user's switch for one built-in festival; synced. A festival without a live row is on.
// rev starts at 0 here, unlike the other synced tables.
#define ZP_FESTIVAL_PREF_COLUMNS(X)                                            \
    X(REQ, TEXT, NOTNULL, id, "id")                                            \
    X(REQ, TEXT, NOTNULL, key, "key")                                          \
    X(OPT, INTEGER, NOTNULL, enabled, "enabled", .withDefault("1"))            \
    ZP_SYNCED_ROW_COLUMNS(X, "0")

ZP_DECLARE_TABLE(FestivalPref, FestivalPrefData, FestivalPrefCompanion, ZP_FESTIVAL_PREF_COLUMNS)

// A contact's birthday or anniversary with its alert settings; synced, rev from 0.
#define ZP_CONTACT_EVENT_COLUMNS(X)                                            \
    X(REQ, TEXT, NOTNULL, id, "id")                                            \
    X(REQ, TEXT, NOTNULL, contactKey, "contact_key")                           \
    X(REQ, TEXT, NOTNULL, contactName, "contact_name")                         \
    X(REQ, TEXT, NOTNULL, eventType, "event_type")                             \
    X(REQ, INTEGER, NOTNULL, month, "month")                                   \
    X(REQ, INTEGER, NOTNULL, day, "day")                                       \
    X(OPT, INTEGER, NULLABLE, year, "year")                                    \
    X(OPT, INTEGER, NOTNULL, notifyPc, "notify_pc", .withDefault("0"))         \
    X(OPT, INTEGER, NOTNULL, notifyMobile, "notify_mobile", .withDefault("0")) \
    X(OPT, INTEGER, NULLABLE, remindMinute, "remind_minute")                   \
    X(OPT, TEXT, NULLABLE, sourceRef, "source_ref")                            \
    ZP_SYNCED_ROW_COLUMNS(X, "0")

ZP_DECLARE_TABLE(ContactEvent, ContactEventData, ContactEventCompanion, ZP_CONTACT_EVENT_COLUMNS)

extern const IndexSchema idxFestivalPrefUpdatedAt;
extern const IndexSchema idxContactEventUpdatedAt;
extern const IndexSchema idxContactEventMonthDay;

} // namespace zp
