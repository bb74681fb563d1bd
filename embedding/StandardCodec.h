#pragma once

#include <QByteArray>
#include <QString>
#include <QVariant>

#include <stdexcept>

namespace zp::embedding {

// A value or a message that the codec cannot carry.
class CodecException : public std::runtime_error {
public:
    explicit CodecException(const std::string& text) : std::runtime_error(text) {}
};

// The toolkit's standard message codec over QVariant: null, bool, integers (32 or 64 bits on
// the wire, always qint64 when read), double, string (UTF-8), bytes, list and map (string keys).
// Little-endian, sizes in the 1/3/5-byte form, doubles aligned to 8 bytes.
class StandardMessageCodec {
public:
    static QByteArray encode(const QVariant& value);
    // Lists and maps nest at most 256 levels deep, both ways.
    static constexpr int maxDepth = 256;
    // Throws CodecException on a truncated message, an unknown type, trailing bytes or too
    // deep a nesting ("message corrupted" in each case).
    static QVariant decode(const QByteArray& message);

    static void writeValue(QByteArray& out, const QVariant& value);
    static QVariant readValue(const QByteArray& in, qsizetype& pos);
};

struct MethodCall {
    QString method;
    QVariant arguments;
};

// The outcome of a method call as the caller sees it. A reply nobody gave (no handler, or the
// handler does not know the method) is notImplemented, with ok false.
struct MethodResult {
    bool ok = false;
    QVariant value;
    QString errorCode;
    QString errorMessage;
    QVariant errorDetails;
    bool notImplemented = false;

    static MethodResult success(QVariant value = {});
    static MethodResult error(QString code, QString message, QVariant details = {});
    static MethodResult missingImplementation(const QString& method, const QString& channel);
};

// Method calls and reply envelopes in the standard method codec.
class StandardMethodCodec {
public:
    static QByteArray encodeMethodCall(const MethodCall& call);
    static MethodCall decodeMethodCall(const QByteArray& message);
    static QByteArray encodeSuccessEnvelope(const QVariant& value);
    static QByteArray encodeErrorEnvelope(const QString& code, const QString& message,
                                          const QVariant& details = {});
    // Success or error; never notImplemented (that is the absence of an envelope).
    static MethodResult decodeEnvelope(const QByteArray& envelope);
};

} // namespace zp::embedding
