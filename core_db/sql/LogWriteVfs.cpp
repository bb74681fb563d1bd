#include "core_db/sql/LogWriteVfs.h"

#include <sqlite3.h>

#include <algorithm>
#include <cstdint>
#include <mutex>
#include <vector>

#ifdef __linux__
#include <fcntl.h>
#include <unistd.h>
#endif

namespace zp {

namespace {

// Past this much gathered it is written: a batch of a first sync commits some 2.3 MB.
constexpr std::size_t gatherLimit = std::size_t(1) << 20;
// A frame's header in the log; bytes 4 to 7 hold the file's size in pages on a commit frame
// only.
constexpr int frameHeaderSize = 24;

struct LayerFile {
    sqlite3_file base;
    sqlite3_file* real;
    std::vector<char>* gathered; // a log's; none for other files
    sqlite3_int64 at;            // where what is gathered goes
    bool commitHeaderLast;       // the last write was a commit frame's header
    int hintFd;                  // the log opened once more, to start its write-back; -1: none
    sqlite3_int64 backFrom, backTo; // written and not yet sent on to the disk
};

sqlite3_vfs layer{};
int realRoom = 0; // what a file of the layer under it may take

// The default file system when a file is opened: the layer itself never is.
sqlite3_vfs* under() { return sqlite3_vfs_find(nullptr); }

LayerFile* of(sqlite3_file* file) { return reinterpret_cast<LayerFile*>(file); }
sqlite3_file* realOf(sqlite3_file* file) { return of(file)->real; }
const sqlite3_io_methods& real(sqlite3_file* file) { return *realOf(file)->pMethods; }

// SQLite's own file system writes at most 128 KB at once.
constexpr std::size_t writePiece = std::size_t(1) << 16;

// A log the size of many large commits is otherwise written out all at once, by the sync
// before it is copied back into the file: some 460 MB at the end of a first sync. Past this much
// written in a row, the disk starts on it at once and the program does not wait for it. Small
// commits are left to the copy back as before.
constexpr sqlite3_int64 writeBackAfter = sqlite3_int64(1) << 18;

void startWriteBack(LayerFile* f, std::size_t written) {
#ifdef __linux__
    if (f->hintFd < 0) return;
    // A commit's first header goes alone, just before its content; anything else not after
    // the last write is the log started again.
    if (f->at < f->backTo || f->at > f->backTo + frameHeaderSize) f->backFrom = f->at;
    f->backTo = f->at + static_cast<sqlite3_int64>(written);
    if (f->backTo - f->backFrom < writeBackAfter) return;
    ::sync_file_range(f->hintFd, f->backFrom, f->backTo - f->backFrom, SYNC_FILE_RANGE_WRITE);
    f->backFrom = f->backTo;
#else
    (void)f, (void)written;
#endif
}

int writeGathered(LayerFile* f) {
    f->commitHeaderLast = false;
    if (!f->gathered || f->gathered->empty()) return SQLITE_OK;
    const std::vector<char>& gathered = *f->gathered;
    int rc = SQLITE_OK;
    for (std::size_t from = 0; from < gathered.size() && rc == SQLITE_OK; from += writePiece) {
        const std::size_t n = std::min(writePiece, gathered.size() - from);
        rc = f->real->pMethods->xWrite(f->real, gathered.data() + from, static_cast<int>(n),
                                       f->at + static_cast<sqlite3_int64>(from));
    }
    if (rc == SQLITE_OK) startWriteBack(f, gathered.size());
    f->gathered->clear();
    return rc;
}

int layerClose(sqlite3_file* file) {
    LayerFile* f = of(file);
    const int written = writeGathered(f);
    const int rc = f->real->pMethods->xClose(f->real);
    delete f->gathered;
    f->gathered = nullptr;
#ifdef __linux__
    if (f->hintFd >= 0) ::close(f->hintFd);
#endif
    f->hintFd = -1;
    return written != SQLITE_OK ? written : rc;
}

int layerRead(sqlite3_file* file, void* out, int n, sqlite3_int64 offset) {
    if (int rc = writeGathered(of(file))) return rc;
    return real(file).xRead(realOf(file), out, n, offset);
}

// Only the writes that follow each other from a frame's content on are gathered. A header
// written alone (the first of a commit, or one whose checksum is written again after a read)
// goes at once: it may be the last write before the commit is published. The content after a
// commit frame's header ends the commit, and all that is gathered goes with it.
int layerWrite(sqlite3_file* file, const void* data, int n, sqlite3_int64 offset) {
    LayerFile* f = of(file);
    if (!f->gathered) return real(file).xWrite(realOf(file), data, n, offset);
    std::vector<char>& gathered = *f->gathered;
    const auto* bytes = static_cast<const char*>(data);
    const bool commitHeader = n == frameHeaderSize && (bytes[4] | bytes[5] | bytes[6] | bytes[7]) != 0;
    const bool endsCommit = f->commitHeaderLast;
    const bool follows = !gathered.empty() && offset == f->at + static_cast<sqlite3_int64>(gathered.size());
    if (!follows) {
        if (int rc = writeGathered(f)) return rc;
        if (n == frameHeaderSize) {
            const int rc = real(file).xWrite(realOf(file), data, n, offset);
            f->commitHeaderLast = rc == SQLITE_OK && commitHeader;
            return rc;
        }
        f->at = offset;
        if (gathered.capacity() == 0) gathered.reserve(gatherLimit + 65536 + frameHeaderSize);
    }
    gathered.insert(gathered.end(), bytes, bytes + n);
    f->commitHeaderLast = commitHeader;
    if (endsCommit || gathered.size() >= gatherLimit) return writeGathered(f);
    return SQLITE_OK;
}

int layerTruncate(sqlite3_file* file, sqlite3_int64 size) {
    if (int rc = writeGathered(of(file))) return rc;
    return real(file).xTruncate(realOf(file), size);
}
int layerSync(sqlite3_file* file, int flags) {
    if (int rc = writeGathered(of(file))) return rc;
    return real(file).xSync(realOf(file), flags);
}
int layerFileSize(sqlite3_file* file, sqlite3_int64* size) {
    if (int rc = writeGathered(of(file))) return rc;
    return real(file).xFileSize(realOf(file), size);
}
int layerLock(sqlite3_file* file, int level) { return real(file).xLock(realOf(file), level); }
int layerUnlock(sqlite3_file* file, int level) { return real(file).xUnlock(realOf(file), level); }
int layerCheckReservedLock(sqlite3_file* file, int* out) { return real(file).xCheckReservedLock(realOf(file), out); }
int layerFileControl(sqlite3_file* file, int op, void* arg) {
    if (int rc = writeGathered(of(file))) return rc;
    return real(file).xFileControl(realOf(file), op, arg);
}
int layerSectorSize(sqlite3_file* file) { return real(file).xSectorSize(realOf(file)); }
int layerDeviceCharacteristics(sqlite3_file* file) { return real(file).xDeviceCharacteristics(realOf(file)); }
int layerShmMap(sqlite3_file* file, int region, int size, int extend, void volatile** out) {
    if (real(file).iVersion < 2 || !real(file).xShmMap) return SQLITE_IOERR_SHMMAP;
    return real(file).xShmMap(realOf(file), region, size, extend, out);
}
int layerShmLock(sqlite3_file* file, int offset, int n, int flags) {
    if (real(file).iVersion < 2 || !real(file).xShmLock) return SQLITE_IOERR_SHMLOCK;
    return real(file).xShmLock(realOf(file), offset, n, flags);
}
void layerShmBarrier(sqlite3_file* file) {
    if (real(file).iVersion >= 2 && real(file).xShmBarrier) real(file).xShmBarrier(realOf(file));
}
int layerShmUnmap(sqlite3_file* file, int deleteFlag) {
    if (real(file).iVersion < 2 || !real(file).xShmUnmap) return SQLITE_OK;
    return real(file).xShmUnmap(realOf(file), deleteFlag);
}
int layerFetch(sqlite3_file* file, sqlite3_int64 offset, int n, void** out) {
    if (real(file).iVersion < 3 || !real(file).xFetch) {
        *out = nullptr;
        return SQLITE_OK;
    }
    if (int rc = writeGathered(of(file))) return rc;
    return real(file).xFetch(realOf(file), offset, n, out);
}
int layerUnfetch(sqlite3_file* file, sqlite3_int64 offset, void* page) {
    if (real(file).iVersion < 3 || !real(file).xUnfetch) return SQLITE_OK;
    return real(file).xUnfetch(realOf(file), offset, page);
}

const sqlite3_io_methods layerMethods = {
    3,
    layerClose,
    layerRead,
    layerWrite,
    layerTruncate,
    layerSync,
    layerFileSize,
    layerLock,
    layerUnlock,
    layerCheckReservedLock,
    layerFileControl,
    layerSectorSize,
    layerDeviceCharacteristics,
    layerShmMap,
    layerShmLock,
    layerShmBarrier,
    layerShmUnmap,
    layerFetch,
    layerUnfetch,
};

int layerOpen(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* file, int flags, int* outFlags) {
    LayerFile* f = of(file);
    f->base.pMethods = nullptr;
    f->real = reinterpret_cast<sqlite3_file*>(f + 1);
    f->gathered = nullptr;
    f->at = 0;
    f->commitHeaderLast = false;
    f->hintFd = -1;
    f->backFrom = f->backTo = 0;
    sqlite3_vfs* below = under();
    if (below->szOsFile > realRoom) return SQLITE_CANTOPEN;
    const int rc = below->xOpen(below, name, f->real, flags, outFlags);
    if (rc != SQLITE_OK && !f->real->pMethods) return rc;
    // A file system that takes no shared memory has the layer's methods, which then refuse it.
    f->base.pMethods = &layerMethods;
    if (rc == SQLITE_OK && (flags & SQLITE_OPEN_WAL)) {
        f->gathered = new std::vector<char>();
#ifdef __linux__
        // Read only, for the write-back hint; SQLite locks the database and its shared memory,
        // never the log, so closing this lets go of no lock.
        if (name) f->hintFd = ::open(name, O_RDONLY | O_CLOEXEC);
#endif
    }
    return rc;
}

int layerDelete(sqlite3_vfs*, const char* name, int sync) { return under()->xDelete(under(), name, sync); }
int layerAccess(sqlite3_vfs*, const char* name, int flags, int* out) { return under()->xAccess(under(), name, flags, out); }
int layerFullPathname(sqlite3_vfs*, const char* name, int n, char* out) {
    return under()->xFullPathname(under(), name, n, out);
}
void* layerDlOpen(sqlite3_vfs*, const char* name) { return under()->xDlOpen(under(), name); }
void layerDlError(sqlite3_vfs*, int n, char* msg) { under()->xDlError(under(), n, msg); }
void (*layerDlSym(sqlite3_vfs*, void* handle, const char* symbol))(void) {
    return under()->xDlSym(under(), handle, symbol);
}
void layerDlClose(sqlite3_vfs*, void* handle) { under()->xDlClose(under(), handle); }
int layerRandomness(sqlite3_vfs*, int n, char* out) { return under()->xRandomness(under(), n, out); }
int layerSleep(sqlite3_vfs*, int micros) { return under()->xSleep(under(), micros); }
int layerCurrentTime(sqlite3_vfs*, double* out) { return under()->xCurrentTime(under(), out); }
int layerGetLastError(sqlite3_vfs*, int n, char* out) {
    return under()->xGetLastError ? under()->xGetLastError(under(), n, out) : 0;
}
int layerCurrentTimeInt64(sqlite3_vfs*, sqlite3_int64* out) {
    sqlite3_vfs* below = under();
    if (below->iVersion >= 2 && below->xCurrentTimeInt64) return below->xCurrentTimeInt64(below, out);
    double days = 0;
    const int rc = below->xCurrentTime(below, &days);
    *out = static_cast<sqlite3_int64>(days * 86400000.0);
    return rc;
}

} // namespace

const char* logWriteVfsName() {
    static std::once_flag once;
    std::call_once(once, [] {
        sqlite3_vfs* below = under();
        // Room for a file of a shim a test may put under it later, too.
        realRoom = std::max(below->szOsFile * 2, 4096);
        layer.iVersion = 2;
        layer.szOsFile = static_cast<int>(sizeof(LayerFile)) + realRoom;
        layer.mxPathname = below->mxPathname;
        layer.zName = "zenplot-log-write";
        layer.xOpen = layerOpen;
        layer.xDelete = layerDelete;
        layer.xAccess = layerAccess;
        layer.xFullPathname = layerFullPathname;
        layer.xDlOpen = layerDlOpen;
        layer.xDlError = layerDlError;
        layer.xDlSym = layerDlSym;
        layer.xDlClose = layerDlClose;
        layer.xRandomness = layerRandomness;
        layer.xSleep = layerSleep;
        layer.xCurrentTime = layerCurrentTime;
        layer.xGetLastError = layerGetLastError;
        layer.xCurrentTimeInt64 = layerCurrentTimeInt64;
        sqlite3_vfs_register(&layer, 0);
    });
    return layer.zName;
}

} // namespace zp
