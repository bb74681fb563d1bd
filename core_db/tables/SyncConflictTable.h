#pragma once

#include "core_db/sql/Record.h"

namespace zp {

// One field on which a peer's change was not applied, with both sides; local, never synced.
// The id is peer_id|entity_table|entity_id|field_name, so a later disagreement overwrites it.
#define ZP_SYNC_CONFLICT_COLUMNS(X)                                            \
    X(REQ, TEXT, NOTNULL, id, "id")                                            \
    X(REQ, TEXT, NOTNULL, peerId, "peer_id")                                   \
    X(REQ, TEXT, NOTNULL, entityTable, "entity_table")                         \
    X(REQ, TEXT, NOTNULL, entityId, "entity_id")                               \
    X(REQ, TEXT, NOTNULL, fieldName, "field_name")                             \
    X(OPT, TEXT, NULLABLE, localValue, "local_value")                          \
    X(OPT, TEXT, NULLABLE, remoteValue, "remote_value")                        \
    X(REQ, INTEGER, NOTNULL, localUpdatedAt, "local_updated_at")               \
    X(REQ, INTEGER, NOTNULL, remoteUpdatedAt, "remote_updated_at")             \
    X(REQ, TEXT, NOTNULL, localDeviceId, "local_device_id")                    \
    X(REQ, TEXT, NOTNULL, remoteDeviceId, "remote_device_id")                  \
    X(OPT, INTEGER, NOTNULL, resolved, "resolved", .withDefault("0"))          \
    ZP_SYNCED_ROW_COLUMNS(X, "1")

ZP_DECLARE_TABLE(SyncConflict, SyncConflictData, SyncConflictCompanion, ZP_SYNC_CONFLICT_COLUMNS)

extern const IndexSchema idxSyncConflictEntity;
extern const IndexSchema idxSyncConflictPeer;

} // namespace zp
