/*
 * Each exchange runs through post(), which settles one future per POST with the status and the
 * reply read as a JSON object. The callers build and, where needed, seal the body beforehand, then
 * turn that reply into their own result type in a continuation. A reply, the overall limit and the
 * connection limit compete to settle the future, and a shared flag lets the first one win. Errors
 * thrown while a request is being built come back through the returned future, so callers have one
 * failure path.
 */
#include "core_sync/SyncClient.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QPromise>
#include <QStringDecoder>
#include <QUrl>

namespace zp {

namespace {

const char* const syncPath = "/zenplot/sync";
// Serves both pair() and deliverWebDavSeed().
const char* const pairPath = "/zenplot/pair";

// With message "x" and status 404 this gives "SyncTransportException: x (status 404)"; without a
// status the bracket is left out.
std::string transportText(const std::string& message, const std::optional<int>& status) {
    std::string text = "SyncTransportException: " + message;
    if (status) text += " (status " + std::to_string(*status) + ")";
    return text;
}

// Anything the reply cannot be read as: not UTF-8 fails as a format error, not JSON as a
// transport failure with the status; JSON that is not an object reads as an empty one.
SyncJson replyObject(const QByteArray& bytes, const std::string& where, int status) {
    // Empty text is not JSON, so without this a reply with a bare status would fail to parse
    // instead of reaching the caller.
    if (bytes.isEmpty()) return SyncJson::object();
    // Stateless makes a sequence cut off at the end count as an error instead of waiting for more
    // bytes. Decoding happens only in the conversion to QString below, so hasError() means nothing
    // before it.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    (void)QString(utf8(bytes));
    if (utf8.hasError()) throw SyncJsonFormatError("reply from " + where + " is not valid UTF-8");
    SyncJson json;
    try {
        json = parseSyncJson(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
    } catch (const SyncJsonFormatError&) {
        throw SyncTransportException("reply from " + where + " was not JSON", status);
    }
    return json.is_object() ? json : SyncJson::object();
}

template <class T> QFuture<T> failed(std::exception_ptr error) { return QtFuture::makeExceptionalFuture<T>(error); }

} // namespace

// The base is built first and only reads message, so moving it into message_ afterwards is sound.
// message() stays without the prefix and status that what() carries.
SyncTransportException::SyncTransportException(std::string message, std::optional<int> status)
    : ZenPlotException(transportText(message, status)), message_(std::move(message)), status_(status) {}

SyncTimeoutException::SyncTimeoutException(std::string message)
    : ZenPlotException("SyncTimeoutException: " + message), message_(std::move(message)) {}

SyncClient::SyncClient(SyncTimerFactory timers) : timers_(std::move(timers)) {
    if (!timers_) timers_ = makeEventLoopTimer;
}

// Defined here because the header only forward-declares QNetworkAccessManager, and unique_ptr
// needs the complete type to delete it.
SyncClient::~SyncClient() = default;

// Created on first use, so the manager belongs to the thread that makes the first call; later
// calls must come from that thread too.
QNetworkAccessManager& SyncClient::network() {
    if (!network_) network_ = std::make_unique<QNetworkAccessManager>();
    return *network_;
}

QFuture<SyncClient::Reply> SyncClient::post(const std::string& host, int port, const std::string& path,
                                            const std::string& body,
                                            const std::map<std::string, std::string>& headers,
                                            std::chrono::milliseconds limit) {
    const std::string where = host + ":" + std::to_string(port);
    QUrl url;
    url.setScheme("http");
    url.setHost(QString::fromStdString(host));
    url.setPort(port);
    url.setPath(QString::fromStdString(path));
    QNetworkRequest request(url);
    // Our server never redirects; anything else answering here is not followed anywhere.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    for (const auto& [name, value] : headers)
        request.setRawHeader(QByteArray::fromStdString(name), QByteArray::fromStdString(value));
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArray("application/json"));

