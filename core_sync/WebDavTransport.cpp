/*
 * Exchanges sealed batches of operations between two devices through folders on a WebDAV server. A
 * sync run makes its folders, puts new batches into its outbox, copies the peer's batches into its
 * inbox, reads those in number order and publishes how far it got in device.json. The requests go
 * through one coroutine, send, which sets the limits on time and size and turns lost replies into
 * exceptions. The transport remembers one set of credentials, one waiting request and one
 * unconfirmed inbox mark, so operations must not overlap. After a run has been applied,
 * exchangeApplied must be called to store that mark.
 */
#include "core_sync/WebDavTransport.h"

#include "core_sync/AsyncTask.h"
#include "core_sync/SyncCrypto.h"
#include "core_sync/SyncStateRows.h"
#include "core_sync/SyncValues.h"
#include "core_domain/Clock.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QStringDecoder>
#include <QTimer>
#include <QXmlStreamReader>
#include <QtDebug>

#include <algorithm>
#include <charconv>
#include <map>
#include <regex>
#include <set>
#include <tuple>

namespace zp {

namespace {

constexpr const char* peersPath = "zenplot/v1/peers";
constexpr const char* batchSuffix = ".zenops";
constexpr std::size_t opsPerBatch = 500;

const char* propfindBody = "<?xml version=\"1.0\" encoding=\"utf-8\"?><d:propfind xmlns:d=\"DAV:\"><d:prop>"
                           "<d:resourcetype/><d:getcontentlength/></d:prop></d:propfind>";

std::string text(const QString& s) { return s.toStdString(); }
std::string text(const QUrl& url) { return url.toString(QUrl::FullyEncoded).toStdString(); }

// Returns a reference to one of its arguments, so a result that may be a temporary has to be
// copied within the same statement. Equal cursors give the first.
const SyncCursor& later(const SyncCursor& a, const SyncCursor& b) { return isBefore(a, b) ? b : a; }

SyncErrorKind kindOfStatus(int status) {
    switch (status) {
    case 401: return SyncErrorKind::unauthorized;
    case 403: return SyncErrorKind::forbidden;
    case 404: return SyncErrorKind::notFound;
    case 507: return SyncErrorKind::insufficientStorage;
    default: return SyncErrorKind::protocol;
    }
}

SyncChannelException protocolError(std::string message, std::optional<int> status = std::nullopt,
                                    std::optional<std::string> address = std::nullopt) {
    return SyncChannelException(SyncErrorKind::protocol, std::move(message), status, std::move(address));
}

struct Reply {
    // Stays 0 when the reply ended without an HTTP status.
    int status = 0;
    QUrl url;
    QByteArray body;
    // The body went past what the request may carry and was cut off unread.
    bool tooLarge = false;
};

// What each kind of reply may carry: a batch up to its own limit, a listing of a very full
// folder, a device file, and the few bytes that answer a write.
constexpr qint64 listingReplyLimit = 16 << 20;
constexpr qint64 smallReplyLimit = 64 << 10;
// Room in the read buffer past a limit, so that a reply over it shows as over it instead of
// stalling at a full buffer.
constexpr qint64 readSlack = 256 << 10;

// Waits for one reply; each phase (opening and writing the request, the reply head, the body)
// gets the limit anew.
struct ReplyWait {
    QNetworkReply* reply;
    std::chrono::milliseconds limit;
    bool timedOut = false;

