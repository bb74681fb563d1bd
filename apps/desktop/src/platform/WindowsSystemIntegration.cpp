/*
 * Does its work by running the system's reg.exe and powershell.exe as child processes and turning
 * exit codes and output into futures. Each operation builds an argument list, gets the tool's full
 * path from systemTool and hands both to runTool, which returns before the tool has ended. The
 * calling thread needs a running event loop, since the end of the process and the timeout both
 * arrive through it. Opening an address starts no tool here and goes straight to the opener.
 */
#include "apps/desktop/src/platform/WindowsSystemIntegration.h"

#ifdef _WIN32

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QPromise>
#include <QRegularExpression>
#include <QTimer>

#include <windows.h>

#include <memory>

namespace zp {
namespace {

// HKCU is the current user's own hive, so writing here needs no administrator rights.
const QString kRunKey = QStringLiteral("HKCU\\Software\\Microsoft\\Windows\\CurrentVersion\\Run");
// The pattern in readLaunchOnBoot spells this name out again; change both together.
const QString kValueName = QStringLiteral("ZenPlot");
// The tools answer in well under a second; a hung one is killed.
constexpr int kToolTimeoutMs = 30000;

// Tools are started by full path from the system folder, so a file of the same name in the
// program's or the current folder is never run instead.
QString systemTool(const QString& relative) {
    wchar_t buffer[MAX_PATH];
    // The result is 0 on failure and the needed size when the buffer is too small. Both give an
    // empty path, which runTool answers as a tool that did not run.
    const UINT n = GetSystemDirectoryW(buffer, MAX_PATH);
    if (n == 0 || n >= MAX_PATH) return {};
    return QDir::toNativeSeparators(QString::fromWCharArray(buffer, static_cast<int>(n)) + u'\\' + relative);
}

// The default value stands for a tool that never started, so a failure path can return it
// unchanged.
struct ToolResult {
    bool ran = false; // started and ended by itself
    int exitCode = -1;
    QByteArray output;
};

// The future always gets exactly one result and never an exception; failures show as ran == false.
QFuture<ToolResult> runTool(const QString& program, const QStringList& arguments) {
    auto promise = std::make_shared<QPromise<ToolResult>>();
    promise->start();
    QFuture<ToolResult> future = promise->future();
    if (program.isEmpty()) {
        promise->addResult(ToolResult{});
        promise->finish();
        return future;
    }
    auto* process = new QProcess;
    process->setProgram(program);
    process->setArguments(arguments);
    // With the null device as input, a tool that asks a question reads end of file instead of
    // waiting for an answer.
    process->setStandardInputFile(QProcess::nullDevice());
    // Shared by the copies of settle held in both handlers, so that whichever comes first finishes
    // the promise and a second call does nothing.
    auto settled = std::make_shared<bool>(false);
    auto settle = [promise, process, settled](ToolResult result) {
        if (*settled) return;
        *settled = true;
        promise->addResult(std::move(result));
        promise->finish();
        // settle runs inside a signal of this very process object, so it must not be deleted on
        // the spot.
        process->deleteLater();
    };
    QObject::connect(process, &QProcess::finished, process, [process, settle](int code, QProcess::ExitStatus status) {
        ToolResult r;
        r.ran = status == QProcess::NormalExit;
        r.exitCode = code;
        r.output = process->readAllStandardOutput();
        settle(std::move(r));
    });
    // A failed start emits no finished signal and has to be settled here. Other errors are left
    // alone: a killed tool still emits finished, with CrashExit, and so ends as ran == false.
    QObject::connect(process, &QProcess::errorOccurred, process, [settle](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart) settle(ToolResult{});
    });
    // The process is the timer's context object, so the timer is dropped if the process is deleted
    // first.
    QTimer::singleShot(kToolTimeoutMs, process, [process] { process->kill(); });
    // Started last, because a failed start can be signalled from within start() itself.
    process->start();
    return future;
}

QFuture<bool> succeeded(QFuture<ToolResult> run) {
    return run.then([](const ToolResult& r) { return r.ran && r.exitCode == 0; });
}

// UTF-16 code units, low byte first, in padded Base64: PowerShell's -EncodedCommand form.
QString utf16LeBase64(const QString& text) {
    // "A" is 0x0041, giving the bytes 41 00 and the text "QQA=". A character beyond 16 bits passes
    // through as its two code units.
    QByteArray bytes;
    bytes.reserve(text.size() * 2);
    for (QChar c : text) {
        bytes.append(static_cast<char>(c.unicode() & 0xff));
        bytes.append(static_cast<char>(c.unicode() >> 8));
    }
    return QString::fromLatin1(bytes.toBase64());
}

// Nothing is expanded inside single quotes, so a $ in a path stays literal; a quote is doubled, so
// it's becomes 'it''s'.
QString powershellLiteral(const QString& text) {
    QString doubled = text;
    doubled.replace(u'\'', QLatin1String("''"));
    return u'\'' + doubled + u'\'';
}

} // namespace

