/*
 * Defines the sync_conflict table's spec and two indices, one to find an entity's conflicts and
 * one to find a peer's.
 */
#include "core_db/tables/SyncConflictTable.h"

namespace zp {

// entity_table admits exactly the synced tables.
ZP_DEFINE_TABLE_SPEC(SyncConflict, "sync_conflict", ZP_SYNC_CONFLICT_COLUMNS,
                     "CONSTRAINT sync_conflict_entity_table_check CHECK (entity_table IN ('settings','day_log',"
                     "'plan_item','todo','habit','habit_checkin','project','project_milestone','project_increment',"
                     "'reminder','recurring_task','recurring_occurrence','goal','goal_link','festival_pref',"
                     "'contact_event'))")

const IndexSchema idxSyncConflictEntity{"idx_sync_conflict_entity",
                                      "CREATE INDEX idx_sync_conflict_entity ON sync_conflict (entity_table, entity_id)"};
// The entity index starts with entity_table, so a search by peer alone could not seek in it and
// needs this one.
const IndexSchema idxSyncConflictPeer{"idx_sync_conflict_peer",
                                    "CREATE INDEX idx_sync_conflict_peer ON sync_conflict (peer_id)"};

} // namespace zp
