/*
 * Keeps start at login and the desktop launcher as small .desktop files, and does all its work
 * during the call, so the futures it returns are already finished. Paths come from the
 * environment, with fixed fallbacks under the home folder. Writing goes from execValue through
 * entryText to writeEntry; reading parses the autostart file line by line. That file is the only
 * record of the login setting, so changes made to it by the desktop are seen at the next read.
 */
#include "apps/desktop/src/platform/XdgSystemIntegration.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPromise>
#include <QSaveFile>
#include <QTextStream>

namespace zp {
namespace {

template <class T> QFuture<T> ready(T value) {
    QPromise<T> promise;
    promise.start();
    promise.addResult(std::move(value));
    promise.finish();
    return promise.future();
}

// An unset or empty HOME falls back to Qt's own answer.
QString homeFolder() {
    const QString home = qEnvironmentVariable("HOME");
    return home.isEmpty() ? QDir::homePath() : home;
}

// Relative values are ignored, as the base-directory rules ask.
QString absoluteEnv(const char* name) {
    const QString value = qEnvironmentVariable(name);
    return QDir::isAbsolutePath(value) ? value : QString();
}

QString configHome() {
    const QString configured = absoluteEnv("XDG_CONFIG_HOME");
    return configured.isEmpty() ? QDir(homeFolder()).filePath(QStringLiteral(".config")) : configured;
}

// XDG_DESKTOP_DIR="$HOME/Schreibtisch" in user-dirs.dirs; shell quoting, $HOME or absolute.
QString desktopFromUserDirs() {
    QFile file(QDir(configHome()).filePath(QStringLiteral("user-dirs.dirs")));
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) return {};
    const QString prefix = QStringLiteral("XDG_DESKTOP_DIR=");
    QTextStream in(&file);
    while (!in.atEnd()) {
        const QString line = in.readLine().trimmed();
        // Commented lines begin with # and so never match. The first matching line decides, even
        // when its value turns out unusable.
        if (!line.startsWith(prefix)) continue;
        QString value = line.mid(prefix.size());
        // The size check matters for a value of one lone quote, which both starts and ends with a
        // quote.
        if (value.size() < 2 || !value.startsWith(u'"') || !value.endsWith(u'"')) return {};
        value = value.mid(1, value.size() - 2);
        QString unescaped;
        for (qsizetype i = 0; i < value.size(); ++i) {
            // Drops the backslash and keeps the character after it; a backslash at the very end
            // has nothing to escape and stays.
            if (value[i] == u'\\' && i + 1 < value.size()) ++i;
            unescaped += value[i];
        }
        if (unescaped == QLatin1String("$HOME")) return homeFolder();
        // "$HOME/" is 6 characters long, so "$HOME/Schreibtisch" leaves "Schreibtisch" to be
        // joined to the home folder. Other variables are not expanded, and a relative rest gives
        // an empty result.
        if (unescaped.startsWith(QLatin1String("$HOME/"))) return QDir(homeFolder()).filePath(unescaped.mid(6));
        return QDir::isAbsolutePath(unescaped) ? unescaped : QString();
    }
    return {};
}

// The string escapes of a desktop entry value.
QString escapeValue(const QString& text) {
    QString out;
    for (QChar c : text) {
        if (c == u'\\') out += QLatin1String("\\\\");
        else if (c == u'\n') out += QLatin1String("\\n");
        else if (c == u'\t') out += QLatin1String("\\t");
        else if (c == u'\r') out += QLatin1String("\\r");
        else out += c;
    }
    return out;
}

// Inserts exec and the extra lines as they are, so callers must escape them first; a raw line
// break would start a new key.
QString entryText(const QString& exec, const QStringList& extraLines) {
    QString text = QStringLiteral("[Desktop Entry]\nType=Application\nVersion=1.0\nName=ZenPlot\nExec=") + exec +
                   QStringLiteral("\nTerminal=false\n");
    for (const QString& line : extraLines) text += line + u'\n';
    return text;
}

// QSaveFile writes to a temporary file and puts it in place on commit, so an earlier entry
// survives a failed write and no reader sees half a file. Permissions are set afterwards on the
// final path; if only that step fails, the result is false although the entry exists.
bool writeEntry(const QString& path, const QString& text, QFileDevice::Permissions permissions) {
    if (!QDir().mkpath(QFileInfo(path).absolutePath())) return false;
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) return false;
    const QByteArray bytes = text.toUtf8();
    if (file.write(bytes) != bytes.size()) {
        file.cancelWriting();
        return false;
    }
    if (!file.commit()) return false;
    return QFile::setPermissions(path, permissions);
}

