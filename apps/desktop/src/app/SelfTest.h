#pragma once

#include <QString>

#include <chrono>

namespace zp {

class TrayService;
class WindowManager;

inline constexpr const char* kSelfTestLogFileName = "zenplot_selftest.log";
inline constexpr const char* kSelfTestDatabaseFileName = "zenplot_selftest.db";

struct SelfTestOptions {
    // How long the prevent-close check waits for the close event.
    std::chrono::milliseconds closeEventWait{5000};
};

// Checks the installation without showing the interface: the real database is only opened and
// read, the writes go to a scratch database that is deleted before and after, then the window
// and tray answer. The report is rewritten after every check and copied to standard output at
// the end. Exit code 0 when every check passed, else 1.
int runSelfTest(const QString& databaseFile, const QString& dataDir, WindowManager& windowManager, TrayService& tray,
                const SelfTestOptions& options = {});

} // namespace zp
