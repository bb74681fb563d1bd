// What a WebDAV share hands back: PROPFIND listings, device files, pair files and batch files.
// Input: one kind byte ('l' listing, 'd' device file, 'p' pair file, 'b' batch file as stored,
// 's' a batch's plain JSON, sealed first), then the file's bytes.
// Only the failures the readers name may escape, and no listed name that the transport would
// use can lead outside the folder it was listed in.
#include "tests/fuzz/FuzzSupport.h"

#include "core_sync/SyncCrypto.h"
#include "core_sync/SyncTransport.h"
#include "core_sync/WebDavTransport.h"

#include <QUrl>

using namespace zp;

namespace {

const Bytes batchKey(32, 5);
const QUrl root("http://127.0.0.1:9/dav/share/");

void listing(const QByteArray& body) {
    std::vector<WebDavListingEntry> entries;
    try {
        entries = parseWebDavListing(body);
    } catch (const SyncChannelException& e) {
        if (e.kind() != SyncErrorKind::protocol) fuzz::finding("a listing failed with another kind than protocol");
        return;
    }
    const std::string folder = "zenplot/v1/peers/AAAABBBBCCCCDDDD/in/EEEEFFFFGGGGHHHH";
    const QString inside = webDavAddress(root, folder, true).toString(QUrl::FullyEncoded);
    for (const WebDavListingEntry& entry : entries) {
        // Only batch names and peer folders ever become addresses.
        if (!webDavBatchNumber(entry.name) && !isWebDavPathSegment(entry.name)) continue;
        QUrl address;
        try {
            address = webDavAddress(root, folder + "/" + entry.name, false);
        } catch (const SyncChannelException&) {
            continue; // refused before anything is sent
        }
        if (!address.toString(QUrl::FullyEncoded).startsWith(inside))
            fuzz::finding("the listed name \"" + entry.name + "\" leads outside its folder");
        if (const auto number = webDavBatchNumber(entry.name); number && *number < 1)
            fuzz::finding("a batch name reads as number " + std::to_string(*number));
    }
}

void jsonFile(std::string_view text, bool device) {
    SyncJson json;
    try {
        json = parseSyncJson(text);
    } catch (const SyncJsonFormatError&) {
        return;
    }
    if (!json.is_object()) return;
    if (device) {
        const SyncCursor cursor = readDevicePullCursor(json.contains("pullCursor") ? json["pullCursor"] : SyncJson());
        if (cursor.lamport < 0 || (cursor.lamport == 0 && !cursor.deviceId.empty()))
            fuzz::finding("a device file's cursor reads as " + cursor.toString());
        return;
    }
    for (const char* member : {"keyCheck", "displayName", "salt"})
        if (auto it = json.find(member); it != json.end() && it->is_string()) (void)it->get<std::string>();
}

void batch(std::string_view stored) {
    EncryptedPayload payload;
    try {
        payload = EncryptedPayload::decode(stored);
    } catch (const SyncCryptoException&) {
        return;
    } catch (const InvalidArgumentError&) {
        return;
    }
    Bytes plain;
    try {
        plain = open(batchKey, payload);
    } catch (const SyncCryptoException&) {
        return;
    } catch (const InvalidArgumentError&) {
        return;
    }
    try {
        const SyncJson json = parseSyncJson(textFromBytes(plain));
        if (!json.is_object()) return;
        const SyncRequest request = SyncRequest::fromJson(json);
        if (!(SyncRequest::fromJson(parseSyncJson(encodeSyncJson(request.toJson()))) == request))
            fuzz::finding("a batch does not read back what it wrote");
    } catch (const SyncJsonFormatError&) {
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const char kind = static_cast<char>(data[0]);
    const std::string_view file(reinterpret_cast<const char*>(data) + 1, size - 1);
    switch (kind) {
    case 'l': listing(QByteArray(file.data(), static_cast<qsizetype>(file.size()))); break;
    case 'd': jsonFile(file, true); break;
    case 'p': jsonFile(file, false); break;
    case 'b': batch(file); break;
    case 's': batch(seal(batchKey, bytesFromText(std::string(file))).encode()); break;
    default: break;
    }
    return 0;
}
