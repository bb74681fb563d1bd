// Pairing links as a QR scan or a deep link hands them over. Input: the link's text, which
// is also delivered raw as a message on the deep-link channel and as its "onDeepLink" call.
// A link that is taken holds a usable address and a 32-byte key, its text form shows neither
// key nor salt, and a link built from it reads back the same.
#include "tests/fuzz/FuzzSupport.h"

#include "apps/desktop/src/platform/DeepLinks.h"
#include "core_sync/ScanPairLink.h"
#include "core_sync/SyncCrypto.h"
#include "embedding/StandardCodec.h"

#include <QString>

using namespace zp;

namespace {

void check(const std::string& text) {
    const std::optional<ScanPairPayload> link = parseScanPairUri(text);
    if (!link) return;
    if (link->port < 1 || link->port > 65535) fuzz::finding("a link was taken with port " + std::to_string(link->port));
    const std::optional<Bytes> key = base64DecodeStrict(link->key);
    if (!key || key->size() != 32) fuzz::finding("a link was taken without a 32-byte key");
    if (link->host.empty() || link->machineCode.empty() || link->deviceId.empty() || link->salt.empty())
        fuzz::finding("a link was taken with an empty field");
    const std::string shown = link->toString();
    if (shown.find(link->key) != std::string::npos || shown.find(link->salt) != std::string::npos)
        fuzz::finding("a link's text form shows its secret");
    const std::optional<ScanPairPayload> again = parseScanPairUri(buildScanPairUri(
        link->deviceId, link->name, link->host, link->machineCode, link->port, link->salt, link->key));
    if (!again || again->host != link->host || again->port != link->port || again->machineCode != link->machineCode ||
        again->deviceId != link->deviceId || again->salt != link->salt || again->key != link->key ||
        again->name != link->name)
        fuzz::finding("a link built from a taken one does not read back the same");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    check(text);

    embedding::BinaryMessenger messenger;
    std::vector<std::string> delivered;
    listenDeepLink([&](const std::string& link) { delivered.push_back(link); }, &messenger);
    const QByteArray raw(text.data(), static_cast<qsizetype>(text.size()));
    messenger.send(QString::fromLatin1(deepLinkChannelName), raw);
    try {
        const QByteArray call =
            embedding::StandardMethodCodec::encodeMethodCall({QStringLiteral("onDeepLink"), QString::fromStdString(text)});
        messenger.send(QString::fromLatin1(deepLinkChannelName), call);
    } catch (const embedding::CodecException&) {
    }
    for (const std::string& link : delivered) {
        if (link.empty() || QString::fromStdString(link).trimmed().toStdString() != link)
            fuzz::finding("a deep link arrived blank or untrimmed");
        check(link);
    }
    stopListeningDeepLink(&messenger);
    return 0;
}
