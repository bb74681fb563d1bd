/*
 * Wraps SQLite's unix VFS so that tests can make opens, writes and syncs fail on demand, or stop
 * the I/O as a crash or power cut would. SQLite calls the shim functions, which ask shouldFail
 * first where a fault can be injected and otherwise forward to the real file stored behind each
 * ShimFile. The FaultVfs setters arm countdowns in file-level globals shared by all connections
 * using the shim, so settings last until reset. While a power cut is armed, writes and truncates
 * first save what they replace, syncs forget those records, and the cut replays them backwards.
 */
#include "FaultVfs.h"

#include <sqlite3.h>

#include <algorithm>
#include <utility>
#include <atomic>
#include <csignal>
#include <cstring>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <vector>

namespace zp::test {

namespace {

sqlite3_vfs* base = nullptr;
sqlite3_vfs shim{};
bool registered = false;

// Indexed by Op cast to int, so its values must stay within 0 to 2. nth counts down to a failure,
// with 0 meaning disarmed; seen counts attempts, including failed ones.
int nth[3] = {0, 0, 0};
int seen[3] = {0, 0, 0};
bool allWrites = false;
int killAt = 0;
int ioAt = 0;
int crashAt = 0;
bool isCrashed = false;
bool hasFired = false;
bool noRealSync = false;

bool powerCut = false;
std::optional<std::mt19937> dropAtRandom;
double dropChance = 1;
std::function<void()> onCut;
int syncsOk = 0;

void dropUnsyncedWrites();

bool shouldFail(FaultVfs::Op op) {
    int i = static_cast<int>(op);
    ++seen[i];
    const bool io = op != FaultVfs::Op::Open;
    // Writes and syncs share this countdown; opens don't advance it. SIGKILL can't be caught, so
    // no destructor or SQLite cleanup runs.
    if (killAt > 0 && io && --killAt == 0) ::raise(SIGKILL);
    if (crashAt > 0 && io && --crashAt == 0) {
        // Set before the drop and the callback, so any write, sync or open the callback makes
        // through this VFS already fails.
        isCrashed = hasFired = true;
        if (powerCut) dropUnsyncedWrites();
        // The exchange empties onCut before the call, so the action runs once, and it sees the
        // files as the cut left them.
        if (onCut) std::exchange(onCut, nullptr)();
    }
    if (isCrashed) return true;
    if (op == FaultVfs::Op::Write && allWrites) return hasFired = true;
    // The order matters: an operation that fails here returns before ioAt is decremented, so that
    // countdown doesn't include it.
    if (nth[i] > 0 && --nth[i] == 0) return hasFired = true;
    if (ioAt > 0 && io && --ioAt == 0) return hasFired = true;
    return false;
}

// What a write or truncate since the file's last sync replaced, to undo it at a power cut.
struct Undo {
    sqlite3_int64 offset;
    std::string bytes;
    sqlite3_int64 sizeBefore;
};

struct ShimFile {
    sqlite3_file base;          // must come first: SQLite sees this
    sqlite3_file* real;         // the wrapped file, allocated right after us
    std::vector<Undo>* unsynced; // only while a power cut is armed
};

std::set<ShimFile*> openFiles;

sqlite3_file* realOf(sqlite3_file* f) { return reinterpret_cast<ShimFile*>(f)->real; }

// Must run before the real write or truncate, while the old bytes are still there. Only bytes
// inside the current file are saved: writing 20 bytes at offset 90 of a 100-byte file saves 10
// bytes and size 100, and undoing it restores those 10 and cuts the file back to 100.
void remember(sqlite3_file* f, sqlite3_int64 offset, sqlite3_int64 length) {
    auto* sf = reinterpret_cast<ShimFile*>(f);
    if (!powerCut || !sf->unsynced) return;
    sqlite3_int64 size = 0;
    sf->real->pMethods->xFileSize(sf->real, &size);
    Undo u{offset, {}, size};
    if (offset < size) {
        u.bytes.resize(static_cast<std::size_t>(std::min(length, size - offset)));
        sf->real->pMethods->xRead(sf->real, u.bytes.data(), static_cast<int>(u.bytes.size()), offset);
    }
    sf->unsynced->push_back(std::move(u));
}

// A power cut: the disk keeps only what was synced (SQLite's crash test drops, keeps or
// garbles each unsynced write; dropping them all is the harshest of those choices). Dropped
// at random, a kept write that an earlier dropped one overlaps loses the overlap too, so
// each byte holds one of the versions it had since the sync.
void dropUnsyncedWrites() {
    for (ShimFile* sf : openFiles) {
        if (!sf->unsynced) continue;
        auto* real = sf->real;
        // Newest first, so that where writes overlap the oldest saved bytes land last and win.
        for (auto it = sf->unsynced->rbegin(); it != sf->unsynced->rend(); ++it) {
            // The draw lies in [0, 1), so a dropChance of 0.25 keeps about three quarters of the
            // writes. Without a generator, every one is dropped.
            if (dropAtRandom && std::uniform_real_distribution<double>()(*dropAtRandom) >= dropChance) continue;
            if (!it->bytes.empty())
                real->pMethods->xWrite(real, it->bytes.data(), static_cast<int>(it->bytes.size()), it->offset);
            real->pMethods->xTruncate(real, it->sizeBefore);
        }
        sf->unsynced->clear();
    }
}

int shimClose(sqlite3_file* f) {
    auto* sf = reinterpret_cast<ShimFile*>(f);
    // SQLite owns the ShimFile memory and runs no C++ destructor on it, so the set entry and the
    // list must go here, or a later cut would follow a dangling pointer.
    openFiles.erase(sf);
    delete sf->unsynced;
    sf->unsynced = nullptr;
    int rc = realOf(f)->pMethods ? realOf(f)->pMethods->xClose(realOf(f)) : SQLITE_OK;
    return rc;
}
int shimRead(sqlite3_file* f, void* buf, int n, sqlite3_int64 off) { return realOf(f)->pMethods->xRead(realOf(f), buf, n, off); }
int shimWrite(sqlite3_file* f, const void* buf, int n, sqlite3_int64 off) {
    // A failed write returns before remember, as it changes nothing that would need undoing.
    if (shouldFail(FaultVfs::Op::Write)) return allWrites ? SQLITE_FULL : SQLITE_IOERR_WRITE;
    remember(f, off, n);
    return realOf(f)->pMethods->xWrite(realOf(f), buf, n, off);
}
int shimTruncate(sqlite3_file* f, sqlite3_int64 size) {
    if (isCrashed) return SQLITE_IOERR_TRUNCATE;
    sqlite3_int64 now = 0;
    realOf(f)->pMethods->xFileSize(realOf(f), &now);
    // Shrinking 4096 bytes to 1024 saves the 3072 bytes from offset 1024 on.
    if (size < now) remember(f, size, now - size);
    return realOf(f)->pMethods->xTruncate(realOf(f), size);
}
int shimSync(sqlite3_file* f, int flags) {
    if (shouldFail(FaultVfs::Op::Sync)) return SQLITE_IOERR_FSYNC;
    ++syncsOk;
    // The list is emptied even when the real sync is skipped, so a simulated cut still treats
    // these writes as durable.
    if (auto* list = reinterpret_cast<ShimFile*>(f)->unsynced) list->clear();
    if (noRealSync) return SQLITE_OK;
    return realOf(f)->pMethods->xSync(realOf(f), flags);
}
int shimFileSize(sqlite3_file* f, sqlite3_int64* size) { return realOf(f)->pMethods->xFileSize(realOf(f), size); }
int shimLock(sqlite3_file* f, int l) { return realOf(f)->pMethods->xLock(realOf(f), l); }
int shimUnlock(sqlite3_file* f, int l) { return realOf(f)->pMethods->xUnlock(realOf(f), l); }
int shimCheckReservedLock(sqlite3_file* f, int* out) { return realOf(f)->pMethods->xCheckReservedLock(realOf(f), out); }
int shimFileControl(sqlite3_file* f, int op, void* arg) { return realOf(f)->pMethods->xFileControl(realOf(f), op, arg); }
int shimSectorSize(sqlite3_file* f) { return realOf(f)->pMethods->xSectorSize(realOf(f)); }
int shimDeviceCharacteristics(sqlite3_file* f) { return realOf(f)->pMethods->xDeviceCharacteristics(realOf(f)); }
int shimShmMap(sqlite3_file* f, int pg, int sz, int ext, void volatile** pp) {
    return realOf(f)->pMethods->xShmMap(realOf(f), pg, sz, ext, pp);
}
int shimShmLock(sqlite3_file* f, int off, int n, int flags) { return realOf(f)->pMethods->xShmLock(realOf(f), off, n, flags); }
void shimShmBarrier(sqlite3_file* f) { realOf(f)->pMethods->xShmBarrier(realOf(f)); }
// After a crash the shared memory file is left in place, as a dead process could not have deleted
// it.
int shimShmUnmap(sqlite3_file* f, int del) { return realOf(f)->pMethods->xShmUnmap(realOf(f), del && !isCrashed); }
int shimFetch(sqlite3_file* f, sqlite3_int64 off, int amt, void** pp) { return realOf(f)->pMethods->xFetch(realOf(f), off, amt, pp); }
int shimUnfetch(sqlite3_file* f, sqlite3_int64 off, void* p) { return realOf(f)->pMethods->xUnfetch(realOf(f), off, p); }

const sqlite3_io_methods shimMethods = {
    3,           shimClose,  shimRead,   shimWrite,         shimTruncate,          shimSync,
    shimFileSize, shimLock,  shimUnlock, shimCheckReservedLock, shimFileControl,   shimSectorSize,
    shimDeviceCharacteristics, shimShmMap, shimShmLock, shimShmBarrier, shimShmUnmap, shimFetch,
    shimUnfetch,
};

int shimOpen(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* file, int flags, int* outFlags) {
    auto* sf = reinterpret_cast<ShimFile*>(file);
    // The real file lives directly behind the ShimFile, in the extra room that registerOnce
    // requests through szOsFile.
    sf->real = reinterpret_cast<sqlite3_file*>(sf + 1);
    // SQLite calls xClose only if pMethods is set, so a refused open needs no cleanup.
    sf->base.pMethods = nullptr;
    sf->unsynced = nullptr;
    if (shouldFail(FaultVfs::Op::Open)) return SQLITE_CANTOPEN;
    int rc = base->xOpen(base, name, sf->real, flags, outFlags);
    if (rc == SQLITE_OK || sf->real->pMethods) {
        sf->base.pMethods = &shimMethods;
        // Allocated whether or not a cut is armed, so powerCutAtNth also covers files that are
        // already open.
        sf->unsynced = new std::vector<Undo>();
        openFiles.insert(sf);
    }
    return rc;
}

int shimDelete(sqlite3_vfs*, const char* name, int sync) {
    // Keeps a journal on disk after the crash, so the next open can find it and recover.
    if (isCrashed) return SQLITE_IOERR_DELETE;
    return base->xDelete(base, name, sync);
}
int shimAccess(sqlite3_vfs*, const char* name, int flags, int* out) { return base->xAccess(base, name, flags, out); }
int shimFullPathname(sqlite3_vfs*, const char* name, int n, char* out) { return base->xFullPathname(base, name, n, out); }
void* shimDlOpen(sqlite3_vfs*, const char* name) { return base->xDlOpen(base, name); }
void shimDlError(sqlite3_vfs*, int n, char* msg) { base->xDlError(base, n, msg); }
void (*shimDlSym(sqlite3_vfs*, void* h, const char* sym))(void) { return base->xDlSym(base, h, sym); }
void shimDlClose(sqlite3_vfs*, void* h) { base->xDlClose(base, h); }
int shimRandomness(sqlite3_vfs*, int n, char* out) { return base->xRandomness(base, n, out); }
int shimSleep(sqlite3_vfs*, int us) { return base->xSleep(base, us); }
int shimCurrentTime(sqlite3_vfs*, double* t) { return base->xCurrentTime(base, t); }
int shimGetLastError(sqlite3_vfs*, int n, char* msg) { return base->xGetLastError ? base->xGetLastError(base, n, msg) : 0; }
int shimCurrentTimeInt64(sqlite3_vfs*, sqlite3_int64* t) { return base->xCurrentTimeInt64(base, t); }

} // namespace

const char* FaultVfs::name() { return "zenplot-fault"; }

void FaultVfs::registerOnce() {
    if (registered) return;
    base = sqlite3_vfs_find("unix");
    // Version 2 covers xCurrentTimeInt64 but not the system call hooks that version 3 adds.
    shim.iVersion = 2;
    shim.szOsFile = static_cast<int>(sizeof(ShimFile)) + base->szOsFile;
    shim.mxPathname = base->mxPathname;
    shim.zName = name();
    shim.xOpen = shimOpen;
    shim.xDelete = shimDelete;
    shim.xAccess = shimAccess;
    shim.xFullPathname = shimFullPathname;
    shim.xDlOpen = shimDlOpen;
    shim.xDlError = shimDlError;
    shim.xDlSym = shimDlSym;
    shim.xDlClose = shimDlClose;
    shim.xRandomness = shimRandomness;
    shim.xSleep = shimSleep;
    shim.xCurrentTime = shimCurrentTime;
    shim.xGetLastError = shimGetLastError;
    shim.xCurrentTimeInt64 = shimCurrentTimeInt64;
    // Not the default yet: a connection has to ask for it by name.
    sqlite3_vfs_register(&shim, 0);
    registered = true;
}

void FaultVfs::installAsDefault() {
    registerOnce();
    sqlite3_vfs_register(&shim, 1);
}

void FaultVfs::uninstallDefault() {
    if (!registered) return;
    // The shim stays registered and can still be opened by name.
    sqlite3_vfs_register(base, 1);
}

// Counts from now: 1 fails the next such call, 3 lets two through first, 0 disarms.
void FaultVfs::failNth(Op op, int n) { nth[static_cast<int>(op)] = n; }
void FaultVfs::failAllWrites(bool on) { allWrites = on; }
void FaultVfs::failNthIo(int n) { ioAt = n; }
void FaultVfs::killAtNth(int n) { killAt = n; }
// Without an armed power cut, writes made before the crash stay in the file, synced or not.
void FaultVfs::crashAtNth(int n) { crashAt = n; }
void FaultVfs::powerCutAtNth(int n) {
    crashAt = n;
    dropAtRandom.reset();
    powerCut = true;
    // Only what is written from now on can be lost.
    for (ShimFile* sf : openFiles)
        if (sf->unsynced) sf->unsynced->clear();
}
void FaultVfs::powerCutAtNth(int n, std::uint32_t seed) {
    // Must come first, because it resets the generator that the next line creates.
    powerCutAtNth(n);
    dropAtRandom.emplace(seed);
    // Some cuts lose nearly every write, some only a few.
    dropChance = std::uniform_real_distribution<double>()(*dropAtRandom);
}
void FaultVfs::atCut(std::function<void()> action) { onCut = std::move(action); }
int FaultVfs::syncsDone() { return syncsOk; }
bool FaultVfs::crashed() { return isCrashed; }
bool FaultVfs::fired() { return hasFired; }
void FaultVfs::skipRealSyncs(bool on) { noRealSync = on; }
// Leaves open files and the registration alone, so a handle that survived a crash can write again
// afterwards. dropChance keeps its value, which is read only while a generator is set.
void FaultVfs::reset() {
    std::memset(nth, 0, sizeof nth);
    std::memset(seen, 0, sizeof seen);
    allWrites = false;
    killAt = ioAt = crashAt = 0;
    isCrashed = hasFired = noRealSync = powerCut = false;
    dropAtRandom.reset();
    onCut = nullptr;
    syncsOk = 0;
}
int FaultVfs::count(Op op) { return seen[static_cast<int>(op)]; }

} // namespace zp::test