    // State of one POST. The finished handler holds the lasting strong reference, so this lives as
    // long as the reply object. A plain bool is enough for done because everything runs on one
    // event loop.
    struct Exchange {
        QPromise<Reply> promise;
        std::unique_ptr<SyncTimer> timer;
        std::unique_ptr<SyncTimer> connecting;
        bool done = false;
    };
    auto exchange = std::make_shared<Exchange>();
    exchange->promise.start();
    QFuture<Reply> future = exchange->promise.future();
    // QPointer turns null once the reply is deleted, which the timer callbacks check before
    // aborting.
    QPointer<QNetworkReply> reply = network().post(request, QByteArray::fromStdString(body));

    exchange->timer = timers_();
    // The exchange owns its timers, so a strong reference in their callbacks would form a cycle
    // and keep it alive forever.
    const std::weak_ptr<Exchange> weak = exchange;
    const std::string late = "POST " + path + " to " + where + " exceeded " + std::to_string(limit.count()) + " ms";
    exchange->timer->start(limit, [weak, reply, late] {
        auto ex = weak.lock();
        if (!ex || ex->done) return;
        // Set before abort(), which emits finished at once: the handler then sees done and leaves
        // the settled promise alone.
        ex->done = true;
        ex->promise.setException(std::make_exception_ptr(SyncTimeoutException(late)));
        ex->promise.finish();
        if (reply) reply->abort();
    });

    // A peer that does not take the connection fails as unreachable long before a 20-second
    // exchange would run out.
    if (limit > connectLimit) {
        // Pairing's 20000 ms gets this second timer. For sync's 5000 ms it would add nothing,
        // since the overall limit runs out just as soon.
        exchange->connecting = timers_();
        exchange->connecting->start(connectLimit, [weak, reply, where] {
            auto ex = weak.lock();
            if (!ex || ex->done) return;
            ex->done = true;
            ex->promise.setException(std::make_exception_ptr(SyncTransportException(
                "could not reach " + where + ": no connection within " + std::to_string(connectLimit.count()) +
                " ms")));
            ex->promise.finish();
            if (reply) reply->abort();
        });
        // A request that went out proves the connection stood, so only the overall limit counts
        // from here. The signal may repeat; resetting an empty pointer does nothing.
        QObject::connect(reply, &QNetworkReply::requestSent, reply, [weak] {
            if (auto ex = weak.lock()) ex->connecting.reset();
        });
    }