    // A reply that has already finished does not raise finished again, so suspending on it would
    // wait forever.
    bool await_ready() const { return reply->isFinished(); }
    void await_suspend(std::coroutine_handle<> waiting) {
        // Owned by the reply, so resuming (which may end this frame) never deletes a timer
        // inside its own signal.
        auto* timer = new QTimer(reply);
        timer->setSingleShot(true);
        QObject::connect(timer, &QTimer::timeout, reply, [this] {
            // Set before the abort, because aborting raises finished and resumes the waiting
            // coroutine at once, which then reads this flag. Nothing after the abort may touch
            // this object, since the frame that holds it may be gone.
            timedOut = true;
            reply->abort();
        });
        // With a limit of 15000 ms, a head that comes after 14 seconds still leaves the body a
        // fresh 15 seconds. Arriving body data does not restart the timer, so the body has to be
        // complete within one limit after the head.
        const auto nextPhase = [timer, limit = limit] { timer->start(limit); };
        QObject::connect(reply, &QNetworkReply::uploadProgress, timer, nextPhase);
        QObject::connect(reply, &QNetworkReply::requestSent, timer, nextPhase);
        QObject::connect(reply, &QNetworkReply::metaDataChanged, timer, nextPhase);
        // Captures values and not this, as resuming may destroy the frame that holds the awaiter.
        // It is single-shot because resuming a coroutine a second time is undefined behaviour, and
        // the resume comes last for the same reason as the abort above.
        QObject::connect(
            reply, &QNetworkReply::finished, timer,
            [timer, waiting] {
                timer->stop();
                waiting.resume();
            },
            Qt::SingleShotConnection);
        timer->start(limit);
    }
    void await_resume() const {}
};

// Fills up to six digits and cuts nothing: 42 becomes 000042, while 1234567 keeps its seven
// digits.
std::string padded(std::int64_t number) {
    std::string digits = std::to_string(number);
    if (digits.size() < 6) digits.insert(0, 6 - digits.size(), '0');
    return digits;
}

// An element without a namespace is taken as a DAV one and letter case is ignored, so loosely
// written listings can still be read.
bool isDavElement(const QXmlStreamReader& xml, const char* name) {
    const auto ns = xml.namespaceUri();
    return (ns.isEmpty() || ns.compare(QLatin1String("DAV:"), Qt::CaseInsensitive) == 0) &&
           xml.name().compare(QLatin1String(name), Qt::CaseInsensitive) == 0;
}

// Takes the last path segment of a full address or a bare path: "/dav/peers/AB%20C/" gives "AB C".
// Splitting comes before decoding, so an encoded slash does not cut a name in two. The decoded
// name can therefore hold a slash, and callers check its form before they build a path from it.
std::string hrefName(const QString& href) {
    const QUrl parsed(href, QUrl::StrictMode);
    QString path = href;
    if (parsed.isValid() && !parsed.path(QUrl::FullyEncoded).isEmpty()) path = parsed.path(QUrl::FullyEncoded);
    const QStringList segments = path.split('/', Qt::SkipEmptyParts);
    if (segments.isEmpty()) return "";
    return text(QUrl::fromPercentEncoding(segments.last().toUtf8()));
}

std::optional<QString> strictUtf8(const QByteArray& bytes) {
    // Stateless makes a sequence cut off at the end count as an error too. QString::fromUtf8 would
    // put replacement characters in place of bad bytes and hide the damage.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString decoded = decoder(bytes);
    if (decoder.hasError()) return std::nullopt;
    return decoded;
}

SyncJson deviceFile(const std::string& deviceId, const std::string& machineCode,
                    const std::optional<SyncCursor>& cursor) {
    SyncJson file = SyncJson::object();
    file["deviceId"] = deviceId;
    file["machineCode"] = machineCode;
    file["displayName"] = "";
    file["protocolVersion"] = 1;
    file["spoolVersion"] = 1;
    // Written as "42|device", the form readDevicePullCursor takes apart. A cursor that has not
    // moved past 0 is left out, which readers take as no cursor.
    if (cursor && cursor->lamport > 0) file["pullCursor"] = std::to_string(cursor->lamport) + "|" + cursor->deviceId;
    file["updatedAt"] = nowMillis();
    return file;
}

// Text that is not JSON and JSON that is not an object both give none, so a damaged device file
// reads like one without a cursor.
std::optional<SyncJson> jsonObjectOf(const QByteArray& body) {
    try {
        SyncJson json = parseSyncJson(text(QString::fromUtf8(body)));
        if (json.is_object()) return json;
    } catch (const SyncJsonFormatError&) {
    }
    return std::nullopt;
}

} // namespace

// Letters, digits, "_" and "-" need no percent-encoding, and without dots or slashes a code can
// neither climb out of its folder nor add a level to the path.
bool isWebDavPathSegment(const std::string& s) {
    static const std::regex pattern("^[A-Za-z0-9_-]{1,64}$");
    return std::regex_match(s, pattern);
}

std::string webDavKindText(SyncErrorKind kind) {
    switch (kind) {
    case SyncErrorKind::unauthorized: return "账号或口令不对";
    case SyncErrorKind::forbidden: return "这个账号没有写权限";
    case SyncErrorKind::notFound: return "服务器上没有这个目录";
    case SyncErrorKind::insufficientStorage: return "服务器空间不够";
    case SyncErrorKind::timeout: return "服务器响应太慢";
    case SyncErrorKind::unreachable: return "连不上服务器";
    // Leaves the switch for the general text below, as does a value that has no case here.
    case SyncErrorKind::protocol: break;
    }
    return "服务器返回了无法识别的响应";
}

// Walks the XML once and makes one entry for each response element that has an href. In a usual
// listing multistatus is depth 1, response depth 2 and href depth 3; responseDepth is -1 outside a
// response. With Depth 1 the folder itself is among the entries, so callers have to filter by name
// or kind.
std::vector<WebDavListingEntry> parseWebDavListing(const QByteArray& body) {
    std::vector<WebDavListingEntry> entries;
    QXmlStreamReader xml(body);
    int responseDepth = -1, depth = 0;
    bool hrefSeen = false, inHref = false, collection = false;
    QString href;
    while (!xml.atEnd()) {
        switch (xml.readNext()) {
        case QXmlStreamReader::StartElement:
            ++depth;
            if (responseDepth < 0 && isDavElement(xml, "response")) {
                responseDepth = depth;
                hrefSeen = collection = false;
                href.clear();
            } else if (responseDepth >= 0 && !hrefSeen && isDavElement(xml, "href")) {
                inHref = true;
            } else if (responseDepth >= 0 && isDavElement(xml, "collection")) {
                collection = true;
            }
            break;
        case QXmlStreamReader::Characters:
            if (inHref) href += xml.text();
            break;
        case QXmlStreamReader::EndElement:
            if (inHref) {
                inHref = false;
                hrefSeen = true;
            }
            // Compared before the depth is lowered, so that the end tag sees the same number as
            // its start tag did.
            if (depth == responseDepth) {
                responseDepth = -1;
                if (hrefSeen) entries.push_back({hrefName(href.trimmed()), collection});
            }
            --depth;
            break;
        default: break;
        }
    }
    // XML that breaks off also ends the loop. Without this check the entries read so far would
    // pass for the whole folder.
    if (xml.hasError()) throw protocolError(webDavKindText(SyncErrorKind::protocol) + "：" + text(xml.errorString()));
    return entries;
}

// "42|abc" gives lamport 42 and device abc. Text without a bar, with nothing before it, or with a
// number below 1 gives the empty cursor. The cut is made at the first bar, so a device id may hold
// more of them.
SyncCursor readDevicePullCursor(const SyncJson& value) {
    if (!value.is_string()) return {};
    const std::string s = value.get<std::string>();
    const auto bar = s.find('|');
    if (bar == std::string::npos || bar == 0) return {};
    const auto lamport = parseInt(std::string_view(s).substr(0, bar));
    if (!lamport || *lamport < 1) return {};
    return {*lamport, s.substr(bar + 1)};
}

QUrl webDavFolder(const QUrl& root) {
    // A query or fragment never belongs to the folder: appending "/" to the whole text would
    // put it into the query, and resolving against that drops the last path segment.
    QUrl base = root.adjusted(QUrl::RemoveQuery | QUrl::RemoveFragment);
    const QString path = base.path(QUrl::FullyEncoded);
    // Resolving "zenplot" against "/dav" gives "/zenplot", but against "/dav/" it gives
    // "/dav/zenplot". An empty path becomes "/".
    if (!path.endsWith('/')) base.setPath(path + '/', QUrl::StrictMode);
    return base;
}

QUrl webDavAddress(const QUrl& root, const std::string& path, bool collection) {
    const QUrl base = webDavFolder(root);
    const QString trimmed = QString::fromStdString(path).trimmed();
    if (trimmed.isEmpty()) return base;
    QStringList encoded;
    for (const QString& segment : trimmed.split('/', Qt::SkipEmptyParts)) {
        // Percent-encoding leaves dots as they are, so resolving "../x" against "/dav/" would give
        // "/x", outside the root folder.
        if (segment == "." || segment == ".." || segment.contains('\\'))
            throw protocolError("路径段越界：拒绝把 `..`、`.` 或含反斜杠的段拼进 WebDAV 地址");
        encoded << QString::fromLatin1(QUrl::toPercentEncoding(segment));
    }
    QString relative = encoded.join('/');
    // Servers often answer a folder address without the final slash with a redirect, which send
    // refuses.
    if (collection) relative += '/';
    return base.resolved(QUrl(relative, QUrl::StrictMode));
}

std::string webDavBatchName(std::int64_t number) { return padded(number) + batchSuffix; }

// Reads back what webDavBatchName writes: "000042.zenops" gives 42. A bare suffix, other
// characters before it and the number 0 give none. So does "000042.zenops.part", which keeps
// unfinished uploads out of the batch lists.
std::optional<std::int64_t> webDavBatchNumber(const std::string& name) {
    const std::string_view suffix = batchSuffix;
    if (name.size() <= suffix.size() || !name.ends_with(suffix)) return std::nullopt;
    const std::string_view digits = std::string_view(name).substr(0, name.size() - suffix.size());
    if (!std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; })) return std::nullopt;
    auto n = parseInt(digits);
    if (!n || *n < 1) return std::nullopt;
    return n;
}

