#pragma once

#include "core_db/sql/Record.h"

namespace zp {

// This device's own sync values (device id, Lamport counter, ...); never synced.
#define ZP_SYNC_STATE_COLUMNS(X)                                 \
    X(REQ, TEXT, NOTNULL, id, "id")                              \
    X(REQ, TEXT, NOTNULL, key, "key")                            \
    X(OPT, TEXT, NOTNULL, value, "value", .withDefault("''"))    \
    ZP_SYNCED_ROW_COLUMNS(X, "1")

ZP_DECLARE_TABLE(SyncState, SyncStateData, SyncStateCompanion, ZP_SYNC_STATE_COLUMNS)

} // namespace zp
