#pragma once

#include "apps/desktop/src/app_paths/DataDirectory.h"
#include "embedding/BinaryMessenger.h"

#include <QObject>

#include <memory>

namespace zp {

class ZenPlotDatabase;

// The start-up values held for the life of the process; a child of the host window, so the
// database closes with it.
class AppSession : public QObject {
    Q_OBJECT
public:
    AppSession(DataDirResolution resolution, embedding::BinaryMessenger& messenger, QObject* parent);
    ~AppSession() override;

    const DataDirResolution resolution;
    embedding::BinaryMessenger& messenger;
    std::unique_ptr<ZenPlotDatabase> database;
    double textScale = 1.0;

    // Opens the data folder's "zenplot.db"; the file itself is read at the first statement.
    void openDatabase(const QString& databaseFile);
};

} // namespace zp