WindowsSystemIntegration::WindowsSystemIntegration(QString executablePath, DesktopOpener opener)
    : executable_(std::move(executablePath)), opener_(std::move(opener)) {
    if (executable_.isEmpty()) executable_ = QCoreApplication::applicationFilePath();
    // applicationFilePath() returns forward slashes, while the path ends up in the registry and in
    // a shortcut.
    executable_ = QDir::toNativeSeparators(executable_);
}

QFuture<std::optional<QString>> WindowsSystemIntegration::readLaunchOnBoot() {
    return runTool(systemTool(QStringLiteral("reg.exe")), {QStringLiteral("QUERY"), kRunKey, QStringLiteral("/v"), kValueName})
        .then([](const ToolResult& r) -> std::optional<QString> {
            // reg.exe exits with a nonzero code when the value does not exist, which is the
            // ordinary case of start at login being off.
            if (!r.ran || r.exitCode != 0) return std::nullopt;
            // The dot stops at the line end, so the group takes the rest of that line, spaces
            // included. The command comes back as stored, with the quotes that setLaunchOnBoot put
            // round it.
            static const QRegularExpression pattern(QStringLiteral("ZenPlot\\s+REG_SZ\\s+(.+)"));
            const QRegularExpressionMatch m = pattern.match(QString::fromLocal8Bit(r.output));
            if (!m.hasMatch()) return std::nullopt;
            return m.captured(1).trimmed();
        });
}

QFuture<bool> WindowsSystemIntegration::setLaunchOnBoot(bool enabled) {
    const QString reg = systemTool(QStringLiteral("reg.exe"));
    if (enabled) {
        // The quotes keep a path with spaces together as one program name at login, and /f
        // overwrites an existing value without a prompt.
        return succeeded(runTool(reg, {QStringLiteral("ADD"), kRunKey, QStringLiteral("/v"), kValueName,
                                       QStringLiteral("/t"), QStringLiteral("REG_SZ"), QStringLiteral("/d"),
                                       u'"' + executable_ + u'"', QStringLiteral("/f")}));
    }
    return succeeded(
        runTool(reg, {QStringLiteral("DELETE"), kRunKey, QStringLiteral("/v"), kValueName, QStringLiteral("/f")}));
}

QFuture<bool> WindowsSystemIntegration::createDesktopShortcut() {
    const QString exe = powershellLiteral(executable_);
    // With 'Stop' an error in any step ends the script with a nonzero exit code; otherwise a
    // failed step could still count as success.
    const QStringList lines = {
        QStringLiteral("$ErrorActionPreference = 'Stop'"),
        QStringLiteral("$exe = ") + exe,
        QStringLiteral("$desktop = [Environment]::GetFolderPath('Desktop')"),
        QStringLiteral("if ([string]::IsNullOrWhiteSpace($desktop)) { throw 'desktop not found' }"),
        QStringLiteral("$lnk = Join-Path $desktop 'zenplot.lnk'"),
        QStringLiteral("$shell = New-Object -ComObject WScript.Shell"),
        QStringLiteral("$shortcut = $shell.CreateShortcut($lnk)"),
        QStringLiteral("$shortcut.TargetPath = $exe"),
        QStringLiteral("$shortcut.WorkingDirectory = [System.IO.Path]::GetDirectoryName($exe)"),
        QStringLiteral("$shortcut.Save()"),
    };
    const QString script = lines.join(QStringLiteral("\r\n"));
    // The encoded form spares the script all command-line quoting. -NoProfile keeps the user's
    // profile scripts from running first.
    return succeeded(runTool(systemTool(QStringLiteral("WindowsPowerShell\\v1.0\\powershell.exe")),
                             {QStringLiteral("-NoProfile"), QStringLiteral("-NonInteractive"),
                              QStringLiteral("-EncodedCommand"), utf16LeBase64(script)}));
}

QFuture<bool> WindowsSystemIntegration::openUrl(const QString& url) {
    QPromise<bool> promise;
    promise.start();
    promise.addResult(opener_.openWebAddress(url));
    promise.finish();
    return promise.future();
}

} // namespace zp

#endif
