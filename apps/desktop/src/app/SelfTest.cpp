// The table layer names members emit and slots; it comes before any Qt header defines those.
#include "core_data/repositories/ZenPlotRepositories.h"

#include "apps/desktop/src/app/SelfTest.h"

#include "apps/desktop/src/foundation/StartupLog.h"
#include "apps/desktop/src/shell/DesktopShell.h"
#include "apps/desktop/src/shell/ShellPlatform.h"
#include "apps/desktop/src/foundation/l10n/AppLocalizations.h"
#include "core_domain/Clock.h"
#include "core_domain/Dates.h"

#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <vector>

namespace zp {

namespace {

struct Check {
    QString name;
    bool ok = false;
    QString detail;
};

QString boolText(bool v) { return v ? QStringLiteral("true") : QStringLiteral("false"); }

QString errorText(const std::exception_ptr& error) {
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("unknown error");
    }
}

std::filesystem::path pathOf(const QString& file) { return std::filesystem::path(file.toStdU16String()); }

// Removes the database and its "-wal" and "-shm" files. A file that cannot be removed is left;
// not being able to tell whether it exists is an error.
void deleteDbFiles(const QString& databaseFile) {
    for (const char* suffix : {"", "-wal", "-shm"}) {
        const std::filesystem::path file = pathOf(databaseFile + QLatin1String(suffix));
        std::error_code ec;
        const bool exists = std::filesystem::exists(file, ec);
        if (ec) throw std::filesystem::filesystem_error("cannot check " + file.string(), file, ec);
        if (exists) std::filesystem::remove(file, ec);
    }
}

class Report {
public:
    Report(QString file, QString started, QString database, QString scratch)
        : file_(std::move(file)), started_(std::move(started)), database_(std::move(database)),
          scratch_(std::move(scratch)) {}

    void add(Check check) {
        checks_.push_back(std::move(check));
        write(false);
    }

    // A step that failed with an error becomes a failed result of that name.
    template <class F> void run(const QString& failName, F&& step) {
        try {
            step();
        } catch (...) {
            add({failName, false, errorText(std::current_exception())});
        }
    }

    bool allOk() const {
        return std::all_of(checks_.begin(), checks_.end(), [](const Check& c) { return c.ok; });
    }

    // The whole file again; a report that cannot be written is skipped.
    void write(bool finished) const {
        QString text = QStringLiteral("ZenPlot selftest ") + started_ + QLatin1Char('\n');
        text += QStringLiteral("db=") + database_ + QLatin1Char('\n');
        text += QStringLiteral("scratch=") + scratch_ + QLatin1Char('\n');
        for (const Check& c : checks_)
            text += (c.ok ? QStringLiteral("OK  ") : QStringLiteral("FAIL")) + QLatin1Char(' ') + c.name +
                    QLatin1Char(' ') + c.detail + QLatin1Char('\n');
        if (finished) {
            const auto passed = std::count_if(checks_.begin(), checks_.end(), [](const Check& c) { return c.ok; });
            text += QStringLiteral("RESULT %1 (%2/%3)\n")
                        .arg(allOk() ? QStringLiteral("PASS") : QStringLiteral("FAIL"))
                        .arg(passed)
                        .arg(checks_.size());
        } else {
            text += QStringLiteral("IN PROGRESS (%1 checks done so far)\n").arg(checks_.size());
        }
        QFile out(file_);
        if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate)) return;
        out.write(text.toUtf8());
        out.flush();
    }

private:
    QString file_, started_, database_, scratch_;
    std::vector<Check> checks_;
};

// Notes the window's close event.
class CloseProbe : public WindowListener {
public:
    std::function<void()> onClose;
    bool seen = false;
    void onWindowClose() override {
        seen = true;
        if (onClose) onClose();
    }
};

void checkRealDatabase(Report& report, const QString& databaseFile, const std::string& today) {
    std::unique_ptr<ZenPlotDatabase> db;
    report.run(QStringLiteral("real_db_open"), [&] {
        db = openZenPlotDatabase(pathOf(databaseFile));
        ZenPlotRepositories repos(*db, "selftest");
        const auto rows = repos.planItem.listByDate(today);
        report.add({QStringLiteral("real_db_open"), true, QStringLiteral("rows=%1").arg(rows.size())});
    });
    if (db) {
        try {
            db->close();
        } catch (...) {
        }
    }
}

