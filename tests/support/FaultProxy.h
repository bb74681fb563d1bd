#pragma once

#include <QByteArray>
#include <QObject>
#include <QTcpServer>
#include <QUrl>

#include <functional>
#include <vector>

class QTcpSocket;

namespace zp::test {

struct ProxyRequest {
    QByteArray method;
    QByteArray path;
    QByteArray body;
};

// What the proxy does with one request.
struct ProxyFault {
    enum Kind {
        pass,    // relay it unchanged
        drop,    // close the connection without an answer
        answer,  // answer with status and no body, never reaching the server
        cutBody, // relay the server's head and only the first bytes of its body, then close
        hold,    // keep the connection open and never answer
        rewrite, // relay the server's answer with its body replaced
    } kind = pass;
    int status = 0;
    qint64 bytes = 0;
    std::function<QByteArray(const QByteArray&)> body;
};

// An HTTP relay on 127.0.0.1 in front of a server on another loopback port, scripted per
// request. Runs on the event loop of its thread; each request gets a connection of its own
// to the server, so the server's answer ends where that connection ends.
class FaultProxy : public QObject {
public:
    explicit FaultProxy(quint16 targetPort);
    void script(std::function<ProxyFault(const ProxyRequest&)> decide) { decide_ = std::move(decide); }
    QUrl root() const { return QUrl(QString("http://127.0.0.1:%1/").arg(server_.serverPort())); }
    const std::vector<ProxyRequest>& requests() const { return requests_; }

private:
    void accept();
    void relay(QTcpSocket* client, const QByteArray& head, const QByteArray& body, const ProxyFault& fault);

    quint16 target_;
    QTcpServer server_;
    std::function<ProxyFault(const ProxyRequest&)> decide_;
    std::vector<ProxyRequest> requests_;
};

} // namespace zp::test
