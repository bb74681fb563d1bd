#include "core_data/repositories/WebDavConfigStore.h"

#include "core_data/repositories/SyncStateStore.h"

#include "core_domain/Clock.h"
#include "core_domain/Errors.h"
#include "core_domain/Text.h"

#include <algorithm>
#include <cctype>
#include <optional>
#include <string_view>
#include <vector>

namespace zp {

namespace {

const std::string endpointKey = "webdav_endpoint";
const std::string remoteUserKey = "webdav_remote_user";

// Length of a leading "scheme://", 0 when there is none.
std::size_t schemeLength(std::string_view text) {
    if (text.empty() || !std::isalpha(static_cast<unsigned char>(text[0]))) return 0;
    std::size_t i = 1;
    while (i < text.size() && (std::isalnum(static_cast<unsigned char>(text[i])) || text[i] == '+' ||
                               text[i] == '-' || text[i] == '.'))
        ++i;
    return text.substr(i, 3) == "://" ? i + 3 : 0;
}

// "host:port" with a decimal port, which a password before '/' could also look like.
bool looksLikeHostAndPort(std::string_view authority) {
    std::size_t colon = authority.rfind(':');
    if (colon == std::string_view::npos || colon == 0) return false;
    std::string_view port = authority.substr(colon + 1);
    return !port.empty() && port.size() <= 5 &&
           std::all_of(port.begin(), port.end(), [](unsigned char c) { return std::isdigit(c) != 0; });
}

// The address without the password of its user part: "https://alice:s3cret@host/dav" gives
// "https://alice@host/dav". Text is kept byte for byte otherwise, so addresses that are not
// strict URLs (blanks, a stray '%', CJK) lose their password too. None when the '@' that ends
// the user part cannot be told apart from one in the path: storing a guess could keep part
// of the password.
std::optional<std::string> withoutPassword(const std::string& endpoint) {
    const std::size_t from = schemeLength(endpoint);
    const std::string_view rest = std::string_view(endpoint).substr(from);
    const std::size_t authorityEnd = std::min(rest.find_first_of("/?#"), rest.size());
    // The colons of an IPv6 host ("[::1]") separate no user from a password.
    const std::size_t afterHostLiteral = rest.starts_with('[') ? std::min(rest.find(']'), rest.size()) : 0;
    const std::size_t firstColon = rest.find(':', afterHostLiteral);
    if (firstColon == std::string_view::npos) return endpoint;

    // Each '@' after the first ':' may end a user part holding a password.
    std::vector<std::size_t> inAuthority, afterAuthority;
    for (std::size_t at = rest.find('@', firstColon); at != std::string_view::npos; at = rest.find('@', at + 1))
        (at < authorityEnd ? inAuthority : afterAuthority).push_back(at);
    if (inAuthority.empty() && afterAuthority.empty()) return endpoint;

    const std::string_view user = rest.substr(0, firstColon);
    std::size_t end;
    if (inAuthority.empty()) {
        // A user name cannot hold these, so the ':' lies in the path and nothing is a password.
        if (user.find_first_of("/?#[]") != std::string_view::npos) return endpoint;
        // One '@' past a '/': a password with '/', '?' or '#' in it, unless what comes before
        // the '/' reads as host and port too.
        if (afterAuthority.size() != 1 || looksLikeHostAndPort(rest.substr(0, authorityEnd))) return std::nullopt;
        end = afterAuthority.front();
    } else if (afterAuthority.empty()) {
        end = inAuthority.back(); // a host has no '@', so the last one ends the user part
    } else {
        return std::nullopt;
    }

    std::string out = endpoint.substr(0, from);
    out += user;
    if (!user.empty()) out += '@';
    out += rest.substr(end + 1);
    return out;
}

} // namespace

std::string WebDavConfigStore::readValue(const std::string& key) {
    return SyncStateStore(db_).read(key).value_or(std::string());
}

WebDavConfigData WebDavConfigStore::read() {
    std::string endpoint = readValue(endpointKey);
    std::string remoteUser = readValue(remoteUserKey);
    return {.endpoint = std::move(endpoint), .remoteUser = std::move(remoteUser)};
}

void WebDavConfigStore::put(const std::string& key, const std::string& value, const std::string& deviceId,
                            std::int64_t now) {
    SyncStateStore(db_).write(key, value, deviceId, now);
}

void WebDavConfigStore::save(const WebDavConfigSave& config) {
    std::optional<std::string> endpoint = withoutPassword(std::string(trimText(config.endpoint)));
    // The message never repeats the address: it holds the password.
    if (!endpoint)
        throw InvalidArgumentError("endpoint", "WebDAV 地址里的密码无法安全去除，请填写不含用户名和密码的地址");
    std::int64_t now = nowMillis();
    db_.transaction([&] {
        put(endpointKey, *endpoint, config.deviceId, now);
        put(remoteUserKey, config.remoteUser, config.deviceId, now);
    });
}

} // namespace zp
