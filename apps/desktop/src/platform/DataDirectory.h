#pragma once

#include "apps/desktop/src/platform/AppEnvironment.h"
#include "core_domain/Errors.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace zp {

// Kinds of candidate data folder, in the order they are tried.
enum class DataDirLayout {
    explicit_,          // the --data-dir / ZENPLOT_DATA_DIR override
    androidAppSupport,  // handed in by a phone build
    install,            // "userdata" beside the program
    programData,        // machine-wide (Windows only)
    legacyFallback,     // per-user fallback folder
};

// The member name as logged ("explicit", "install", ...).
QString dataDirLayoutName(DataDirLayout layout);

struct DataDirResolution {
    QString directory;
    DataDirLayout layout = DataDirLayout::install;
    QStringList notes;
};

// Resolution or migration failed; what() is the text shown to the user.
class DataDirException : public ZenPlotException {
public:
    DataDirException(const QString& message, QStringList notes);
    const QStringList& notes() const { return notes_; }

private:
    QStringList notes_;
};

// The per-user base folders the candidates and legacy folders are built under. On Windows
// these are %APPDATA%, %LOCALAPPDATA% and %PROGRAMDATA%; on Linux $XDG_CONFIG_HOME and
// $XDG_DATA_HOME (with their defaults under $HOME) and never a machine-wide folder.
struct DataDirBases {
    std::optional<QString> appData;
    std::optional<QString> localAppData;
    std::optional<QString> programData;
};
DataDirBases dataDirBases(const AppEnvironment& env);

QString userDataDirPathFromExe(const QString& executableDir);
QString programDataDirPathFromProgramData(const QString& programData);
QString fallbackDataDirPathFromLocalAppData(const QString& localAppData);
QString legacyAppDataDirPathFromAppData(const QString& appData);
QString legacyAppDataDirPathV1FromAppData(const QString& appData);
QString legacyProgramDataDirPathFromProgramData(const QString& programData);
QString legacyProgramDataDirPathV1FromProgramData(const QString& programData);
QString legacyFallbackDataDirPathFromLocalAppData(const QString& localAppData);
QString legacyFallbackDataDirPathV1FromLocalAppData(const QString& localAppData);

struct DataDirCandidate {
    DataDirLayout layout;
    QString path;
};
std::vector<DataDirCandidate> dataDirCandidates(const std::optional<QString>& override,
                                                const std::optional<QString>& appSupportDir,
                                                const AppEnvironment& env);
// Folders of the program's earlier names, in search order.
QStringList legacyDataDirs(const AppEnvironment& env);

// Writes and deletes a probe file; never throws.
bool isWritable(const QString& folder);

// Chooses the data folder and copies a database of an earlier name into it once.
// Throws DataDirException.
DataDirResolution resolveDataDirectory(const std::optional<QString>& override,
                                       const std::optional<QString>& appSupportDir = std::nullopt,
                                       const AppEnvironment& env = AppEnvironment::current());

} // namespace zp
