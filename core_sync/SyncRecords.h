#pragma once

#include "core_domain/Errors.h"

#include <nlohmann/json.hpp>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zp {

// Key order and integer-vs-real both matter on the wire.
using SyncJson = nlohmann::ordered_json;

// A field of a sync message that the receiver cannot accept as the reply it expected.
class SyncRecordTypeError : public ZenPlotException {
public:
    explicit SyncRecordTypeError(const std::string& text) : ZenPlotException(text) {}
};

// Text that is not one JSON value: bad syntax, bad UTF-8, or a number beyond the range of a
// double (JSON has no infinity).
class SyncJsonFormatError : public ZenPlotException {
public:
    explicit SyncJsonFormatError(const std::string& text) : ZenPlotException(text) {}
};

// Far above what any message holds; deeper text is refused before it is parsed.
inline constexpr std::size_t syncJsonDepthLimit = 256;

// Throws SyncJsonFormatError for anything that is not JSON, or nested deeper than the limit.
SyncJson parseSyncJson(std::string_view text);

// The JSON text of a message, compact, as UTF-8; a string that is not valid UTF-8 has its bad
// bytes replaced rather than failing the whole message.
std::string encodeSyncJson(const SyncJson& value);

struct SyncOp {
    std::string entityTable;
    std::string entityId;
    std::string op;
    SyncJson payload = SyncJson::object();
    std::int64_t lamport = 0;
    std::string deviceId;
    std::int64_t createdAt = 0;

    SyncJson toJson() const;
    static SyncOp fromJson(const SyncJson& json);
    bool operator==(const SyncOp&) const = default;
};

// A position in the order of operations: lamport first, then device id.
struct SyncCursor {
    std::int64_t lamport = 0;
    std::string deviceId;

    SyncJson toJson() const;
    static SyncCursor fromJson(const SyncJson& json);
    std::string toString() const;
    bool operator==(const SyncCursor&) const = default;
};

// Cursor order: the Lamport number, then the device id.
bool isBefore(const SyncCursor& a, const SyncCursor& b);

struct SyncRequest {
    std::int64_t v = 0;
    SyncCursor cursor;
    std::vector<SyncOp> ops;

    SyncJson toJson() const;
    static SyncRequest fromJson(const SyncJson& json);
    bool operator==(const SyncRequest&) const = default;
};

// The request as the LAN server hands it to its sync callback, with the sealed request's
// "deviceId" as the caller (never sent anywhere; "" when the request had none).
struct SyncRequestWithCaller : SyncRequest {
    std::string callerId;
};

struct SyncResponse {
    std::int64_t v = 0;
    bool ok = false;
    SyncCursor cursor;
    std::int64_t applied = 0;
    std::int64_t conflicts = 0;
    std::vector<SyncOp> ops;
    std::optional<std::string> error;

    SyncJson toJson() const;
    // Throws SyncRecordTypeError when "error" is present and not text.
    static SyncResponse fromJson(const SyncJson& json);
    bool operator==(const SyncResponse&) const = default;
};

struct HelloResponse {
    std::int64_t v = 1;
    bool ok = true;
    std::string deviceId;
    std::string machineCode;
    std::int64_t protocolVersion = 1;

    SyncJson toJson() const;
};

struct PairRequest {
    std::int64_t v = 0;
    std::string machineCode;
    std::string password;
    std::string deviceId;
    std::string displayName;
    std::string nonce;

    SyncJson toJson() const;
    static PairRequest fromJson(const SyncJson& json);
    bool operator==(const PairRequest&) const = default;
};

struct PairResponse {
    bool ok = false;
    std::optional<std::string> deviceId;
    std::optional<std::string> machineCode;
    std::optional<std::string> salt;
    std::optional<std::int64_t> protocolVersion;
    std::optional<std::string> error;
    std::optional<SyncJson> webdav;

    SyncJson toJson() const;
    // Throws SyncRecordTypeError when an optional text is not text or "protocolVersion" is
    // not an integer.
    static PairResponse fromJson(const SyncJson& json);
    bool operator==(const PairResponse&) const = default;
};

struct PairSeedDelivery {
    std::string deviceId;
    std::string nonce;
    std::string machineCode;
    SyncJson webdav = SyncJson::object();

    SyncJson toJson() const;
};

struct DiscoveryRequest {
    std::int64_t v = 0;
    std::string nonce;

    SyncJson toJson() const;
    static DiscoveryRequest fromJson(const SyncJson& json);
    bool operator==(const DiscoveryRequest&) const = default;
};

struct DiscoveryResponse {
    std::int64_t v = 0;
    std::string deviceId;
    std::string machineCode;
    std::string displayName;
    std::int64_t httpPort = 0;
    std::int64_t protocolVersion = 0;

    SyncJson toJson() const;
    static DiscoveryResponse fromJson(const SyncJson& json);
    bool operator==(const DiscoveryResponse&) const = default;
};

// Upper-cased with the full Unicode rules, then everything but A-Z and 0-9 dropped.
std::string normalizeMachineCode(const std::string& code);
// Sixteen characters once normalised.
bool isValidMachineCode(const std::string& code);

} // namespace zp
