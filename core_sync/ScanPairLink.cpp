#include "core_sync/ScanPairLink.h"

#include "core_domain/Clock.h"
#include "core_sync/SyncCrypto.h"

#include <QDateTime>
#include <QNetworkInterface>
#include <QUrl>
#include <QUrlQuery>

#include <algorithm>

namespace zp {

namespace {

// The range of times a date can represent: ±100,000,000 days.
constexpr std::int64_t maxEpochMillis = 8'640'000'000'000'000LL;

std::string component(const std::string& value) {
    return QUrl::toPercentEncoding(QString::fromStdString(value)).toStdString();
}

std::string trimmed(const std::string& text) { return QString::fromStdString(text).trimmed().toStdString(); }

std::optional<std::int64_t> integer(const QString& text) {
    bool ok = false;
    const qlonglong value = text.trimmed().toLongLong(&ok);
    if (!ok) return std::nullopt;
    return value;
}

std::string lower(const std::string& text) { return QString::fromStdString(text).toLower().toStdString(); }

} // namespace

std::string ScanPairPayload::toString() const {
    const QString exp = QDateTime::fromMSecsSinceEpoch(expiresAtMillis).toString("yyyy-MM-ddTHH:mm:ss.zzz");
    return "ScanPairPayload(v=" + std::to_string(version) + ", host=" + host + ", port=" + std::to_string(port) +
           ", mc=" + machineCode + ", did=" + deviceId + ", name=" + name + ", exp=" + exp.toStdString() + ")";
}

std::string buildScanPairUri(const std::string& deviceId, const std::string& displayName, const std::string& host,
                             const std::string& machineCode, std::int64_t port, const std::string& salt,
                             const std::string& keyBase64) {
    const std::int64_t expiry = nowMillis() + scanPairLinkLifetimeMillis;
    return "zenplot://pair?v=1&host=" + component(host) + "&port=" + std::to_string(port) + "&mc=" +
           component(machineCode) + "&did=" + component(deviceId) + "&name=" + component(displayName) +
           "&salt=" + component(salt) + "&key=" + component(keyBase64) + "&exp=" + std::to_string(expiry);
}

std::optional<ScanPairPayload> parseScanPairUri(const std::string& text) {
    const QString input = QString::fromStdString(text).trimmed();
    if (input.isEmpty()) return std::nullopt;
    const QUrl url(input, QUrl::StrictMode);
    if (!url.isValid()) return std::nullopt;
    if (url.scheme() != "zenplot" || url.host() != "pair") return std::nullopt;
    const QUrlQuery query(url);
    // The first of repeated keys counts.
    auto value = [&](const char* key) { return query.queryItemValue(key, QUrl::FullyDecoded); };
    if (value("v") != "1") return std::nullopt;

    ScanPairPayload out;
    out.host = value("host").trimmed().toStdString();
    if (out.host.empty()) return std::nullopt;
    const std::optional<std::int64_t> port = integer(value("port"));
    if (!port || *port < 1 || *port > 65535) return std::nullopt;
    out.port = *port;
    out.machineCode = value("mc").trimmed().toStdString();
    out.deviceId = value("did").trimmed().toStdString();
    out.salt = value("salt").trimmed().toStdString();
    out.key = value("key").trimmed().toStdString();
    if (out.machineCode.empty() || out.deviceId.empty() || out.salt.empty() || out.key.empty()) return std::nullopt;
    const std::optional<Bytes> key = base64DecodeStrict(out.key);
    if (!key || key->size() != 32) return std::nullopt;
    const std::optional<std::int64_t> exp = integer(value("exp"));
    if (!exp || *exp < -maxEpochMillis || *exp > maxEpochMillis) return std::nullopt;
    if (*exp <= nowMillis()) return std::nullopt;
    out.expiresAtMillis = *exp;
    out.name = value("name").trimmed().toStdString();
    if (out.name.empty()) out.name = out.machineCode;
    return out;
}

std::vector<LanCandidate> listLanCandidates() {
    std::vector<LanCandidate> out;
    for (const QNetworkInterface& iface : QNetworkInterface::allInterfaces()) {
        if (iface.flags().testFlag(QNetworkInterface::IsLoopBack)) continue;
        for (const QNetworkAddressEntry& entry : iface.addressEntries()) {
            const QHostAddress ip = entry.ip();
            if (ip.isLoopback() || ip.isLinkLocal()) continue;
            out.push_back({iface.humanReadableName().toStdString(), ip.toString().toStdString()});
        }
    }
    return out;
}

bool isUsableLanAddress(const LanCandidate& candidate) {
    const std::string address = trimmed(candidate.address);
    if (address.empty() || address.rfind("127.", 0) == 0 || address.rfind("169.254.", 0) == 0 ||
        address == "0.0.0.0")
        return false;
    const std::string name = lower(candidate.name);
    for (const char* virtualName : {"vethernet", "hyper-v", "virtual", "vmware", "loopback"})
        if (name.find(virtualName) != std::string::npos) return false;
    return true;
}

std::vector<std::string> selectLanCandidates(const std::vector<LanCandidate>& candidates) {
    std::vector<std::string> out;
    for (const LanCandidate& candidate : candidates) {
        if (!isUsableLanAddress(candidate)) continue;
        const std::string address = trimmed(candidate.address);
        if (std::find(out.begin(), out.end(), address) == out.end()) out.push_back(address);
    }
    return out;
}

} // namespace zp
