/*
 * Runs the pairing requests over HTTP and turns their outcomes into futures. Each public request
 * builds its address under the root, passes through send, and then judges the status in a
 * continuation. send itself fails only for a closed client, an oversized reply, a timeout or a
 * missing HTTP status; any other answer, a 404 or 500 included, comes back as a Reply. Since send
 * needs the manager, close ends its use for good.
 */
#include "core_sync/WebDavPairClient.h"

#include "core_sync/SyncTransport.h"
#include "core_sync/WebDavTransport.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPromise>
#include <QStringList>
#include <QTimer>

namespace zp {

namespace {

// 65536 bytes; the comparisons are strict, so a body of exactly that size is still accepted.
constexpr qint64 replyLimit = 64 << 10;
// Room in the read buffer past the limit, so that a reply over it shows as over it.
constexpr qint64 readSlack = 256 << 10;

// Statuses without a kind of their own stay protocol, among them 500 and the 3xx answers that
// arrive here because redirects are not followed. It never returns, so callers need nothing after
// it.
[[noreturn]] void statusFailed(const WebDavPairClient::Reply& reply) {
    SyncErrorKind kind = SyncErrorKind::protocol;
    if (reply.status == 401) kind = SyncErrorKind::unauthorized;
    else if (reply.status == 403) kind = SyncErrorKind::forbidden;
    else if (reply.status == 404) kind = SyncErrorKind::notFound;
    else if (reply.status == 507) kind = SyncErrorKind::insufficientStorage;
    throw SyncChannelException(kind, webDavKindText(kind), reply.status, reply.address.toStdString());
}

} // namespace

WebDavPairClient::WebDavPairClient(const std::string& rootUri, std::string user, std::optional<std::string> password,
                                   int timeoutMs)
    : user_(std::move(user)), password_(std::move(password)), timeoutMs_(timeoutMs),
      manager_(std::make_unique<QNetworkAccessManager>()) {
    root_ = webDavFolder(QUrl(QString::fromStdString(rootUri)));
    manager_->setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
}

WebDavPairClient::~WebDavPairClient() { close(); }

void WebDavPairClient::close() {
    if (!manager_) return;
    // Replies are children of their manager, which is how the running ones are found. Aborting
    // raises finished, whose handler completes the promise, so the waiting futures end before the
    // manager is given up.
    for (QNetworkReply* reply : manager_->findChildren<QNetworkReply*>()) reply->abort();
    // Later, not now: close may run inside one of the manager's own signals.
    manager_.release()->deleteLater();
}

// Takes a path in plain, unencoded form. With collection set, " /a b//c " becomes "a%20b/c/" under
// the root; an empty path gives the root itself. Dropping the leading slash matters, since
// resolving "/a" would start at the host instead of the root.
QUrl WebDavPairClient::addressOf(const std::string& path, bool collection) const {
    const QStringList parts = QString::fromStdString(path).trimmed().split('/', Qt::SkipEmptyParts);
    QStringList encoded;
    // Encoding part by part keeps the separators as slashes, while a colon inside a name is
    // encoded and cannot be taken for a URL scheme.
    for (const QString& part : parts) encoded << QString::fromLatin1(QUrl::toPercentEncoding(part));
    QString relative = encoded.join('/');
    if (collection && !relative.isEmpty()) relative += '/';
    // Resolving replaces whatever follows the last slash of the base path, so root_ has to end in
    // a slash to keep its own last folder.
    return root_.resolved(QUrl(relative, QUrl::StrictMode));
}

QFuture<WebDavPairClient::Reply> WebDavPairClient::send(const QByteArray& method, const QUrl& url,
                                                        const QByteArray& body, const QByteArray& contentType) {
    // Shared with the finished handler, which completes it long after send has returned.
    auto promise = std::make_shared<QPromise<Reply>>();
    promise->start();
    QFuture<Reply> future = promise->future();
    // This text ends up in replies and exception messages, so user and password are stripped from
    // it.
    const QString address = url.toString(QUrl::RemoveUserInfo);
    // After close the failure is delivered through the future, so callers handle it like any other
    // channel failure.
    if (!manager_) {
        promise->setException(std::make_exception_ptr(
            SyncChannelException(SyncErrorKind::unreachable, webDavKindText(SyncErrorKind::unreachable), std::nullopt,
                                 address.toStdString())));
        promise->finish();
        return future;
    }
    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    const std::string password = password_.value_or("");
    // With both empty, no authorization header is sent; a user "u" without a password is sent as
    // "u:" in Base64.
    if (!user_.empty() || !password.empty())
        request.setRawHeader("authorization",
                             "Basic " + QByteArray::fromStdString(user_ + ":" + password).toBase64());
    if (!contentType.isEmpty()) request.setHeader(QNetworkRequest::ContentTypeHeader, contentType);
    // A PUT of an empty file still has to state a length of 0.
    if (!body.isEmpty() || method == "PUT") request.setHeader(QNetworkRequest::ContentLengthHeader, body.size());
    QNetworkReply* reply = manager_->sendCustomRequest(request, method, body);
    // Pair files are a few hundred bytes; anything past the limit is cut off unread.
    reply->setReadBufferSize(replyLimit + readSlack);
    auto tooLarge = std::make_shared<bool>(false);
    const auto cutOff = [reply, tooLarge] {
        // The flag is set before abort, because abort raises finished at once and that handler
        // reads the flag to choose the error.
        if (*tooLarge) return;
        *tooLarge = true;
        reply->abort();
    };
    // Stops a reply by its declared length before the body arrives. A reply that declares none is
    // caught by the readyRead check below.
    QObject::connect(reply, &QNetworkReply::metaDataChanged, reply, [reply, cutOff] {
        bool known = false;
        const qint64 declared = reply->header(QNetworkRequest::ContentLengthHeader).toLongLong(&known);
        if (known && declared > replyLimit) cutOff();
    });
    // Progress signals are thinned out; every arrival of data raises readyRead.
    QObject::connect(reply, &QNetworkReply::readyRead, reply, [reply, cutOff] {
        // Nothing reads the body before finished, so the bytes available are all that have arrived
        // so far.
        if (reply->bytesAvailable() > replyLimit) cutOff();
    });

    // Opening, the reply head and every pause in the body each get the time limit.
    auto* deadline = new QTimer(reply);
    deadline->setSingleShot(true);
    // An abort alone shows up as a cancelled operation; this flag tells the finished handler that
    // the deadline caused it.
    auto timedOut = std::make_shared<bool>(false);
    QObject::connect(deadline, &QTimer::timeout, reply, [reply, timedOut] {
        *timedOut = true;
        reply->abort();
    });
    // start without an argument reuses the interval set by the first start below, so each sign of
    // progress grants the full time again. With 15000 ms, a reply sending a piece every 10 seconds
    // may take minutes in total.
    auto progress = [deadline] { deadline->start(); };
    QObject::connect(reply, &QNetworkReply::uploadProgress, deadline, progress);
    QObject::connect(reply, &QNetworkReply::downloadProgress, deadline, progress);
    QObject::connect(reply, &QNetworkReply::metaDataChanged, deadline, progress);
    deadline->start(timeoutMs_);
    // The causes set by this code are tested first, since an aborted reply may already have a
    // status. Without a status no HTTP answer came, which counts as unreachable.
    QObject::connect(reply, &QNetworkReply::finished, reply, [reply, promise, address, timedOut, tooLarge] {
        const QNetworkReply::NetworkError error = reply->error();
        const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        if (*tooLarge) {
            promise->setException(std::make_exception_ptr(SyncChannelException(
                SyncErrorKind::protocol, "服务器的响应超过 " + std::to_string(replyLimit) + " 字节上限，已中止读取",
                status.isValid() ? std::optional<int>(status.toInt()) : std::nullopt, address.toStdString())));
        } else if (*timedOut || error == QNetworkReply::TimeoutError) {
            promise->setException(std::make_exception_ptr(SyncChannelException(
                SyncErrorKind::timeout, webDavKindText(SyncErrorKind::timeout), std::nullopt, address.toStdString())));
        } else if (!status.isValid()) {
            promise->setException(std::make_exception_ptr(
                SyncChannelException(SyncErrorKind::unreachable, webDavKindText(SyncErrorKind::unreachable), std::nullopt,
                                     address.toStdString())));
        } else {
            promise->addResult(Reply{status.toInt(), reply->readAll(), address});
        }
        promise->finish();
        reply->deleteLater();
    });
    return future;
}

QFuture<void> WebDavPairClient::makeCollection(const std::string& path) {
    // A failure from send skips this continuation and passes on to the returned future unchanged,
    // as it does in put and getJson.
    return send("MKCOL", addressOf(path, true)).then([](const Reply& reply) {
        const int s = reply.status;
        if (s == 200 || s == 201 || s == 204 || s == 405) return;
        // MKCOL creates one level only, so for "a/b" the folder "a" must be made first.
        if (s == 409)
            throw SyncChannelException(SyncErrorKind::protocol, "创建目录失败：父目录缺失", 409,
                                       reply.address.toStdString());
        statusFailed(reply);
    });
}

QFuture<void> WebDavPairClient::put(const std::string& path, const QByteArray& body, const QByteArray& contentType) {
    return send("PUT", addressOf(path, false), body, contentType).then([](const Reply& reply) {
        const int s = reply.status;
        if (s == 200 || s == 201 || s == 204) return;
        statusFailed(reply);
    });
}

// An absent file is a normal answer and gives none, whereas an empty body, broken JSON or JSON
// that is not an object fails as protocol.
QFuture<std::optional<SyncJson>> WebDavPairClient::getJson(const std::string& path) {
    return send("GET", addressOf(path, false)).then([](const Reply& reply) -> std::optional<SyncJson> {
        const int s = reply.status;
        if (s == 404) return std::nullopt;
        if (s < 200 || s > 299) statusFailed(reply);
        auto protocol = [&](const char* message) {
            return SyncChannelException(SyncErrorKind::protocol, message, s, reply.address.toStdString());
        };
        if (reply.body.isEmpty()) throw protocol("服务器返回了空响应");
        SyncJson json;
        try {
            // The parser's own exception is translated so that callers see bad content as a
            // channel failure.
            json = parseSyncJson(std::string_view(reply.body.constData(), static_cast<std::size_t>(reply.body.size())));
        } catch (const SyncJsonFormatError&) {
            throw protocol("服务器返回的不是 JSON");
        }
        if (!json.is_object()) throw protocol("服务器返回的不是 JSON 对象");
        return json;
    });
}

} // namespace zp
