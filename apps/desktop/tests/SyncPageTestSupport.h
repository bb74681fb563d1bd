/*
 * Gives sync page tests a desktop whose page, server and discovery all use loopback addresses.
 * Each SyncDevice builds its fixture first and installs scripted dialogs in the constructor;
 * open() then creates the page from that container and waits for its first load. The lookup and
 * input helpers work through the page, so they need open() first. Discovery runs on a port picked
 * per device, and one shared answer counter links the responder's sockets to scan().
 */
#pragma once

#include "apps/desktop/src/features/sync/SyncPage.h"
#include "apps/desktop/src/state/DataProviders.h"
#include "apps/desktop/src/foundation/controls/OutlineButton.h"
#include "apps/desktop/src/foundation/controls/ShellStyle.h"
#include "apps/desktop/tests/ControlsTestSupport.h"
#include "apps/desktop/tests/StateFixture.h"
#include "core_data/repositories/ZenPlotRepositories.h"
#include "core_sync/tests/CountingDiscoverySocket.h"

#include <QLineEdit>
#include <QPromise>
#include <QTcpServer>
#include <QTest>
#include <QTimer>
#include <QUdpSocket>

#include <deque>
#include <memory>

namespace zp::test {

// Scripted dialogs; the pairing and QR dialogs answer from pairs and record every opening.
using SyncDialogs = ScriptedDialogs;

// Binding to port 0 makes the system choose an unused port. The probe is destroyed on return,
// which releases the number for the caller to bind.
inline quint16 freeUdpPort() {
    QUdpSocket probe;
    probe.bind(QHostAddress::LocalHost, 0);
    return probe.localPort();
}

inline int freeTcpPort() {
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

// Discovery on loopback at its own port; the responder counts its answers.
struct LoopbackDiscovery {
    quint16 port = freeUdpPort();
    // Shared rather than a plain int because socket callbacks and the polling timer keep their own
    // copies of the pointer.
    std::shared_ptr<int> answers = std::make_shared<int>(0);

    DiscoveryNetwork network(bool counting = true) const {
        DiscoveryNetwork net;
        net.bindAddress = QHostAddress(QHostAddress::LocalHost);
        net.discoveryPort = port;
        net.broadcastTarget = QHostAddress(QHostAddress::LocalHost);
        net.loopbackTarget = QHostAddress(QHostAddress::LocalHost);
        // Only counted sockets bump the counter. scan() passes false, so its own traffic is not
        // taken for an answer.
        if (counting) {
            auto sent = answers;
            net.sockets = [sent] { return std::make_unique<CountingDiscoverySocket>([sent] { ++*sent; }); };
        }
        return net;
    }
    // A scan of this port whose window closes after the next answer.
    QFuture<std::vector<DiscoveredDevice>> scan() const {
        DiscoveryNetwork net = network(false);
        // Read before the scan starts, so older answers do not count: with 2 recorded, the wait
        // ends once the counter reaches 3.
        const int before = *answers;
        auto seen = answers;
        // The requested duration is ignored. The future finishes only when the counter passes
        // before, so a counting responder must be running on this port.
        net.wait = [seen, before](std::chrono::milliseconds) {
            auto promise = std::make_shared<QPromise<void>>();
            promise->start();
            // The timer has no parent and deletes itself after finishing the promise. It fires
            // only while this thread's event loop runs.
            auto* poll = new QTimer;
            QObject::connect(poll, &QTimer::timeout, poll, [promise, poll, seen, before] {
                if (*seen <= before) return;
                promise->finish();
                poll->deleteLater();
            });
            poll->start(1);
            return promise->future();
        };
        return discoverLanDevices(std::chrono::milliseconds(1500), net);
    }
};

// One desktop: its own database, scripted dialogs and, once opened, its sync page on loopback.
struct SyncDevice {
    StateFixture f;
    std::shared_ptr<SyncDialogs> dialogs = std::make_shared<SyncDialogs>();
    LoopbackDiscovery discovery;
    // Declared after f, so it is destroyed first, while the container its page was built with
    // still exists.
    std::unique_ptr<ControlWindow> window;
    SyncPage* page = nullptr;

    SyncDevice() { installDialogs(*f.container, dialogs); }
    std::string id() { return f.container->read(oplogWriterProvider)->resolveDeviceId(); }

    SyncPageNetwork network() const {
        SyncPageNetwork net;
        net.serverBindAddress = "127.0.0.1";
        net.discovery = discovery.network();
        net.lanAddresses = [] { return std::vector<std::string>{"127.0.0.1"}; };
        return net;
    }
    void open(const AppLocalizations& l10n = AppLocalizations::en(), std::optional<SyncPageNetwork> net = std::nullopt,
              bool dark = false, QSize size = {900, 1600}) {
        window = std::make_unique<ControlWindow>(l10n, dark, size);
        page = window->add(new SyncPage(*f.container, net ? *net : network()));
        window->show();
        // Loading finishes through the event loop, so the wait keeps it turning for up to 5
        // seconds.
        EXPECT_TRUE(QTest::qWaitFor([this] { return !page->state().loading(); }, 5000));
        QCoreApplication::processEvents();
    }
    SyncPageState& state() { return page->state(); }
    template <class W = QWidget> W* find(const QString& key) { return page ? page->findChild<W*>(key) : nullptr; }
    bool shown(const QString& key) {
        // isVisibleTo ignores whether the window itself is on screen; a missing widget counts as
        // not shown.
        auto* w = find(key);
        return w && w->isVisibleTo(page);
    }
    QString text(const QString& key) {
        auto* label = find<ShellLabel>(key);
        EXPECT_NE(label, nullptr) << key.toStdString();
        return label ? label->text() : QString();
    }
    QString buttonText(const QString& key) {
        // Unlike text(), a missing button gives an empty string without failing the test.
        auto* button = find<OutlineButton>(key);
        return button ? button->text() : QString();
    }
    void click(const QString& key) {
        auto* button = find<QAbstractButton>(key);
        ASSERT_NE(button, nullptr) << key.toStdString();
        button->click();
    }
    void type(const QString& key, const QString& text) {
        auto* field = find<QLineEdit>(key);
        ASSERT_NE(field, nullptr) << key.toStdString();
        // Old content is cleared first, then real key events are sent, so the field reacts as it
        // does to a user.
        field->clear();
        QTest::keyClicks(field, text);
    }
    void setPassword(const QString& password) {
        type("sync-password", password);
        click("sync-password-submit");
        // Submitting returns before the credential exists, hence the wait. If one is already
        // present, this returns at once.
        ASSERT_TRUE(QTest::qWaitFor([this] { return state().credentialPresent(); }, 20000));
    }
    void startServer(int port) {
        type("sync-server-port", QString::number(port));
        // Does not wait for the server; the caller must wait for the state it needs.
        click("sync-server-toggle");
    }
    void addTodo(const std::string& title) { f.container->read(repositoriesProvider)->todo.create(title); }
};

} // namespace zp::test
