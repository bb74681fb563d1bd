/*
 * Loads one image over https after checking where its host leads. An address literal is judged
 * directly, while a name is resolved first and judged by its whole address list. Only then does
 * the request go out, with limits on time and body size, and the body is decoded after its
 * declared dimensions pass. Resolver and HTTP call come from the struct passed in, so the checks
 * work the same with other implementations.
 */
#include "apps/desktop/src/state/learning/LearningImageFetch.h"

#include <QBuffer>
#include <QHostInfo>
#include <QImageReader>
#include <QPromise>
#include <QFuture>

#include <memory>

namespace zp {

namespace {

constexpr qint64 kMaxImageBytes = 5LL << 20;
constexpr std::chrono::seconds kImageTimeLimit{15};
// Decoded size: a small file may declare a huge picture.
constexpr qint64 kMaxImagePixels = 40LL * 1000 * 1000;

QFuture<std::optional<QImage>> none() { return QtFuture::makeReadyFuture(std::optional<QImage>()); }

std::optional<QImage> decode(const QByteArray& bytes) {
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    // Asks for the declared size before read() allocates the picture; a format that can't tell its
    // size is refused. The product is taken in 64 bits since two large ints could overflow. 8000
    // by 5000 is exactly 40 million and still passes.
    const QSize declared = reader.size();
    if (!declared.isValid() || qint64(declared.width()) * declared.height() > kMaxImagePixels) return std::nullopt;
    QImage image = reader.read();
    if (image.isNull()) return std::nullopt;
    return image;
}

QFuture<std::optional<QImage>> fetchChecked(const QUrl& url, const LearningImageFetch& fetch) {
    HttpGetOptions options;
    options.stallTimeout = kImageTimeLimit;
    options.totalTimeout = kImageTimeLimit;
    options.maxBodyBytes = kMaxImageBytes;
    return fetch.get(url, options).then([](const HttpGetResult& r) -> std::optional<QImage> {
        // Only a plain 200 counts, so a redirect answer that reaches this point gives no image.
        if (r.status != 200 || !r.error.isEmpty() || r.body.isEmpty()) return std::nullopt;
        return decode(r.body);
    });
}

} // namespace

LearningImageFetch LearningImageFetch::standard() {
    LearningImageFetch f;
    f.resolve = [](const QString& host) {
        // QPromise can't be copied, so the callback shares it and keeps it alive until the lookup
        // ends. A failed lookup still adds a result, an empty list, and finishes the future.
        auto promise = std::make_shared<QPromise<QList<QHostAddress>>>();
        promise->start();
        QFuture<QList<QHostAddress>> future = promise->future();
        QHostInfo::lookupHost(host, [promise](const QHostInfo& info) {
            promise->addResult(info.error() == QHostInfo::NoError ? info.addresses() : QList<QHostAddress>());
            promise->finish();
        });
        return future;
    };
    f.get = [](const QUrl& url, HttpGetOptions options) { return boundedHttpGet(url, std::move(options)); };
    return f;
}

bool isPublicImageHostAddress(const QHostAddress& address) {
    if (address.isNull()) return false;
    bool isV4 = false;
    const quint32 v4 = address.toIPv4Address(&isV4);
    if (isV4) {
        const auto in = [v4](quint32 net, int bits) { return (v4 >> (32 - bits)) == (net >> (32 - bits)); };
        return !(in(0x00000000u, 8) || in(0x0A000000u, 8) || in(0x64400000u, 10) || in(0x7F000000u, 8) ||
                 in(0xA9FE0000u, 16) || in(0xAC100000u, 12) || in(0xC0A80000u, 16) || (v4 >> 28) >= 0xE);
    }
    const Q_IPV6ADDR v6 = address.toIPv6Address();
    const bool unspecified = address.isEqual(QHostAddress::AnyIPv6);
    const bool uniqueLocal = (v6[0] & 0xFE) == 0xFC;
    // Testing just the top bit of the second byte covers fe80 through feff, both ranges at once.
    const bool linkOrSiteLocal = v6[0] == 0xFE && (v6[1] & 0x80) == 0x80;
    const bool multicast = v6[0] == 0xFF;
    return !(unspecified || address.isLoopback() || uniqueLocal || linkOrSiteLocal || multicast);
}

QFuture<std::optional<QImage>> loadLearningImage(const QUrl& url, const LearningImageFetch& fetch) {
    if (!url.isValid() || url.scheme() != QLatin1String("https") || url.host().isEmpty()) return none();
    const QHostAddress literal(url.host());
    if (!literal.isNull()) {
        if (!isPublicImageHostAddress(literal)) return none();
        return fetchChecked(url, fetch);
    }
    return fetch.resolve(url.host())
        .then([url, fetch](const QList<QHostAddress>& addresses) {
            if (addresses.isEmpty()) return none();
            // One address that is not public refuses the host, even if others in the list are.
            for (const QHostAddress& a : addresses)
                if (!isPublicImageHostAddress(a)) return none();
            return fetchChecked(url, fetch);
        })
        .unwrap()
        .onFailed([] { return std::optional<QImage>(); });
}

} // namespace zp
