#pragma once

// Loopback helpers for the LAN server and client tests: an event loop, timers that fire only
// when told, and raw HTTP exchanges that can break the protocol on purpose.

#include "core_sync/SyncTimer.h"

#include "tests/support/AwaitFuture.h"
#include "tests/support/CoreApp.h"

#include <QCoreApplication>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTcpServer>
#include <QUrl>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace zp::test {

inline QCoreApplication& eventLoopApp() { return ensureCoreApplication(); }

// Hands out timers that record their interval and fire only through fire().
struct ManualTimers {
    struct State {
        std::chrono::milliseconds interval{-1};
        std::function<void()> fire;
        bool alive = true;
    };
    struct Timer : SyncTimer {
        explicit Timer(std::shared_ptr<State> s) : state(std::move(s)) {}
        ~Timer() override { state->alive = false; }
        void start(std::chrono::milliseconds interval, std::function<void()> fire) override {
            state->interval = interval;
            state->fire = std::move(fire);
        }
        std::shared_ptr<State> state;
    };

    std::vector<std::shared_ptr<State>> started;

    SyncTimerFactory factory() {
        return [this] {
            started.push_back(std::make_shared<State>());
            return std::make_unique<Timer>(started.back());
        };
    }
    // Intervals of the timers still waiting.
    std::vector<long long> waiting() const {
        std::vector<long long> out;
        for (const auto& s : started)
            if (s->alive && s->fire) out.push_back(s->interval.count());
        return out;
    }
    void fireAll() {
        for (const auto& s : std::vector(started))
            if (s->alive && s->fire) {
                auto fire = std::exchange(s->fire, nullptr);
                fire();
            }
    }
};

// Runs the event loop until the condition holds or the limit passes.
inline bool spinUntil(const std::function<bool()>& done, std::chrono::milliseconds limit = std::chrono::seconds(10)) {
    QEventLoop loop;
    QTimer tick;
    QObject::connect(&tick, &QTimer::timeout, &loop, [&] {
        if (done()) loop.quit();
    });
    QTimer::singleShot(limit, &loop, &QEventLoop::quit);
    tick.start(1);
    if (!done()) loop.exec();
    return done();
}

struct RawReply {
    int status = 0;
    std::string body;
    std::map<std::string, std::string> headers; // names in lower case
    bool finished = false;
    std::string error;
};

// One HTTP exchange with exactly the given method, path, headers and body.
class RawHttp {
public:
    std::shared_ptr<RawReply> start(const std::string& method, int port, const std::string& path,
                                    const std::string& body = {},
                                    const std::map<std::string, std::string>& headers = {}) {
        QNetworkRequest request(QUrl(QString::fromStdString("http://127.0.0.1:" + std::to_string(port) + path)));
        request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
        for (const auto& [name, value] : headers)
            request.setRawHeader(QByteArray::fromStdString(name), QByteArray::fromStdString(value));
        QNetworkReply* reply = network_.sendCustomRequest(request, QByteArray::fromStdString(method),
                                                          QByteArray::fromStdString(body));
        auto out = std::make_shared<RawReply>();
        QObject::connect(reply, &QNetworkReply::finished, reply, [reply, out] {
            out->status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
            out->body = reply->readAll().toStdString();
            for (const auto& [name, value] : reply->rawHeaderPairs())
                out->headers[name.toLower().toStdString()] = value.toStdString();
            if (reply->error() != QNetworkReply::NoError && out->status == 0)
                out->error = reply->errorString().toStdString();
            out->finished = true;
            reply->deleteLater();
        });
        return out;
    }

    RawReply send(const std::string& method, int port, const std::string& path, const std::string& body = {},
                  const std::map<std::string, std::string>& headers = {}) {
        auto reply = start(method, port, path, body, headers);
        EXPECT_TRUE(spinUntil([&] { return reply->finished; })) << method << " " << path;
        return *reply;
    }

private:
    QNetworkAccessManager network_;
};

// A loopback port on which nothing listens (bound once, then released).
inline int closedPort() {
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    const int port = probe.serverPort();
    probe.close();
    return port;
}

} // namespace zp::test
