#pragma once

// The phone's sync tab in a phone-sized window over a database of its own, with discovery kept on
// loopback and a fake host on the deep-link channel.

#include "apps/desktop/src/phone/MobileSyncTab.h"
#include "apps/desktop/src/platform/DeepLinks.h"
#include "apps/desktop/src/features/sync/SyncProviders.h"
#include "apps/desktop/tests/MobileTestSupport.h"
#include "apps/desktop/tests/ShellTestSupport.h"
#include "embedding/MethodChannel.h"

#include <QLabel>
#include <QLineEdit>
#include <QPromise>
#include <QTest>
#include <QTimer>

#include <functional>

namespace zp::test {

// Discovery bound to one loopback address; probes go to 127.0.0.1. A scan's window closes as soon
// as answered() says so, else after the window it was asked for.
inline DiscoveryNetwork loopbackDiscovery(quint16 port, const char* bind, std::function<bool()> answered = {}) {
    DiscoveryNetwork net;
    net.bindAddress = QHostAddress(QString::fromLatin1(bind));
    net.discoveryPort = port;
    net.broadcastTarget = QHostAddress(QHostAddress::LocalHost);
    net.loopbackTarget = QHostAddress(QHostAddress::LocalHost);
    net.wait = [answered](std::chrono::milliseconds window) {
        auto promise = std::make_shared<QPromise<void>>();
        promise->start();
        auto* poll = new QTimer;
        auto* limit = new QTimer(poll);
        limit->setSingleShot(true);
        auto end = [promise, poll] {
            if (promise->future().isFinished()) return;
            promise->finish();
            poll->deleteLater();
        };
        QObject::connect(poll, &QTimer::timeout, poll, [answered, end] {
            if (answered && answered()) end();
        });
        QObject::connect(limit, &QTimer::timeout, poll, end);
        poll->start(2);
        limit->start(window);
        return promise->future();
    };
    return net;
}

// A phone with its own database and a fake host on its deep-link channel.
struct Phone : MobileFixture {
    embedding::BinaryMessenger messenger;
    embedding::MethodChannel host{deepLinkChannelName, &messenger};
    QPointer<MobileSyncTab> tab;

    explicit Phone(const AppLocalizations& l10n = AppLocalizations::en())
        : MobileFixture(localMillis(2025, 3, 4, 9, 0), l10n) {
        container.override(secretProtectorProvider, std::make_shared<SecretProtector>(dir.file("config/secret.key")));
    }
    // The tab stops listening on the messenger, so it goes before the messenger does.
    ~Phone() { delete tab.data(); }
    std::string id() { return container.read(oplogWriterProvider)->resolveDeviceId(); }
    void open(std::optional<DiscoveryNetwork> net) {
        tab = window.add(new MobileSyncTab(container, window.body, {net, &messenger}));
        window.show();
    }
    MobileSyncTabState& state() { return tab->state(); }
    // The shown widget under the key; a list being rebuilt holds the old one for a moment.
    QWidget* shown(const QString& key) {
        for (auto* w : window.window.findChildren<QWidget*>(key))
            if (w->isVisibleTo(&window.window)) return w;
        return nullptr;
    }
    QString text(const QString& key) {
        auto* l = qobject_cast<QLabel*>(shown(key));
        return l ? l->text() : QString();
    }
    QString field(const QString& key) { return find<QLineEdit>(key)->text(); }
    void tap(const QString& key) {
        QWidget* card = shown(key);
        ASSERT_NE(card, nullptr) << key.toStdString();
        QTest::mouseClick(card, Qt::LeftButton, {}, QPoint(10, 10));
        settle();
    }
    bool await(const std::function<bool()>& done, int ms = 20000) {
        const bool ok = QTest::qWaitFor(done, ms);
        settle();
        return ok;
    }
    bool scan() {
        press("mobile-sync-scan");
        return await([this] { return !state().scanning(); });
    }
};

} // namespace zp::test
