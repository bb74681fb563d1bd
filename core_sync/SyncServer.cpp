#include "core_sync/SyncServer.h"

#include <QMetaObject>
#include <QSocketNotifier>
#include <QTimer>

#include <microhttpd.h>

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>

namespace zp {

namespace {

const char* const helloPath = "/zenplot/hello";
const char* const pairPath = "/zenplot/pair";
const char* const syncPath = "/zenplot/sync";

SyncJson plainRefusal(const std::string& code) {
    SyncJson body = SyncJson::object();
    body["ok"] = false;
    body["error"] = code;
    return body;
}

SyncJson syncRefusal(const std::string& code) {
    SyncResponse response;
    response.v = 1;
    response.error = code;
    return response.toJson();
}

SyncJson pairRefusal(const std::string& code) {
    PairResponse response;
    response.protocolVersion = 1;
    response.error = code;
    return response.toJson();
}

std::string headerValue(MHD_Connection* connection, const char* name) {
    const char* value = MHD_lookup_connection_value(connection, MHD_HEADER_KIND, name);
    return value ? std::string(value) : std::string();
}

std::string clientAddress(MHD_Connection* connection) {
    const MHD_ConnectionInfo* info = MHD_get_connection_info(connection, MHD_CONNECTION_INFO_CLIENT_ADDRESS);
    if (!info || !info->client_addr) return {};
    char text[INET6_ADDRSTRLEN] = {};
    const sockaddr* address = info->client_addr;
    if (address->sa_family == AF_INET)
        inet_ntop(AF_INET, &reinterpret_cast<const sockaddr_in*>(address)->sin_addr, text, sizeof text);
    else if (address->sa_family == AF_INET6)
        inet_ntop(AF_INET6, &reinterpret_cast<const sockaddr_in6*>(address)->sin6_addr, text, sizeof text);
    return text;
}

// A listening IPv4 socket, not shared with other listeners; -1 with errno set when the port
// cannot be bound.
int listenOn(const in_addr& address, int port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) return -1;
    const int on = 1;
    // Lets a restarted server take its port back from connections still in TIME_WAIT.
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_in where{};
    where.sin_family = AF_INET;
    where.sin_port = htons(static_cast<std::uint16_t>(port));
    where.sin_addr = address;
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&where), sizeof where) != 0 || ::listen(fd, SOMAXCONN) != 0) {
        const int error = errno;
        ::close(fd);
        errno = error;
        return -1;
    }
    return fd;
}

int boundPort(int fd) {
    sockaddr_in where{};
    socklen_t size = sizeof where;
    if (::getsockname(fd, reinterpret_cast<sockaddr*>(&where), &size) != 0) return 0;
    return ntohs(where.sin_port);
}

} // namespace

struct SyncServer::Exchange {
    MHD_Connection* connection = nullptr;
    std::string method, path, address, nonce, signature;
    std::string body;
    bool tooLarge = false;
    bool started = false;
    bool responded = false;
    bool isSuspended = false;
    // Set when the connection is gone or the server stopped; nothing is sent after that.
    bool closed = false;
};

struct SyncServer::PairJob {
    std::shared_ptr<Exchange> exchange;
    std::string password;
};

struct SyncServerCallbacks {
    static MHD_Result request(void* cls, MHD_Connection* connection, const char* url, const char* method,
                              const char*, const char* uploadData, std::size_t* uploadSize, void** context) {
        return static_cast<SyncServer*>(cls)->onRequest(connection, url, method, uploadData, uploadSize, context)
                   ? MHD_YES
                   : MHD_NO;
    }
    static void completed(void* cls, MHD_Connection*, void** context, MHD_RequestTerminationCode) {
        if (context && *context) static_cast<SyncServer*>(cls)->onCompleted(*context);
        if (context) *context = nullptr;
    }
    static void connection(void* cls, MHD_Connection* connection, void**, MHD_ConnectionNotificationCode code) {
        auto* server = static_cast<SyncServer*>(cls);
        if (code == MHD_CONNECTION_NOTIFY_CLOSED) {
            server->awaitingHead_.erase(connection);
            return;
        }
        const MHD_ConnectionInfo* info = MHD_get_connection_info(connection, MHD_CONNECTION_INFO_CONNECTION_FD);
        if (info) server->awaitingHead_[connection] = info->connect_fd;
    }
};

