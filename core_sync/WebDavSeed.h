#pragma once

#include "core_sync/SyncCrypto.h"

#include <optional>
#include <string>

namespace zp {

class ZenPlotDatabase;

// WebDAV server settings handed from one paired device to the other, sealed under their key.
struct WebDavSeed {
    std::string endpoint;
    std::string remoteUser;
    std::string password;

    bool isEmpty() const { return endpoint.empty() && remoteUser.empty() && password.empty(); }
    SyncJson toJson() const;
    static WebDavSeed fromJson(const SyncJson& json);
    // Never shows the password.
    std::string toString() const;
    bool operator==(const WebDavSeed&) const = default;
};

// A place that holds at most one seed.
class WebDavSeedSink {
public:
    virtual ~WebDavSeedSink() = default;
    virtual std::optional<WebDavSeed> read() = 0;
    virtual void write(const WebDavSeed& seed) = 0;
};

// The endpoint and user rows of the sync-state table; the password is never stored.
class SyncStateWebDavSeedSink : public WebDavSeedSink {
public:
    SyncStateWebDavSeedSink(ZenPlotDatabase& db, std::string deviceId) : db_(db), deviceId_(std::move(deviceId)) {}
    std::optional<WebDavSeed> read() override;
    // Goes through the WebDAV configuration store, so a password inside the address is dropped
    // too (and an address it cannot be cut from safely is refused with InvalidArgumentError).
    void write(const WebDavSeed& seed) override;

private:
    ZenPlotDatabase& db_;
    std::string deviceId_;
};

// The envelope's JSON object.
SyncJson sealWebDavSeed(const Bytes& key, const WebDavSeed& seed);
// None for no value; SyncCryptoException for anything that is not a sealed seed under that key.
std::optional<WebDavSeed> openWebDavSeed(const Bytes& key, const std::optional<SyncJson>& value);
// Stores a non-empty seed only where nothing is set yet; says whether it did.
bool applyWebDavSeed(WebDavSeedSink* sink, const std::optional<WebDavSeed>& seed);

} // namespace zp
