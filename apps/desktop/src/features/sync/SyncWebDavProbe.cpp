/*
 * Puts a WebDavTransport made without a key behind the SyncWebDavProbe interface, so callers can
 * check a share and list its peers without knowing the transport.
 */
#include "apps/desktop/src/features/sync/SyncWebDavProbe.h"

#include "core_sync/WebDavTransport.h"

namespace zp {

namespace {

class TransportProbe : public SyncWebDavProbe {
public:
    explicit TransportProbe(std::unique_ptr<WebDavTransport> transport) : transport_(std::move(transport)) {}
    QFuture<void> hello() override {
        // Drops the result but not a failure: an exception skips this step and reaches the
        // caller's future.
        return transport_->hello().then([](const HelloResult&) {});
    }
    QFuture<std::vector<std::string>> listPeers() override { return transport_->listPeers(); }
    void close() override { transport_->close(); }

private:
    std::unique_ptr<WebDavTransport> transport_;
};

} // namespace

std::unique_ptr<SyncWebDavProbe> createWebDavProbe(const WebDavProbeArgs& args) {
    std::function<std::optional<WebDavCredentials>()> credentials;
    // Without a user the function stays empty. The values are copied into it, so it does not
    // depend on args staying alive.
    if (args.user)
        credentials = [user = *args.user, password = args.password.value_or(std::string())] {
            return std::optional<WebDavCredentials>(WebDavCredentials{user, password});
        };
    return std::make_unique<TransportProbe>(
        WebDavTransport::withoutKey(std::move(credentials), args.deviceId, args.machineCode, args.rootUri));
}

} // namespace zp
