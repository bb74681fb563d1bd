#include "core_db/tables/OplogTable.h"

namespace zp {

ZP_DEFINE_TABLE_SPEC(Oplog, "oplog", ZP_OPLOG_COLUMNS,
                     "CONSTRAINT oplog_op_check CHECK (op IN ('upsert', 'delete'))")

const IndexSpec idxOplogEntity{"idx_oplog_entity", "CREATE INDEX idx_oplog_entity ON oplog (entity_table, entity_id)"};
const IndexSpec idxOplogSynced{"idx_oplog_synced", "CREATE INDEX idx_oplog_synced ON oplog (synced, id)"};
const IndexSpec idxOplogLamport{"idx_oplog_lamport", "CREATE INDEX idx_oplog_lamport ON oplog (lamport)"};
const IndexSpec idxOplogDevice{"idx_oplog_device", "CREATE INDEX idx_oplog_device ON oplog (device_id)"};

} // namespace zp
