#pragma once

// The sync page's WebDAV cards alone in a small host window, over a database of their own.

#include "apps/desktop/src/features/sync/SyncWebDavSection.h"
#include "apps/desktop/src/features/sync/SyncProviders.h"
#include "apps/desktop/src/foundation/dialogs/Dialogs.h"
#include "apps/desktop/src/foundation/controls/ShellStyle.h"
#include "apps/desktop/tests/ControlsTestSupport.h"
#include "apps/desktop/tests/SettingsTestSupport.h"
#include "apps/desktop/tests/StateFixture.h"
#include "core_sync/SyncCrypto.h"

#include <QAbstractButton>
#include <QFile>
#include <QLineEdit>
#include <QTest>

#include <filesystem>
#include <functional>
#include <memory>

namespace zp::test {

inline std::string machineCodeOf(const std::string& deviceId) {
    return generateMachineCode(deviceId, Bytes(deviceId.begin(), deviceId.end()));
}

struct WebDavHost {
    StateFixture f;
    std::shared_ptr<ScriptedDialogs> dialogs = std::make_shared<ScriptedDialogs>();
    std::string deviceId;
    std::string machineCode;
    QString deviceName = QStringLiteral("Desk");
    bool shown = true;
    int reloads = 0;
    std::unique_ptr<ControlWindow> window;
    SyncWebDavSection* section = nullptr;

    // Without an id the device is the one its database says it is, as the sync engine sees it;
    // ids come from the clock, so a second device moves its clock on first.
    explicit WebDavHost(std::string id = "dev-a", const AppLocalizations& l10n = AppLocalizations::en(),
                        bool dark = false, std::int64_t clockShift = 0)
        : deviceId(std::move(id)) {
        f.clock.advanceMillis(clockShift);
        if (deviceId.empty()) deviceId = f.container->read(oplogWriterProvider)->resolveDeviceId();
        machineCode = machineCodeOf(deviceId);
        installDialogs(*f.container, dialogs);
        window = std::make_unique<ControlWindow>(l10n, dark, QSize{760, 1100});
        section = new SyncWebDavSection(*f.container,
                                        {.deviceId = [this] { return deviceId; },
                                         .machineCode = [this] { return machineCode; },
                                         .deviceName = [this] { return deviceName; },
                                         .shown = [this] { return shown; },
                                         .reloadPeers = [this] { ++reloads; }},
                                        window->body);
        window->add(section->serverCard());
        window->add(section->devicesCard());
        window->show();
    }

    SyncWebDavState& state() { return section->state(); }
    template <class T = QWidget> T* get(const QString& key) {
        T* w = window->window.findChild<T*>(key);
        EXPECT_TRUE(w) << key.toStdString();
        return w;
    }
    void type(const QString& key, const QString& text) { get<QLineEdit>(key)->setText(text); }
    void press(const QString& key) {
        QAbstractButton* b = get<QAbstractButton>(key);
        ASSERT_TRUE(b && b->isEnabled()) << key.toStdString();
        QTest::mouseClick(b, Qt::LeftButton);
    }
    // The notice under key, or "" while it is hidden.
    QString notice(const QString& key) {
        auto* label = get<ShellLabel>(key);
        return label && label->isVisible() ? label->text() : QString();
    }
    // Waits on the event loop until the running action ends.
    bool settled(int ms = 30000) {
        return QTest::qWaitFor([this] { return !state().busy(); }, ms);
    }
    // True when text appears anywhere in the database files, the write-ahead log included.
    bool databaseHolds(const std::string& text) {
        for (const char* name : {"zenplot.db", "zenplot.db-wal"}) {
            QFile file(QString::fromStdString(f.dir.file(name).string()));
            if (file.open(QIODevice::ReadOnly) && file.readAll().contains(QByteArray::fromStdString(text))) return true;
        }
        return false;
    }
};

} // namespace zp::test
