#include "core_sync/SyncRecords.h"

#include <QString>

#include <cmath>
#include <limits>
#include <tuple>

namespace zp {

namespace {

constexpr std::int64_t int64Max = std::numeric_limits<std::int64_t>::max();
constexpr std::int64_t int64Min = std::numeric_limits<std::int64_t>::min();

const SyncJson& emptyObject() {
    static const SyncJson empty = SyncJson::object();
    return empty;
}

// JSON keys are always text here, so "every key as text" leaves an object as it is.
const SyncJson& asStringMap(const SyncJson& value) { return value.is_object() ? value : emptyObject(); }

const SyncJson* member(const SyncJson& object, const char* key) {
    if (!object.is_object()) return nullptr;
    auto it = object.find(key);
    return it == object.end() ? nullptr : &*it;
}

// A real, or an integer beyond the signed range, truncated toward zero and held in range.
std::int64_t truncatedToInt(double value) {
    if (std::isnan(value)) return 0;
    if (value >= 9223372036854775807.0) return int64Max;
    if (value <= -9223372036854775808.0) return int64Min;
    return static_cast<std::int64_t>(value);
}

std::int64_t asInt(const SyncJson& object, const char* key) {
    const SyncJson* v = member(object, key);
    if (!v) return 0;
    if (v->is_number_unsigned()) {
        auto u = v->get<std::uint64_t>();
        return u > static_cast<std::uint64_t>(int64Max) ? int64Max : static_cast<std::int64_t>(u);
    }
    if (v->is_number_integer()) return v->get<std::int64_t>();
    if (v->is_number_float()) return truncatedToInt(v->get<double>());
    return 0;
}

std::string asText(const SyncJson& object, const char* key) {
    const SyncJson* v = member(object, key);
    return v && v->is_string() ? v->get<std::string>() : std::string();
}

bool asTrue(const SyncJson& object, const char* key) {
    const SyncJson* v = member(object, key);
    return v && v->is_boolean() && v->get<bool>();
}

[[noreturn]] void wrongType(const char* record, const char* key, const char* expected) {
    throw SyncRecordTypeError(std::string(record) + "." + key + " must be " + expected);
}

std::optional<std::string> optionalText(const SyncJson& object, const char* record, const char* key) {
    const SyncJson* v = member(object, key);
    if (!v || v->is_null()) return std::nullopt;
    if (!v->is_string()) wrongType(record, key, "text");
    return v->get<std::string>();
}

std::optional<std::int64_t> optionalInt(const SyncJson& object, const char* record, const char* key) {
    const SyncJson* v = member(object, key);
    if (!v || v->is_null()) return std::nullopt;
    if (v->is_number_unsigned() && v->get<std::uint64_t>() <= static_cast<std::uint64_t>(int64Max))
        return static_cast<std::int64_t>(v->get<std::uint64_t>());
    if (v->is_number_integer() && !v->is_number_unsigned()) return v->get<std::int64_t>();
    wrongType(record, key, "an integer");
}

SyncCursor cursorOf(const SyncJson& object) {
    const SyncJson* v = member(object, "cursor");
    return v && v->is_object() ? SyncCursor::fromJson(*v) : SyncCursor{};
}

std::vector<SyncOp> opsOf(const SyncJson& object) {
    std::vector<SyncOp> out;
    const SyncJson* v = member(object, "ops");
    if (!v || !v->is_array()) return out;
    for (const auto& element : *v)
        if (element.is_object()) out.push_back(SyncOp::fromJson(element));
    return out;
}

SyncJson opsJson(const std::vector<SyncOp>& ops) {
    SyncJson out = SyncJson::array();
    for (const auto& op : ops) out.push_back(op.toJson());
    return out;
}

} // namespace

SyncJson parseSyncJson(std::string_view text) {
    // The parser and the value it builds recurse once per level, so a deep enough text from a
    // peer would exhaust the stack; counting the brackets first costs one pass.
    std::size_t depth = 0;
    bool inString = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (inString) {
            if (c == '\\') ++i;
            else if (c == '"') inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            if (++depth > syncJsonDepthLimit)
                throw SyncJsonFormatError("nested deeper than " + std::to_string(syncJsonDepthLimit) + " levels");
        } else if ((c == ']' || c == '}') && depth > 0) {
            --depth;
        }
    }
    try {
        return SyncJson::parse(text);
    } catch (const SyncJson::exception& e) {
        throw SyncJsonFormatError(e.what());
    }
}

std::string encodeSyncJson(const SyncJson& value) {
    return value.dump(-1, ' ', false, SyncJson::error_handler_t::replace);
}

SyncJson SyncOp::toJson() const {
    SyncJson j = SyncJson::object();
    j["entityTable"] = entityTable;
    j["entityId"] = entityId;
    j["op"] = op;
    j["payload"] = payload;
    j["lamport"] = lamport;
    j["deviceId"] = deviceId;
    j["createdAt"] = createdAt;
    return j;
}

SyncOp SyncOp::fromJson(const SyncJson& json) {
    const SyncJson* payload = member(json, "payload");
    return {
        .entityTable = asText(json, "entityTable"),
        .entityId = asText(json, "entityId"),
        .op = asText(json, "op"),
        .payload = payload ? asStringMap(*payload) : SyncJson::object(),
        .lamport = asInt(json, "lamport"),
        .deviceId = asText(json, "deviceId"),
        .createdAt = asInt(json, "createdAt"),
    };
}

SyncJson SyncCursor::toJson() const {
    SyncJson j = SyncJson::object();
    j["lamport"] = lamport;
    j["deviceId"] = deviceId;
    return j;
}

