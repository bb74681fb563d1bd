/*
 * In-memory fakes that let shell code run without a real window, tray icon or native runner. The
 * window and tray fakes keep what they were told in public fields, which a test reads afterwards
 * or sets beforehand, and pass simulated system events to the listeners registered with them. The
 * channel host sits at the far end of a method channel and answers over the messenger it is given.
 * The last helper reads back the log that start-up leaves in a folder.
 */
#pragma once

#include "apps/desktop/src/shell/ShellPlatform.h"
#include "embedding/BinaryMessenger.h"
#include "embedding/MethodChannel.h"

#include <QFile>
#include <QPromise>
#include <QStringList>
#include <QVariantMap>

#include <algorithm>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace zp::test {

// A window that remembers what was asked of it. Calls named in failing throw.
class FakeWindowManager : public WindowManager {
public:
    // Holds method names exactly as the methods pass them to check(), such as "setSize".
    // setMaximizeButtonBounds() and removeListener() make no such check, so naming them here has
    // no effect.
    std::set<std::string> failing;
    // A size of 0 by 0 stands for a native window that is not ready yet.
    std::optional<QSize> probedSize;
    // False: close requests never come back as close events.
    bool reportsClose = true;
    // False: destroy() never finishes.
    bool destroyFinishes = true;

    QString titleText;
    QSize sizeValue{1280, 720};
    QSize minimumSize;
    bool centred = false, titleBarHidden = false, visible = false, maximized = false, minimized = false;
    bool preventClose = false, closedForGood = false, destroyRequested = false, dragged = false;
    int focusCount = 0;
    std::vector<QRect> reportedBounds;
    std::vector<WindowListener*> listeners;

    void ensureInitialized() override { check("ensureInitialized"); }
    // In these methods the check comes first, so a refused call throws before the field changes
    // and the test still finds the old value.
    void setTitle(const QString& t) override { check("setTitle"), titleText = t; }
    QString title() override { return check("title"), titleText; }
    void setSize(const QSize& s) override { check("setSize"), sizeValue = s; }
    // probedSize wins over sizeValue for as long as it is set, so setSize() then has no visible
    // effect here.
    QSize size() override { return check("size"), probedSize.value_or(sizeValue); }
    void setMinimumSize(const QSize& s) override { check("setMinimumSize"), minimumSize = s; }
    void center() override { check("center"), centred = true; }
    void hideTitleBar() override { check("hideTitleBar"), titleBarHidden = true; }
    bool isVisible() override { return check("isVisible"), visible; }
    void show() override { check("show"), visible = true; }
    void hide() override { check("hide"), visible = false; }
    void focus() override { check("focus"), ++focusCount; }
    bool isMaximized() override { return check("isMaximized"), maximized; }
    void maximize() override { check("maximize"), maximized = true; }
    void restore() override { check("restore"), maximized = false; }
    void minimize() override { check("minimize"), minimized = true; }
    void startDragging() override { check("startDragging"), dragged = true; }
    void setPreventClose(bool p) override { check("setPreventClose"), preventClose = p; }
    bool isPreventClose() override { return check("isPreventClose"), preventClose; }
    // With preventClose off the window closes at once and no listener is told. With it on the
    // window stays as it is and the listeners get onWindowClose(), which leaves the decision to
    // them.
    void close() override {
        check("close");
        if (!preventClose) {
            visible = false;
            closedForGood = true;
            return;
        }
        if (!reportsClose) return;
        // Iterates over a copy because a listener may add or remove itself during the call, which
        // could invalidate iterators into listeners.
        const auto copy = listeners;
        for (WindowListener* l : copy) l->onWindowClose();
    }
    QFuture<void> destroy() override {
        check("destroy");
        destroyRequested = true;
        if (destroyFinishes) return QtFuture::makeReadyFuture();
        return never_.future();
    }
    void setMaximizeButtonBounds(const QRect& b) override { reportedBounds.push_back(b); }
    void addListener(WindowListener* l) override { check("addListener"), listeners.push_back(l); }
    void removeListener(WindowListener* l) override {
        listeners.erase(std::remove(listeners.begin(), listeners.end(), l), listeners.end());
    }

