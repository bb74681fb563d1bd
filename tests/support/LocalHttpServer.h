#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <vector>

struct MHD_Daemon;
struct MHD_Connection;

namespace zp::test {

struct LocalHttpResponse {
    int status = 200;
    std::string body;
    std::string contentType = "application/json";
    bool chunked = false; // sent without a Content-Length
    bool hang = false;    // accept the request and never answer
    std::map<std::string, std::string> headers; // extra response headers
    // Instead of body: this many bytes of filler made while they are sent, so that a huge reply
    // costs the test process no memory. With chunked, sent without its length.
    std::uint64_t generatedBytes = 0;
    bool held = false; // answered only once release() lets it through
};

struct LocalHttpRequest {
    std::string method;
    std::string path;
    std::map<std::string, std::string> headers; // names in lower case
    std::string body;
};

// An HTTP server on 127.0.0.1 and a free port, on threads of its own, answering each path
// with its canned response (404 for unknown paths); a route named "METHOD /path" answers
// that method alone, before the path's own. Hanging requests are released when the
// server goes away.
class LocalHttpServer {
public:
    LocalHttpServer();
    ~LocalHttpServer();
    LocalHttpServer(const LocalHttpServer&) = delete;
    LocalHttpServer& operator=(const LocalHttpServer&) = delete;

    void route(const std::string& path, LocalHttpResponse response);
    std::uint16_t port() const { return port_; }
    // "http://127.0.0.1:<port>" followed by the path.
    std::string url(const std::string& path) const;
    std::vector<LocalHttpRequest> requests() const;
    // Lets one held request, waiting now or still to come, be answered.
    void release();
    // Bytes of generated bodies handed to the sockets so far.
    std::uint64_t generatedBytesSent() const { return generatedSent_; }

private:
    friend struct LocalHttpServerAccess;

    MHD_Daemon* daemon_ = nullptr;
    std::uint16_t port_ = 0;
    mutable std::mutex mutex_;
    std::condition_variable released_;
    bool stopping_ = false;
    std::uint64_t releases_ = 0;
    std::map<std::string, LocalHttpResponse> routes_;
    std::vector<LocalHttpRequest> requests_;
    std::atomic<std::uint64_t> generatedSent_{0};
};

} // namespace zp::test
