#include "apps/desktop/src/selftest/SelfTest.h"

#include "apps/desktop/src/app/StartupTexts.h"

#include <cstdio>

namespace zp {

int runSelfTest(const QString& databaseFile, const QString& dataDir) {
    Q_UNUSED(databaseFile);
    Q_UNUSED(dataDir);
    // Not built yet: say so and fail rather than pass without checking anything.
    const QByteArray line = startupText(StartupText::selftestUnavailable, startupTextsInEnglish()).toUtf8();
    std::fprintf(stderr, "%s\n", line.constData());
    std::fflush(stderr);
    return 1;
}

} // namespace zp