// Both functions keep a reference to the database, so it must outlive the returned state. The
// device id is moved into the writer and goes along with each write.
WebDavLocalState webDavLocalState(Database& db, std::string peerId, std::string deviceId) {
    return {std::move(peerId), [&db](const std::string& key) { return readSyncState(db, key); },
            [&db, deviceId = std::move(deviceId)](const std::string& key, const std::string& value) {
                writeSyncState(db, key, value, deviceId);
            }};
}

// ---------------------------------------------------------------------------------------

struct WebDavTransport::Impl {
    std::function<std::optional<WebDavCredentials>()> credentials;
    std::string deviceId, ownCode, peerCode;
    QUrl root;
    // Empty for a transport made by withoutKey; sync refuses to run then.
    Bytes key;
    std::chrono::milliseconds limit{15000};
    // Becomes null by itself when a manager set from outside is destroyed, and network() then
    // makes an own one.
    QPointer<QNetworkAccessManager> manager;
    std::unique_ptr<QNetworkAccessManager> ownManager;
    std::optional<WebDavLocalState> state;
    bool closed = false;
    // Turned off by the first MOVE the server does not support and not turned on again for the
    // life of this transport.
    bool moveSupported = true;
    // The outer optional says whether an operation is holding credentials; the inner one is none
    // when the callback had none to give.
    std::optional<std::optional<WebDavCredentials>> held;
    // Remembers the latest request only, which is the one close() can abort.
    QPointer<QNetworkReply> pending;
    std::optional<std::int64_t> inboxReadTo; // marked once the engine has applied the run

    using Headers = std::vector<std::pair<QByteArray, QByteArray>>;

    // Holds the credentials for one operation and forgets them at its end, failed or not.
    struct HeldCredentials {
        Impl& impl;
        explicit HeldCredentials(Impl& i) : impl(i) {
            impl.held = impl.credentials ? impl.credentials() : std::nullopt;
        }
        ~HeldCredentials() { impl.held.reset(); }
    };

    // For own code A and peer code B the outbox is peers/A/out/B, and the peer's outbox for this
    // device is peers/B/out/A. Batches and device files are written below the own folder; the
    // peer's folder is just read.
    std::string ownFolder() const { return std::string(peersPath) + "/" + ownCode; }
    std::string outbox() const { return ownFolder() + "/out/" + peerCode; }
    std::string inbox() const { return ownFolder() + "/in/" + peerCode; }
    std::string peerOutbox() const { return std::string(peersPath) + "/" + peerCode + "/out/" + ownCode; }

    QUrl address(const std::string& path, bool collection) const { return webDavAddress(root, path, collection); }

    // Makes a manager on first use, so one set from outside before the first request is used
    // instead.
    QNetworkAccessManager& network() {
        if (!manager) {
            ownManager = std::make_unique<QNetworkAccessManager>();
            ownManager->setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
            manager = ownManager.get();
        }
        return *manager;
    }

