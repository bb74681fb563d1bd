/*
 * Runs a libmicrohttpd daemon with a thread per connection, whose handler collects a request,
 * records it, looks up its canned response and queues that. The routes, the request log, the
 * release count and the stop flag are shared between those threads and the test's, under one
 * mutex. Hanging and held requests wait on one condition variable, which release() and the
 * destructor signal. Bodies come from a copied buffer or from a reader callback that makes them
 * piece by piece.
 */
#include "tests/support/LocalHttpServer.h"

#include <microhttpd.h>

#include <arpa/inet.h>
#include <netinet/in.h>

#include <chrono>
#include <cstring>
#include <stdexcept>

namespace zp::test {
namespace {

struct ChunkedBody {
    std::string data;
    std::size_t offset = 0;
};

// The offset moves with each call: if max is 4096, a 10000-byte body goes out as 4096, 4096 and
// 1808 bytes, and the next call reports the end.
ssize_t readChunked(void* cls, uint64_t, char* buf, size_t max) {
    auto* body = static_cast<ChunkedBody*>(cls);
    if (body->offset >= body->data.size()) return MHD_CONTENT_READER_END_OF_STREAM;
    const std::size_t n = std::min(max, body->data.size() - body->offset);
    std::memcpy(buf, body->data.data() + body->offset, n);
    body->offset += n;
    return static_cast<ssize_t>(n);
}

void freeChunked(void* cls) { delete static_cast<ChunkedBody*>(cls); }

// The counter belongs to the server, which must outlive each response; the destructor stops the
// daemon before the members go.
struct GeneratedBody {
    std::uint64_t size;
    std::atomic<std::uint64_t>* sent;
};

// The library's position serves as the offset, so no data is stored. The counter grows as filler
// is produced, not when the client receives it.
ssize_t readGenerated(void* cls, uint64_t position, char* buf, size_t max) {
    auto* body = static_cast<GeneratedBody*>(cls);
    if (position >= body->size) return MHD_CONTENT_READER_END_OF_STREAM;
    const std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(max, body->size - position));
    std::memset(buf, 'x', n);
    *body->sent += n;
    return static_cast<ssize_t>(n);
}

void freeGenerated(void* cls) { delete static_cast<GeneratedBody*>(cls); }

// Called once per header. A repeated name keeps its last value, and a missing value is stored as
// an empty string.
MHD_Result collectHeader(void* cls, MHD_ValueKind, const char* key, const char* value) {
    auto* headers = static_cast<std::map<std::string, std::string>*>(cls);
    std::string name = key ? key : "";
    for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    (*headers)[name] = value ? value : "";
    return MHD_YES;
}

} // namespace

// A friend of the server, so that the C callback can reach its private members.
struct LocalHttpServerAccess {
    static MHD_Result handle(void* self, MHD_Connection* connection, const char* url, const char* method,
                             const char* version, const char* uploadData, std::size_t* uploadSize, void** state);
};

LocalHttpServer::LocalHttpServer() {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    // Port 0 lets the system pick a free port, which is read back once the daemon runs.
    address.sin_port = 0;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    daemon_ = MHD_start_daemon(MHD_USE_INTERNAL_POLLING_THREAD | MHD_USE_THREAD_PER_CONNECTION, 0, nullptr, nullptr,
                               &LocalHttpServerAccess::handle, this,
                               MHD_OPTION_SOCK_ADDR, reinterpret_cast<sockaddr*>(&address),
                               MHD_OPTION_CONNECTION_LIMIT, 16u, MHD_OPTION_CONNECTION_TIMEOUT, 10u, MHD_OPTION_END);
    if (!daemon_) throw std::runtime_error("cannot start the local HTTP server");
    const MHD_DaemonInfo* info = MHD_get_daemon_info(daemon_, MHD_DAEMON_INFO_BIND_PORT);
    port_ = info ? info->port : 0;
    if (port_ == 0) {
        // The destructor does not run when a constructor throws, so the daemon has to be stopped
        // here.
        MHD_stop_daemon(daemon_);
        throw std::runtime_error("local HTTP server has no port");
    }
}

