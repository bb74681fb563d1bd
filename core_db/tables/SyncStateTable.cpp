/*
 * Defines the sync_state table's spec, with one row per key.
 */
#include "core_db/tables/SyncStateTable.h"

namespace zp {

ZP_DEFINE_TABLE_SPEC(SyncState, "sync_state", ZP_SYNC_STATE_COLUMNS,
                     "CONSTRAINT sync_state_key_unique UNIQUE (key)")

} // namespace zp