    // Runs one request and returns whatever HTTP status came, errors such as 404 included, for the
    // caller to judge. It throws when the transport is closed, time runs out, the answer is lost
    // or the server redirects. The arguments are taken by value because the coroutine goes on
    // after the caller's own values may be gone.
    Task<Reply> send(QByteArray method, QUrl url, Headers headers = {}, std::optional<QByteArray> body = {},
                     qint64 replyLimit = smallReplyLimit) {
        if (closed) throw protocolError("传输已关闭", std::nullopt, text(url));
        // During a held operation the callback is not asked again, so a run cannot change accounts
        // halfway. Listing peers is a single request and holds nothing, so it asks here.
        const std::optional<WebDavCredentials> creds = held ? *held : (credentials ? credentials() : std::nullopt);
        QNetworkRequest request(url);
        // Set on the request as well, because a manager given from outside may have another
        // policy.
        request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
        request.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);
        request.setRawHeader("user-agent", "zenplot-sync/1");
        if (creds)
            request.setRawHeader("authorization",
                                 "Basic " + QByteArray::fromStdString(creds->user + ":" + creds->password).toBase64());
        for (const auto& [name, value] : headers) request.setRawHeader(name, value);
        QNetworkReply* reply = nullptr;
        if (method == "GET") reply = network().get(request);
        else if (method == "PUT") reply = network().put(request, body.value_or(QByteArray()));
        else if (body) reply = network().sendCustomRequest(request, method, *body);
        else reply = network().sendCustomRequest(request, method);
        pending = reply;
        // Qt stops reading once its buffer is full, so even a reply that outruns the checks
        // below never holds much more than the limit in memory.
        reply->setReadBufferSize(replyLimit + readSlack);
        // Qt's HTTP thread learns the size only from a signal of the started request, and a
        // request with a body starts later, from the event loop: say it again once it has. Its
        // body goes out only after this has reached that thread, so no answer is read unlimited.
        QMetaObject::invokeMethod(
            reply, [reply, size = replyLimit + readSlack] { reply->setReadBufferSize(size); }, Qt::QueuedConnection);
        // Shared with the signal handlers, which live as long as the reply and so may outlive this
        // frame.
        auto tooLarge = std::make_shared<bool>(false);
        const auto cutOff = [reply, tooLarge] {
            // Keeps a second signal from aborting again. The flag is set before the abort because
            // the coroutine resumes inside it and reads the flag.
            if (*tooLarge) return;
            *tooLarge = true;
            reply->abort();
        };
        QObject::connect(reply, &QNetworkReply::metaDataChanged, reply, [reply, replyLimit, cutOff] {
            bool known = false;
            // Stops a reply by its declared length before the body is read. One without a declared
            // length is left to the readyRead check.
            const qint64 declared = reply->header(QNetworkRequest::ContentLengthHeader).toLongLong(&known);
            if (known && declared > replyLimit) cutOff();
        });
        // Progress signals are thinned out; every arrival of data raises readyRead.
        QObject::connect(reply, &QNetworkReply::readyRead, reply, [reply, replyLimit, cutOff] {
            // Nothing is read before the reply ends, so this counts the whole body so far. With a
            // limit of 65536 bytes, exactly 65536 pass and one more is cut off.
            if (reply->bytesAvailable() > replyLimit) cutOff();
        });
        ReplyWait wait{reply, limit};
        co_await wait;
        pending.clear();
        // The coroutine may be running inside a signal of this reply, so deleting it directly
        // would pull the object out from under its own call.
        reply->deleteLater();
        const QVariant statusAttribute = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        Reply result{statusAttribute.isValid() ? statusAttribute.toInt() : 0, url, QByteArray(), *tooLarge};
        // An aborted reply is closed and can no longer be read.
        if (!result.tooLarge && reply->isOpen()) result.body = reply->readAll();
        // The checks stand in this order because an abort also leaves a network error on the
        // reply. If the lost check came first, a timeout, a close and an oversized reply would all
        // be reported as an unreachable server.
        if (wait.timedOut) throw SyncChannelException(SyncErrorKind::timeout, "服务器响应太慢", std::nullopt, text(url));
        if (closed) throw protocolError("传输已关闭", std::nullopt, text(url));
        if (result.tooLarge) co_return result;
        // A socket or HTTP failure loses the answer even after its status came: a cut-off body
        // must never pass as a whole one.
        const QNetworkReply::NetworkError error = reply->error();
        // Errors below ContentAccessDenied come from the connection or a proxy. A 404 gives
        // ContentNotFoundError, which lies past that range, so it returns with its status.
        const bool lost = (error > QNetworkReply::NoError && error < QNetworkReply::ContentAccessDenied) ||
                          error == QNetworkReply::ProtocolFailure ||
                          (error != QNetworkReply::NoError && result.status == 0);
        if (lost)
            throw SyncChannelException(SyncErrorKind::unreachable, "连不上服务器", std::nullopt, text(url));
        // Under the manual policy a redirect arrives as an ordinary reply, and without this check
        // callers would see it as a status they do not expect.
        if (result.status >= 300 && result.status <= 399)
            throw protocolError("服务器返回重定向 " + std::to_string(result.status) + "，拒绝把凭据带到其它地址",
                                result.status, text(url));
        co_return result;
    }

    static std::string label(const char* method, const QUrl& url) { return std::string(method) + " " + text(url.path()); }

    // Names the small limit when a reply was too large, so callers that allow more must call
    // refuseTooLarge with their own limit first. An empty list of accepted codes always throws.
    static void expect(const Reply& reply, std::initializer_list<int> accepted, const std::string& label) {
        refuseTooLarge(reply, smallReplyLimit, label);
        if (std::find(accepted.begin(), accepted.end(), reply.status) != accepted.end()) return;
        const SyncErrorKind kind = kindOfStatus(reply.status);
        throw SyncChannelException(kind,
                                   label + " 失败：HTTP " + std::to_string(reply.status) + "（" + webDavKindText(kind) +
                                       "）",
                                   reply.status, text(reply.url));
    }

    static void refuseTooLarge(const Reply& reply, qint64 replyLimit, const std::string& label) {
        if (!reply.tooLarge) return;
        throw protocolError(label + " 的响应超过 " + std::to_string(replyLimit) + " 字节上限，已中止读取",
                            reply.status == 0 ? std::nullopt : std::optional<int>(reply.status), text(reply.url));
    }

    Task<QByteArray> get(std::string path, qint64 replyLimit = smallReplyLimit) {
        Reply reply = co_await send(QByteArray("GET"), address(path, false), {}, {}, replyLimit);
        refuseTooLarge(reply, replyLimit, label("GET", reply.url));
        expect(reply, {200}, label("GET", reply.url));
        co_return reply.body;
    }

    // A 404 alone counts as absent. Other failures throw, so a refused login is not mistaken for a
    // missing file.
    Task<std::optional<QByteArray>> getOrNone(std::string path, qint64 replyLimit = smallReplyLimit) {
        Reply reply = co_await send(QByteArray("GET"), address(path, false), {}, {}, replyLimit);
        refuseTooLarge(reply, replyLimit, label("GET", reply.url));
        if (reply.status == 404) co_return std::nullopt;
        expect(reply, {200}, label("GET", reply.url));
        co_return reply.body;
    }

    // A batch file; none when it holds more than any batch may, so the caller sets it aside
    // without having read it.
    Task<std::optional<QByteArray>> getBatch(std::string path) {
        Reply reply = co_await send(QByteArray("GET"), address(path, false), {}, {}, batchByteLimit);
        if (reply.tooLarge) co_return std::nullopt;
        expect(reply, {200}, label("GET", reply.url));
        co_return reply.body;
    }

    Task<Unit> put(std::string path, QByteArray bytes) {
        Reply reply = co_await send(QByteArray("PUT"), address(path, false), Headers{}, std::move(bytes));
        expect(reply, {200, 201, 204}, label("PUT", reply.url));
        co_return Unit{};
    }

    Task<Unit> makeCollection(std::string path) {
        Reply reply = co_await send(QByteArray("MKCOL"), address(path, true));
        // A 405 to MKCOL means that the address already exists, so making the folders again on
        // each run does no harm.
        if (reply.status == 200 || reply.status == 201 || reply.status == 204 || reply.status == 405) co_return Unit{};
        if (reply.status == 409) throw protocolError("创建目录失败：父目录缺失", 409, text(reply.url));
        // Nothing is accepted here, so this throws for whatever status is left.
        expect(reply, {}, label("MKCOL", reply.url));
        co_return Unit{};
    }

    // missingIsEmpty is for folders that another device or an earlier hello makes and that may not
    // exist yet. The own inbox and outbox are made at the start of a run, so a 404 for them is an
    // error.
    Task<std::vector<WebDavListingEntry>> propfind(std::string path, bool missingIsEmpty) {
        Headers headers;
        headers.emplace_back(QByteArray("Depth"), QByteArray("1"));
        headers.emplace_back(QByteArray("Content-Type"), QByteArray("application/xml; charset=utf-8"));
        Reply reply = co_await send(QByteArray("PROPFIND"), address(path, true), std::move(headers), QByteArray(propfindBody),
                                    listingReplyLimit);
        refuseTooLarge(reply, listingReplyLimit, label("PROPFIND", reply.url));
        if (reply.status == 404 && missingIsEmpty) co_return std::vector<WebDavListingEntry>{};
        if (reply.status == 405 || reply.status == 501)
            throw protocolError("服务器不支持 PROPFIND，无法列举目录", reply.status, text(reply.url));
        expect(reply, {200, 207}, label("PROPFIND", reply.url));
        try {
            co_return parseWebDavListing(reply.body);
        } catch (const SyncChannelException& e) {
            // The parser knows neither status nor address, so its error is raised again with both.
            throw protocolError(e.message(), reply.status, text(reply.url));
        }
    }

    // A file already gone (404) and a server that does not allow deleting (405) are accepted. A
    // leftover ".part" file is harmless, since webDavBatchNumber does not take it for a batch.
    Task<Unit> deleteQuietly(std::string path) {
        Reply reply = co_await send(QByteArray("DELETE"), address(path, false));
        if (reply.status != 404 && reply.status != 405) expect(reply, {200, 202, 204}, label("DELETE", reply.url));
        co_return Unit{};
    }

    Task<Unit> makeOwnFolders() {
        // Parents come before children, because MKCOL does not make missing parents and answers
        // 409.
        const std::vector<std::string> paths = {"zenplot", "zenplot/v1", peersPath, ownFolder(), ownFolder() + "/out",
                                                ownFolder() + "/in", ownFolder() + "/pair"};
        for (const std::string& path : paths)
            co_await makeCollection(path);
        co_return Unit{};
    }

    // Runs in two ways: hello keeps the cursor that is already published, while a sync run
    // replaces it with its own. Without keepPublished, a hello would overwrite the file with one
    // that has no cursor.
    Task<Unit> publishDeviceFile(std::optional<SyncCursor> cursor, bool keepPublished) {
        const std::string path = ownFolder() + "/device.json";
        if (keepPublished) {
            // In this mode a cursor passed in is dropped, and just the published one counts.
            cursor.reset();
            std::optional<QByteArray> existing = co_await getOrNone(path);
            if (existing)
                if (auto json = jsonObjectOf(*existing); json && json->contains("pullCursor")) {
                    const SyncCursor published = readDevicePullCursor((*json)["pullCursor"]);
                    if (published.lamport >= 1) cursor = published;
                }
        }
        const QByteArray written = QByteArray::fromStdString(encodeSyncJson(deviceFile(deviceId, ownCode, cursor)));
        co_await put(path, written);
        const QByteArray readBack = co_await get(path);
        // A successful PUT does not prove that the server kept these exact bytes, so the file is
        // compared with what was sent.
        if (readBack != written)
            throw protocolError("device.json 读回与写入不一致（写入 " + std::to_string(written.size()) + " 字节，读回 " +
                                    std::to_string(readBack.size()) + " 字节）",
                                std::nullopt, text(address(path, false)));
        co_return Unit{};
    }

    // The peer's cursor counts only when it is about this device: one file serves all its peers.
    Task<SyncCursor> readPeerCursor() {
        // An absent or damaged file gives the empty cursor instead of failing the run; other HTTP
        // errors still fail it.
        std::optional<QByteArray> body = co_await getOrNone(std::string(peersPath) + "/" + peerCode + "/device.json");
        if (!body) co_return SyncCursor{};
        const std::optional<SyncJson> json = jsonObjectOf(*body);
        if (!json || !json->contains("pullCursor")) co_return SyncCursor{};
        const SyncCursor cursor = readDevicePullCursor((*json)["pullCursor"]);
        co_return cursor.deviceId == deviceId ? cursor : SyncCursor{};
    }

    Task<HelloResult> runHello() {
        HeldCredentials hold(*this);
        // The folders come first, as the device file is put into one of them.
        co_await makeOwnFolders();
        co_await publishDeviceFile(std::nullopt, true);
        co_return HelloResult{};
    }

    // Returns the folder names as spelled on the server. Names with the same normalized code count
    // once, and the first one listed stays. The own folder is not left out, so callers may find
    // this device in the result.
    Task<std::vector<std::string>> runListPeers() {
        std::vector<WebDavListingEntry> entries = co_await propfind(peersPath, true);
        std::map<std::string, std::string> byCode;
        for (const auto& entry : entries) {
            if (!entry.collection) continue;
            const std::string name = text(QString::fromStdString(entry.name).trimmed());
            if (!isWebDavPathSegment(name)) continue;
            const std::string code = normalizeMachineCode(name);
            if (code.size() == 16) byCode.emplace(code, name);
        }
        std::vector<std::string> names;
        for (const auto& [code, name] : byCode) names.push_back(name);
        // The map is ordered by normalized code, which need not be the order of the names.
        std::sort(names.begin(), names.end());
        co_return names;
    }

    // ---- sealing and putting batches ----

    void seal(const SyncRequest& request, std::vector<QByteArray>& bodies) const {
        // Seals the request and, when the result is too large, halves its operations and tries
        // again with each half. Five operations become two and three; their order and the cursor
        // stay the same in both parts.
        const std::string plain = encodeSyncJson(request.toJson());
        const std::string sealed = zp::seal(key, bytesFromText(plain)).encode();
        const auto size = static_cast<std::int64_t>(sealed.size());
        // Measures the sealed text, because that is what gets transferred. getBatch reads with the
        // same limit, so a batch of exactly that size passes on both sides.
        if (size <= batchByteLimit) {
            bodies.push_back(QByteArray::fromStdString(sealed));
            return;
        }
        // A single operation cannot be split further, and halving it would recurse forever.
        if (request.ops.size() < 2)
            throw protocolError("单条记录超过 4 MiB 上限（密文 " + std::to_string(size) + " 字节，上限 " +
                                    std::to_string(batchByteLimit) + " 字节）",
                                std::nullopt, text(root));
        const auto half = static_cast<std::ptrdiff_t>(request.ops.size() / 2);
        seal({request.v, request.cursor, {request.ops.begin(), request.ops.begin() + half}}, bodies);
        seal({request.v, request.cursor, {request.ops.begin() + half, request.ops.end()}}, bodies);
    }

    // Uploads under a temporary name and then renames, so that a broken upload does not show up as
    // a batch. Without MOVE the batch is put directly under its final name, and the temporary file
    // is deleted after that has worked.
    Task<Unit> putBatch(std::string finalPath, QByteArray bytes) {
        const std::string temporary = finalPath + ".part";
        co_await put(temporary, bytes);
        if (moveSupported) {
            const QUrl from = address(temporary, false);
            Headers headers;
            headers.emplace_back(QByteArray("Destination"), address(finalPath, false).toString(QUrl::FullyEncoded).toUtf8());
            // Makes the server answer 412 instead of replacing a batch that is already there.
            headers.emplace_back(QByteArray("Overwrite"), QByteArray("F"));
            Reply reply = co_await send(QByteArray("MOVE"), from, std::move(headers));
            if (reply.status == 412) {
                co_await resolveExisting(finalPath, temporary, bytes);
                co_return Unit{};
            }
            // Statuses other than 405 and 501 end here, as success or as an exception. Those two
            // mean that MOVE is not available and lead to the direct upload.
            if (reply.status != 405 && reply.status != 501) {
                expect(reply, {200, 201, 204}, label("MOVE", from));
                co_return Unit{};
            }
            moveSupported = false;
        }
        co_await put(finalPath, bytes);
        co_await deleteQuietly(temporary);
        co_return Unit{};
    }

    Task<Unit> resolveExisting(std::string finalPath, std::string temporary, QByteArray bytes) {
        const std::string name = finalPath.substr(finalPath.rfind('/') + 1);
        std::optional<QByteArray> existing = co_await getOrNone(finalPath, batchByteLimit);
        if (!existing)
            throw protocolError("批次 " + name + " 报冲突，但回读不到目标文件，无法确认是否已写入", 412,
                                text(address(finalPath, false)));
        // Equal bytes mean that the batch is already in place, so only the temporary file is left
        // to remove. Different bytes mean that another batch has taken this number.
        if (*existing != bytes)
            throw protocolError("批次 " + name + " 已存在且内容不同（可能是并发写入或序号冲突）", 412,
                                text(address(finalPath, false)));
        co_await deleteQuietly(temporary);
        co_return Unit{};
    }

    // ---- one run ----

    Task<Unit> push(SyncCursor cursor, std::vector<SyncOp> ops) {
        if (ops.empty()) co_return Unit{};
        std::vector<QByteArray> bodies;
        // 1200 operations make batches of 500, 500 and 200. All of them are sealed before the
        // first upload, so an operation that is too large stops the push with nothing put into the
        // outbox.
        for (std::size_t at = 0; at < ops.size(); at += opsPerBatch) {
            const auto end = ops.begin() + static_cast<std::ptrdiff_t>(std::min(ops.size(), at + opsPerBatch));
            seal({1, cursor, {ops.begin() + static_cast<std::ptrdiff_t>(at), end}}, bodies);
        }
        std::vector<WebDavListingEntry> entries = co_await propfind(outbox(), false);
        std::int64_t next = 1;
        // Goes on after the highest number and does not fill gaps: with 1 and 3 present the next
        // is 4. The reader skips numbers up to its mark, so a batch put into a gap could be
        // missed.
        for (const auto& entry : entries)
            if (auto n = webDavBatchNumber(entry.name)) next = std::max(next, *n + 1);
        for (QByteArray& body : bodies) co_await putBatch(outbox() + "/" + webDavBatchName(next++), std::move(body));
        co_return Unit{};
    }

    // Returns the names of the batches too large to copy, which the run sets aside.
    Task<std::set<std::string>> copyPeerBatches() {
        std::set<std::string> tooLarge;
        // The peer may not have made its outbox for this device yet, so a missing folder means
        // that nothing is offered.
        std::vector<WebDavListingEntry> offered = co_await propfind(peerOutbox(), true);
        if (offered.empty()) co_return tooLarge;
        std::vector<WebDavListingEntry> present = co_await propfind(inbox(), false);
        std::set<std::string> have;
        for (const auto& entry : present) have.insert(entry.name);
        std::vector<std::string> names;
        for (const auto& entry : offered)
            if (!entry.collection && webDavBatchNumber(entry.name)) names.push_back(entry.name);
        // Number order for names of up to six digits. It decides just the order of copying;
        // readInbox sorts by the number itself.
        std::sort(names.begin(), names.end());
        for (const std::string& name : names) {
            if (have.count(name)) continue;
            // Set aside on an earlier run: not fetched again.
            if (state && state->read(quarantineKey(name))) continue;
            std::optional<QByteArray> bytes = co_await getBatch(peerOutbox() + "/" + name);
            if (!bytes) {
                tooLarge.insert(name);
                continue;
            }
            // Goes through the temporary name as well. If a copy breaks off before the rename, the
            // final name is still missing from the inbox and the next run fetches the batch again.
            co_await putBatch(inbox() + "/" + name, std::move(*bytes));
        }
        co_return tooLarge;
    }

    // Needs state to be set, as does quarantineKey, so callers check it first. A quarantine key is
    // the word, the peer id and the file name, joined by bars.
    std::string stateKey(const std::string& what) const { return what + "|" + state->peerId; }
    std::string quarantineKey(const std::string& name) const { return stateKey("sync_quarantine") + "|" + name; }

    // Reads one batch; none when it cannot be opened, so the caller sets it aside.
    std::optional<SyncRequest> openBatch(const QByteArray& bytes, std::string& why) const {
        // Checks the text, the envelope, the decryption and the JSON in turn. A failing step puts
        // its reason into why, which the caller logs and stores, so one bad batch does not end the
        // run.
        const std::optional<QString> decoded = strictUtf8(bytes);
        if (!decoded) {
            why = "批次不是 UTF-8 文本";
            return std::nullopt;
        }
        EncryptedPayload payload;
        try {
            payload = EncryptedPayload::decode(text(*decoded));
        } catch (const std::exception&) {
            why = "批次不是合法的密封载荷";
            return std::nullopt;
        }
        try {
            const SyncJson json = parseSyncJson(textFromBytes(zp::open(key, payload)));
            if (!json.is_object()) {
                why = "批次明文不是 JSON 对象";
                return std::nullopt;
            }
            return SyncRequest::fromJson(json);
        } catch (const std::exception& e) {
            why = e.what();
            return std::nullopt;
        }
    }

    struct PullOutcome {
        // cursor is the latest of the own pull cursor and the cursors inside the batches, publish
        // is the latest operation read and goes into device.json, and ack is the latest cursor the
        // peer sent.
        SyncCursor cursor, publish, ack;
        // The value of publish before the first unreadable batch; none when no batch failed in
        // this run.
        std::optional<SyncCursor> limit;
        std::vector<SyncOp> ops;
    };

    Task<PullOutcome> readInbox(SyncCursor pullCursor, std::set<std::string> notCopied) {
        std::vector<WebDavListingEntry> entries = co_await propfind(inbox(), false);
        // Ordered by number, so batches are read in the order the peer wrote them, whatever order
        // the server lists them in.
        std::map<std::int64_t, std::string> batches;
        for (const auto& entry : entries)
            if (!entry.collection)
                if (auto n = webDavBatchNumber(entry.name)) batches[*n] = entry.name;
        // Left in the peer's outbox, but in the order of the inbox, so the cursor holds before them.
        for (const std::string& name : notCopied)
            if (auto n = webDavBatchNumber(name)) batches[*n] = name;
        std::int64_t readTo = 0;
        // The mark is the highest number read in a confirmed run. With no local state, or with a
        // mark that is not a number, reading starts from the first batch.
        if (state)
            if (auto mark = state->read(stateKey("sync_inbox"))) readTo = parseInt(*mark).value_or(0);
        // ack starts empty, not at the own pull cursor, which says nothing about what the peer has
        // received.
        PullOutcome out{pullCursor, pullCursor, {}, std::nullopt, {}};
        std::optional<std::int64_t> lastRead;
        for (const auto& [number, name] : batches) {
            if (number <= readTo) continue;
            const std::string quarantineKey = state ? this->quarantineKey(name) : "";
            if (state && state->read(quarantineKey)) continue;
            const std::string path = inbox() + "/" + name;
            std::string why;
            std::optional<SyncRequest> batch;
            std::optional<QByteArray> bytes;
            if (!notCopied.count(name)) bytes = co_await getBatch(path);
            if (bytes) batch = openBatch(*bytes, why);
            else why = "批次超过 " + std::to_string(batchByteLimit) + " 字节上限，未读取";
            if (!batch) {
                // Set aside rather than stopping every run; the peer sends its operations again
                // because no cursor passes the point reached before it.
                qWarning().noquote() << QString::fromStdString("webdav_sync: 批次 " + name + " 无法读取，已搁置：" + why);
                if (state) state->write(quarantineKey, why);
                // Only the first failure sets the limit. If publish stands at 40 when batch 3
                // fails and batch 4 raises it to 55, the limit stays 40 and publish is put back to
                // 40 after the loop. The operations of batch 4 are still returned.
                if (!out.limit) out.limit = out.publish;
                continue;
            }
            // Another version ends the run instead of setting the batch aside. No mark or
            // quarantine entry is written for it, so a later run reads it again.
            if (batch->v != 1)
                throw protocolError("对端协议版本 " + std::to_string(batch->v) + " 与本机 1 不一致", std::nullopt,
                                    text(address(path, false)));
            for (const SyncOp& op : batch->ops) {
                out.ops.push_back(op);
                // Compared one by one, so the operations in a batch need not be sorted.
                out.publish = later(out.publish, {op.lamport, op.deviceId});
            }
            out.cursor = later(out.cursor, batch->cursor);
            out.ack = later(out.ack, batch->cursor);
            lastRead = number;
        }
        if (out.limit && isBefore(*out.limit, out.publish)) out.publish = *out.limit;
        // Stays none when no new batch could be read, and exchangeApplied then leaves the stored
        // mark alone.
        inboxReadTo = lastRead;
        co_return out;
    }

    Task<SyncResult> runSync(SyncCursor pullCursor, std::vector<SyncOp> ops) {
        HeldCredentials hold(*this);
        // Drops a mark left by a run that was not confirmed. If this run fails, exchangeApplied
        // has nothing to write.
        inboxReadTo.reset();
        co_await makeOwnFolders();
        // Both folders have to exist before push and readInbox list them, because a missing one is
        // an error there.
        co_await makeCollection(outbox());
        co_await makeCollection(inbox());
        co_await push(pullCursor, ops);
        std::set<std::string> notCopied = co_await copyPeerBatches();
        PullOutcome pulled = co_await readInbox(pullCursor, std::move(notCopied));
        // Published after the inbox has been read, since the cursor in the file comes from those
        // batches.
        co_await publishDeviceFile(pulled.publish, false);
        const SyncCursor peerCursor = co_await readPeerCursor();
        SyncResult result;
        result.ok = true;
        result.ops = std::move(pulled.ops);
        result.cursor = pulled.cursor;
        // The peer reports what it has received in its batches and in its device file, and the
        // later report counts.
        result.ackCursor = later(pulled.ack, peerCursor);
        result.pullLimit = pulled.limit;
        co_return result;
    }
};

