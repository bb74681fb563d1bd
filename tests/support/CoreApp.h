#pragma once

#include <QCoreApplication>

namespace zp::test {

// Network tests in console binaries need an event loop; one application serves the whole
// process, whichever test asks first.
inline QCoreApplication& ensureCoreApplication() {
    if (auto* existing = QCoreApplication::instance()) return *existing;
    static int argc = 1;
    static char name[] = "zenplot-tests";
    static char* argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
    return app;
}

} // namespace zp::test
