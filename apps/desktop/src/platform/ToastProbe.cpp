/*
 * Sends one test notification through the system's notification library and leaves a short text
 * report of how far it got. runToastProbe drives a ToastLibrary in a fixed order, initialize
 * before show, and gathers report lines as the steps pass; a thrown error ends the run and its
 * text becomes the result. Outside Windows the library is libnotify, opened at run time, so a
 * system without it yields a reported failure instead of a program that cannot start.
 */
#include "apps/desktop/src/platform/ToastProbe.h"

#include "apps/desktop/src/foundation/StartupLog.h"
#include "core_domain/Clock.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

#ifndef _WIN32
#include <dlfcn.h>
#endif

namespace zp {

namespace {

// The first name that exists wins, so app_icon.ico is taken when both files are present. With
// neither, the probe goes on without an icon.
std::optional<QString> findProbeIcon(const QString& executableDir) {
    for (const char* name : {"app_icon.ico", "zenplot.ico"}) {
        const QString path = executableDir + QDir::separator() + QLatin1String(name);
        if (QFileInfo(path).exists()) return path;
    }
    return std::nullopt;
}

// Truncates the old report, so the file describes the latest run only. If it cannot be opened
// nothing is written, and the exit code alone tells the result.
void writeReport(const QString& dataDir, const QString& result, const QStringList& lines) {
    QFile file(dataDir + QDir::separator() + QLatin1String(kToastProbeLogFileName));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) return;
    QStringList all{QStringLiteral("zenplot toast probe ") + startupLogTimestamp(nowMicros()),
                    QStringLiteral("result = ") + result, QStringLiteral("marker = ") + QLatin1String(kToastProbeMarker),
                    QStringLiteral("aumid  = com.zenplot.app")};
    all << lines;
    file.write((all.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8());
    file.flush();
}

#ifndef _WIN32
// The few libnotify and GLib entry points the probe needs, resolved by name.
class LibnotifyToastLibrary : public ToastLibrary {
public:
    explicit LibnotifyToastLibrary(QString libraryName) : libraryName_(std::move(libraryName)) {}

    // notify_uninit runs only after a successful notify_init, and only when the library exports
    // it.
    ~LibnotifyToastLibrary() override {
        // The library stays loaded: GLib's type system does not survive being unloaded.
        if (initialized_ && uninit_) uninit_();
    }

    // load() has to come first because it fills init_. It throws on failure, so a false result
    // means that notify_init itself refused.
    bool initialize(const ToastIdentity& identity) override {
        load();
        initialized_ = init_(identity.appName.toUtf8().constData()) != 0;
        iconPath_ = identity.iconPath;
        return initialized_;
    }

    void show(const ToastNotification& n) override {
        const QByteArray title = n.title.toUtf8();
        // libnotify takes a single body text, so the attribution becomes its last line.
        const QByteArray body = (n.body + QLatin1Char('\n') + n.attribution).toUtf8();
        // The byte arrays are named locals so that the pointers taken from them stay valid during
        // the call. A null icon pointer means no icon.
        const QByteArray icon = iconPath_ ? iconPath_->toUtf8() : QByteArray();
        void* notification = new_(title.constData(), body.constData(), iconPath_ ? icon.constData() : nullptr);
        if (!notification) throw ToastProbeError("notify_notification_new returned no notification");
        GError* error = nullptr;
        const bool shown = show_(notification, &error) != 0;
        // The message is copied before g_error_free releases it, and the notification is released
        // before the throw, so a failed show leaks neither.
        QString message = error && error->message ? QString::fromUtf8(error->message) : QStringLiteral("show failed");
        if (error) errorFree_(error);
        unref_(notification);
        if (!shown) throw ToastProbeError(message.toStdString());
    }

private:
    // Mirrors the layout of GLib's own GError, because show_ hands back a pointer to one; field
    // order and types must stay as they are.
    struct GError {
        quint32 domain;
        int code;
        char* message;
    };

    // dlsym checks the name only, so the declared signature of each function pointer has to match
    // the C function.
    template <class F>
    void resolve(F& fn, const char* name) {
        fn = reinterpret_cast<F>(dlsym(handle_, name));
        if (!fn) throw ToastProbeError(std::string("notification library lacks ") + name);
    }

