/*
 * Keeps the WebDAV settings of the run and turns them into credentials once endpoint and password
 * are both filled.
 */
#include "core_sync/WebDavSession.h"

namespace zp {

void WebDavSession::configure(const std::string& endpoint, const std::string& remoteUser,
                              const std::optional<std::string>& password, const std::optional<std::string>&) {
    endpoint_ = endpoint;
    remoteUser_ = remoteUser;
    // An empty text clears the held password, while nullopt keeps it for a change of address or
    // user.
    if (password) password_ = *password;
}

std::optional<WebDavCredentials> WebDavSession::credentials() const {
    if (endpoint_.empty() || password_.empty()) return std::nullopt;
    return WebDavCredentials{.user = remoteUser_, .password = password_};
}

std::string WebDavSession::toString() const {
    return "WebDavSession(endpoint: " + endpoint_ + ", remoteUser: " + remoteUser_ +
           ", hasPassword: " + (hasPassword() ? "true" : "false") + ")";
}

} // namespace zp
