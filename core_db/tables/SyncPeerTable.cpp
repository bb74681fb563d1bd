/*
 * Defines the sync_peer table's spec, where one machine may have a row per transport but not two
 * for the same transport, and an index by machine.
 */
#include "core_db/tables/SyncPeerTable.h"

namespace zp {

ZP_DEFINE_TABLE_SPEC(SyncPeer, "sync_peer", ZP_SYNC_PEER_COLUMNS,
                     "CONSTRAINT sync_peer_machine_code_transport_unique UNIQUE (machine_code, transport)",
                     "CONSTRAINT sync_peer_transport_check CHECK (transport IN ('lan','webdav'))")

const IndexSchema idxSyncPeerMachine{"idx_sync_peer_machine",
                                   "CREATE INDEX idx_sync_peer_machine ON sync_peer (machine_code)"};

} // namespace zp
