#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace zp::test {

// A SQLite file-system shim that fails chosen operations, for fault tests. Register it once;
// a connection uses it when opened with DatabaseOptions{FaultVfs::name()}, or for every
// connection while installed as the default.
class FaultVfs {
public:
    enum class Op { Write, Sync, Open };

    static const char* name();
    static void registerOnce();
    // Makes SQLite use the shim for every connection that names no file system (snapshot code
    // included) until uninstallDefault.
    static void installAsDefault();
    static void uninstallDefault();

    // The n-th operation of that kind from now fails (1 = the next one); 0 turns it off.
    static void failNth(Op op, int n);
    // Every write fails, as on a full disk.
    static void failAllWrites(bool on);
    // Only the n-th write or sync from now fails (1 = the next one); SQLite goes on after it.
    static void failNthIo(int n);
    // The process dies (SIGKILL) at the n-th write or sync from now, as on a kill -9.
    static void killAtNth(int n);
    // The same stop without leaving the process: from the n-th write or sync on, every write,
    // sync, truncate, delete and open fails without touching the disk, so the files hold what
    // a kill at that point leaves. Close the connections before reset().
    static void crashAtNth(int n);
    // The same stop as a power cut: first every write since its file's last sync is undone.
    static void powerCutAtNth(int n);
    // A power cut that loses each write since its file's last sync or keeps it, at a chance
    // and by draws from the seed: the disk may have written any of them before the power went.
    static void powerCutAtNth(int n, std::uint32_t seed);
    // Runs once at the cut, once the unsynced writes are gone: to copy the files as the disk
    // holds them, before anything outside SQLite goes on writing.
    static void atCut(std::function<void()> action);
    // Syncs that reached the disk since the last reset.
    static int syncsDone();
    static bool crashed();
    // Syncs still count as points but do not reach the disk: for loops that model a kill, which
    // the disk cache survives, and that would otherwise spend their time waiting for the disk.
    static void skipRealSyncs(bool on);
    // Whether a planned failure or crash has happened since the last reset.
    static bool fired();
    static void reset();
    static int count(Op op); // operations seen since the last reset
};

// Installs the shim as the default file system while alive, and resets its faults.
class ScopedFaultVfs {
public:
    ScopedFaultVfs() {
        FaultVfs::reset();
        FaultVfs::installAsDefault();
    }
    ~ScopedFaultVfs() {
        FaultVfs::reset();
        FaultVfs::uninstallDefault();
    }
};

} // namespace zp::test
