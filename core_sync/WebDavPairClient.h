#pragma once

#include "core_sync/SyncRecords.h"

#include <QByteArray>
#include <QFuture>
#include <QUrl>

#include <memory>
#include <optional>
#include <string>

class QNetworkAccessManager;

namespace zp {

// The few WebDAV requests of pairing, on an HTTP client of its own. Redirects are never
// followed, so the credentials reach only the given root. Failures are SyncChannelException.
class WebDavPairClient {
public:
    WebDavPairClient(const std::string& rootUri, std::string user, std::optional<std::string> password,
                     int timeoutMs = 15000);
    ~WebDavPairClient();
    WebDavPairClient(const WebDavPairClient&) = delete;
    WebDavPairClient& operator=(const WebDavPairClient&) = delete;

    // 405 (already there) counts as made.
    QFuture<void> makeCollection(const std::string& path);
    QFuture<void> put(const std::string& path, const QByteArray& body, const QByteArray& contentType);
    // None for 404.
    QFuture<std::optional<SyncJson>> getJson(const std::string& path);
    // Aborts what is still running; later requests fail as unreachable.
    void close();

    QUrl addressOf(const std::string& path, bool collection) const;
    const QUrl& root() const { return root_; }

    struct Reply {
        int status = 0;
        QByteArray body;
        QString address;
    };

private:
    QFuture<Reply> send(const QByteArray& method, const QUrl& url, const QByteArray& body = {},
                        const QByteArray& contentType = {});

    QUrl root_;
    std::string user_;
    std::optional<std::string> password_;
    int timeoutMs_;
    std::unique_ptr<QNetworkAccessManager> manager_;
};

} // namespace zp
