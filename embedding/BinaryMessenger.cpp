#include "embedding/BinaryMessenger.h"

namespace zp::embedding {

void BinaryMessenger::setMessageHandler(const QString& channel, MessageHandler handler) {
    if (handler)
        handlers_.insert(channel, std::move(handler));
    else
        handlers_.remove(channel);
}

bool BinaryMessenger::hasMessageHandler(const QString& channel) const {
    return handlers_.contains(channel);
}

std::optional<QByteArray> BinaryMessenger::send(const QString& channel, const QByteArray& message) const {
    auto it = handlers_.constFind(channel);
    if (it == handlers_.constEnd())
        return std::nullopt;
    // A copy, so a handler that replaces itself while it runs stays alive until it returns.
    MessageHandler handler = it.value();
    return handler(message);
}

} // namespace zp::embedding
