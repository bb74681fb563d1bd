// The standard codec decoding what a peer on a channel sends.
#include "tests/fuzz/FuzzSupport.h"

#include "embedding/StandardCodec.h"

using namespace zp::embedding;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray message(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    try {
        QVariant value = StandardMessageCodec::decode(message);
        // What was read must write again, and settle after one round.
        QByteArray once = StandardMessageCodec::encode(value);
        QByteArray twice = StandardMessageCodec::encode(StandardMessageCodec::decode(once));
        if (once != twice) zp::fuzz::finding("re-encoding a decoded message is not stable");
    } catch (const CodecException&) {
    }
    try {
        StandardMethodCodec::decodeMethodCall(message);
    } catch (const CodecException&) {
    }
    try {
        StandardMethodCodec::decodeEnvelope(message);
    } catch (const CodecException&) {
    }
    return 0;
}