WebDavTransport::WebDavTransport(std::function<std::optional<WebDavCredentials>()> credentials, std::string deviceId,
                                 std::string machineCode, std::string peerMachineCode, QUrl root, Bytes sessionKey)
    : impl_(std::make_unique<Impl>()) {
    // Both codes become parts of paths, so they are checked here, before a request can be made
    // with them.
    if (!isWebDavPathSegment(machineCode))
        throw protocolError("本机机器码不是合法路径段（只允许 A-Z a-z 0-9 _ -，长度 1–64）");
    if (!isWebDavPathSegment(peerMachineCode))
        throw protocolError("对端机器码不是合法路径段（只允许 A-Z a-z 0-9 _ -，长度 1–64）");
    // Credentials in the address would end up in messages that quote it. The one thrown here is
    // given the address without them.
    if (!root.userInfo().isEmpty())
        throw protocolError("根地址内嵌了账号口令；请用 credentials 提供凭据，地址里不得带 userInfo", std::nullopt,
                            text(root.adjusted(QUrl::RemoveUserInfo)));
    // An empty path gives the root folder itself, with a final slash and without query or
    // fragment.
    impl_->root = webDavAddress(root, "", true);
    impl_->credentials = std::move(credentials);
    impl_->deviceId = std::move(deviceId);
    impl_->ownCode = std::move(machineCode);
    impl_->peerCode = std::move(peerMachineCode);
    impl_->key = std::move(sessionKey);
}

