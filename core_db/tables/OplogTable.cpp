/*
 * Builds the spec and indexes of the operation log.
 */
#include "core_db/tables/OplogTable.h"

namespace zp {

// Only 'upsert' and 'delete' are accepted, so an insert and an update are both logged as 'upsert'.
ZP_DEFINE_TABLE_SPEC(Oplog, "oplog", ZP_OPLOG_COLUMNS,
                     "CONSTRAINT oplog_op_check CHECK (op IN ('upsert', 'delete'))")

const IndexSchema idxOplogEntity{"idx_oplog_entity", "CREATE INDEX idx_oplog_entity ON oplog (entity_table, entity_id)"};
// With synced fixed to 0, the entries still to be sent come straight out in id order.
const IndexSchema idxOplogSynced{"idx_oplog_synced", "CREATE INDEX idx_oplog_synced ON oplog (synced, id)"};
const IndexSchema idxOplogLamport{"idx_oplog_lamport", "CREATE INDEX idx_oplog_lamport ON oplog (lamport)"};
const IndexSchema idxOplogDevice{"idx_oplog_device", "CREATE INDEX idx_oplog_device ON oplog (device_id)"};

} // namespace zp