LocalHttpServer::~LocalHttpServer() {
    {
        // Waiting handlers must be woken before the daemon is stopped, since stopping it waits for
        // their threads; a hanging request could otherwise delay it by up to 30 seconds.
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    released_.notify_all();
    MHD_stop_daemon(daemon_);
}

void LocalHttpServer::route(const std::string& path, LocalHttpResponse response) {
    std::lock_guard lock(mutex_);
    routes_[path] = std::move(response);
}

void LocalHttpServer::release() {
    {
        std::lock_guard lock(mutex_);
        // A count rather than a flag, so a release made before its request arrives is not lost,
        // and two releases let two requests through.
        ++releases_;
    }
    // Hanging requests wait here too, and waking just one thread might pick one of those and leave
    // the held request asleep.
    released_.notify_all();
}

std::string LocalHttpServer::url(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(port_) + path;
}

std::vector<LocalHttpRequest> LocalHttpServer::requests() const {
    std::lock_guard lock(mutex_);
    return requests_;
}

// The library calls this several times per request. The state starts null, then holds the body
// string while data arrives, and a later call with no upload data marks the request complete.
MHD_Result LocalHttpServerAccess::handle(void* self, MHD_Connection* connection, const char* url,
                                         const char* method, const char*, const char* uploadData,
                                         std::size_t* uploadSize,
                                         void** state) {
    auto* server = static_cast<LocalHttpServer*>(self);
    // First call: only the head is known; the body arrives in later calls.
    if (*state == nullptr) {
        *state = new std::string;
        return MHD_YES;
    }
    auto* body = static_cast<std::string*>(*state);
    if (*uploadSize != 0) {
        body->append(uploadData, *uploadSize);
        *uploadSize = 0;
        return MHD_YES;
    }

    LocalHttpRequest request{method ? method : "", url ? url : "", {}, std::move(*body)};
    delete body;
    *state = server;
    MHD_get_connection_values(connection, MHD_HEADER_KIND, &collectHeader, &request.headers);
    LocalHttpResponse canned;
    {
        std::unique_lock lock(server->mutex_);
        // Recorded before any waiting, so a test can see a hanging or held request while it is
        // still unanswered.
        server->requests_.push_back(request);
        auto it = server->routes_.find(request.method + " " + request.path);
        if (it == server->routes_.end()) it = server->routes_.find(request.path);
        // Copied, so the response can be built without the lock even if the route is replaced
        // meanwhile.
        canned = it != server->routes_.end() ? it->second : LocalHttpResponse{404, "{}"};
        if (canned.hang) {
            // Bounded, so a forgotten client cannot keep the thread forever.
            server->released_.wait_for(lock, std::chrono::seconds(30), [server] { return server->stopping_; });
            // Refusing closes the connection without an answer, whether the server is stopping or
            // the wait ran out.
            return MHD_NO;
        }
        if (canned.held) {
            // Bounded too; a request that was never released is refused.
            if (!server->released_.wait_for(lock, std::chrono::seconds(10),
                                            [server] { return server->stopping_ || server->releases_ > 0; }) ||
                server->stopping_)
                return MHD_NO;
            // Each answered request uses up one release: with two waiting and one release, the
            // first to wake takes it and the other waits on.
            --server->releases_;
        }
    }

    MHD_Response* response = nullptr;
    // Generated bytes take precedence over the body; chunked then only decides whether their
    // length is declared.
    if (canned.generatedBytes > 0) {
        auto* body = new GeneratedBody{canned.generatedBytes, &server->generatedSent_};
        response = MHD_create_response_from_callback(canned.chunked ? MHD_SIZE_UNKNOWN : canned.generatedBytes, 64 << 10,
                                                     &readGenerated, body, &freeGenerated);
    } else if (canned.chunked) {
        auto* body = new ChunkedBody{canned.body};
        response = MHD_create_response_from_callback(MHD_SIZE_UNKNOWN, 4096, &readChunked, body, &freeChunked);
    } else {
        // The buffer belongs to a local that is gone once this function returns, hence the copy.
        response = MHD_create_response_from_buffer(canned.body.size(), canned.body.data(), MHD_RESPMEM_MUST_COPY);
    }
    if (!response) return MHD_NO;
    MHD_add_response_header(response, "Content-Type", canned.contentType.c_str());
    for (const auto& [name, value] : canned.headers) MHD_add_response_header(response, name.c_str(), value.c_str());
    const MHD_Result queued = MHD_queue_response(connection, static_cast<unsigned>(canned.status), response);
    // Gives up this function's reference only; a queued response stays alive until the library has
    // finished with it.
    MHD_destroy_response(response);
    return queued;
}

} // namespace zp::test
