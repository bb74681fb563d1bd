#pragma once

#include "core_sync/LanDiscovery.h"

#include <functional>
#include <memory>
#include <utility>

namespace zp::test {

// A real UDP discovery socket that reports each send, so a scan window can close once a
// responder has answered instead of after a time.
class CountingDiscoverySocket : public DiscoverySocket {
public:
    explicit CountingDiscoverySocket(std::function<void()> sent) : inner_(makeUdpDiscoverySocket()), sent_(std::move(sent)) {}
    bool bind(const QHostAddress& a, quint16 p) override { return inner_->bind(a, p); }
    bool enableBroadcast() override { return inner_->enableBroadcast(); }
    bool send(const QByteArray& d, const QHostAddress& to, quint16 p) override {
        sent_();
        return inner_->send(d, to, p);
    }
    void setReadHandler(ReadHandler h) override { inner_->setReadHandler(std::move(h)); }
    void drain() override { inner_->drain(); }
    quint16 localPort() const override { return inner_->localPort(); }
    std::string errorString() const override { return inner_->errorString(); }
    void close() override { inner_->close(); }

private:
    std::unique_ptr<DiscoverySocket> inner_;
    std::function<void()> sent_;
};

} // namespace zp::test