SyncServer::SyncServer(SyncServerConfig config, QObject* parent)
    : QObject(parent), config_(std::move(config)), generation_(std::make_shared<int>(0)) {
    if (!config_.timers) config_.timers = makeEventLoopTimer;
}

SyncServer::~SyncServer() { stop(); }

void SyncServer::start() {
    if (daemon_) return;
    in_addr address{};
    if (::inet_pton(AF_INET, config_.bindAddress.c_str(), &address) != 1)
        throw SyncServerBindError("not an IPv4 address: " + config_.bindAddress);
    int fd = config_.port >= 0 && config_.port <= 65535 ? listenOn(address, config_.port) : -1;
    if (fd < 0) fd = listenOn(address, 0);
    if (fd < 0)
        throw SyncServerBindError("could not bind " + config_.bindAddress + ": " + std::string(std::strerror(errno)));
    const int bound = boundPort(fd);

    daemon_ = MHD_start_daemon(
        MHD_USE_EPOLL | MHD_ALLOW_SUSPEND_RESUME, 0, nullptr, nullptr, &SyncServerCallbacks::request, this,
        MHD_OPTION_LISTEN_SOCKET, static_cast<MHD_socket>(fd), MHD_OPTION_CONNECTION_LIMIT, connectionLimit,
        MHD_OPTION_PER_IP_CONNECTION_LIMIT, connectionsPerAddress, MHD_OPTION_CONNECTION_TIMEOUT, idleSeconds,
        MHD_OPTION_NOTIFY_COMPLETED, &SyncServerCallbacks::completed, this, MHD_OPTION_NOTIFY_CONNECTION,
        &SyncServerCallbacks::connection, this, MHD_OPTION_END);
    if (!daemon_) {
        ::close(fd);
        throw SyncServerBindError("could not start the HTTP server on port " + std::to_string(bound));
    }
    const MHD_DaemonInfo* info = MHD_get_daemon_info(daemon_, MHD_DAEMON_INFO_EPOLL_FD);
    port_ = bound;
    activeSalt_ = config_.salt;
    activeKey_ = config_.sessionKey;
    notifier_ = new QSocketNotifier(info->epoll_fd, QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, [this] { pump(); });
    mhdTimer_ = new QTimer(this);
    mhdTimer_->setSingleShot(true);
    connect(mhdTimer_, &QTimer::timeout, this, [this] { pump(); });
    pump();
}

void SyncServer::stop() {
    if (!daemon_) return;
    generation_ = std::make_shared<int>(*generation_ + 1);
    for (const auto& exchange : suspended_) {
        exchange->closed = true;
        MHD_resume_connection(exchange->connection);
    }
    suspended_.clear();
    pairQueue_.clear();
    waits_.clear();
    delete notifier_;
    notifier_ = nullptr;
    delete mhdTimer_;
    mhdTimer_ = nullptr;
    // Closes the listener and every connection; each one's completion frees its exchange.
    MHD_stop_daemon(daemon_);
    daemon_ = nullptr;
    awaitingHead_.clear();
    port_ = 0;
    activeKey_.reset();
    nonces_.clear();
}

std::chrono::milliseconds SyncServer::pairingDelay(const std::string& address) const {
    auto it = wrongPasswords_.find(address);
    if (it == wrongPasswords_.end() || it->second <= 0) return std::chrono::milliseconds(0);
    // 1 s after the first wrong password, doubling up to 16 s, which stays inside the
    // client's 20-second limit.
    return std::chrono::milliseconds(1000LL << std::min(it->second - 1, 4));
}

unsigned SyncServer::connectionCount() const {
    if (!daemon_) return 0;
    const MHD_DaemonInfo* info = MHD_get_daemon_info(daemon_, MHD_DAEMON_INFO_CURRENT_CONNECTIONS);
    return info ? info->num_connections : 0;
}

