/*
 * Carries method calls in both directions over a BinaryMessenger, turning them into bytes and
 * back. The calling side encodes a call, sends it under the channel's name and decodes the reply
 * envelope in the same synchronous step. The answering side registers a closure under that name
 * which decodes the call, runs the handler and encodes its result. An absent reply, not an
 * envelope, is what signals a missing implementation.
 */
#include "embedding/MethodChannel.h"

#include <QDebug>

namespace zp::embedding {

MethodChannel::MethodChannel(QString name, BinaryMessenger* messenger)
    : name_(std::move(name)), messenger_(messenger) {}

MethodResult MethodChannel::invokeMethod(const QString& method, const QVariant& arguments) const {
    if (!messenger_)
        return MethodResult::missingImplementation(method, name_);
    QByteArray message;
    try {
        message = StandardMethodCodec::encodeMethodCall(MethodCall{method, arguments});
    } catch (const CodecException& e) {
        // Nothing has been sent at this point, so the other end never sees a call whose arguments
        // cannot be encoded.
        return MethodResult::error(QStringLiteral("codec_error"), QString::fromStdString(e.what()));
    }
    std::optional<QByteArray> reply = messenger_->send(name_, message);
    // No handler, a handler that declined and a call dropped as malformed all arrive here as
    // nullopt, so the caller cannot tell them apart.
    if (!reply)
        return MethodResult::missingImplementation(method, name_);
    try {
        return StandardMethodCodec::decodeEnvelope(*reply);
    } catch (const CodecException& e) {
        return MethodResult::error(QStringLiteral("codec_error"), QString::fromStdString(e.what()));
    }
}

void MethodChannel::setMethodCallHandler(Handler handler) {
    if (!messenger_)
        return;
    if (!handler) {
        messenger_->setMessageHandler(name_, {});
        return;
    }
    // The closure keeps its own copies of the name and the handler and does not capture this, so
    // it stays usable in the messenger after this MethodChannel is gone.
    const QString channel = name_;
    messenger_->setMessageHandler(
        name_, [channel, handler = std::move(handler)](const QByteArray& message) -> std::optional<QByteArray> {
            MethodCall call;
            try {
                call = StandardMethodCodec::decodeMethodCall(message);
            } catch (const CodecException& e) {
                qWarning().noquote() << "channel" << channel << "dropped a malformed call:" << e.what();
                return std::nullopt;
            }
            MethodResult result = handler(call);
            if (result.notImplemented)
                return std::nullopt;
            try {
                if (result.ok)
                    return StandardMethodCodec::encodeSuccessEnvelope(result.value);
                return StandardMethodCodec::encodeErrorEnvelope(result.errorCode, result.errorMessage,
                                                                result.errorDetails);
            } catch (const CodecException& e) {
                // The handler has already run here; only its result could not be encoded, for
                // instance because of an unsupported value type. Its effects stand although the
                // caller gets an error.
                return StandardMethodCodec::encodeErrorEnvelope(QStringLiteral("codec_error"),
                                                                QString::fromStdString(e.what()));
            }
        });
}

} // namespace zp::embedding
