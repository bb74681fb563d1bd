#pragma once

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
};

struct LocalHttpRequest {
    std::string method;
    std::string path;
    std::map<std::string, std::string> headers; // names in lower case
    std::string body;
};

// An HTTP server on 127.0.0.1 and a free port, on threads of its own, answering each path
// with its canned response (404 for unknown paths). Hanging requests are released when the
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

private:
    friend struct LocalHttpServerAccess;

    MHD_Daemon* daemon_ = nullptr;
    std::uint16_t port_ = 0;
    mutable std::mutex mutex_;
    std::condition_variable released_;
    bool stopping_ = false;
    std::map<std::string, LocalHttpResponse> routes_;
    std::vector<LocalHttpRequest> requests_;
};

} // namespace zp::test
