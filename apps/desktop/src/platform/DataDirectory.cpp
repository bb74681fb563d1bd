/*
 * Picks the folder the program keeps its database in and brings over a database stored under an
 * earlier name. resolveDataDirectory walks the candidates in order, creating and probing them
 * until one accepts a file, then has migrateLegacyDatabase look through the legacy folders, with
 * copyLegacySet doing the copying. Candidates and legacy folders derive from the same environment
 * variables through dataDirBases. One DataDirResolution is passed along by reference and gathers
 * notes on the way; on failure those notes travel in the DataDirException.
 */
#include "apps/desktop/src/platform/DataDirectory.h"

#include "apps/desktop/src/platform/OwnerOnlyFolderWin32.h"
#include "core_domain/Clock.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <filesystem>
#include <system_error>

namespace zp {

namespace fs = std::filesystem;

namespace {

const QString kDatabaseName = QStringLiteral("zenplot.db");
// Tried in this order within one folder, so wenpad.db wins where both files lie side by side.
const QStringList kLegacyDatabaseNames = {QStringLiteral("wenpad.db"), QStringLiteral("quimbarow.db")};
// Position matters: index 0 stands for the database itself, 1 and 2 for SQLite's companion files,
// and copyLegacySet picks its items by these numbers.
const QStringList kCompanionSuffixes = {QString(), QStringLiteral("-wal"), QStringLiteral("-shm")};

// Joins with the platform's separator: on Linux "/home/u/.config" with {"com.wenpad", "wenpad"}
// gives "/home/u/.config/com.wenpad/wenpad".
QString joinPath(const QString& base, std::initializer_list<const char*> parts) {
    QString out = base;
    for (const char* p : parts) {
        out += QDir::separator();
        out += QLatin1String(p);
    }
    return out;
}

// Goes through UTF-16 so that non-ASCII folder names do not depend on the narrow code page on
// Windows.
fs::path toFsPath(const QString& path) { return fs::path(path.toStdU16String()); }

// The system's message arrives in the local 8-bit encoding, which need not be UTF-8.
QString errorText(const std::error_code& ec) { return QString::fromLocal8Bit(ec.message().c_str()); }

// Keeps the migration from treating the chosen folder as its own legacy source. canonicalFilePath
// resolves links but is empty for a path that does not exist, so such a path is compared in its
// cleaned absolute form instead.
bool samePath(const QString& a, const QString& b) {
    auto norm = [](const QString& p) {
        QFileInfo info(p);
        QString canonical = info.canonicalFilePath();
        return canonical.isEmpty() ? QDir::cleanPath(info.absoluteFilePath()) : canonical;
    };
#ifdef _WIN32
    return norm(a).compare(norm(b), Qt::CaseInsensitive) == 0;
#else
    return norm(a) == norm(b);
#endif
}

bool exists(const QString& folder, const QString& name) { return QFileInfo::exists(folder + QDir::separator() + name); }

// Creates the folder with its parents; the error's text when that failed.
std::optional<QString> createFolder(const DataDirCandidate& candidate) {
    std::error_code ec;
    const fs::path path = toFsPath(candidate.path);
#ifdef _WIN32
    // Only a folder that is still to be created takes this branch; an existing one falls through
    // to the plain check below. CreateOwnerOnlyDirectory makes a single level, so the parents have
    // to be there first, and they get ordinary permissions.
    if (candidate.layout == DataDirLayout::programData && !fs::exists(path, ec)) {
        // Machine-wide folder: other accounts on this machine must not read the planner.
        fs::create_directories(path.parent_path(), ec);
        if (ec) return errorText(ec);
        std::wstring error;
        if (!CreateOwnerOnlyDirectory(path.wstring(), error)) return QString::fromStdWString(error);
        return std::nullopt;
    }
#endif
    // An existing folder is no error here, so later starts pass through the same path as the first
    // one.
    fs::create_directories(path, ec);
    if (ec) return errorText(ec);
    // Catches a path that is taken by something other than a folder. When the query itself gave no
    // error code, not_a_directory is supplied so that the caller still gets a text.
    if (!fs::is_directory(path, ec))
        return errorText(ec ? ec : std::make_error_code(std::errc::not_a_directory));
    return std::nullopt;
}

// Adds the failure to the notes before throwing, because the caller's resolution is lost with the
// exception and the notes inside it are what remains. The values go into one arg() call, so a "%1"
// inside a path is not replaced a second time.
[[noreturn]] void failMigration(DataDirResolution& r, const QString& legacyDir, const QString& legacyName,
                                const QString& error) {
    r.notes << QStringLiteral("legacy migration FAILED from %1 <- %2").arg(legacyDir, error);
    throw DataDirException(QStringLiteral("data migration failed: could not copy legacy database \"%1\" from %2 "
                                          "to %3 (%4). The legacy files are still in place; copy them manually.")
                               .arg(legacyName, legacyDir, r.directory, error),
                           r.notes);
}

// Copies the legacy set under temporary names and renames them only when every copy
// succeeded, so a failure never leaves a partial zenplot.db behind.
void copyLegacySet(DataDirResolution& r, const QString& legacyDir, const QString& legacyName) {
    struct Item {
        QString source;
        fs::path temp;
        fs::path target;
        QString targetName;
        bool present;
    };
    // Holds one item per suffix in the order of kCompanionSuffixes, absent files included, since
    // the second phase also has work to do for those.
    std::vector<Item> items;
    for (const QString& suffix : kCompanionSuffixes) {
        const QString targetName = kDatabaseName + suffix;
        const QString source = legacyDir + QDir::separator() + legacyName + suffix;
        // The temporary file, such as ".zenplot.db-wal.migrating", lies in the target folder
        // itself, so the later rename stays within one folder and needs no second copy.
        items.push_back({source, toFsPath(r.directory + QDir::separator() + "." + targetName + ".migrating"),
                         toFsPath(r.directory + QDir::separator() + targetName), targetName,
                         QFileInfo::exists(source)});
    }

    // Errors are ignored during this cleanup because the caller goes on to report the one that
    // caused it.
    auto discard = [&](size_t renamedUpTo) {
        std::error_code ignored;
        for (const Item& item : items) fs::remove(item.temp, ignored);
        for (size_t i = 0; i < renamedUpTo; ++i)
            if (items[i].present) fs::remove(items[i].target, ignored);
    };

    for (const Item& item : items) {
        if (!item.present) continue;
        std::error_code ec;
        // A temporary file left by an interrupted earlier run is overwritten; without that option
        // it would block each new attempt.
        fs::copy_file(toFsPath(item.source), item.temp, fs::copy_options::overwrite_existing, ec);
        if (ec) {
            discard(0);
            failMigration(r, legacyDir, legacyName, errorText(ec));
        }
    }

    // The companions go first and the database last: until zenplot.db appears nothing
    // looks migrated. A stale -wal or -shm without a legacy counterpart would be replayed
    // into the copied database, so it goes.
    const size_t order[] = {1, 2, 0};
    // Walks the items as -wal, -shm, database. Removing a target that does not exist sets no
    // error, so an absent companion passes quietly.
    for (size_t step = 0; step < 3; ++step) {
        const Item& item = items[order[step]];
        std::error_code ec;
        if (item.present)
            fs::rename(item.temp, item.target, ec);
        else
            fs::remove(item.target, ec);
        if (ec) {
            // Takes back the companions already renamed, then the remaining temporary files. If
            // the database's own rename fails at step 2, steps 0 and 1 are undone, so no companion
            // from the legacy set stays behind without its database.
            std::error_code ignored;
            for (size_t done = 0; done < step; ++done)
                if (items[order[done]].present) fs::remove(items[order[done]].target, ignored);
            discard(0);
            failMigration(r, legacyDir, legacyName, errorText(ec));
        }
    }
    // Logged only after the last rename, so a "migrated" note cannot appear for a set that was
    // rolled back.
    for (const Item& item : items)
        if (item.present) r.notes << QStringLiteral("migrated %1 from %2").arg(item.targetName, legacyDir);
    r.notes << QStringLiteral("legacy migration done: %1 -> %2").arg(legacyDir, r.directory);
}

// The first legacy folder holding a known database name decides: its set is copied and the search
// ends, even if later folders hold one too. Failures leave through the exception from
// copyLegacySet.
void migrateLegacyDatabase(DataDirResolution& r, const AppEnvironment& env) {
    // Read once before the search; a zenplot.db already in place is kept, and this is also what
    // stops the copy from being repeated on the next start.
    const bool currentExists = exists(r.directory, kDatabaseName);
    for (const QString& legacyDir : legacyDataDirs(env)) {
        if (samePath(legacyDir, r.directory)) continue;
        QString legacyName;
        for (const QString& name : kLegacyDatabaseNames) {
            if (exists(legacyDir, name)) {
                legacyName = name;
                break;
            }
        }
        if (legacyName.isEmpty()) continue;
        // Leaves the loop rather than the function, so the "not needed" note below is still
        // written.
        if (currentExists) break;
        copyLegacySet(r, legacyDir, legacyName);
        return;
    }
    r.notes << QStringLiteral("legacy migration not needed");
}

} // namespace

QString dataDirLayoutName(DataDirLayout layout) {
    switch (layout) {
    case DataDirLayout::explicit_: return QStringLiteral("explicit");
    case DataDirLayout::androidAppSupport: return QStringLiteral("androidAppSupport");
    case DataDirLayout::install: return QStringLiteral("install");
    case DataDirLayout::programData: return QStringLiteral("programData");
    case DataDirLayout::legacyFallback: return QStringLiteral("legacyFallback");
    }
    // Reached only by a value outside the enumerators; the answer is then a null string.
    return {};
}

DataDirException::DataDirException(const QString& message, QStringList notes)
    : ZenPlotException(message.toStdString()), notes_(std::move(notes)) {}

DataDirBases dataDirBases(const AppEnvironment& env) {
    DataDirBases bases;
    // An empty variable counts as unset, otherwise paths would be built on an empty base.
    auto nonEmpty = [&](const char* name) -> std::optional<QString> {
        QString v = env.variables.value(QLatin1String(name));
        if (v.isEmpty()) return std::nullopt;
        return v;
    };
#ifdef _WIN32
    bases.appData = nonEmpty("APPDATA");
    bases.localAppData = nonEmpty("LOCALAPPDATA");
    bases.programData = nonEmpty("PROGRAMDATA");
#else
    // XDG: a relative value is invalid and ignored; unset means the default under $HOME.
    auto xdg = [&](const char* name, const char* underHome) -> std::optional<QString> {
        // With HOME=/home/u, XDG_DATA_HOME=/srv/data is taken as it is, while XDG_DATA_HOME=data
        // gives /home/u/.local/share. If HOME is missing as well there is no base, and the folders
        // built on it drop out.
        std::optional<QString> v = nonEmpty(name);
        if (v && QDir::isAbsolutePath(*v)) return v;
        std::optional<QString> home = nonEmpty("HOME");
        if (!home) return std::nullopt;
        return *home + QLatin1Char('/') + QLatin1String(underHome);
    };
    bases.appData = xdg("XDG_CONFIG_HOME", ".config");
    bases.localAppData = xdg("XDG_DATA_HOME", ".local/share");
#endif
    return bases;
}

QString userDataDirPathFromExe(const QString& executableDir) { return joinPath(executableDir, {"userdata"}); }
QString programDataDirPathFromProgramData(const QString& programData) { return joinPath(programData, {"zenplot"}); }
QString fallbackDataDirPathFromLocalAppData(const QString& localAppData) {
    return joinPath(localAppData, {"com.zenplot.app", "zenplot-fallback"});
}
QString legacyAppDataDirPathFromAppData(const QString& appData) { return joinPath(appData, {"com.wenpad", "wenpad"}); }
QString legacyAppDataDirPathV1FromAppData(const QString& appData) {
    return joinPath(appData, {"com.quimbarrow", "quimbarow"});
}
QString legacyProgramDataDirPathFromProgramData(const QString& programData) {
    return joinPath(programData, {"wenpad"});
}
QString legacyProgramDataDirPathV1FromProgramData(const QString& programData) {
    return joinPath(programData, {"quimbarow"});
}
QString legacyFallbackDataDirPathFromLocalAppData(const QString& localAppData) {
    return joinPath(localAppData, {"com.wenpad", "wenpad-fallback"});
}
QString legacyFallbackDataDirPathV1FromLocalAppData(const QString& localAppData) {
    return joinPath(localAppData, {"com.quimbarrow", "quimbarow-fallback"});
}

// The order of the push_back calls is the order of preference. The install folder needs no
// variable and is added unconditionally, so the list has at least one entry; empty overrides are
// treated as not given.
std::vector<DataDirCandidate> dataDirCandidates(const std::optional<QString>& override,
                                                const std::optional<QString>& appSupportDir,
                                                const AppEnvironment& env) {
    std::vector<DataDirCandidate> out;
    if (override && !override->isEmpty()) out.push_back({DataDirLayout::explicit_, *override});
    if (appSupportDir && !appSupportDir->isEmpty()) out.push_back({DataDirLayout::androidAppSupport, *appSupportDir});
    out.push_back({DataDirLayout::install, userDataDirPathFromExe(env.executableDir)});
    const DataDirBases bases = dataDirBases(env);
    if (bases.programData)
        out.push_back({DataDirLayout::programData, programDataDirPathFromProgramData(*bases.programData)});
    if (bases.localAppData)
        out.push_back({DataDirLayout::legacyFallback, fallbackDataDirPathFromLocalAppData(*bases.localAppData)});
    return out;
}

// Within each base the "wenpad" folder comes before the "quimbarow" one, and a missing base
// contributes nothing. migrateLegacyDatabase stops at the first hit, so reordering changes which
// database is taken over.
QStringList legacyDataDirs(const AppEnvironment& env) {
    const DataDirBases bases = dataDirBases(env);
    QStringList out;
    if (bases.appData) {
        out << legacyAppDataDirPathFromAppData(*bases.appData) << legacyAppDataDirPathV1FromAppData(*bases.appData);
    }
    if (bases.programData) {
        out << legacyProgramDataDirPathFromProgramData(*bases.programData)
            << legacyProgramDataDirPathV1FromProgramData(*bases.programData);
    }
    if (bases.localAppData) {
        out << legacyFallbackDataDirPathFromLocalAppData(*bases.localAppData)
            << legacyFallbackDataDirPathV1FromLocalAppData(*bases.localAppData);
    }
    return out;
}

// Tests by really writing, as permission flags alone do not tell about a read-only mount or a full
// disk. The folder must already exist.
bool isWritable(const QString& folder) {
    const QString path = folder + QDir::separator() + QStringLiteral(".zenplot_write_probe_") +
                         QString::number(nowMicros());
    QFile probe(path);
    // NewOnly refuses to open an existing file, so the probe cannot truncate one. The write goes
    // into a buffer first, and flush brings out errors such as a full disk; 5 is the length of
    // "probe".
    bool ok = probe.open(QIODevice::WriteOnly | QIODevice::NewOnly) && probe.write("probe") == 5 && probe.flush();
    probe.close();
    // Deleting has to work too: a folder that accepts new files but refuses removal is rejected.
    if (ok && QFile::remove(path)) return true;
    if (QFileInfo::exists(path)) QFile::remove(path);
    return false;
}

// Creating and probing belong together per candidate, because a folder can exist and still refuse
// files. A rejected candidate only leaves a note and the next one is tried; a failed migration, by
// contrast, ends the whole resolution with the exception.
DataDirResolution resolveDataDirectory(const std::optional<QString>& override,
                                       const std::optional<QString>& appSupportDir, const AppEnvironment& env) {
    DataDirResolution r;
    bool chosen = false;
    for (const DataDirCandidate& c : dataDirCandidates(override, appSupportDir, env)) {
        if (std::optional<QString> error = createFolder(c)) {
            r.notes << QStringLiteral("create failed, skipped: %1 <- %2").arg(c.path, *error);
            continue;
        }
        if (!isWritable(c.path)) {
            r.notes << QStringLiteral("not writable, skipped: %1").arg(c.path);
            continue;
        }
        r.directory = c.path;
        r.layout = c.layout;
        r.notes << QStringLiteral("selected %1: %2").arg(dataDirLayoutName(c.layout), c.path);
        chosen = true;
        break;
    }
    // The notes hold one line per rejected candidate, so the message lists the paths together with
    // the reasons.
    if (!chosen)
        throw DataDirException(QStringLiteral("no writable data directory; candidates: ") + r.notes.join(" | "), r.notes);

    // A folder named explicitly is used as it is, with no legacy data copied into it. Without a
    // base folder there are no legacy paths to search.
    const DataDirBases bases = dataDirBases(env);
    if (r.layout != DataDirLayout::explicit_ && (bases.appData || bases.localAppData || bases.programData))
        migrateLegacyDatabase(r, env);
    return r;
}

} // namespace zp
