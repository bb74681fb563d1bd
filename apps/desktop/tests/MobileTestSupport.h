#pragma once

#include "apps/desktop/src/foundation/l10n/AppLocalizations.h"
#include "apps/desktop/src/phone/MobileSyncTab.h"
#include "apps/desktop/src/phone/state/MobileProviders.h"
#include "apps/desktop/src/foundation/controls/OverlayHost.h"
#include "apps/desktop/tests/HabitsTestSupport.h"

#include <QDialog>
#include <QLineEdit>
#include <QPlainTextEdit>

namespace zp::test {

// Scripted dialogs; the sheets opened are recorded (and shown, without waiting).
using MobileDialogs = ScriptedDialogs;

// A database, a clock (today and the now minute), fake UI timers and a 390 × 844 window.
struct MobileFixture : HabitFixture {
    FakeUiTimers timers;
    std::shared_ptr<MobileDialogs> sheets = std::make_shared<MobileDialogs>();
    ControlWindow window;

    explicit MobileFixture(std::int64_t millis = localMillis(2025, 3, 4, 9, 0),
                           const AppLocalizations& l10n = AppLocalizations::en())
        : HabitFixture(millis), window(l10n, false, {390, 844}) {
        installDialogs(container, sheets);
        // A sync tab made by the shell answers probes on loopback only, on a port of its own.
        DiscoveryNetwork loopback;
        loopback.bindAddress = QHostAddress(QHostAddress::LocalHost);
        loopback.discoveryPort = 0;
        loopback.broadcastTarget = QHostAddress(QHostAddress::LocalHost);
        container.override(mobileSyncDiscoveryProvider, std::optional<DiscoveryNetwork>(loopback));
        OverlayHost::of(&window.window);
    }
    ScriptedDialogs& script() { return *sheets; }

    template <class W = QWidget> W* find(const QString& key) { return window.window.findChild<W*>(key); }
    // The sheet that is open now under the key, or none.
    QDialog* sheet(const QString& key) {
        for (auto* d : window.window.findChildren<QDialog*>(key))
            if (d->isVisible()) return d;
        return nullptr;
    }
    void press(const QString& key) { click(&window.window, key); }
    void type(const QString& key, const QString& text) {
        if (auto* e = find<QLineEdit>(key)) e->setText(text);
        else if (auto* p = find<QPlainTextEdit>(key)) p->setPlainText(text);
        else ADD_FAILURE() << "no field " << key.toStdString();
    }
    // The snack bar shown now (its text is the message line's accessible name).
    QString message() {
        auto* host = OverlayHost::find(&window.window);
        auto* m = host ? host->currentMessage() : nullptr;
        return m ? m->accessibleName() : QString();
    }
    std::vector<PlanItemData> planOf(const std::string& date = "2025-03-04") {
        return repos().planItem.listByDate(date);
    }
};

inline QString label(QWidget* root, const QString& key) { return textOf(root, key); }

} // namespace zp::test
