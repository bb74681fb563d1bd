#pragma once

#include "apps/desktop/src/platform/DataDirectory.h"
#include "embedding/BinaryMessenger.h"

#include <QObject>
#include <QPointer>
#include <QWidget>

#include <memory>

namespace zp {

class DesktopShell;
class ProviderContainer;
class ReminderScheduler;
class ZenPlotDatabase;

// The start-up values held for the life of the process; a child of the host window, so the
// database closes with it.
class AppSession : public QObject {
    Q_OBJECT
public:
    AppSession(DataDirResolution resolution, embedding::BinaryMessenger& messenger, QObject* parent);
    // The interface goes first, then the shell and the state it used, then the database.
    ~AppSession() override;

    const DataDirResolution resolution;
    embedding::BinaryMessenger& messenger;
    std::unique_ptr<ZenPlotDatabase> database;
    double textScale = 1.0;

    std::unique_ptr<DesktopShell> shell;
    std::unique_ptr<ProviderContainer> container;
    QPointer<QWidget> ui;
    // Over its own repositories; stopped before the database closes.
    std::unique_ptr<ReminderScheduler> reminderScheduler;

    // Opens the data folder's "zenplot.db"; the file itself is read at the first statement.
    void openDatabase(const QString& databaseFile);
};

} // namespace zp
