#pragma once

#include "apps/desktop/src/platform/BoundedHttpGet.h"
#include "core_db/tables/LearningTables.h"
#include "core_domain/Errors.h"

#include <QByteArray>
#include <QFuture>
#include <QObject>
#include <QString>
#include <QUrl>

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace zp {

class LearningRepository;

// Its text form is "MobileLearningDownloadException: " and the message.
class MobileLearningDownloadException : public ZenPlotException {
public:
    explicit MobileLearningDownloadException(const QString& message)
        : ZenPlotException("MobileLearningDownloadException: " + message.toStdString()), message_(message) {}
    const QString& message() const { return message_; }

private:
    QString message_;
};

// The first of source URL and source that is an http(s) address with a host.
std::optional<QUrl> mobileLearningSourceUri(const LearningMaterialData& material);

// Stands in for the HTTP request: the bytes of the resource at the address.
using MobileLearningFetch = std::function<QFuture<QByteArray>(const QUrl&)>;

// The limits of the phone's handout transfers; its transfers answer on this object, so none
// lands after it has gone.
class MobileLearningHttpClient : public QObject {
    Q_OBJECT
public:
    explicit MobileLearningHttpClient(QObject* parent = nullptr);
    // Stall 20 s, whole transfer 120 s, at most 16 MiB, as for the desktop's downloads.
    HttpGetOptions options;
};

// Handouts of the phone layout: every one lies in root/"learning" under the name its address
// gives, fetched through "<name>.part".
class MobileLearningDownloadService {
public:
    MobileLearningDownloadService(std::filesystem::path root, LearningRepository& repository,
                                  std::shared_ptr<MobileLearningHttpClient> http, MobileLearningFetch fetch = {});

    // The material row once its path is recorded. A name that another material's record
    // holds is refused before anything is written, so one download never takes another's file.
    QFuture<LearningMaterialData> download(const LearningMaterialData& material);
    // Deletes the file only inside the downloads folder and only when no other material
    // records it, then clears this material's record.
    void removeDownload(const QString& localPath, const std::string& materialId);

    const std::filesystem::path& root() const { return root_; }
    std::filesystem::path finalPathFor(const QUrl& url, const std::string& materialId) const;

private:
    bool recordedByAnother(const std::filesystem::path& file, const std::string& materialId) const;

    std::filesystem::path root_;
    LearningRepository& repository_;
    std::shared_ptr<MobileLearningHttpClient> http_;
    MobileLearningFetch fetch_;
};

} // namespace zp
