/*
 * Reads a JSON version manifest, decides whether it offers a newer Android package, and downloads
 * that package into a cache folder. A check passes the HTTP body through UTF-8 decoding and the
 * manifest parser, and a bad transfer or text becomes an empty offer. A download streams chunks
 * into a ".part" file through a shared job that the HTTP callbacks keep alive. Size and SHA-256
 * are checked on the finished file before it gets its final name, and failures reach the caller
 * through the future.
 */
#include "apps/desktop/src/platform/AppUpdateService.h"

#include "apps/desktop/src/platform/BoundedHttpGet.h"
#include "apps/desktop/src/platform/VersionCompare.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPromise>
#include <QStandardPaths>
#include <QStringDecoder>

#include <nlohmann/json.hpp>
#include <openssl/evp.h>

#include <limits>
#include <memory>
#include <regex>

namespace zp {
namespace {

using Json = nlohmann::json;

// std::regex keeps \d to ASCII digits, as the patterns mean.
bool isCleanVersion(const QString& v) {
    // Compiled once, on the first call. The whole text must match, so "1.2.0" passes while "v1.2"
    // and "1.2-beta" do not.
    static const std::regex pattern(kAppUpdateVersionPattern);
    return std::regex_match(v.toStdString(), pattern);
}

bool isCleanDigest(const QString& d) {
    static const std::regex pattern(kAppUpdateSha256Pattern);
    return std::regex_match(d.toStdString(), pattern);
}

// A value of another type counts as absent; asking the library for a string there would throw.
std::optional<QString> textAt(const Json& object, const char* key) {
    const auto it = object.find(key);
    if (it == object.end() || !it->is_string()) return std::nullopt;
    return QString::fromStdString(it->get<std::string>());
}

std::optional<QString> cleanVersionAt(const Json& object) {
    auto v = textAt(object, "version");
    if (!v) return std::nullopt;
    *v = v->trimmed();
    if (!isCleanVersion(*v)) return std::nullopt;
    return v;
}

// An optional sign and ASCII digits; none for anything else or an overflow.
std::optional<qint64> wholeNumber(const QString& text) {
    const QString t = text.trimmed();
    if (t.isEmpty()) return std::nullopt;
    for (qsizetype i = 0; i < t.size(); ++i) {
        const QChar c = t[i];
        // A sign counts only in front and with something after it: "-5" goes on, a lone "+" fails.
        if (i == 0 && (c == u'+' || c == u'-') && t.size() > 1) continue;
        if (c < u'0' || c > u'9') return std::nullopt;
    }
    bool ok = false;
    const qint64 n = t.toLongLong(&ok);
    if (!ok) return std::nullopt;
    return n;
}

std::optional<qint64> packageSize(const Json& entry) {
    const auto it = entry.find("bytes");
    if (it == entry.end()) return std::nullopt;
    std::optional<qint64> n;
    // The library also calls unsigned numbers integers, so this branch must come first. A value
    // above the signed 64-bit maximum leaves n empty instead of wrapping to a negative size. A
    // fraction such as 10.5 matches no branch and gives none.
    if (it->is_number_unsigned()) {
        const auto u = it->get<std::uint64_t>();
        if (u <= static_cast<std::uint64_t>(std::numeric_limits<qint64>::max())) n = static_cast<qint64>(u);
    } else if (it->is_number_integer()) {
        n = it->get<std::int64_t>();
    } else if (it->is_string()) {
        n = wholeNumber(QString::fromStdString(it->get<std::string>()));
    }
    // Zero or less means that no size is known; the offer itself still stands without one.
    if (!n || *n <= 0) return std::nullopt;
    return n;
}

std::optional<AppUpdateInfo> parseManifestFor(const QString& currentVersion, const QString& text) {
    // With exceptions off, malformed JSON comes back as a discarded value, which has to be ruled
    // out before any lookup.
    const Json doc = Json::parse(text.toStdString(), nullptr, /*allow_exceptions=*/false);
    if (doc.is_discarded() || !doc.is_object()) return std::nullopt;
    const auto platforms = doc.find("platforms");
    if (platforms == doc.end() || !platforms->is_object()) return std::nullopt;
    const auto entryIt = platforms->find("android-arm64");
    if (entryIt == platforms->end() || !entryIt->is_object()) return std::nullopt;
    const Json& entry = *entryIt;

    AppUpdateInfo info;
    // The platform's own version wins; the document's is used when that one is missing or
    // malformed.
    auto version = cleanVersionAt(entry);
    if (!version) version = cleanVersionAt(doc);
    if (!version || compareVersions(*version, currentVersion) != 1) return std::nullopt;
    info.version = *version;

    const auto address = textAt(entry, "url");
    if (!address) return std::nullopt;
    // Strict mode rejects a malformed address instead of repairing it. QUrl gives the scheme in
    // lower case, so "HTTPS" passes the comparison below.
    const QUrl url(address->trimmed(), QUrl::StrictMode);
    const QString scheme = url.scheme();
    if (!url.isValid() || url.host().isEmpty() ||
        (scheme != QLatin1String("https") && scheme != QLatin1String("http"))) {
        return std::nullopt;
    }
    info.url = url.toString(QUrl::FullyEncoded);

    if (auto notes = textAt(doc, "notes")) {
        const QString trimmed = notes->trimmed();
        if (!trimmed.isEmpty()) info.notes = trimmed;
    }
    info.bytes = packageSize(entry);
    if (auto digest = textAt(entry, "sha256")) {
        // Lower case is needed twice: the pattern accepts nothing else, and the download compares
        // this text with a computed lower-case digest.
        const QString d = digest->trimmed().toLower();
        if (isCleanDigest(d)) info.sha256 = d;
    }
    // A package that cannot be verified is not offered at all.
    if (!info.sha256) return std::nullopt;
    return info;
}

QString tempRoot() {
    const QString platform = QStandardPaths::writableLocation(QStandardPaths::TempLocation);
    // An empty root would put the cache folder under the working directory.
    return platform.isEmpty() ? QDir::tempPath() : platform;
}

// State of one download, shared by the chunk callback and the final continuation, so the file and
// the promise outlive the call that began it.
struct Download {
    QPromise<QString> promise;
    QString target;
    QString part;
    QFile file;
    std::optional<qint64> bytes;
    QString sha256;