// This is mode 0644; the launcher mode below adds the execute bits to make 0755.
constexpr QFileDevice::Permissions kPlainFile =
    QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther;
// Desktops launch only launcher files that are executable.
constexpr QFileDevice::Permissions kLauncherFile =
    kPlainFile | QFileDevice::ExeOwner | QFileDevice::ExeGroup | QFileDevice::ExeOther;

} // namespace

XdgSystemIntegration::XdgSystemIntegration(QString executablePath, DesktopOpener opener)
    : executable_(std::move(executablePath)), opener_(std::move(opener)) {
    if (executable_.isEmpty()) executable_ = QCoreApplication::applicationFilePath();
}

QString XdgSystemIntegration::autostartFile() {
    return QDir(configHome()).filePath(QStringLiteral("autostart/zenplot.desktop"));
}

// Each source is asked only when the one before gave nothing. The folder need not exist, since
// writeEntry creates it.
QString XdgSystemIntegration::desktopFolder() {
    QString folder = absoluteEnv("XDG_DESKTOP_DIR");
    if (folder.isEmpty()) folder = desktopFromUserDirs();
    if (folder.isEmpty()) folder = QDir(homeFolder()).filePath(QStringLiteral("Desktop"));
    return folder;
}

// Two layers of escaping, in this order: first the quoting rules of Exec, then those of any entry
// value, which a reader undoes the other way round. /opt/a$b becomes "/opt/a\$b" and then
// "/opt/a\\$b"; one backslash in the path ends up as four.
QString XdgSystemIntegration::execValue(const QString& executablePath) {
    QString quoted = QStringLiteral("\"");
    for (QChar c : executablePath) {
        if (c == u'"' || c == u'`' || c == u'$' || c == u'\\') quoted += u'\\';
        if (c == u'%') quoted += u'%'; // a lone % would start a field code
        quoted += c;
    }
    quoted += u'"';
    return escapeValue(quoted);
}

// Returns the Exec value as written in the file, with its quotes and escapes still in place.
QFuture<std::optional<QString>> XdgSystemIntegration::readLaunchOnBoot() {
    QFile file(autostartFile());
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) return ready<std::optional<QString>>(std::nullopt);
    std::optional<QString> exec;
    bool inMainGroup = false;
    QTextStream in(&file);
    while (!in.atEnd()) {
        const QString line = in.readLine().trimmed();
        // Other groups, such as desktop actions, can have an Exec of their own, which must not be
        // taken for the program's command.
        if (line.startsWith(u'[')) {
            inMainGroup = line == QLatin1String("[Desktop Entry]");
            continue;
        }
        if (!inMainGroup) continue;
        // Splits at the first equals sign only, so a command that contains one stays whole.
        const qsizetype eq = line.indexOf(u'=');
        if (eq < 0) continue;
        const QString key = line.left(eq).trimmed();
        const QString value = line.mid(eq + 1).trimmed();
        // A desktop that switched the entry off marks it hidden rather than deleting it.
        if (key == QLatin1String("Hidden") && value == QLatin1String("true")) {
            return ready<std::optional<QString>>(std::nullopt);
        }
        // The first non-empty Exec counts, but the loop reads on, because a Hidden line further
        // down still overrides it.
        if (key == QLatin1String("Exec") && !exec && !value.isEmpty()) exec = value;
    }
    return ready(exec);
}

QFuture<bool> XdgSystemIntegration::setLaunchOnBoot(bool enabled) {
    const QString path = autostartFile();
    if (!enabled) {
        QFile::remove(path);
        // Success is judged by the file being gone, so switching off what was never on also gives
        // true.
        return ready(!QFileInfo::exists(path));
    }
    // The whole file is replaced, which also removes a Hidden=true line that would keep the entry
    // off.
    const QString text = entryText(execValue(executable_), {QStringLiteral("X-GNOME-Autostart-enabled=true")});
    return ready(writeEntry(path, text, kPlainFile));
}

QFuture<bool> XdgSystemIntegration::createDesktopShortcut() {
    const QString folder = desktopFolder();
    const QString workingFolder = QFileInfo(executable_).absolutePath();
    // Path is a plain string value, so it gets the value escapes but not the quoting of Exec.
    const QString text = entryText(execValue(executable_), {QStringLiteral("Path=") + escapeValue(workingFolder)});
    return ready(writeEntry(QDir(folder).filePath(QStringLiteral("zenplot.desktop")), text, kLauncherFile));
}

QFuture<bool> XdgSystemIntegration::openUrl(const QString& url) { return ready(opener_.openWebAddress(url)); }

} // namespace zp
