/*
 * Converts QVariant trees to a tagged little-endian byte format and back, and builds method calls
 * and reply envelopes from those values. A recursive writer appends to one growing buffer, and a
 * recursive reader moves one shared position through the message. Doubles are padded relative to
 * the start of that buffer, so both sides must work on the whole message, including any leading
 * status byte, and not on a slice of it. Input that cannot be represented or parsed ends in a
 * CodecException.
 */
#include "embedding/StandardCodec.h"

#include <QVariantHash>
#include <QVariantList>
#include <QVariantMap>
#include <QtEndian>

#include <cmath>
#include <cstring>
#include <limits>

namespace zp::embedding {

namespace {

// These numbers are the wire format itself, shared by writer and reader, so changing one breaks
// messages exchanged with any peer that uses the old value. A number without an entry, such as 5,
// is rejected on reading.
enum Type : quint8 {
    kNull = 0,
    kTrue = 1,
    kFalse = 2,
    kInt32 = 3,
    kInt64 = 4,
    kFloat64 = 6,
    kString = 7,
    kUint8List = 8,
    kList = 12,
    kMap = 13,
};

// The width of T decides how many bytes go out, which is why callers name it explicitly:
// putLittle<quint16> of 300 appends 2C 01.
template <class T>
void putLittle(QByteArray& out, T v) {
    char buf[sizeof(T)];
    qToLittleEndian(v, buf);
    out.append(buf, sizeof(T));
}

void writeSize(QByteArray& out, qsizetype size) {
    if (size < 0 || size > std::numeric_limits<quint32>::max())
        throw CodecException("value too large for the standard codec");
    // One byte holds sizes only up to 253, because 254 and 255 announce a 16-bit or 32-bit size.
    // So 253 becomes FD, 254 becomes FE FE 00, and 70000 becomes FF 70 11 01 00.
    if (size < 254) {
        out.append(char(size));
    } else if (size <= 0xffff) {
        out.append(char(254));
        putLittle<quint16>(out, quint16(size));
    } else {
        out.append(char(255));
        putLittle<quint32>(out, quint32(size));
    }
}

// Pads up to the next multiple counted from the start of out. A lone double has its tag at offset
// 0, seven zero bytes, then its data at 8; behind an envelope's status byte the tag is at 1 and
// six zero bytes follow.
void writeAlignment(QByteArray& out, int alignment) {
    qsizetype mod = out.size() % alignment;
    if (mod != 0)
        out.append(QByteArray(alignment - mod, '\0'));
}

void writeBytes(QByteArray& out, const QByteArray& bytes) {
    writeSize(out, bytes.size());
    out.append(bytes);
}

// Picks the shorter form by value, not by the variant's type: 2147483647 takes 4 bytes after the
// tag, 2147483648 takes 8.
void writeInteger(QByteArray& out, qint64 v) {
    if (v >= std::numeric_limits<qint32>::min() && v <= std::numeric_limits<qint32>::max()) {
        out.append(char(kInt32));
        putLittle<qint32>(out, qint32(v));
    } else {
        out.append(char(kInt64));
        putLittle<qint64>(out, v);
    }
}

// Deeper values are refused both ways: each level is a stack frame here, and a peer's
// message must not be able to exhaust the stack.
constexpr int kMaxDepth = StandardMessageCodec::maxDepth;

void writeValueAt(QByteArray& out, const QVariant& value, int depth);
QVariant readValueAt(const QByteArray& in, qsizetype& pos, int depth);

// Holds the caller's position by reference, so the Reader that each nested readValueAt creates
// continues where the previous one stopped.
class Reader {
public:
    Reader(const QByteArray& in, qsizetype& pos) : in_(in), pos_(pos) {}