// libmicrohttpd watches its connections edge-triggered and takes a read shorter than its buffer
// as all there is, so a client that sent part of a request and closed before it was accepted
// leaves an end of stream that raises no further event: the connection would hold its place
// until the idle limit. Such a client can never finish its request, so its connection is shut
// down here, which wakes the event loop and lets the library close it.
bool SyncServer::dropClosedBeforeTheirRequest() {
    if (awaitingHead_.empty()) return false;
    std::vector<pollfd> watched;
    watched.reserve(awaitingHead_.size());
    for (const auto& [connection, fd] : awaitingHead_) watched.push_back({fd, POLLRDHUP, 0});
    if (::poll(watched.data(), watched.size(), 0) <= 0) return false;
    bool dropped = false;
    for (const pollfd& p : watched)
        if (p.revents & (POLLRDHUP | POLLHUP | POLLERR)) {
            ::shutdown(p.fd, SHUT_RDWR);
            dropped = true;
        }
    if (dropped)
        std::erase_if(awaitingHead_, [&](const auto& entry) {
            return std::any_of(watched.begin(), watched.end(), [&](const pollfd& p) {
                return p.fd == entry.second && (p.revents & (POLLRDHUP | POLLHUP | POLLERR));
            });
        });
    return dropped;
}

void SyncServer::pump() {
    if (!daemon_) return;
    const unsigned before = connectionCount();
    MHD_run(daemon_);
    if (!daemon_) return;
    // At the connection limit the listener leaves the epoll set, and only a run after the
    // count fell puts it back, so connections waiting in the backlog would never wake the
    // event loop again; connections shut down here close only in a later run too.
    if (dropClosedBeforeTheirRequest() || connectionCount() < before) {
        const std::weak_ptr<int> generation = generation_;
        QMetaObject::invokeMethod(
            this, [this, generation] {
                if (!generation.expired()) pump();
            },
            Qt::QueuedConnection);
    }
    MHD_UNSIGNED_LONG_LONG wait = 0;
    if (MHD_get_timeout(daemon_, &wait) == MHD_YES)
        mhdTimer_->start(static_cast<int>(std::min<MHD_UNSIGNED_LONG_LONG>(wait, 60'000)));
    else mhdTimer_->stop();
}

int SyncServer::onRequest(MHD_Connection* connection, const char* url, const char* method, const char* uploadData,
                          std::size_t* uploadSize, void** context) {
    if (!*context) {
        awaitingHead_.erase(connection);
        auto exchange = std::make_shared<Exchange>();
        exchange->connection = connection;
        exchange->method = method ? method : "";
        exchange->path = url ? url : "";
        exchange->address = clientAddress(connection);
        exchange->nonce = headerValue(connection, "X-Zenplot-Nonce");
        exchange->signature = headerValue(connection, "X-Zenplot-Sig");
        const std::string length = headerValue(connection, "Content-Length");
        if (!length.empty()) {
            errno = 0;
            const unsigned long long declared = std::strtoull(length.c_str(), nullptr, 10);
            exchange->tooLarge = errno != 0 || declared > bodyLimit;
        }
        *context = new std::shared_ptr<Exchange>(std::move(exchange));
        return true;
    }
    const std::shared_ptr<Exchange> exchange = *static_cast<std::shared_ptr<Exchange>*>(*context);
    if (exchange->closed) return false;
    if (*uploadSize != 0) {
        // An oversized body is read to its end and dropped, so that the client still gets
        // its 413 instead of a reset connection.
        if (!exchange->tooLarge && exchange->body.size() + *uploadSize > bodyLimit) {
            exchange->tooLarge = true;
            std::string().swap(exchange->body);
        }
        if (!exchange->tooLarge) exchange->body.append(uploadData, *uploadSize);
        *uploadSize = 0;
        return true;
    }
    if (exchange->started) return true;
    exchange->started = true;
    answer(exchange);
    return true;
}

void SyncServer::onCompleted(void* context) {
    auto* holder = static_cast<std::shared_ptr<Exchange>*>(context);
    const std::shared_ptr<Exchange> exchange = *holder;
    delete holder;
    exchange->closed = true;
    suspended_.erase(exchange);
    waits_.erase(exchange.get());
}

void SyncServer::answer(const std::shared_ptr<Exchange>& exchange) {
    const std::string& path = exchange->path;
    const bool isPost = exchange->method == "POST";
    try {
        if (path == helloPath) {
            if (exchange->method != "GET") return respond(exchange, 405, plainRefusal("bad_request"));
            HelloResponse hello;
            hello.deviceId = config_.deviceId;
            hello.machineCode = config_.machineCode;
            return respond(exchange, 200, hello.toJson());
        }
        if (path == pairPath) {
            if (!isPost) return respond(exchange, 405, plainRefusal("bad_request"));
            if (exchange->tooLarge) return respondLater(exchange, 413, pairRefusal("bad_request"));
            return answerPair(exchange);
        }
        if (path == syncPath) {
            if (!isPost) return respond(exchange, 405, plainRefusal("bad_request"));
            if (exchange->tooLarge) return respond(exchange, 413, syncRefusal("bad_request"));
            return answerSync(exchange);
        }
        respond(exchange, 404, plainRefusal("bad_request"));
    } catch (...) {
        respond(exchange, 500, plainRefusal("internal_error"));
    }
}

void SyncServer::answerSync(const std::shared_ptr<Exchange>& exchange) {
    const auto refuse = [&](int status, const char* code) { respond(exchange, status, syncRefusal(code)); };
    // Everything from the nonce check to remembering the nonce runs without a wait, so two
    // copies of one request cannot both pass.
    if (!activeKey_) return refuse(401, "bad_signature");
    if (exchange->nonce.empty() || exchange->signature.empty()) return refuse(401, "bad_signature");
    if (!verifyBody(*activeKey_, exchange->body, exchange->signature)) return refuse(401, "bad_signature");
    if (std::find(nonces_.begin(), nonces_.end(), exchange->nonce) != nonces_.end())
        return refuse(401, "replay_nonce");
    Bytes plain;
    try {
        plain = open(*activeKey_, EncryptedPayload::decode(exchange->body));
    } catch (...) {
        return refuse(400, "bad_request");
    }
    SyncJson json;
    try {
        json = parseSyncJson(textFromBytes(plain));
    } catch (...) {
        return refuse(400, "bad_request");
    }
    if (!json.is_object()) return refuse(400, "bad_request");
    SyncRequestWithCaller request;
    static_cast<SyncRequest&>(request) = SyncRequest::fromJson(json);
    if (request.v != 1) return refuse(400, "bad_version");
    if (auto caller = json.find("deviceId"); caller != json.end() && caller->is_string())
        request.callerId = caller->get<std::string>();
    // A device the user removed keeps the shared key, so a request must name its device and
    // that device must not be a removed one. Naming another device still gets through: only a
    // new pairing password locks a device out.
    if (request.callerId.empty() || (config_.callerRemoved && config_.callerRemoved(request.callerId)))
        return refuse(401, "bad_signature");
    nonces_.push_back(exchange->nonce);
    while (nonces_.size() > nonceMemory) nonces_.pop_front();

    if (!config_.handler) return respond(exchange, 500, plainRefusal("internal_error"));
    QFuture<SyncResponse> reply = config_.handler(request);
    const auto finish = [this](const std::shared_ptr<Exchange>& ex, QFuture<SyncResponse> done) {
        try {
            // A future finished without a value carries its failure, if any, in waitForFinished.
            if (done.resultCount() == 0) {
                done.waitForFinished();
                throw std::runtime_error("sync handler gave no reply");
            }
            respond(ex, 200, done.result().toJson());
        } catch (...) {
            respond(ex, 500, plainRefusal("internal_error"));
        }
    };
    if (reply.isFinished()) return finish(exchange, reply);
    suspend(exchange);
    reply.then(this, [finish, exchange](QFuture<SyncResponse> done) { finish(exchange, done); })
        .onCanceled(this, [this, exchange] { respond(exchange, 500, plainRefusal("internal_error")); });
}

void SyncServer::answerPair(const std::shared_ptr<Exchange>& exchange) {
    const auto refuse = [&](int status, const char* code) { respondLater(exchange, status, pairRefusal(code)); };
    SyncJson json;
    try {
        json = parseSyncJson(exchange->body);
    } catch (...) {
        return refuse(400, "bad_request");
    }
    if (!json.is_object()) return refuse(400, "bad_request");
    const PairRequest request = PairRequest::fromJson(json);
    if (request.v != 1) return refuse(400, "bad_version");
    if (normalizeMachineCode(request.machineCode) != normalizeMachineCode(config_.machineCode))
        return refuse(400, "bad_machine_code");
    if (!request.password.empty()) {
        suspend(exchange);
        pairQueue_.push_back(std::make_shared<PairJob>(PairJob{exchange, request.password}));
        return startNextDerivation();
    }
    // A seed delivery: refused, and nothing of it is kept.
    if (json.contains("webdav")) return refuse(400, "bad_request");
    refuse(401, "bad_password");
}

// One derivation at a time: each costs 100000 PBKDF2 rounds on a worker thread.
void SyncServer::startNextDerivation() {
    while (!deriving_ && !pairQueue_.empty()) {
        const std::shared_ptr<PairJob> job = pairQueue_.front();
        pairQueue_.pop_front();
        if (job->exchange->closed) continue;
        const std::optional<Bytes> salt = base64DecodeStrict(activeSalt_);
        if (!salt || !activeKey_) {
            respond(job->exchange, 500, plainRefusal("internal_error"));
            continue;
        }
        deriving_ = true;
        const std::weak_ptr<int> generation = generation_;
        const Bytes expected = *activeKey_;
        deriveKey(job->password, *salt)
            .then(this, [this, job, generation, expected](QFuture<Bytes> done) {
                deriving_ = false;
                if (!generation.expired()) {
                    try {
                        const bool match = constantTimeEquals(base64Encode(done.result()), base64Encode(expected));
                        pairAnswered(job->exchange, !match);
                    } catch (...) {
                        respond(job->exchange, 500, plainRefusal("internal_error"));
                    }
                }
                startNextDerivation();
            })
            .onCanceled(this, [this] {
                deriving_ = false;
                startNextDerivation();
            });
    }
}

void SyncServer::pairAnswered(const std::shared_ptr<Exchange>& exchange, bool wrongPassword) {
    SyncJson body;
    int status = 200;
    if (wrongPassword) {
        status = 401;
        body = pairRefusal("bad_password");
    } else {
        PairResponse response;
        response.ok = true;
        response.deviceId = config_.deviceId;
        response.machineCode = config_.machineCode;
        response.salt = activeSalt_;
        response.protocolVersion = 1;
        body = response.toJson();
    }
    // The wait is the one earned before this attempt; the attempt then moves the count.
    respondLater(exchange, status, body);
    if (wrongPassword) ++wrongPasswords_[exchange->address];
    else wrongPasswords_.erase(exchange->address);
}

void SyncServer::respondLater(const std::shared_ptr<Exchange>& exchange, int status, const SyncJson& body) {
    const std::chrono::milliseconds wait = pairingDelay(exchange->address);
    if (wait.count() == 0) return respond(exchange, status, body);
    suspend(exchange);
    std::unique_ptr<SyncTimer> timer = config_.timers();
    // The timer goes with its connection (onCompleted), never from inside its own callback.
    timer->start(wait, [this, exchange, status, body] { respond(exchange, status, body); });
    waits_[exchange.get()] = std::move(timer);
}

void SyncServer::suspend(const std::shared_ptr<Exchange>& exchange) {
    if (exchange->isSuspended || exchange->closed) return;
    exchange->isSuspended = true;
    suspended_.insert(exchange);
    MHD_suspend_connection(exchange->connection);
}

void SyncServer::respond(const std::shared_ptr<Exchange>& exchange, int status, const SyncJson& body) {
    if (exchange->closed || exchange->responded || !daemon_) return;
    exchange->responded = true;
    const std::string text = encodeSyncJson(body);
    MHD_Response* response =
        MHD_create_response_from_buffer(text.size(), const_cast<char*>(text.data()), MHD_RESPMEM_MUST_COPY);
    if (response) {
        MHD_add_response_header(response, "Content-Type", "application/json");
        MHD_add_response_header(response, "Connection", "close");
        // A reply that cannot be queued is dropped; the connection closes and serving goes on.
        MHD_queue_response(exchange->connection, static_cast<unsigned>(status), response);
        MHD_destroy_response(response);
    }
    if (exchange->isSuspended) {
        exchange->isSuspended = false;
        suspended_.erase(exchange);
        MHD_resume_connection(exchange->connection);
        // Resumed connections are picked up by the next run, which must not start inside this one.
        const std::weak_ptr<int> generation = generation_;
        QMetaObject::invokeMethod(
            this, [this, generation] {
                if (!generation.expired()) pump();
            },
            Qt::QueuedConnection);
    }
}

} // namespace zp
