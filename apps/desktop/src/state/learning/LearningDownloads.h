#pragma once

#include "apps/desktop/src/platform/BoundedHttpGet.h"
#include "core_db/tables/LearningTables.h"
#include "core_domain/Errors.h"

#include <QFuture>
#include <QObject>
#include <QString>

#include <filesystem>
#include <map>
#include <optional>
#include <string>

namespace zp {

class LearningRepository;

// A failed download; its text form is "LearningDownloadException: " and the message.
class LearningDownloadException : public ZenPlotException {
public:
    explicit LearningDownloadException(const QString& message)
        : ZenPlotException("LearningDownloadException: " + message.toStdString()), message_(message) {}
    const QString& message() const { return message_; }

private:
    QString message_;
};

// A host under the reserved ".invalid" name stands for an address not settled yet: it is no
// download source, so nothing is ever looked up for it.
bool isLearningDownloadSource(const std::optional<std::string>& sourceUrl);

// Where a material's download lands: root / category folder / file name.
std::filesystem::path learningDownloadPath(const std::filesystem::path& root,
                                           const std::optional<std::string>& categoryName, const QUrl& url,
                                           const std::string& materialId);

// The transfers of one container. One download per material is in flight at a time; a second
// caller (card and handout loader) gets the same answer.
class LearningDownloadClient : public QObject {
    Q_OBJECT
public:
    explicit LearningDownloadClient(QObject* parent = nullptr);

    // Stall 20 s, whole transfer 120 s, at most 16 MiB; tests shorten them.
    HttpGetOptions options;

    QFuture<QString> download(const std::optional<std::string>& categoryName, const LearningMaterialData& material,
                              LearningRepository& repository, const std::filesystem::path& root);

private:
    std::map<std::string, QFuture<QString>> inFlight_;
};

// Fetches the material's source into root/<category>/<name> through "<path>.part" and records
// it on the material; the answer is the local path. The earlier copy and record stay unless a
// complete, non-empty body arrived. Fails with LearningDownloadException; a failure to make
// the folder or to record the path passes through as it is.
QFuture<QString> downloadLearningMaterial(const std::optional<std::string>& categoryName,
                                          LearningDownloadClient* client, const LearningMaterialData& material,
                                          LearningRepository& repository, const std::filesystem::path& root);

// Deletes a downloaded copy; only inside the downloads folder (compared canonically), else it
// prints "learning.delete.refused=<path>" and answers false. A missing file is no failure.
bool deleteLearningFile(const QString& path, const std::filesystem::path& root);

} // namespace zp
