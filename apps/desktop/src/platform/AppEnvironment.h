#pragma once

#include <QProcessEnvironment>
#include <QString>

namespace zp {

// What start-up reads from outside the command line: the environment variables and the
// folder of the running program. Tests hand in their own.
struct AppEnvironment {
    QProcessEnvironment variables;
    QString executableDir;

    // The process's environment; needs the application object for the program's folder.
    static AppEnvironment current();
};

} // namespace zp
