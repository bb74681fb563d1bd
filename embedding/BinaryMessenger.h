#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>

#include <functional>
#include <optional>

namespace zp::embedding {

// Carries encoded messages between the application code and the host, by channel name.
// A reply of nullopt means nobody answered: no handler on the channel, or the handler
// declined the message.
class BinaryMessenger {
public:
    using MessageHandler = std::function<std::optional<QByteArray>(const QByteArray& message)>;

    BinaryMessenger() = default;
    BinaryMessenger(const BinaryMessenger&) = delete;
    BinaryMessenger& operator=(const BinaryMessenger&) = delete;

    // An empty handler removes the channel's handler.
    void setMessageHandler(const QString& channel, MessageHandler handler);
    bool hasMessageHandler(const QString& channel) const;

    // Calls the channel's handler on this thread and returns its reply.
    std::optional<QByteArray> send(const QString& channel, const QByteArray& message) const;

private:
    QHash<QString, MessageHandler> handlers_;
};

} // namespace zp::embedding