    const char* take(qsizetype n) {
        // Comparing against the remaining length avoids the overflow that pos_ + n could cause,
        // and the position stays put when the check fails.
        if (n < 0 || in_.size() - pos_ < n)
            throw CodecException("message corrupted: truncated");
        const char* p = in_.constData() + pos_;
        pos_ += n;
        return p;
    }
    quint8 byte() { return quint8(*take(1)); }
    template <class T>
    T little() { return qFromLittleEndian<T>(take(sizeof(T))); }
    qsizetype size() {
        quint8 b = byte();
        if (b < 254) return b;
        if (b == 254) return little<quint16>();
        return qsizetype(little<quint32>());
    }
    // Mirrors writeAlignment from the read position. The skipped bytes must exist, but their
    // content is not checked.
    void align(int alignment) {
        qsizetype mod = pos_ % alignment;
        if (mod != 0) take(alignment - mod);
    }

private:
    const QByteArray& in_;
    qsizetype& pos_;
};

} // namespace

namespace {

// The depth counts the enclosing containers. Lists and maps are accepted at depths 0 to 255, which
// gives 256 levels, while a scalar may still sit at depth 256. When this throws, out keeps the
// bytes written so far.
void writeValueAt(QByteArray& out, const QVariant& value, int depth) {
    // Only an invalid or nullptr variant becomes null. A variant holding a null QString is still
    // valid and is written as an empty string.
    if (!value.isValid() || value.typeId() == QMetaType::Nullptr) {
        out.append(char(kNull));
        return;
    }
    switch (value.typeId()) {
    case QMetaType::Bool:
        out.append(char(value.toBool() ? kTrue : kFalse));
        return;
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Long:
    case QMetaType::LongLong:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
        writeInteger(out, value.toLongLong());
        return;
    case QMetaType::ULong:
    case QMetaType::ULongLong: {
        qulonglong u = value.toULongLong();
        // The wire has only signed integers, so anything above the qint64 maximum is refused
        // instead of wrapping to a negative number.
        if (u > qulonglong(std::numeric_limits<qint64>::max()))
            throw CodecException("integer too large for the standard codec");
        writeInteger(out, qint64(u));
        return;
    }
    case QMetaType::Double:
    case QMetaType::Float: {
        // The tag goes before the padding because the reader must know the type before it can
        // align.
        out.append(char(kFloat64));
        writeAlignment(out, 8);
        double d = value.toDouble();
        quint64 bits;
        // Copying the bits into an integer lets the byte order be fixed without changing the
        // value.
        std::memcpy(&bits, &d, sizeof bits);
        putLittle<quint64>(out, bits);
        return;
    }
    case QMetaType::QString:
    case QMetaType::QChar:
        out.append(char(kString));
        writeBytes(out, value.toString().toUtf8());
        return;
    case QMetaType::QByteArray:
        out.append(char(kUint8List));
        writeBytes(out, value.toByteArray());
        return;
    // A QStringList shares the list form, so it reads back as a QVariantList of strings.
    case QMetaType::QVariantList:
    case QMetaType::QStringList: {
        if (depth >= kMaxDepth)
            throw CodecException("value nested too deeply for the standard codec");
        const QVariantList list = value.toList();
        out.append(char(kList));
        writeSize(out, list.size());
        for (const QVariant& item : list)
            writeValueAt(out, item, depth + 1);
        return;
    }
    case QMetaType::QVariantMap: {
        if (depth >= kMaxDepth)
            throw CodecException("value nested too deeply for the standard codec");
        const QVariantMap map = value.toMap();
        out.append(char(kMap));
        writeSize(out, map.size());
        for (auto it = map.cbegin(); it != map.cend(); ++it) {
            writeValueAt(out, it.key(), depth + 1);
            writeValueAt(out, it.value(), depth + 1);
        }
        return;
    }
    // Uses the same wire form as QVariantMap and reads back as one. A hash has no defined order,
    // so equal hashes may give different bytes.
    case QMetaType::QVariantHash: {
        if (depth >= kMaxDepth)
            throw CodecException("value nested too deeply for the standard codec");
        const QVariantHash hash = value.toHash();
        out.append(char(kMap));
        writeSize(out, hash.size());
        for (auto it = hash.cbegin(); it != hash.cend(); ++it) {
            writeValueAt(out, it.key(), depth + 1);
            writeValueAt(out, it.value(), depth + 1);
        }
        return;
    }
    default:
        throw CodecException(std::string("unsupported value type: ") + value.typeName());
    }
}

QVariant readValueAt(const QByteArray& in, qsizetype& pos, int depth) {
    Reader r(in, pos);
    const quint8 type = r.byte();
    switch (type) {
    case kNull:
        return QVariant();
    case kTrue:
        return QVariant(true);
    case kFalse:
        return QVariant(false);
    case kInt32:
        return QVariant(qint64(r.little<qint32>()));
    case kInt64:
        return QVariant(r.little<qint64>());
    case kFloat64: {
        r.align(8);
        quint64 bits = r.little<quint64>();
        double d;
        std::memcpy(&d, &bits, sizeof d);
        return QVariant(d);
    }
    case kString: {
        qsizetype n = r.size();
        return QVariant(QString::fromUtf8(r.take(n), n));
    }
    case kUint8List: {
        qsizetype n = r.size();
        return QVariant(QByteArray(r.take(n), n));
    }
    case kList: {
        if (depth >= kMaxDepth)
            throw CodecException("message corrupted: nested too deeply");
        qsizetype n = r.size();
        // The announced count is not used to reserve memory. Each element consumes at least one
        // byte, so a count larger than the message can hold ends in the truncation error.
        QVariantList list;
        for (qsizetype i = 0; i < n; ++i)
            list.append(readValueAt(in, pos, depth + 1));
        return QVariant(list);
    }
    case kMap: {
        if (depth >= kMaxDepth)
            throw CodecException("message corrupted: nested too deeply");
        qsizetype n = r.size();
        QVariantMap map;
        for (qsizetype i = 0; i < n; ++i) {
            // The key is read in its own statement because key and value advance the same
            // position, and C++ does not fix the order in which function arguments are evaluated.
            QVariant key = readValueAt(in, pos, depth + 1);
            if (key.typeId() != QMetaType::QString)
                throw CodecException("map keys other than strings are not supported");
            // A repeated key replaces the earlier value, so the map may end up with fewer than n
            // entries.
            map.insert(key.toString(), readValueAt(in, pos, depth + 1));
        }
        return QVariant(map);
    }
    default:
        throw CodecException("message corrupted: unknown type " + std::to_string(type));
    }
}

} // namespace

void StandardMessageCodec::writeValue(QByteArray& out, const QVariant& value) { writeValueAt(out, value, 0); }

// Leaves pos just behind the value and accepts further bytes, so that callers can read several
// values in a row; checking for leftovers is up to them.
QVariant StandardMessageCodec::readValue(const QByteArray& in, qsizetype& pos) { return readValueAt(in, pos, 0); }

QByteArray StandardMessageCodec::encode(const QVariant& value) {
    QByteArray out;
    writeValue(out, value);
    return out;
}

QVariant StandardMessageCodec::decode(const QByteArray& message) {
    qsizetype pos = 0;
    QVariant v = readValue(message, pos);
    if (pos != message.size())
        throw CodecException("message corrupted: trailing bytes");
    return v;
}

MethodResult MethodResult::success(QVariant value) {
    MethodResult r;
    r.ok = true;
    r.value = std::move(value);
    return r;
}

MethodResult MethodResult::error(QString code, QString message, QVariant details) {
    MethodResult r;
    r.errorCode = std::move(code);
    r.errorMessage = std::move(message);
    r.errorDetails = std::move(details);
    return r;
}

// The errorCode stays empty; callers recognise this case by notImplemented, and the message is
// only for reading.
MethodResult MethodResult::missingImplementation(const QString& method, const QString& channel) {
    MethodResult r;
    r.notImplemented = true;
    r.errorMessage = QStringLiteral("No implementation found for method %1 on channel %2").arg(method, channel);
    return r;
}

// Writes two values back to back with no list around them. Method "a" without arguments becomes 07
// 01 61 00, the last byte being the null arguments.
QByteArray StandardMethodCodec::encodeMethodCall(const MethodCall& call) {
    QByteArray out;
    StandardMessageCodec::writeValue(out, call.method);
    StandardMessageCodec::writeValue(out, call.arguments);
    return out;
}

MethodCall StandardMethodCodec::decodeMethodCall(const QByteArray& message) {
    qsizetype pos = 0;
    QVariant method = StandardMessageCodec::readValue(message, pos);
    QVariant arguments = StandardMessageCodec::readValue(message, pos);
    if (method.typeId() != QMetaType::QString || pos != message.size())
        throw CodecException("invalid method call");
    return MethodCall{method.toString(), arguments};
}

QByteArray StandardMethodCodec::encodeSuccessEnvelope(const QVariant& value) {
    // The status byte must go in before the value, since it counts towards the alignment of
    // doubles.
    QByteArray out(1, '\0');
    StandardMessageCodec::writeValue(out, value);
    return out;
}

QByteArray StandardMethodCodec::encodeErrorEnvelope(const QString& code, const QString& message,
                                                    const QVariant& details) {
    QByteArray out(1, '\1');
    StandardMessageCodec::writeValue(out, code);
    // A null message is sent as null, not as an empty string, so the difference survives the round
    // trip.
    StandardMessageCodec::writeValue(out, message.isNull() ? QVariant() : QVariant(message));
    StandardMessageCodec::writeValue(out, details);
    return out;
}

MethodResult StandardMethodCodec::decodeEnvelope(const QByteArray& envelope) {
    if (envelope.isEmpty())
        throw CodecException("expected envelope, got nothing");
    // Skips the status byte but still passes the whole envelope on, which keeps the padding in
    // step with the encoder.
    qsizetype pos = 1;
    MethodResult result;
    if (envelope[0] == '\0') {
        result = MethodResult::success(StandardMessageCodec::readValue(envelope, pos));
    } else if (envelope[0] == '\1') {
        QVariant code = StandardMessageCodec::readValue(envelope, pos);
        QVariant message = StandardMessageCodec::readValue(envelope, pos);
        QVariant details = StandardMessageCodec::readValue(envelope, pos);
        // The code must be a string, while the message may also be null, as encodeErrorEnvelope
        // writes it.
        if (code.typeId() != QMetaType::QString ||
            (message.isValid() && message.typeId() != QMetaType::QString))
            throw CodecException("invalid error envelope");
        result = MethodResult::error(code.toString(), message.toString(), details);
    } else {
        throw CodecException("invalid envelope");
    }
    if (pos != envelope.size())
        throw CodecException("invalid envelope: trailing bytes");
    return result;
}

} // namespace zp::embedding
