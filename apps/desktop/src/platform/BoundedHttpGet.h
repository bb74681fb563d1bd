#pragma once

#include "core_sync/SyncTimer.h"

#include <QByteArray>
#include <QFuture>
#include <QList>
#include <QString>
#include <QUrl>

#include <chrono>
#include <functional>
#include <utility>

namespace zp {

struct HttpGetOptions {
    // Opening the connection, waiting for the head and every pause inside the body.
    std::chrono::milliseconds stallTimeout{20000};
    // The whole exchange, so a server that trickles bytes cannot hold a request open.
    std::chrono::milliseconds totalTimeout{60000};
    qint64 maxBodyBytes = 1 << 20;
    QList<std::pair<QByteArray, QByteArray>> headers;
    // When set, the body goes here chunk by chunk instead of into the result (received so far,
    // announced length or -1). A non-empty answer stops the transfer with that error.
    std::function<QString(const QByteArray& chunk, qint64 received, qint64 announced)> onChunk;
    // Both time limits run on these; none: the event loop's.
    SyncTimerFactory timers;
};

struct HttpGetResult {
    int status = 0;     // 0 when no response head arrived
    QByteArray body;    // only with status 200, no error and no chunk sink
    QString error;      // transport failure, time limit, size limit or the chunk sink's error
};

// One GET over a client of its own, closed when the answer is complete. Redirects are not
// followed (a 3xx is answered as its status) and any status but 200 stops before the body.
// Only http and https addresses with a host are fetched. The future always completes with
// a result; it never carries an exception.
QFuture<HttpGetResult> boundedHttpGet(const QUrl& url, HttpGetOptions options);

} // namespace zp
