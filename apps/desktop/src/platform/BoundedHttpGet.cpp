/*
 * Runs one HTTP GET on the event loop and finishes a future with status, body and error text,
 * within limits on silence, total time and size. The reply's signal handlers share one state
 * object: the head sets the status, and data goes to the body or to the chunk callback. A limit
 * that is hit records a reason and queues an abort. Once a request is sent, the finished signal
 * alone completes the future, so aborted transfers end there too.
 */
#include "apps/desktop/src/platform/BoundedHttpGet.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPromise>

#include <memory>

namespace zp {
namespace {

struct GetState {
    QPromise<HttpGetResult> promise;
    HttpGetResult result;
    HttpGetOptions options;
    // Empty until the transfer is given up.
    QString stopReason;
    bool refusedStatus = false; // a status other than 200: its body is not read
    // Counted here because the body stays empty when a chunk callback takes the data.
    qint64 received = 0;
    std::unique_ptr<SyncTimer> stall;
    std::unique_ptr<SyncTimer> deadline;
};

void complete(const std::shared_ptr<GetState>& state) {
    state->promise.addResult(state->result);
    state->promise.finish();
}

} // namespace

QFuture<HttpGetResult> boundedHttpGet(const QUrl& url, HttpGetOptions options) {
    auto state = std::make_shared<GetState>();
    state->options = std::move(options);
    state->promise.start();
    QFuture<HttpGetResult> future = state->promise.future();

    const QString scheme = url.scheme();
    // Refused before any request is made; the caller gets an already finished future with the
    // error in it.
    if (!url.isValid() || (scheme != QLatin1String("https") && scheme != QLatin1String("http")) ||
        url.host().isEmpty()) {
        state->result.error = QStringLiteral("unsupported address");
        complete(state);
        return future;
    }

    auto* manager = new QNetworkAccessManager;
    // Redirects are not followed: a 302 ends as a refused status with an empty body.
    manager->setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    for (const auto& [name, value] : state->options.headers) request.setRawHeader(name, value);
    QNetworkReply* reply = manager->get(request);

    // Aborting from inside one of the reply's own signals confuses its error reporting, so the
    // abort runs once control is back in the event loop; until then further data is ignored.
    auto abortSoon = [reply] { QMetaObject::invokeMethod(reply, &QNetworkReply::abort, Qt::QueuedConnection); };
    auto stop = [state, abortSoon](const QString& why) {
        // The first reason stays, so a timeout during the queued abort does not replace "response
        // too large".
        if (state->stopReason.isEmpty()) state->stopReason = why;
        abortSoon();
    };
    auto statusSeen = [state, reply, abortSoon]() -> bool {
        const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        // An unknown status is let through for now; if it is still 0 at the end, the finished
        // handler reports "no response".
        if (!status.isValid()) return true;
        state->result.status = status.toInt();
        if (state->result.status == 200) return true;
        if (!state->refusedStatus) abortSoon();
        state->refusedStatus = true;
        return false;
    };
    auto takeBody = [state, reply, stop] {
        if (!reply->isOpen()) return;
        // Read before the checks, so that data arriving after a stop is drained and dropped.
        const QByteArray chunk = reply->readAll();
        if (!state->stopReason.isEmpty() || state->refusedStatus) return;
        if (chunk.isEmpty()) return;
        state->received += chunk.size();
        // Checked before delivery, so the chunk that crosses the limit is not handed on. A body of
        // exactly the limit passes.
        if (state->received > state->options.maxBodyBytes) {
            stop(QStringLiteral("response too large"));
            return;
        }
        if (state->options.onChunk) {
            const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
            // -1 tells the callback that the server named no length.
            const qint64 announced = length.isValid() ? length.toLongLong() : -1;
            const QString error = state->options.onChunk(chunk, state->received, announced);
            if (!error.isEmpty()) stop(error);
        } else {
            state->result.body += chunk;
        }
    };

    // A limit firing stops the transfer from the event loop, not from inside its timer.
    const std::weak_ptr<GetState> weak = state;
    // The state owns the timers, so a strong reference in their callback would be a cycle that
    // keeps both alive.
    auto timedOut = [weak, abortSoon] {
        if (auto s = weak.lock(); s && s->stopReason.isEmpty()) s->stopReason = QStringLiteral("timed out");
        abortSoon();
    };
    SyncTimerFactory timers = state->options.timers ? state->options.timers : SyncTimerFactory(makeEventLoopTimer);
    state->stall = timers();
    state->deadline = timers();
    // Opening, the head and every pause inside the body: any progress starts the wait again.
    auto progressed = [weak, timedOut] {
        if (auto s = weak.lock(); s && s->stall) s->stall->start(s->options.stallTimeout, timedOut);
    };
    QObject::connect(reply, &QNetworkReply::downloadProgress, reply, progressed);
    QObject::connect(reply, &QNetworkReply::metaDataChanged, reply, [statusSeen, progressed] {
        progressed();
        statusSeen();
    });
    QObject::connect(reply, &QNetworkReply::readyRead, reply, [state, statusSeen, takeBody] {
        // A refused status still goes to takeBody, which empties the buffer without keeping
        // anything.
        if (state->refusedStatus || statusSeen()) takeBody();
    });
    QObject::connect(reply, &QNetworkReply::finished, reply, [state, reply, manager, statusSeen, takeBody] {
        // The timers go before the reply is deleted, since their callbacks hold its bare pointer.
        state->stall.reset();
        state->deadline.reset();
        // Reads what is left at the end. This may itself exceed a limit, so the stop reason is
        // examined only afterwards.
        if (!state->refusedStatus && state->stopReason.isEmpty() && statusSeen()) takeBody();
        HttpGetResult& r = state->result;
        // A stop reason takes the place of the cancel error that the abort causes. A refused
        // status such as 404 leaves the error empty, so callers must check the status too.
        if (!state->stopReason.isEmpty()) {
            r.error = state->stopReason;
        } else if (!state->refusedStatus) {
            if (reply->error() != QNetworkReply::NoError) r.error = reply->errorString();
            else if (r.status == 0) r.error = QStringLiteral("no response");
        }
        if (r.status != 200 || !r.error.isEmpty()) r.body.clear();
        complete(state);
        // Deletion is deferred because this handler runs inside the reply's own signal.
        reply->deleteLater();
        manager->deleteLater();
    });
    state->stall->start(state->options.stallTimeout, timedOut);
    state->deadline->start(state->options.totalTimeout, timedOut);
    return future;
}

} // namespace zp
