#pragma once

#include <QString>

namespace zp {

// Checks the installation without showing the interface; the exit code (0 passed, 1 failed).
int runSelfTest(const QString& databaseFile, const QString& dataDir);

} // namespace zp
