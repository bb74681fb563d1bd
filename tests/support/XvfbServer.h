#pragma once

#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QStringList>

namespace zp::test {

// An X server of the test's own. Xvfb chooses a free display itself (-displayfd), so tests that
// run at the same time, here or in another checkout on the same machine, never share one.
class XvfbServer {
public:
    explicit XvfbServer(const QString& screen) {
        const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
        if (xvfb.isEmpty()) return;
        server_.start(xvfb, {"-displayfd", "1", "-screen", "0", screen, "-nolisten", "tcp"});
        if (!server_.waitForStarted(10000)) return;
        QByteArray out;
        while (!out.contains('\n') && server_.waitForReadyRead(10000)) out += server_.readAllStandardOutput();
        bool ok = false;
        const int number = out.trimmed().toInt(&ok);
        if (ok) display_ = QStringLiteral(":%1").arg(number);
    }
    ~XvfbServer() {
        if (server_.state() == QProcess::NotRunning) return;
        server_.terminate();
        if (!server_.waitForFinished(5000)) server_.kill();
        server_.waitForFinished(5000);
    }
    XvfbServer(const XvfbServer&) = delete;
    XvfbServer& operator=(const XvfbServer&) = delete;

    static bool installed() { return !QStandardPaths::findExecutable(QStringLiteral("Xvfb")).isEmpty(); }
    // Empty when the server did not come up.
    const QString& display() const { return display_; }

private:
    QProcess server_;
    QString display_;
};

} // namespace zp::test
