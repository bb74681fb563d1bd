// The readers of what another device sends: every sync record, the sealed envelope and the
// sealed WebDAV seed. Input: the message's JSON text.
// Only the failures the readers name may escape, and what a writer writes reads back the same.
#include "tests/fuzz/FuzzSupport.h"

#include "core_sync/SyncCrypto.h"
#include "core_sync/WebDavSeed.h"

using namespace zp;

namespace {

const Bytes zeroKey(32, 0);

template <class R> void checkRoundTrip(const R& record, const char* name) {
    if (!(R::fromJson(parseSyncJson(encodeSyncJson(record.toJson()))) == record))
        fuzz::finding(std::string(name) + " does not read back what it wrote");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    if (auto bytes = base64DecodeStrict(text); bytes && base64Encode(*bytes) != text)
        fuzz::finding("base64 has a second text for one value");
    if (normalizeMachineCode(std::string(text)).find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789") !=
        std::string::npos)
        fuzz::finding("a normalised machine code keeps a separator");

    SyncJson json;
    try {
        json = parseSyncJson(text);
    } catch (const SyncJsonFormatError&) {
        return 0;
    }
    checkRoundTrip(SyncOp::fromJson(json), "SyncOp");
    checkRoundTrip(SyncRequest::fromJson(json), "SyncRequest");
    checkRoundTrip(PairRequest::fromJson(json), "PairRequest");
    checkRoundTrip(DiscoveryRequest::fromJson(json), "DiscoveryRequest");
    checkRoundTrip(DiscoveryResponse::fromJson(json), "DiscoveryResponse");
    try {
        checkRoundTrip(SyncResponse::fromJson(json), "SyncResponse");
    } catch (const SyncRecordTypeError&) {
    }
    try {
        checkRoundTrip(PairResponse::fromJson(json), "PairResponse");
    } catch (const SyncRecordTypeError&) {
    }
    try {
        const EncryptedPayload payload = EncryptedPayload::decode(text);
        if (!(EncryptedPayload::decode(payload.encode()) == payload))
            fuzz::finding("an envelope does not read back what it wrote");
        open(zeroKey, payload);
    } catch (const SyncCryptoException&) {
    } catch (const InvalidArgumentError&) {
        // A nonce of another length than 12 bytes.
    }
    try {
        openWebDavSeed(zeroKey, json);
    } catch (const SyncCryptoException&) {
    } catch (const SyncJsonFormatError&) {
    }
    return 0;
}