SyncCursor SyncCursor::fromJson(const SyncJson& json) {
    return {.lamport = asInt(json, "lamport"), .deviceId = asText(json, "deviceId")};
}

std::string SyncCursor::toString() const {
    return "SyncCursor(lamport: " + std::to_string(lamport) + ", deviceId: \"" + deviceId + "\")";
}

bool isBefore(const SyncCursor& a, const SyncCursor& b) {
    return std::tie(a.lamport, a.deviceId) < std::tie(b.lamport, b.deviceId);
}

SyncJson SyncRequest::toJson() const {
    SyncJson j = SyncJson::object();
    j["v"] = v;
    j["cursor"] = cursor.toJson();
    j["ops"] = opsJson(ops);
    return j;
}

SyncRequest SyncRequest::fromJson(const SyncJson& json) {
    return {.v = asInt(json, "v"), .cursor = cursorOf(json), .ops = opsOf(json)};
}

SyncJson SyncResponse::toJson() const {
    SyncJson j = SyncJson::object();
    j["v"] = v;
    j["ok"] = ok;
    j["cursor"] = cursor.toJson();
    j["applied"] = applied;
    j["conflicts"] = conflicts;
    j["ops"] = opsJson(ops);
    if (error) j["error"] = *error;
    return j;
}

SyncResponse SyncResponse::fromJson(const SyncJson& json) {
    return {
        .v = asInt(json, "v"),
        .ok = asTrue(json, "ok"),
        .cursor = cursorOf(json),
        .applied = asInt(json, "applied"),
        .conflicts = asInt(json, "conflicts"),
        .ops = opsOf(json),
        .error = optionalText(json, "SyncResponse", "error"),
    };
}

SyncJson HelloResponse::toJson() const {
    SyncJson j = SyncJson::object();
    j["v"] = v;
    j["ok"] = ok;
    j["deviceId"] = deviceId;
    j["machineCode"] = machineCode;
    j["protocolVersion"] = protocolVersion;
    return j;
}

SyncJson PairRequest::toJson() const {
    SyncJson j = SyncJson::object();
    j["v"] = v;
    j["machineCode"] = machineCode;
    j["password"] = password;
    j["deviceId"] = deviceId;
    j["displayName"] = displayName;
    j["nonce"] = nonce;
    return j;
}

PairRequest PairRequest::fromJson(const SyncJson& json) {
    return {
        .v = asInt(json, "v"),
        .machineCode = asText(json, "machineCode"),
        .password = asText(json, "password"),
        .deviceId = asText(json, "deviceId"),
        .displayName = asText(json, "displayName"),
        .nonce = asText(json, "nonce"),
    };
}

SyncJson PairResponse::toJson() const {
    SyncJson j = SyncJson::object();
    j["ok"] = ok;
    if (deviceId) j["deviceId"] = *deviceId;
    if (machineCode) j["machineCode"] = *machineCode;
    if (salt) j["salt"] = *salt;
    if (protocolVersion) j["protocolVersion"] = *protocolVersion;
    if (error) j["error"] = *error;
    if (webdav) j["webdav"] = *webdav;
    return j;
}

PairResponse PairResponse::fromJson(const SyncJson& json) {
    const SyncJson* webdav = member(json, "webdav");
    return {
        .ok = asTrue(json, "ok"),
        .deviceId = optionalText(json, "PairResponse", "deviceId"),
        .machineCode = optionalText(json, "PairResponse", "machineCode"),
        .salt = optionalText(json, "PairResponse", "salt"),
        .protocolVersion = optionalInt(json, "PairResponse", "protocolVersion"),
        .error = optionalText(json, "PairResponse", "error"),
        .webdav = webdav && webdav->is_object() ? std::optional<SyncJson>(*webdav) : std::nullopt,
    };
}

SyncJson PairSeedDelivery::toJson() const {
    SyncJson j = SyncJson::object();
    j["v"] = 1;
    j["deviceId"] = deviceId;
    j["nonce"] = nonce;
    j["machineCode"] = machineCode;
    j["webdav"] = webdav;
    return j;
}

SyncJson DiscoveryRequest::toJson() const {
    SyncJson j = SyncJson::object();
    j["v"] = v;
    j["nonce"] = nonce;
    return j;
}

DiscoveryRequest DiscoveryRequest::fromJson(const SyncJson& json) {
    return {.v = asInt(json, "v"), .nonce = asText(json, "nonce")};
}

SyncJson DiscoveryResponse::toJson() const {
    SyncJson j = SyncJson::object();
    j["v"] = v;
    j["deviceId"] = deviceId;
    j["machineCode"] = machineCode;
    j["displayName"] = displayName;
    j["httpPort"] = httpPort;
    j["protocolVersion"] = protocolVersion;
    return j;
}

DiscoveryResponse DiscoveryResponse::fromJson(const SyncJson& json) {
    return {
        .v = asInt(json, "v"),
        .deviceId = asText(json, "deviceId"),
        .machineCode = asText(json, "machineCode"),
        .displayName = asText(json, "displayName"),
        .httpPort = asInt(json, "httpPort"),
        .protocolVersion = asInt(json, "protocolVersion"),
    };
}

std::string normalizeMachineCode(const std::string& code) {
    const QString upper = QString::fromUtf8(code.data(), static_cast<qsizetype>(code.size())).toUpper();
    std::string out;
    for (QChar c : upper) {
        const char16_t u = c.unicode();
        if ((u >= u'A' && u <= u'Z') || (u >= u'0' && u <= u'9')) out += static_cast<char>(u);
    }
    return out;
}

bool isValidMachineCode(const std::string& code) { return normalizeMachineCode(code).size() == 16; }

} // namespace zp