std::unique_ptr<WebDavTransport> WebDavTransport::withoutKey(
    std::function<std::optional<WebDavCredentials>()> credentials, std::string deviceId, std::string machineCode,
    QUrl root) {
    // The own code stands in for the peer to satisfy the constructor's check, and is copied before
    // the original is moved away. Such a transport serves hello and listPeers, which do not use
    // the peer code.
    std::string peer = machineCode;
    return std::make_unique<WebDavTransport>(std::move(credentials), std::move(deviceId), std::move(machineCode),
                                             std::move(peer), std::move(root), Bytes());
}

// Aborts a waiting request while the implementation still exists, because the resumed coroutine
// uses its members.
WebDavTransport::~WebDavTransport() { close(); }

void WebDavTransport::setPhaseLimit(std::chrono::milliseconds limit) { impl_->limit = limit; }
// The manager stays the caller's and is not deleted here.
void WebDavTransport::setNetworkAccessManager(QNetworkAccessManager* manager) { impl_->manager = manager; }
void WebDavTransport::setLocalState(WebDavLocalState state) { impl_->state = std::move(state); }

QFuture<HelloResult> WebDavTransport::hello() { return startTask(impl_->runHello()); }

QFuture<std::vector<std::string>> WebDavTransport::listPeers() { return startTask(impl_->runListPeers()); }

