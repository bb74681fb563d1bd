/*
 * Streams an HTTP body into a part file and gives it the final name only after the checks pass.
 * The chunk handler and the closing continuation share one PartSink, which carries the open file
 * and the byte counts from one to the other. Each failure after opening ends with the part file
 * being deleted and a message in the future.
 */
#include "apps/desktop/src/state/learning/LearningFileFetch.h"

#include <QCoreApplication>
#include <QFile>
#include <QPointer>

#include <memory>

namespace zp {

namespace fs = std::filesystem;

namespace {

struct PartSink {
    QFile part;
    // Negative until a chunk reports a size; the length check is skipped while it is.
    qint64 announced = -1;
    qint64 written = 0;
};

} // namespace

fs::path partPathOf(const fs::path& local) {
    fs::path part = local;
    part += ".part";
    return part;
}

void deleteQuietly(const fs::path& file) {
    std::error_code ec;
    fs::remove(file, ec);
}

QString replaceWithPart(const fs::path& part, const fs::path& local) {
    std::error_code ec;
    fs::remove(local, ec);
    // The rename overwrites the removal's error code, so a local file that did not exist is no
    // failure.
    fs::rename(part, local, ec);
    return ec ? QString::fromStdString(ec.message()) : QString();
}

QFuture<QString> fetchFileThroughPart(const QUrl& url, HttpGetOptions options, const fs::path& local, QObject* context,
                                      bool refuseEmpty) {
    auto sink = std::make_shared<PartSink>();
    const fs::path partPath = partPathOf(local);
    sink->part.setFileName(QString::fromStdU16String(partPath.u16string()));
    // The parent folder must already exist. Truncating drops the bytes of an earlier attempt, and
    // a failure here answers before any request is made.
    if (!sink->part.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        const QString error = sink->part.errorString();
        return QtFuture::makeReadyFuture(error.isEmpty() ? QStringLiteral("cannot write") : error);
    }
    options.onChunk = [sink, max = options.maxBodyBytes](const QByteArray& chunk, qint64, qint64 announced) {
        sink->announced = announced;
        // An announced size over the cap is refused before a byte is written.
        if (announced > max) return QStringLiteral("response too large");
        if (sink->part.write(chunk) != chunk.size()) return sink->part.errorString();
        sink->written += chunk.size();
        return QString();
    };
    // Tied to the application: a context destroyed first would trip Qt's assertion.
    return boundedHttpGet(url, std::move(options)).then(qApp, [alive = QPointer(context), sink, partPath, local,
                                                              refuseEmpty](HttpGetResult r) {
        // Flushed and closed before the rename, so buffered bytes reach the file and Windows does
        // not refuse to move an open one.
        const bool flushed = sink->part.flush();
        sink->part.close();
        if (!alive) {
            deleteQuietly(partPath);
            return QStringLiteral("cancelled");
        }
        QString error;
        // The status comes first, so a 404 is reported as such and not by its body. With 5000
        // bytes announced and 4200 written, the answer is "incomplete response" and the rename is
        // not reached.
        if (r.status != 0 && r.status != 200) error = QStringLiteral("http ") + QString::number(r.status);
        else if (!r.error.isEmpty()) error = r.error;
        else if (!flushed) error = sink->part.errorString();
        else if (refuseEmpty && sink->written == 0) error = QStringLiteral("empty response");
        else if (sink->announced >= 0 && sink->written != sink->announced) error = QStringLiteral("incomplete response");
        else error = replaceWithPart(partPath, local);
        if (!error.isEmpty()) deleteQuietly(partPath);
        return error;
    });
}

} // namespace zp
