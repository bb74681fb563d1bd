/*
 * Supplies the Chinese and English wording for listing, checking, creating and restoring
 * snapshots. Each language has its own block, in which a short macro binds the class name, one
 * entry per text follows and the macro is undefined again. The restore prompts of both blocks
 * promise the same sequence: the current database is copied to a .pre-restore-*.bak file, the
 * snapshot overwrites it and the app quits.
 */
#include "apps/desktop/src/foundation/l10n/parts/SnapshotsL10n.h"

namespace zp {

// Binds the class so an entry needs just a member name and its text. The name must be in
// ZP_SNAPSHOTS_L10N_TEXTS, because a member can be defined only if its class declares it.
#define ZH(name, text) ZP_L10N_TEXT(SnapshotsZhL10n, name, text)
ZH(snapshotListNotLoaded, "还没读过列表")
ZH(snapshotListEmpty, "还没有备份")
ZH(snapshotUnreadableFiles, "有文件读不成快照：")
ZH(snapshotIntact, "完整")
ZH(snapshotCorrupt, "损坏")
ZH(snapshotDataFolderUnavailable, "取不到数据目录，快照功能不可用")
ZH(snapshotOperationFailed, "快照操作失败")
ZH(snapshotBackupCreated, "已备份")
ZH(snapshotVerifiedIntact, "快照完整，可以恢复")
ZH(snapshotVerifiedCorrupt, "快照已损坏，不能恢复")
ZH(snapshotRestoreConfirmText, "用这份快照覆盖当前数据库？当前库会先备份成 .pre-restore-*.bak，然后应用退出。")
ZH(snapshotRestoreCancel, "取消")
ZH(snapshotRestoreConfirm, "确定")
ZH(snapshotRestored, "已恢复，应用即将退出，请重新启动")
#undef ZH

#define EN(name, text) ZP_L10N_TEXT(SnapshotsEnL10n, name, text)
EN(snapshotListNotLoaded, "List not loaded yet")
EN(snapshotListEmpty, "No backups yet")
EN(snapshotUnreadableFiles, "Unreadable files:")
EN(snapshotIntact, "intact")
EN(snapshotCorrupt, "corrupt")
EN(snapshotDataFolderUnavailable, "Data folder unavailable; snapshots are disabled")
EN(snapshotOperationFailed, "Snapshot operation failed")
EN(snapshotBackupCreated, "Backup created")
EN(snapshotVerifiedIntact, "Snapshot is intact and can be restored")
EN(snapshotVerifiedCorrupt, "Snapshot is corrupt and cannot be restored")
EN(snapshotRestoreConfirmText,
   "Overwrite the live database with this snapshot? The current database is first copied to .pre-restore-*.bak, "
   "then the app quits.")
EN(snapshotRestoreCancel, "Cancel")
EN(snapshotRestoreConfirm, "OK")
EN(snapshotRestored, "Restored. The app will quit now — start it again.")
#undef EN

} // namespace zp
