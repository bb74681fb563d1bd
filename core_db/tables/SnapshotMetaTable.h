#pragma once

#include "core_db/sql/Record.h"

namespace zp {

// Kept in the schema for older files; nothing reads or writes it.
#define ZP_SNAPSHOT_META_COLUMNS(X)             \
    X(REQ, TEXT, NOTNULL, id, "id")             \
    X(REQ, TEXT, NOTNULL, path, "path")         \
    X(REQ, TEXT, NOTNULL, kind, "kind")         \
    X(REQ, TEXT, NOTNULL, sha256, "sha256")     \
    ZP_SYNCED_ROW_COLUMNS(X, "1")

ZP_DECLARE_TABLE(SnapshotMeta, SnapshotMetaData, SnapshotMetaCompanion, ZP_SNAPSHOT_META_COLUMNS)

extern const IndexSchema idxSnapshotMetaKind;

} // namespace zp
