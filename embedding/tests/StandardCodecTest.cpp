/*
 * Pins the wire format byte for byte and checks that encoded values decode to equal ones. A value
 * is a type byte followed by its content, with numbers stored low byte first, and lists and maps
 * contain further values of the same form. Method calls and reply envelopes are built from these
 * values, so their tests rest on the same bytes. The remaining tests cover the limits: wide sizes,
 * malformed input and nesting depth, where the codec must throw CodecException and a channel must
 * turn that into a failed result.
 */
#include "embedding/StandardCodec.h"
#include "embedding/MethodChannel.h"

#include <QVariantList>
#include <QVariantMap>

#include <gtest/gtest.h>

#include <limits>

using namespace zp::embedding;

namespace {

// One row of the table below. The null row may leave decoded invalid like the others, because its
// own value is invalid too.
struct WireCase {
    const char* name;
    QVariant value;
    QByteArray wire;  // hex
    QVariant decoded; // what comes back; invalid means the value itself
};

QByteArray hex(const char* h) { return QByteArray::fromHex(h); }

} // namespace

TEST(StandardCodecTest, EveryKindHasItsWireFormAndComesBack) {
    QVariantMap map{{"a", qint64(1)}, {"b", QVariantList{true, QVariant()}}};
    // Some rows traced: -2 is 03 and then fe ff ff ff. 1 << 40 does not fit in 32 bits, so it
    // takes type 04 and eight bytes. 1.5 is 06, seven zero bytes so that the number starts at
    // offset 8, then the number. The wire keeps no C++ integer width, so int 7 returns as qint64
    // and needs its own decoded value.
    const WireCase cases[] = {
        {"null", QVariant(), hex("00"), {}},
        {"true", true, hex("01"), {}},
        {"false", false, hex("02"), {}},
        {"int32", qint64(-2), hex("03feffffff"), {}},
        {"int from int", int(7), hex("0307000000"), QVariant(qint64(7))},
        {"int64", qint64(1) << 40, hex("040000000000010000"), {}},
        {"double aligned", 1.5, hex("0600000000000000000000000000f83f"), {}},
        {"string utf8", QString::fromUtf8("提醒"), hex("0706e68f90e98692"), {}},
        {"bytes", QByteArray("\x00\xff", 2), hex("080200ff"), {}},
        {"list", QVariantList{qint64(1), QString("x")}, hex("0c020301000000070178"), {}},
        {"map", map, hex("0d0207016103010000000701620c020100"), {}},
    };
    for (const WireCase& c : cases) {
        SCOPED_TRACE(c.name);
        QByteArray bytes = StandardMessageCodec::encode(c.value);
        EXPECT_EQ(bytes.toHex(), c.wire.toHex());
        QVariant back = StandardMessageCodec::decode(bytes);
        const QVariant& expected = c.decoded.isValid() ? c.decoded : c.value;
        // The types are compared separately because QVariant equality converts between numeric
        // types: an int 7 would pass for a qint64 7.
        EXPECT_EQ(back.typeId(), expected.isValid() ? expected.typeId() : QMetaType::UnknownType);
        EXPECT_EQ(back, expected);
    }
}

TEST(StandardCodecTest, DoublesInsideListsAlignToTheWholeMessage) {
    // Padding is counted from the start of the message, not from the element. Here one byte is
    // enough, where a double at the very front needs seven.
    QVariantList list{QString("ab"), 2.25};
    QByteArray bytes = StandardMessageCodec::encode(list);
    // 0c 02 | 07 02 61 62 | 06 at offset 6, padding to 8, then the value.
    EXPECT_EQ(bytes.toHex(), QByteArray("0c020702616206000000000000000240"));
    EXPECT_EQ(StandardMessageCodec::decode(bytes), QVariant(list));
}

TEST(StandardCodecTest, LongSizesUseTheWideForms) {
    for (int n : {253, 254, 65535, 65536}) {
        SCOPED_TRACE(n);
        QByteArray payload(n, 'z');
        QByteArray bytes = StandardMessageCodec::encode(payload);
        // The header is the type byte plus the size. Up to 253 the size takes one byte, from 254
        // to 65535 a marker and two bytes, and above that a marker and four. The lengths tested
        // sit on both sides of each switch.
        const int header = n < 254 ? 2 : n <= 0xffff ? 4 : 6;
        EXPECT_EQ(bytes.size(), header + n);
        EXPECT_EQ(StandardMessageCodec::decode(bytes).toByteArray(), payload);
    }
}

TEST(StandardCodecTest, BrokenMessagesAreRefusedNotMisread) {
    // decode must use up exactly the whole input. An empty message is not null, which is 00, and
    // in 0100 the value true is already complete after its first byte, so the second is an error.
    const char* broken[] = {
        "",                 // nothing
        "0705616263",       // string shorter than its size
        "0d01070161",       // map entry without value
        "0c02",             // list without items
        "03010000",         // truncated int32
        "0100",             // trailing byte
        "63",               // unknown type
        "0d0103010000000100", // integer key
    };
    for (const char* h : broken) {
        SCOPED_TRACE(h);
        EXPECT_THROW(StandardMessageCodec::decode(hex(h)), CodecException);
    }
    // The largest quint64 has no signed 64-bit form. Encoding must throw, since writing the same
    // bits as a signed number would arrive as -1.
    EXPECT_THROW(StandardMessageCodec::encode(QVariant::fromValue(std::numeric_limits<quint64>::max())),
                 CodecException);
}

