#pragma once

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
    // The process dies (SIGKILL) at the n-th write or sync from now, as on a power cut.
    static void killAtNth(int n);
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