    void fail(const QString& message) {
        // Closed first because Windows will not delete an open file. Closing and removing do no
        // harm when the file was never opened, so the early checks can end here too.
        file.close();
        QFile::remove(part);
        promise.setException(std::make_exception_ptr(AppUpdateException(message)));
        promise.finish();
    }
};

} // namespace

AppUpdateService::AppUpdateService(QString currentVersion, QUrl manifestUrl, AppUpdateOptions options)
    : currentVersion_(std::move(currentVersion)), manifestUrl_(std::move(manifestUrl)), options_(std::move(options)) {}

QString AppUpdateService::cacheDirectory() const {
    if (!options_.cacheDirectory.isEmpty()) return options_.cacheDirectory;
    return QDir(tempRoot()).filePath(QStringLiteral("zenplot_updates"));
}

std::optional<AppUpdateInfo> AppUpdateService::parseManifest(const QString& text) const {
    return parseManifestFor(currentVersion_, text);
}

QFuture<std::optional<AppUpdateInfo>> AppUpdateService::checkForUpdate() const {
    HttpGetOptions get;
    get.stallTimeout = options_.manifestTimeout;
    // With the default of 20 seconds of silence, the whole check may take 60 seconds.
    get.totalTimeout = options_.manifestTimeout * 3;
    get.maxBodyBytes = 1 << 20;
    // Copied so that the continuation does not need this service to be alive when the reply comes.
    const QString current = currentVersion_;
    return boundedHttpGet(manifestUrl_, std::move(get))
        .then([current](const HttpGetResult& r) -> std::optional<AppUpdateInfo> {
            if (!r.error.isEmpty() || r.status != 200) return std::nullopt;
            QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
            // decode() is lazy: the conversion to QString does the work, so hasError() tells
            // something only after this line. The stateless flag makes a sequence cut off at the
            // end an error as well.
            const QString text = decoder.decode(r.body);
            if (decoder.hasError()) return std::nullopt;
            return parseManifestFor(current, text);
        });
}

QFuture<QString> AppUpdateService::downloadApk(const AppUpdateInfo& info, Progress onProgress) const {
    auto job = std::make_shared<Download>();
    job->promise.start();
    // Taken before the first check, so that an early failure is also delivered through the future
    // and not thrown.
    QFuture<QString> future = job->promise.future();

    const QDir dir(cacheDirectory());
    // The offer may not come from the parser, so its version is tested again before it enters a
    // path. "2.1.0" gives "zenplot-update-2.1.0.apk"; text with a slash gives "unknown".
    const QString name = QStringLiteral("zenplot-update-%1.apk")
                             .arg(isCleanVersion(info.version) ? info.version : QStringLiteral("unknown"));
    job->target = dir.filePath(name);
    job->part = job->target + QStringLiteral(".part");
    job->bytes = info.bytes;

    if (!dir.mkpath(QStringLiteral("."))) {
        job->fail(QStringLiteral("cannot create folder ") + dir.path());
        return future;
    }
    // QFile::rename does not overwrite, so an old package left here would make the last step fail.
    QFile::remove(job->target);
    QFile::remove(job->part);
    if (!info.sha256 || !isCleanDigest(*info.sha256)) {
        job->fail(QStringLiteral("sha256 missing"));
        return future;
    }
    job->sha256 = *info.sha256;
    job->file.setFileName(job->part);
    if (!job->file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        job->fail(QStringLiteral("cannot write ") + job->part + QStringLiteral(": ") + job->file.errorString());
        return future;
    }

    HttpGetOptions get;
    get.stallTimeout = options_.downloadStallTimeout;
    get.totalTimeout = options_.downloadTotalTimeout;
    // An offer larger than the cap raises the limit: 600 MiB offered against the default 512 MiB
    // allows 600. A smaller offer is held to its own size by the chunk callback.
    get.maxBodyBytes = info.bytes ? std::max(*info.bytes, options_.maxPackageBytes) : options_.maxPackageBytes;
    // A non-empty return stops the transfer and comes back as the error of the HTTP result.
    get.onChunk = [job, onProgress](const QByteArray& chunk, qint64 received, qint64 announced) -> QString {
        // Stop as soon as the body outgrows the offer instead of fetching the rest.
        if (job->bytes && received > *job->bytes) {
            return QStringLiteral("bytes mismatch: expected %1, got %2").arg(*job->bytes).arg(received);
        }
        if (job->file.write(chunk) != chunk.size()) {
            return QStringLiteral("cannot write ") + job->part + QStringLiteral(": ") + job->file.errorString();
        }
        if (onProgress) {
            // The callback runs inside a network signal handler, so its exception becomes a stop
            // reason instead of passing through Qt.
            try {
                onProgress(received, announced);
            } catch (const std::exception& e) {
                return QString::fromUtf8(e.what());
            }
        }
        return {};
    };

    boundedHttpGet(QUrl(info.url), std::move(get)).then([job](const HttpGetResult& r) {
        if (!r.error.isEmpty()) return job->fail(r.error);
        if (r.status != 200) return job->fail(QStringLiteral("http %1").arg(r.status));
        // Buffered bytes must reach the file before its size and digest are read back by path; a
        // late write error shows here.
        if (!job->file.flush()) return job->fail(QStringLiteral("cannot write ") + job->part);
        job->file.close();

        // Catches a body that ended early, which the chunk check cannot see: 900 bytes received of
        // 1000 offered.
        const qint64 length = QFileInfo(job->part).size();
        if (job->bytes && length != *job->bytes) {
            return job->fail(QStringLiteral("bytes mismatch: expected %1, got %2").arg(*job->bytes).arg(length));
        }
        QString digest;
        // An exception leaving this continuation would end in its own discarded future, and the
        // caller would not get the message.
        try {
            digest = appUpdateSha256OfFile(job->part);
        } catch (const std::exception& e) {
            return job->fail(QString::fromUtf8(e.what()));
        }
        if (digest != job->sha256) return job->fail(QStringLiteral("sha256 mismatch: got ") + digest);
        // Renaming comes last, so the final name appears only once both checks have passed.
        if (!QFile::rename(job->part, job->target)) return job->fail(QStringLiteral("cannot rename ") + job->part);
        job->promise.addResult(job->target);
        job->promise.finish();
    });
    return future;
}

QString appUpdateSha256OfFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) throw AppUpdateException(QStringLiteral("cannot read ") + path);
    // The smart pointer frees the digest context on the throwing paths as well.
    std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> ctx(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
    if (!ctx || EVP_DigestInit_ex(ctx.get(), EVP_sha256(), nullptr) != 1) {
        throw AppUpdateException(QStringLiteral("sha256 unavailable"));
    }
    QByteArray chunk(64 * 1024, Qt::Uninitialized);
    for (;;) {
        const qint64 n = file.read(chunk.data(), chunk.size());
        // A negative count is a read error and zero is the end of the file; taking the first for
        // the second would give the digest of a partial file.
        if (n < 0) throw AppUpdateException(QStringLiteral("cannot read ") + path);
        if (n == 0) break;
        if (EVP_DigestUpdate(ctx.get(), chunk.constData(), static_cast<size_t>(n)) != 1) {
            throw AppUpdateException(QStringLiteral("sha256 failed"));
        }
    }
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    // The buffer fits the largest digest OpenSSL knows; length comes back as 32 for SHA-256, which
    // makes 64 hex digits.
    if (EVP_DigestFinal_ex(ctx.get(), digest, &length) != 1) throw AppUpdateException(QStringLiteral("sha256 failed"));
    return QString::fromLatin1(QByteArray(reinterpret_cast<const char*>(digest), static_cast<int>(length)).toHex());
}

} // namespace zp