void checkScratchDatabase(Report& report, const QString& scratchFile, const std::string& today) {
    std::unique_ptr<ZenPlotDatabase> db;
    auto closeDb = [&db] {
        if (!db) return;
        try {
            db->close();
        } catch (...) {
        }
        db.reset();
    };
    try {
        deleteDbFiles(scratchFile);
        db = openZenPlotDatabase(pathOf(scratchFile));
        ZenPlotRepositories repos(*db, "selftest");

        repos.dayLog.ensureByDate(today);
        report.add({QStringLiteral("scratch_migration"), true, QStringLiteral("day_log ok")});

        const std::string planId = repos.planItem.create(today, "selftest");
        auto rows = repos.planItem.listByDate(today);
        const bool listed = std::any_of(rows.begin(), rows.end(), [&](const PlanItemData& r) { return r.id == planId; });
        report.add({QStringLiteral("plan_item_write_read"), listed, QStringLiteral("rows=%1").arg(rows.size())});

        const std::string habitId = repos.habit.create("selftest-habit", today);
        repos.habit.upsertCheckin(CheckinUpsert{.habitId = habitId, .date = today});
        auto checkin = repos.habit.findCheckin(habitId, today);
        report.add({QStringLiteral("habit_checkin_write_read"), checkin.has_value(),
                    QStringLiteral("status=") +
                        (checkin ? QString::fromStdString(checkin->status) : QStringLiteral("null"))});

        repos.planItem.softDelete(planId);
        rows = repos.planItem.listByDate(today);
        const bool gone = std::none_of(rows.begin(), rows.end(), [&](const PlanItemData& r) { return r.id == planId; });
        const bool kept = repos.habit.findCheckin(habitId, today).has_value();
        report.add({QStringLiteral("soft_delete_isolation"), gone && kept,
                    QStringLiteral("plan_rows=%1 checkin_kept=%2").arg(rows.size()).arg(boolText(kept))});

        const PriorityDisplayMode first = repos.settings.priorityDisplayMode();
        repos.settings.setPriorityDisplayMode(PriorityDisplayMode::abc);
        const PriorityDisplayMode readBack = repos.settings.priorityDisplayMode();
        repos.settings.setPriorityDisplayMode(first);
        report.add({QStringLiteral("settings_roundtrip"), readBack == PriorityDisplayMode::abc,
                    QStringLiteral("mode=%1 restored=%2")
                        .arg(QString::fromStdString(toString(readBack)), QString::fromStdString(toString(first)))});
        closeDb();
    } catch (...) {
        const QString error = errorText(std::current_exception());
        closeDb();
        report.add({QStringLiteral("scratch_db"), false, error});
    }
}

void checkWindowTitle(Report& report, WindowManager& wm) {
    report.run(QStringLiteral("window_title_utf8"), [&] {
        wm.ensureInitialized();
        const QString expected = QString::fromLatin1(kAppTitle);
        wm.setTitle(expected);
        const QString title = wm.title();
        report.add({QStringLiteral("window_title_utf8"), title == expected,
                    QStringLiteral("title=\"") + title + QLatin1Char('"')});
    });
}

void checkTray(Report& report, TrayService& tray) {
    report.run(QStringLiteral("tray_setup"), [&] {
        const AppLocalizations& zh = AppLocalizations::zh();
        tray.setIcon(QStringLiteral("assets/tray_icon_light.png"));
        tray.setToolTip(QString::fromLatin1(kAppTitle));
        tray.setContextMenu({{QStringLiteral("show"), zh.trayShowWindow(), nullptr},
                             {QStringLiteral("hide"), zh.trayHideToTray(), nullptr},
                             {QStringLiteral("quit"), zh.trayQuit(), nullptr}});
        report.add({QStringLiteral("tray_setup"), true, QStringLiteral("icon+tooltip+menu ok")});
        try {
            tray.destroy();
        } catch (...) {
        }
    });
}

void checkWindowVisibility(Report& report, WindowManager& wm) {
    report.run(QStringLiteral("window_visibility"), [&] {
        wm.ensureInitialized();
        const bool before = wm.isVisible();
        wm.hide();
        const bool hidden = wm.isVisible();
        wm.show();
        const bool shown = wm.isVisible();
        report.add({QStringLiteral("window_visibility"), !hidden && shown,
                    QStringLiteral("before=%1 hidden=%2 shown=%3").arg(boolText(before), boolText(hidden), boolText(shown))});
    });
}

void checkPreventClose(Report& report, WindowManager& wm, std::chrono::milliseconds wait) {
    CloseProbe probe;
    report.run(QStringLiteral("prevent_close"), [&] {
        wm.addListener(&probe);
        wm.setPreventClose(true);
        const bool prevented = wm.isPreventClose();
        QEventLoop loop;
        probe.onClose = [&loop] { loop.quit(); };
        wm.close();
        if (!probe.seen) {
            QTimer::singleShot(wait, &loop, &QEventLoop::quit);
            loop.exec();
        }
        probe.onClose = nullptr;
        report.add({QStringLiteral("prevent_close"), prevented && probe.seen,
                    QStringLiteral("preventClose=%1 onWindowClose=%2").arg(boolText(prevented), boolText(probe.seen))});
        wm.setPreventClose(false);
    });
    try {
        wm.removeListener(&probe);
    } catch (...) {
    }
}

} // namespace

int runSelfTest(const QString& databaseFile, const QString& dataDir, WindowManager& windowManager, TrayService& tray,
                const SelfTestOptions& options) {
    const QString reportFile = dataDir + QDir::separator() + QLatin1String(kSelfTestLogFileName);
    const QString scratchFile = dataDir + QDir::separator() + QLatin1String(kSelfTestDatabaseFileName);
    const std::string date = today();
    Report report(reportFile, startupLogTimestamp(nowMicros()), databaseFile, scratchFile);
    report.write(false);

    checkRealDatabase(report, databaseFile, date);
    checkScratchDatabase(report, scratchFile, date);
    checkWindowTitle(report, windowManager);
    checkTray(report, tray);
    checkWindowVisibility(report, windowManager);
    checkPreventClose(report, windowManager, options.closeEventWait);

    // A scratch database that may have been left behind is not a pass.
    report.run(QStringLiteral("scratch_cleanup"), [&] { deleteDbFiles(scratchFile); });
    report.write(true);
    const int code = report.allOk() ? 0 : 1;

    QFile written(reportFile);
    if (written.open(QIODevice::ReadOnly)) {
        const QByteArray content = written.readAll();
        std::fwrite(content.constData(), 1, size_t(content.size()), stdout);
        std::fflush(stdout);
    }
    return code;
}

} // namespace zp
