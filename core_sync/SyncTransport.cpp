/*
 * Builds the single line of text a channel failure carries as its base exception, leaving status
 * and address out when absent, while the separate fields stay readable for callers.
 */
#include "core_sync/SyncTransport.h"

namespace zp {

namespace {

std::string channelText(SyncErrorKind kind, const std::string& message, const std::optional<int>& status,
                        const std::optional<std::string>& address) {
    std::string text = "SyncChannelException(" + std::string(name(kind)) + "): " + message;
    if (status) text += " [HTTP " + std::to_string(*status) + "]";
    if (address) text += " " + *address;
    return text;
}

} // namespace

// The base is built first, so channelText copies message and address before they are moved away.
SyncChannelException::SyncChannelException(SyncErrorKind kind, std::string message, std::optional<int> status,
                                           std::optional<std::string> address)
    : ZenPlotException(channelText(kind, message, status, address)), kind_(kind), message_(std::move(message)),
      status_(status), address_(std::move(address)) {}

} // namespace zp
