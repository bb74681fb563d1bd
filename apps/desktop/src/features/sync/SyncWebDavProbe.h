#pragma once

#include <QFuture>
#include <QUrl>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace zp {

// A check of the WebDAV share that never seals or opens a batch.
class SyncWebDavProbe {
public:
    virtual ~SyncWebDavProbe() = default;
    // Makes this device's folders and publishes its device file.
    virtual QFuture<void> hello() = 0;
    // The machine codes that have a folder on the share, one per normalised code, sorted.
    virtual QFuture<std::vector<std::string>> listPeers() = 0;
    // Cuts off a request under way; later requests fail.
    virtual void close() = 0;
};

struct WebDavProbeArgs {
    std::string deviceId;
    std::string machineCode;
    // Without a user the probe sends no credentials at all.
    std::optional<std::string> user;
    std::optional<std::string> password;
    QUrl rootUri;
};

// Throws SyncChannelException (protocol) for a machine code that cannot name a folder.
std::unique_ptr<SyncWebDavProbe> createWebDavProbe(const WebDavProbeArgs& args);

} // namespace zp
