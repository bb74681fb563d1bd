/*
 * Bundles the process's environment variables and the program's directory into one value.
 */
#include "apps/desktop/src/app_paths/AppEnvironment.h"

#include <QCoreApplication>

namespace zp {

AppEnvironment AppEnvironment::current() {
    return AppEnvironment{QProcessEnvironment::systemEnvironment(), QCoreApplication::applicationDirPath()};
}

} // namespace zp
