/*
 * Buffers each client connection until one whole request has arrived, records it and asks the
 * script for its fault. The request is then dropped, held, answered on the spot or relayed over a
 * new upstream connection. A relayed answer is collected until the upstream closes, and only then
 * changed and sent on with a rebuilt head. All steps are socket signals, so nothing moves unless
 * the owning thread's event loop runs.
 */
#include "tests/support/FaultProxy.h"

#include <QPointer>
#include <QTcpSocket>

#include <memory>
#include <stdexcept>

namespace zp::test {

namespace {

QList<QByteArray> headLines(const QByteArray& head) { return head.split('\n'); }

// Takes the first matching header, in any letter case; "Content-Length: 12" gives 12. A missing or
// unparsable value gives 0, so the request counts as having no body.
qint64 contentLength(const QByteArray& head) {
    for (QByteArray line : headLines(head)) {
        line = line.trimmed();
        if (line.toLower().startsWith("content-length:")) return line.mid(15).trimmed().toLongLong();
    }
    return 0;
}

// The head without the named headers, ready for more lines and the blank line.
QByteArray headWithout(const QByteArray& head, std::initializer_list<const char*> names) {
    // The names must be given in lower case, because they are compared with the lowered line. The
    // colon added to each keeps "connection" from matching a longer header name.
    QByteArray out;
    for (QByteArray line : headLines(head)) {
        // Splitting at '\n' leaves a '\r' on each line; trimming removes it, and the output gets
        // its own line ends.
        line = line.trimmed();
        if (line.isEmpty()) continue;
        bool skip = false;
        for (const char* name : names)
            if (line.toLower().startsWith(QByteArray(name) + ":")) skip = true;
        if (!skip) out += line + "\r\n";
    }
    return out;
}

} // namespace

FaultProxy::FaultProxy(quint16 targetPort) : target_(targetPort) {
    if (!server_.listen(QHostAddress::LocalHost)) throw std::runtime_error("fault proxy cannot listen");
    connect(&server_, &QTcpServer::newConnection, this, &FaultProxy::accept);
}

void FaultProxy::accept() {
    while (QTcpSocket* client = server_.nextPendingConnection()) {
        client->setParent(this);
        struct Incoming {
            QByteArray data;
            bool taken = false; // one request per connection
        };
        // One request may arrive over several readyRead signals, so its buffer is shared by all
        // calls for this client.
        auto incoming = std::make_shared<Incoming>();
        connect(client, &QTcpSocket::readyRead, this, [this, client, incoming] {
            if (incoming->taken) return;
            QByteArray* buffer = &incoming->data;
            *buffer += client->readAll();
            const qsizetype headEnd = buffer->indexOf("\r\n\r\n");
            if (headEnd < 0) return;
            // Two of the four bytes are kept: the last header retains its line end, and the blank
            // line is left out.
            const QByteArray head = buffer->left(headEnd + 2);
            const qint64 length = contentLength(head);
            if (buffer->size() < headEnd + 4 + length) return;
            const QByteArray body = buffer->mid(headEnd + 4, length);
            incoming->taken = true;
            const QList<QByteArray> requestLine = head.left(head.indexOf("\r\n")).split(' ');
            ProxyRequest request{requestLine.value(0), requestLine.value(1), body};
            requests_.push_back(request);
            // Without a script the default fault applies, which is pass.
            const ProxyFault fault = decide_ ? decide_(request) : ProxyFault{};
            switch (fault.kind) {
            case ProxyFault::drop: client->abort(); return;
            case ProxyFault::hold: return;
            case ProxyFault::answer:
                client->write("HTTP/1.1 " + QByteArray::number(fault.status) +
                              " Fault\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
                // Unlike abort(), this sends the pending bytes before closing.
                client->disconnectFromHost();
                return;
            default: relay(client, head, body, fault);
            }
        });
        connect(client, &QTcpSocket::disconnected, client, &QObject::deleteLater);
    }
}

void FaultProxy::relay(QTcpSocket* client, const QByteArray& head, const QByteArray& body, const ProxyFault& fault) {
    // HTTP/1.0 with "Connection: close" keeps the answer unchunked and ends it with the connection.
    QByteArray request = headWithout(head, {"connection", "keep-alive"});
    // Only the request line changes version; header values containing the same text stay as they
    // are.
    const qsizetype lineEnd = request.indexOf("\r\n");
    QByteArray line = request.left(lineEnd);
    line.replace("HTTP/1.1", "HTTP/1.0");
    request = line + request.mid(lineEnd) + "Connection: close\r\n\r\n" + body;

    auto* upstream = new QTcpSocket(this);
    auto answer = std::make_shared<QByteArray>();
    // The client may disconnect and be deleted while the upstream is still answering; the guarded
    // pointer then turns null.
    QPointer<QTcpSocket> to(client);
    connect(upstream, &QTcpSocket::connected, upstream, [upstream, request] { upstream->write(request); });
    connect(upstream, &QTcpSocket::readyRead, upstream, [upstream, answer] { *answer += upstream->readAll(); });
    connect(upstream, &QTcpSocket::disconnected, upstream, [upstream, answer, to, fault] {
        *answer += upstream->readAll();
        upstream->deleteLater();
        if (!to) return;
        const qsizetype headEnd = answer->indexOf("\r\n\r\n");
        // The upstream closed before completing a head, so there is nothing to relay and the
        // client sees an aborted connection.
        if (headEnd < 0) {
            to->abort();
            return;
        }
        const QByteArray responseHead = answer->left(headEnd + 2);
        QByteArray responseBody = answer->mid(headEnd + 4);
        // Taken before any cut, so that cutBody breaks its promise: a 100-byte body cut to 10
        // bytes still announces 100. A rewritten body announces its new size.
        qint64 announced = responseBody.size();
        if (fault.kind == ProxyFault::rewrite && fault.body) {
            responseBody = fault.body(responseBody);
            announced = responseBody.size();
        }
        if (fault.kind == ProxyFault::cutBody) responseBody = responseBody.left(fault.bytes);
        to->write(headWithout(responseHead, {"content-length", "connection", "keep-alive", "transfer-encoding"}) +
                  "Content-Length: " + QByteArray::number(announced) + "\r\nConnection: close\r\n\r\n" + responseBody);
        to->disconnectFromHost();
    });
    upstream->connectToHost(QHostAddress::LocalHost, target_);
}

} // namespace zp::test
