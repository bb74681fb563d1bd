/*
 * Carries WebDAV settings from one device to another as a sealed JSON value. The sender passes a
 * seed to sealWebDavSeed, which encodes its JSON form and encrypts it; the receiver passes the
 * value to openWebDavSeed and hands the result to applyWebDavSeed. What the sink here reads back
 * has an empty password, so that part must be taken from the opened seed.
 */
#include "core_sync/WebDavSeed.h"

#include "core_data/repositories/WebDavConfigStore.h"

namespace zp {

namespace {

// A missing key and a value that is not a string both give an empty text, so a seed with fields
// left out still opens.
std::string textField(const SyncJson& json, const char* key) {
    auto it = json.find(key);
    return it != json.end() && it->is_string() ? it->get<std::string>() : std::string();
}

} // namespace

SyncJson WebDavSeed::toJson() const {
    SyncJson j = SyncJson::object();
    j["endpoint"] = endpoint;
    j["user"] = remoteUser;
    j["password"] = password;
    return j;
}

WebDavSeed WebDavSeed::fromJson(const SyncJson& json) {
    if (!json.is_object()) return {};
    return {.endpoint = textField(json, "endpoint"), .remoteUser = textField(json, "user"),
            .password = textField(json, "password")};
}

std::string WebDavSeed::toString() const {
    return "WebDavSeed(endpoint: " + endpoint + ", remoteUser: " + remoteUser +
           ", password: " + (password.empty() ? "<empty>" : "<redacted>") + ")";
}

std::optional<WebDavSeed> SyncStateWebDavSeedSink::read() {
    const WebDavConfigData config = WebDavConfigStore(db_).read();
    if (config.endpoint.empty() && config.remoteUser.empty()) return std::nullopt;
    return WebDavSeed{.endpoint = config.endpoint, .remoteUser = config.remoteUser};
}

void SyncStateWebDavSeedSink::write(const WebDavSeed& seed) {
    WebDavConfigStore(db_).save({.deviceId = deviceId_, .endpoint = seed.endpoint, .remoteUser = seed.remoteUser});
}

SyncJson sealWebDavSeed(const Bytes& key, const WebDavSeed& seed) {
    return seal(key, bytesFromText(encodeSyncJson(seed.toJson()))).toJson();
}

std::optional<WebDavSeed> openWebDavSeed(const Bytes& key, const std::optional<SyncJson>& value) {
    if (!value) return std::nullopt;
    if (!value->is_object()) throw SyncCryptoException("webdav seed must be a JSON object");
    Bytes plain;
    try {
        plain = open(key, EncryptedPayload::fromJson(*value));
    } catch (const SyncCryptoException&) {
        // Passed on as it is, so that the catch-all below does not wrap it a second time.
        throw;
    } catch (...) {
        throw SyncCryptoException("webdav seed is not a sealed payload", std::current_exception());
    }
    // Malformed UTF-8 or JSON fails with SyncJsonFormatError.
    const SyncJson json = parseSyncJson(textFromBytes(plain));
    if (!json.is_object()) throw SyncCryptoException("webdav seed payload must be a JSON object");
    return WebDavSeed::fromJson(json);
}

bool applyWebDavSeed(WebDavSeedSink* sink, const std::optional<WebDavSeed>& seed) {
    if (!sink || !seed || seed->isEmpty()) return false;
    // A seed never replaces settings that are already there.
    const std::optional<WebDavSeed> current = sink->read();
    // One filled field is enough to block the seed: a stored user without an endpoint still counts
    // as settings.
    if (current && !current->isEmpty()) return false;
    sink->write(*seed);
    return true;
}

} // namespace zp
