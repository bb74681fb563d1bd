/*
 * Defines the snapshot_meta table's spec, whose CHECK admits five values of kind, and an index on
 * that same column.
 */
#include "core_db/tables/SnapshotMetaTable.h"

namespace zp {

ZP_DEFINE_TABLE_SPEC(SnapshotMeta, "snapshot_meta", ZP_SNAPSHOT_META_COLUMNS,
                     "CONSTRAINT snapshot_meta_kind_check CHECK (kind IN ('daily', 'weekly', 'monthly', 'manual', 'export'))")

const IndexSchema idxSnapshotMetaKind{"idx_snapshot_meta_kind", "CREATE INDEX idx_snapshot_meta_kind ON snapshot_meta (kind)"};

} // namespace zp
