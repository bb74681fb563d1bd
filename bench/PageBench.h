#pragma once

// What every offscreen page benchmark starts from: an application on the offscreen platform and
// a fresh database in a temporary folder, handed to a provider container.

#include "apps/desktop/src/foundation/l10n/L10nScope.h"
#include "apps/desktop/src/state/DataProviders.h"
#include "core_db/ZenPlotDatabase.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QVBoxLayout>
#include <QWidget>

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

// A 390 x 844 phone window filled by an English string scope; the screen under test is the
// scope's child.
struct PhoneWindow {
    PhoneWindow() : scope(new L10nScope(AppLocalizations::en(), &window)) {
        window.resize(390, 844);
        (new QVBoxLayout(&window))->addWidget(scope);
    }
    // Puts the screen into the scope and shows the window.
    void show(QWidget* screen) {
        scope->setChild(screen);
        window.show();
    }

    QWidget window;
    L10nScope* scope;
};

} // namespace zp::bench
