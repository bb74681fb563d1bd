// The table layer names members emit and slots; it comes before any Qt header defines those.
#include "core_db/ZenPlotDatabase.h"

#include "apps/desktop/src/app/AppSession.h"

#include "apps/desktop/src/foundation/StartupLog.h"
#include "apps/desktop/src/shell/DesktopShell.h"
#include "apps/desktop/src/state/ReminderScheduler.h"
#include "apps/desktop/src/foundation/ProviderContainer.h"

namespace zp {

AppSession::AppSession(DataDirResolution r, embedding::BinaryMessenger& m, QObject* parent)
    : QObject(parent), resolution(std::move(r)), messenger(m) {}

AppSession::~AppSession() {
    reminderScheduler.reset();
    delete ui.data();
    shell.reset();
    container.reset();
}

void AppSession::openDatabase(const QString& databaseFile) {
    database = openZenPlotDatabase(std::filesystem::path(databaseFile.toStdU16String()));
    // What the upgrade had to bound, for instance, belongs in the start-up log.
    database->setDiagnosticSink([folder = resolution.directory](const std::string& line) {
        logStartup(folder, QString::fromStdString(line));
    });
}

} // namespace zp
