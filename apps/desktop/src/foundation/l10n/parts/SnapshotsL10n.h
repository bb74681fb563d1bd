/*
 * Declares the snapshot wording as an interface with a Chinese and an English implementation, all
 * three generated from one list of names. Since no text takes an argument, the list is the whole
 * content of each class apart from the destructor.
 */
#pragma once

#include "apps/desktop/src/foundation/l10n/parts/L10nPart.h"

namespace zp {

// Texts of the settings page's snapshots tab besides its row labels.
#define ZP_SNAPSHOTS_L10N_TEXTS(X)    \
    X(snapshotListNotLoaded)          \
    X(snapshotListEmpty)              \
    X(snapshotUnreadableFiles)        \
    X(snapshotIntact)                 \
    X(snapshotCorrupt)                \
    X(snapshotDataFolderUnavailable)  \
    X(snapshotOperationFailed)        \
    X(snapshotBackupCreated)          \
    X(snapshotVerifiedIntact)         \
    X(snapshotVerifiedCorrupt)        \
    X(snapshotRestoreConfirmText)     \
    X(snapshotRestoreCancel)          \
    X(snapshotRestoreConfirm)         \
    X(snapshotRestored)

class SnapshotsL10n {
public:
    virtual ~SnapshotsL10n() = default;
    // Adding a name here through the list obliges both language blocks in the .cpp to gain an
    // entry for it.
    ZP_SNAPSHOTS_L10N_TEXTS(ZP_L10N_DECLARE)
};

class SnapshotsZhL10n : public virtual SnapshotsL10n {
public:
    ZP_SNAPSHOTS_L10N_TEXTS(ZP_L10N_OVERRIDE)
};

class SnapshotsEnL10n : public virtual SnapshotsL10n {
public:
    ZP_SNAPSHOTS_L10N_TEXTS(ZP_L10N_OVERRIDE)
};

} // namespace zp
