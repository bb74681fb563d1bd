#pragma once

// What every offscreen page benchmark starts from: an application on the offscreen platform and
// a fresh database in a temporary folder, handed to a provider container.

#include "apps/desktop/src/state/DataProviders.h"
#include "core_db/ZenPlotDatabase.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <filesystem>
#include <memory>

namespace zp::bench {

inline double millisOf(const QElapsedTimer& t) { return t.nsecsElapsed() / 1e6; }

struct OffscreenPageBench {
    OffscreenPageBench(int& argc, char** argv)
        : app(offscreen(argc), argv),
          db(openZenPlotDatabase(std::filesystem::path(dir.path().toStdString()) / "zenplot.db")) {
        container.override(databaseProvider, db.get());
    }

    // The platform is chosen before the application exists.
    static int& offscreen(int& argc) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        return argc;
    }

    QApplication app;
    QTemporaryDir dir;
    std::unique_ptr<ZenPlotDatabase> db;
    ProviderContainer container;
};

} // namespace zp::bench
