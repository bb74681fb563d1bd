#pragma once

#include "embedding/BinaryMessenger.h"
#include "embedding/StandardCodec.h"

#include <functional>

namespace zp::embedding {

// A named channel of method calls over a messenger, with the standard method codec.
// Without a messenger (no host) or without a handler at the other end, every call answers
// notImplemented, as the toolkit does for a missing handler.
class MethodChannel {
public:
    using Handler = std::function<MethodResult(const MethodCall& call)>;

    explicit MethodChannel(QString name, BinaryMessenger* messenger = nullptr);

    const QString& name() const { return name_; }

    MethodResult invokeMethod(const QString& method, const QVariant& arguments = {}) const;

    // The host side. A handler answering notImplemented leaves the call unanswered; an
    // empty handler removes the channel's handler from the messenger.
    void setMethodCallHandler(Handler handler);

private:
    QString name_;
    BinaryMessenger* messenger_;
};

} // namespace zp::embedding
