#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace zp {

// A pairing link that passed every check. The key stays as it stood in the link.
struct ScanPairPayload {
    int version = 1;
    std::string host;
    std::int64_t port = 0;
    std::string machineCode;
    std::string deviceId;
    std::string name;
    std::string salt;
    std::string key;
    std::int64_t expiresAtMillis = 0;
    // Shows neither salt nor key.
    std::string toString() const;
    bool operator==(const ScanPairPayload&) const = default;
};

// How long a built link can be imported.
constexpr std::int64_t scanPairLinkLifetimeMillis = 600'000;

// "zenplot://pair?v=1&host=…&exp=…", valid for ten minutes from now.
std::string buildScanPairUri(const std::string& deviceId, const std::string& displayName, const std::string& host,
                             const std::string& machineCode, std::int64_t port, const std::string& salt,
                             const std::string& keyBase64);
// None for anything that is not a usable, unexpired link; never throws.
std::optional<ScanPairPayload> parseScanPairUri(const std::string& text);

// One address of one network interface.
struct LanCandidate {
    std::string name;
    std::string address;
    std::string toString() const { return "LanCandidate(" + name + " -> " + address + ")"; }
    bool operator==(const LanCandidate&) const = default;
};

// Every address of every interface, loopback and link-local left out.
std::vector<LanCandidate> listLanCandidates();
// Not loopback, link-local or unspecified, and not on a virtual switch or VM adapter.
bool isUsableLanAddress(const LanCandidate& candidate);
// The usable addresses, trimmed, each once, in the order met.
std::vector<std::string> selectLanCandidates(const std::vector<LanCandidate>& candidates);

} // namespace zp