TEST(StandardCodecTest, MethodCallsAndEnvelopesRoundTrip) {
    QVariantMap args{{"title", "t"}, {"body", "b"}};
    // A call is two values in a row with nothing around them: the method name as a string, then
    // the arguments. For bubble the message therefore starts with 07, the length 06 and the six
    // letters.
    QByteArray call = StandardMethodCodec::encodeMethodCall({"bubble", args});
    EXPECT_TRUE(call.startsWith(hex("0706627562626c65")));
    MethodCall back = StandardMethodCodec::decodeMethodCall(call);
    EXPECT_EQ(back.method, "bubble");
    EXPECT_EQ(back.arguments, QVariant(args));

    MethodResult ok = StandardMethodCodec::decodeEnvelope(StandardMethodCodec::encodeSuccessEnvelope("OK"));
    EXPECT_TRUE(ok.ok);
    EXPECT_EQ(ok.value, QVariant("OK"));

    // An error envelope is 01 followed by code, message and details as ordinary values. The
    // lengths are 08 and 0d (13), and details that were not given are written as null, 00.
    QByteArray err = StandardMethodCodec::encodeErrorEnvelope("bad_args", "needs a title");
    EXPECT_EQ(err.toHex(), QByteArray("010708") + QByteArray("bad_args").toHex() + "070d" +
                               QByteArray("needs a title").toHex() + "00");
    MethodResult failed = StandardMethodCodec::decodeEnvelope(err);
    EXPECT_FALSE(failed.ok);
    EXPECT_FALSE(failed.notImplemented);
    EXPECT_EQ(failed.errorCode, "bad_args");
    EXPECT_EQ(failed.errorMessage, "needs a title");
    EXPECT_FALSE(failed.errorDetails.isValid());

    // An envelope must begin with 00 or 01, and a call with a string: 0100 would be the method
    // name true with null arguments.
    EXPECT_THROW(StandardMethodCodec::decodeEnvelope(hex("02")), CodecException);
    EXPECT_THROW(StandardMethodCodec::decodeMethodCall(hex("0100")), CodecException);
}

namespace {

// n lists, each holding the next; the innermost holds null.
QByteArray nestedLists(int n) { return QByteArray("\x0c\x01", 2).repeated(n) + QByteArray(1, '\0'); }

// Wraps the value from the inside out, so n = 2 gives a list holding a list holding null, and n =
// 0 just null.
QVariant nestedValue(int n, bool maps) {
    QVariant v;
    for (int i = 0; i < n; ++i)
        v = maps ? QVariant(QVariantMap{{"k", v}}) : QVariant(QVariantList{v});
    return v;
}

} // namespace

TEST(StandardCodecTest, NestingIsCappedAtItsDepthBothWays) {
    const int cap = StandardMessageCodec::maxDepth;
    EXPECT_NO_THROW(StandardMessageCodec::decode(nestedLists(cap)));
    // cap + 1 is the first depth to be refused. 100000 must end in the same orderly exception, at
    // a depth where unlimited recursion could overflow the stack.
    for (int n : {cap + 1, 100000}) {
        SCOPED_TRACE(n);
        try {
            StandardMessageCodec::decode(nestedLists(n));
            ADD_FAILURE() << "decoded";
        } catch (const CodecException& e) {
            EXPECT_TRUE(std::string(e.what()).starts_with("message corrupted")) << e.what();
        }
    }
    // A map holding the key and the too deep value: the map itself counts as a level.
    QByteArray deepMap = QByteArray::fromHex("0d01070161") + nestedLists(cap);
    EXPECT_THROW(StandardMessageCodec::decode(deepMap), CodecException);
    EXPECT_THROW(StandardMethodCodec::decodeEnvelope(QByteArray(1, '\0') + nestedLists(100000)), CodecException);

    for (bool maps : {false, true}) {
        SCOPED_TRACE(maps ? "maps" : "lists");
        // Both directions share one limit, so nesting that encode accepts is never too deep for
        // decode. Lists and maps are tried separately because each has to count its own level.
        QByteArray bytes = StandardMessageCodec::encode(nestedValue(cap, maps));
        EXPECT_EQ(StandardMessageCodec::decode(bytes), nestedValue(cap, maps));
        EXPECT_THROW(StandardMessageCodec::encode(nestedValue(cap + 1, maps)), CodecException);
    }
}

TEST(StandardCodecTest, ATooDeepArgumentFailsTheCallNotTheCaller) {
    BinaryMessenger messenger;
    MethodChannel host("deep", &messenger);
    bool handled = false;
    host.setMethodCallHandler([&](const MethodCall&) {
        handled = true;
        return MethodResult::success();
    });
    MethodChannel app("deep", &messenger);
    // The arguments are one level too deep to encode, so nothing is sent and the handler stays
    // untouched. invokeMethod reports codec_error instead of letting the exception out.
    MethodResult r = app.invokeMethod("m", nestedValue(StandardMessageCodec::maxDepth + 1, false));
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.errorCode, "codec_error");
    EXPECT_FALSE(handled);
    // A host handed too deep a message by hand drops it as malformed.
    QByteArray call = StandardMessageCodec::encode(QString("m")) + nestedLists(100000);
    EXPECT_FALSE(messenger.send("deep", call).has_value());
    EXPECT_FALSE(handled);
}
