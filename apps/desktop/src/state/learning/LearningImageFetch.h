#pragma once

#include "apps/desktop/src/platform/BoundedHttpGet.h"

#include <QFuture>
#include <QHostAddress>
#include <QImage>
#include <QList>
#include <QUrl>

#include <functional>
#include <optional>

namespace zp {

// How a handout image is fetched; both parts are replaced in tests.
struct LearningImageFetch {
    // The addresses of a host name; empty when it does not resolve.
    std::function<QFuture<QList<QHostAddress>>(const QString& host)> resolve;
    std::function<QFuture<HttpGetResult>(const QUrl& url, HttpGetOptions options)> get;

    // The system resolver and boundedHttpGet.
    static LearningImageFetch standard();
};

// Whether an address may serve a handout image: not loopback, private, link-local,
// unique-local, multicast, unspecified or otherwise not globally routed.
bool isPublicImageHostAddress(const QHostAddress& address);

// Loads a handout image: https only, every address of the host public (checked before any
// request), at most 5 MiB in 15 s, decoded within a pixel budget. None on any refusal or failure.
QFuture<std::optional<QImage>> loadLearningImage(const QUrl& url, const LearningImageFetch& fetch);

} // namespace zp
