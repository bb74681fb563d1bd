/*
 * Lists the columns of the change log and generates its record types. An entry names the changed
 * row by table and id as plain values, with no foreign key, so it outlives the row, as a logged
 * delete requires.
 */
#pragma once

#include "core_db/sql/Record.h"

namespace zp {

// The operation log: one row per local change of a synced table, read by the sync engine.
#define ZP_OPLOG_COLUMNS(X)                                                   \
    X(OPT, INTEGER, NOTNULL, id, "id", .autoIncrementKey())                   \
    X(REQ, TEXT, NOTNULL, entityTable, "entity_table")                        \
    X(REQ, TEXT, NOTNULL, entityId, "entity_id")                              \
    X(REQ, TEXT, NOTNULL, op, "op")                                           \
    X(OPT, TEXT, NULLABLE, payload, "payload")                                \
    X(REQ, INTEGER, NOTNULL, lamport, "lamport")                              \
    X(REQ, TEXT, NOTNULL, deviceId, "device_id")                              \
    X(REQ, INTEGER, NOTNULL, createdAt, "created_at")                         \
    X(OPT, INTEGER, NOTNULL, synced, "synced", .withDefault("0"))

// The id is left to the database on insert, and synced starts at 0. The payload may be NULL, and
// no check ties that to the kind of operation, so readers must be ready for an entry without one.
ZP_DECLARE_TABLE(Oplog, OplogData, OplogCompanion, ZP_OPLOG_COLUMNS)

extern const IndexSchema idxOplogEntity;
extern const IndexSchema idxOplogSynced;
extern const IndexSchema idxOplogLamport;
extern const IndexSchema idxOplogDevice;

} // namespace zp
