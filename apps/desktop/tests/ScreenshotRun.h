#pragma once

#include "apps/desktop/src/foundation/theme/ThemeTokens.h"
#include "tests/support/XvfbServer.h"

#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

namespace zp::test {

// Runs this test binary again, limited to the screenshot child `filter`, on an X server of its
// own (xvfb-run -a picks displays racily when tests start together). The child writes into the
// build folder's "screenshots/<folder>", emptied first and named to it by `dirVariable`; that
// path lands in *out. Callers check HasFatalFailure() afterwards.
inline void runScreenshotChild(const QString& folder, const char* dirVariable, const QString& screen,
                               const QString& filter, QString* out, int timeoutMs = 90000) {
    *out = QCoreApplication::applicationDirPath() + "/screenshots/" + folder;
    QDir(*out).removeRecursively();
    QDir().mkpath(*out);

    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "xcb");
    env.insert(dirVariable, *out);
    XvfbServer x(screen);
    ASSERT_FALSE(x.display().isEmpty()) << "Xvfb did not start";
    env.insert("DISPLAY", x.display());
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(), {"--gtest_filter=" + filter});
    ASSERT_TRUE(child.waitForFinished(timeoutMs)) << child.readAll().toStdString();
    const QString log = QString::fromUtf8(child.readAll());
    ASSERT_EQ(child.exitCode(), 0) << log.toStdString();
    ASSERT_FALSE(log.contains("[  SKIPPED ]")) << log.toStdString();
}

// The parent side of a screenshot test: skipped without Xvfb, else runs the child as
// runScreenshotChild does and expects every one of names as a picture in its folder. Callers that
// check more afterwards return first when IsSkipped() or HasFailure().
inline void expectScreenshots(const QString& folder, const char* dirVariable, const QString& screen,
                              const QString& filter, const QStringList& names, QString* out = nullptr) {
    if (!XvfbServer::installed()) GTEST_SKIP() << "Xvfb is not installed (package xvfb)";
    QString dir;
    runScreenshotChild(folder, dirVariable, screen, filter, &dir);
    if (out) *out = dir;
    if (::testing::Test::HasFatalFailure()) return;
    for (const QString& name : names) EXPECT_FALSE(QImage(dir + "/" + name).isNull()) << name.toStdString();
}

// The window's background in the theme's paper, as the pages have it.
inline void paintPaper(QWidget& window) {
    QPalette p = window.palette();
    p.setColor(QPalette::Window, ThemeTokens::of(&window).paper);
    window.setPalette(p);
    window.setAutoFillBackground(true);
}

// Opens the dialog, waits until it is drawn, saves its picture into file and closes it again.
template <class D> void shootDialog(D& dialog, const QString& file) {
    dialog.open();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
    ASSERT_TRUE(dialog.grab().toImage().save(file));
    dialog.reject();
}

} // namespace zp::test
