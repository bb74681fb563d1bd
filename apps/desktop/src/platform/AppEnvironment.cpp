/*
 * Snapshots the process's environment variables and the program's folder for start-up to read.
 */
#include "apps/desktop/src/platform/AppEnvironment.h"

#include <QCoreApplication>

namespace zp {

AppEnvironment AppEnvironment::current() {
    return AppEnvironment{QProcessEnvironment::systemEnvironment(), QCoreApplication::applicationDirPath()};
}

} // namespace zp
