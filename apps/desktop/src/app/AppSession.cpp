// The table layer names members emit and slots; it comes before any Qt header defines those.
#include "core_db/ZenPlotDatabase.h"

#include "apps/desktop/src/app/AppSession.h"

namespace zp {

AppSession::AppSession(DataDirResolution r, embedding::BinaryMessenger& m, QObject* parent)
    : QObject(parent), resolution(std::move(r)), messenger(m) {}

AppSession::~AppSession() = default;

void AppSession::openDatabase(const QString& databaseFile) {
    database = openZenPlotDatabase(std::filesystem::path(databaseFile.toStdU16String()));
}

} // namespace zp