    // The system maximised or restored the window.
    void systemMaximize(bool on) {
        // Set before the listeners run, so one that asks isMaximized() from its callback gets the
        // new state. maximize() and restore() only change the flag and notify nobody.
        maximized = on;
        const auto copy = listeners;
        for (WindowListener* l : copy) on ? l->onWindowMaximize() : l->onWindowUnmaximize();
    }

private:
    void check(const char* call) const {
        if (failing.count(call)) throw ShellPlatformError(std::string(call) + " refused");
    }
    // Neither started nor finished here. It is a member because a QPromise that is destroyed
    // unfinished cancels its future, and the caller would then see the wait end.
    QPromise<void> never_;
};

class FakeTray : public TrayService {
public:
    bool available = true;
    QString icon, toolTip;
    QList<TrayMenuEntry> menu;
    int popUps = 0;
    bool destroyed = false;
    std::vector<TrayListener*> listeners;
    // Runs inside setIcon, to look at the world at that moment.
    std::function<void()> duringSetIcon;

    void setIcon(const QString& path) override {
        // The hook runs before the availability test, so it also fires for a call that then
        // throws, and icon still holds the previous path while it runs.
        if (duringSetIcon) duringSetIcon();
        if (!available) throw ShellPlatformError("no system tray available");
        icon = path;
    }
    void setToolTip(const QString& t) override { toolTip = t; }
    void setContextMenu(const QList<TrayMenuEntry>& entries) override { menu = entries; }
    void popUpContextMenu() override { ++popUps; }
    void destroy() override { destroyed = true; }
    void addListener(TrayListener* l) override { listeners.push_back(l); }
    void removeListener(TrayListener* l) override {
        listeners.erase(std::remove(listeners.begin(), listeners.end(), l), listeners.end());
    }

    QStringList labels() const {
        QStringList out;
        for (const auto& e : menu) out << e.label;
        return out;
    }
    void choose(const QString& key) {
        for (const auto& e : menu)
            if (e.key == key && e.action) e.action();
    }
    void leftClick() {
        for (auto* l : std::vector<TrayListener*>(listeners)) l->onTrayIconMouseDown();
    }
    void rightClick() {
        for (auto* l : std::vector<TrayListener*>(listeners)) l->onTrayIconRightMouseDown();
    }
};

// The runner's side of the window channel: records the calls and answers the taskbar name
// with the given report.
class FakeWindowChannelHost {
public:
    explicit FakeWindowChannelHost(embedding::BinaryMessenger& messenger)
        : channel_(QStringLiteral("zenplot/window"), &messenger) {
        channel_.setMethodCallHandler([this](const embedding::MethodCall& call) {
            calls << call.method;
            if (call.method == QLatin1String("setTaskbarDisplayName")) {
                names << call.arguments.toString();
                // Read at the time of the call, so a test can replace taskbarReport after building
                // the host.
                return embedding::MethodResult::success(taskbarReport);
            }
            return embedding::MethodResult::success(true);
        });
    }
    // The handler captures this, so it must be taken off the channel before the members it writes
    // to are gone.
    ~FakeWindowChannelHost() { channel_.setMethodCallHandler(nullptr); }

    static QVariantMap goodReport() {
        QVariantMap m;
        for (const char* k : {"hr_store", "hr_cmd", "hr_name", "hr_commit", "hr_read", "hr_reg", "hr_aumid"})
            m.insert(QLatin1String(k), qint64(0));
        m.insert(QStringLiteral("aumid"), QStringLiteral("com.zenplot.app"));
        m.insert(QStringLiteral("readback_ok"), true);
        return m;
    }

    QVariant taskbarReport = goodReport();
    QStringList calls;
    QStringList names;

private:
    embedding::MethodChannel channel_;
};

// The start-up log's messages, without their times.
inline QStringList startupLogMessages(const QString& folder) {
    QFile file(folder + QStringLiteral("/zenplot_startup.log"));
    if (!file.open(QIODevice::ReadOnly)) return {};
    QStringList out;
    // Each line is cut after its first space: "12:00:01 window shown" gives "window shown". A line
    // without a space gives an empty string and still counts as an entry.
    for (const QString& line : QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts))
        out << line.section(QLatin1Char(' '), 1);
    return out;
}

} // namespace zp::test
