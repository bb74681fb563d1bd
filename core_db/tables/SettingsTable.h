#pragma once

#include "core_db/sql/Record.h"

namespace zp {

// One user preference: a text key and its value; synced.
#define ZP_SETTINGS_COLUMNS(X)                                   \
    X(REQ, TEXT, NOTNULL, id, "id")                              \
    X(REQ, TEXT, NOTNULL, key, "key")                            \
    X(OPT, TEXT, NOTNULL, value, "value", .withDefault("''"))    \
    ZP_SYNCED_ROW_COLUMNS(X, "1")

ZP_DECLARE_TABLE(Settings, Setting, SettingsCompanion, ZP_SETTINGS_COLUMNS)

extern const IndexSchema idxSettingsUpdatedAt;

} // namespace zp