    void load() {
        if (handle_) return;
        // RTLD_NOW makes unresolved functions fail here and not at the first call; RTLD_LOCAL
        // keeps the library's names out of later lookups.
        handle_ = dlopen(libraryName_.toLocal8Bit().constData(), RTLD_NOW | RTLD_LOCAL);
        if (!handle_) {
            const char* why = dlerror();
            throw ToastProbeError(std::string("notification library not available: ") + (why ? why : "dlopen failed"));
        }
        resolve(init_, "notify_init");
        resolve(new_, "notify_notification_new");
        resolve(show_, "notify_notification_show");
        // A lookup through this handle also searches the libraries libnotify depends on, which is
        // how the GLib functions are found.
        resolve(unref_, "g_object_unref");
        resolve(errorFree_, "g_error_free");
        // Looked up without resolve(), so a missing notify_uninit leaves null instead of throwing.
        uninit_ = reinterpret_cast<void (*)()>(dlsym(handle_, "notify_uninit"));
    }

    QString libraryName_;
    std::optional<QString> iconPath_;
    void* handle_ = nullptr;
    bool initialized_ = false;
    int (*init_)(const char*) = nullptr;
    void* (*new_)(const char*, const char*, const char*) = nullptr;
    int (*show_)(void*, GError**) = nullptr;
    void (*unref_)(void*) = nullptr;
    void (*errorFree_)(GError*) = nullptr;
    void (*uninit_)() = nullptr;
};
#else
// Throws from initialize, so the probe on Windows ends with code 1 and a written report before
// show is reached.
class UnavailableToastLibrary : public ToastLibrary {
public:
    bool initialize(const ToastIdentity&) override {
        throw ToastProbeError("notification library not available on this system");
    }
    void show(const ToastNotification&) override {}
};
#endif

} // namespace

std::unique_ptr<ToastLibrary> makePlatformToastLibrary(const QString& libraryName) {
#ifndef _WIN32
    return std::make_unique<LibnotifyToastLibrary>(libraryName);
#else
    Q_UNUSED(libraryName);
    return std::make_unique<UnavailableToastLibrary>();
#endif
}

// Lines collected before a throw are kept. With no icon and no libnotify the report has "iconPath
// = (none)" followed by the error line, and the code is 1.
int runToastProbe(const QString& dataDir, ToastLibrary& library, const QString& executableDir) {
    QStringList lines;
    try {
        const std::optional<QString> icon = findProbeIcon(executableDir);
        lines << QStringLiteral("iconPath = ") + icon.value_or(QStringLiteral("(none)"));
        const ToastIdentity identity{QStringLiteral("ZenPlot"), QStringLiteral("com.zenplot.app"),
                                     QStringLiteral("9F1E2D3C-4B5A-6C7D-8E9F-0A1B2C3D4E5F"), icon};
        const bool initialized = library.initialize(identity);
        lines << QStringLiteral("initialize = ") + (initialized ? QStringLiteral("true") : QStringLiteral("false"));
        if (!initialized) {
            writeReport(dataDir, QStringLiteral("FAIL initialize returned false"), lines);
            return 2;
        }
        library.show(ToastNotification{20261107, QStringLiteral("ZenPlot toast probe"),
                                       QStringLiteral("P1-TOAST-PROBE-20261107 通知中心可见性探针"),
                                       QStringLiteral("P1 section 16.5"), QLatin1String(kToastProbeMarker)});
        lines << QStringLiteral("show = called");
        writeReport(dataDir, QStringLiteral("OK"), lines);
        return 0;
    } catch (const std::exception& e) {
        const QString text = QString::fromUtf8(e.what());
        lines << QStringLiteral("error = ") + text;
        writeReport(dataDir, QStringLiteral("FAIL ") + text, lines);
        return 1;
    }
}

int runToastProbe(const QString& dataDir) {
    std::unique_ptr<ToastLibrary> library = makePlatformToastLibrary();
    return runToastProbe(dataDir, *library, QCoreApplication::applicationDirPath());
}

} // namespace zp