void WebDavTransport::close() {
    if (impl_->closed) return;
    // Set before the abort, as the resumed send reads it to report a closed transport instead of
    // an unreachable server.
    impl_->closed = true;
    // Aborting finishes the waiting request at once, which then fails as closed.
    if (impl_->pending) impl_->pending->abort();
    // A manager set from outside may serve other requests, so its connections are left alone.
    if (impl_->ownManager) impl_->ownManager->clearConnectionCache();
}

QFuture<SyncResult> WebDavTransport::sync(const SyncCursor& pullCursor, const std::vector<SyncOp>& ops) {
    // Fails through the future, so callers see this error in the same place as errors of the run
    // itself.
    if (impl_->key.empty())
        return QtFuture::makeExceptionalFuture<SyncResult>(
            std::make_exception_ptr(protocolError("没有会话密钥，不能交换批次")));
    return startTask(impl_->runSync(pullCursor, ops));
}

// To be called once the operations of the last run are applied. Without it the next run reads the
// same batches again, so a crash in between repeats work but loses none. The mark is then cleared,
// and a second call writes nothing.
void WebDavTransport::exchangeApplied() {
    if (impl_->state && impl_->inboxReadTo)
        impl_->state->write(impl_->stateKey("sync_inbox"), std::to_string(*impl_->inboxReadTo));
    impl_->inboxReadTo.reset();
}

} // namespace zp