    QObject::connect(reply, &QNetworkReply::finished, reply, [exchange, reply, where] {
        // Deletion has to wait for the event loop, as the reply is still emitting this signal.
        reply->deleteLater();
        if (exchange->done) return;
        exchange->done = true;
        // An exception must not leave a Qt slot, so whatever is thrown here goes into the promise.
        try {
            // No status means no HTTP answer arrived. With one, even a 403 or 500 is a normal
            // Reply, and the caller judges it.
            const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
            if (!status.isValid()) {
                const QNetworkReply::NetworkError error = reply->error();
                const std::string text = reply->errorString().toStdString();
                // Codes below 200 are the socket's and the proxy's; the rest are HTTP's.
                if (error > QNetworkReply::NoError && error < QNetworkReply::ContentAccessDenied)
                    throw SyncTransportException("could not reach " + where + ": " + text);
                throw SyncTransportException("http failure talking to " + where + ": " + text);
            }
            const int code = status.toInt();
            exchange->promise.addResult(Reply{code, replyObject(reply->readAll(), where, code)});
        } catch (...) {
            exchange->promise.setException(std::current_exception());
        }
        exchange->promise.finish();
    });
    return future;
}

QFuture<SyncResult> SyncClient::sync(const SyncCursor& cursor, const std::string& deviceId, const std::string& host,
                                     const std::vector<SyncOp>& ops, int port, const Bytes& sessionKey) {
    try {
        SyncJson request = SyncRequest{1, cursor, ops}.toJson();
        if (!deviceId.empty()) request["deviceId"] = deviceId;
        // The signature below is taken over this exact encoded text, so the body must not change
        // between signing and posting.
        const std::string body = seal(sessionKey, bytesFromText(encodeSyncJson(request))).encode();
        const std::map<std::string, std::string> headers = {{"X-Zenplot-Nonce", randomNonceHex()},
                                                            {"X-Zenplot-Sig", signBody(sessionKey, body)}};
        return post(host, port, syncPath, body, headers, normalLimit).then(QtFuture::Launch::Sync, [](Reply reply) {
            // Replies travel in clear and unsigned.
            const SyncResponse response = SyncResponse::fromJson(reply.body);
            // Both must agree: a 403 whose body says ok still gives a result that is not ok.
            // Transport and timeout errors skip this continuation and reach the caller's future
            // unchanged.
            return SyncResult{reply.status == 200 && response.ok, response.cursor, std::nullopt, response.ops,
                              response.error};
        });
    } catch (...) {
        return failed<SyncResult>(std::current_exception());
    }
}

QFuture<PairResult> SyncClient::pair(const std::string& deviceId, const std::string& displayName,
                                     const std::string& host, const std::string& machineCode,
                                     const std::string& password, int port) {
    try {
        const PairRequest request{1, machineCode, password, deviceId, displayName, randomNonceHex()};
        // Ties the key continuation to the manager: it runs on the manager's thread and is dropped
        // if the manager is destroyed first.
        QObject* context = &network();
        return post(host, port, pairPath, encodeSyncJson(request.toJson()), {}, pairingLimit)
            .then(QtFuture::Launch::Sync,
                  [password, context](Reply reply) -> QFuture<PairResult> {
                      // Only the reply's "ok" decides, whatever the status.
                      const PairResponse response = PairResponse::fromJson(reply.body);
                      // A refusal is an ordinary result carrying an error code, whereas an
                      // unusable salt below fails the future.
                      if (!response.ok) {
                          PairResult refused;
                          refused.error = response.error.value_or("bad_request");
                          return QtFuture::makeReadyFuture(refused);
                      }
                      if (!response.salt || response.salt->empty())
                          throw SyncTransportException("pairing reply carried no salt", reply.status);
                      const std::optional<Bytes> salt = base64DecodeStrict(*response.salt);
                      if (!salt)
                          throw SyncTransportException("pairing reply carried a salt that is not base64",
                                                       reply.status);
                      // Derivation starts after the POST has settled, so pairingLimit does not
                      // cover it. It yields a future inside a future, which unwrap() flattens.
                      return deriveKey(password, *salt).then(context, [response](Bytes key) {
                          PairResult accepted;
                          accepted.ok = true;
                          accepted.deviceId = response.deviceId.value_or("");
                          accepted.machineCode = response.machineCode.value_or("");
                          accepted.salt = *response.salt;
                          try {
                              // Needs the key, so it must come before the key is moved into the
                              // result.
                              accepted.webDavSeed = openWebDavSeed(key, response.webdav);
                          } catch (...) {
                              // A seed that does not open is simply not offered.
                          }
                          accepted.key = std::move(key);
                          return accepted;
                      });
                  })
            .unwrap();
    } catch (...) {
        return failed<PairResult>(std::current_exception());
    }
}

QFuture<bool> SyncClient::deliverWebDavSeed(const std::string& deviceId, const std::string& host,
                                            const std::string& machineCode, int port, const WebDavSeed& seed,
                                            const Bytes& sessionKey) {
    if (seed.isEmpty()) return QtFuture::makeReadyFuture(false);
    try {
        const PairSeedDelivery delivery{deviceId, randomNonceHex(), machineCode, sealWebDavSeed(sessionKey, seed)};
        return post(host, port, pairPath, encodeSyncJson(delivery.toJson()), {}, pairingLimit)
            .then(QtFuture::Launch::Sync,
                  [](QFuture<Reply> done) {
                      // Taking the future rather than its value lets this run after a failure too:
                      // result() rethrows, and the catch makes it false. A cancelled future skips
                      // it, which onCanceled covers.
                      try {
                          const Reply reply = done.result();
                          // Only a JSON true counts; "ok": 1 or "ok": "true" gives false.
                          auto ok = reply.body.find("ok");
                          return reply.status == 200 && ok != reply.body.end() && ok->is_boolean() &&
                                 ok->get<bool>();
                      } catch (...) {
                          return false;
                      }
                  })
            .onCanceled([] { return false; });
    } catch (...) {
        return QtFuture::makeReadyFuture(false);
    }
}

} // namespace zp
