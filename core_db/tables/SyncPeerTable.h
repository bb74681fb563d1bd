/*
 * Declares the sync_peer columns as one X-macro list and builds the table's types from it. The
 * .cpp passes the same list to ZP_DEFINE_TABLE_SPEC, so both sides share one set of names, types,
 * defaults and order. A change to a column therefore belongs in the list alone.
 */
#pragma once

#include "core_db/sql/Record.h"

namespace zp {

// A device paired for sync, with its transport, reach and pull cursor; local, never synced.
// The WebDAV columns came later and stay after the synced-row columns. BLOBs compare by bytes.
#define ZP_SYNC_PEER_COLUMNS(X)                                                         \
    X(REQ, TEXT, NOTNULL, id, "id")                                                     \
    X(OPT, TEXT, NOTNULL, displayName, "display_name", .withDefault("''"))              \
    X(REQ, TEXT, NOTNULL, machineCode, "machine_code")                                  \
    X(REQ, TEXT, NOTNULL, secretHash, "secret_hash")                                    \
    X(REQ, TEXT, NOTNULL, secretSalt, "secret_salt")                                    \
    X(OPT, TEXT, NOTNULL, transport, "transport", .withDefault("'lan'"))                \
    X(OPT, TEXT, NOTNULL, lastHost, "last_host", .withDefault("''"))                    \
    X(OPT, INTEGER, NOTNULL, lastPort, "last_port", .withDefault("0"))                  \
    X(OPT, INTEGER, NOTNULL, cursorLamport, "cursor_lamport", .withDefault("0"))        \
    X(OPT, TEXT, NOTNULL, cursorDeviceId, "cursor_device_id", .withDefault("''"))       \
    X(OPT, INTEGER, NOTNULL, lastSyncAt, "last_sync_at", .withDefault("0"))             \
    ZP_SYNCED_ROW_COLUMNS(X, "1")                                                       \
    X(OPT, TEXT, NOTNULL, endpoint, "endpoint", .withDefault("''"))                     \
    X(OPT, TEXT, NOTNULL, remoteUser, "remote_user", .withDefault("''"))                \
    X(OPT, BLOB, NULLABLE, remoteSecret, "remote_secret")                               \
    X(OPT, BLOB, NULLABLE, remoteSecretSalt, "remote_secret_salt")

// OPT columns may be left out on insert: a row given without them gets transport 'lan', port 0, a
// cursor at Lamport 0 with device '', and NULL for both remote secret BLOBs.
ZP_DECLARE_TABLE(SyncPeer, SyncPeerData, SyncPeerCompanion, ZP_SYNC_PEER_COLUMNS)

extern const IndexSchema idxSyncPeerMachine;

} // namespace zp
