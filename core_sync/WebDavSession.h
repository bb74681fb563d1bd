#pragma once

#include <optional>
#include <string>

namespace zp {

// What a WebDAV transport gets for one operation.
struct WebDavCredentials {
    std::string user;
    std::string password;
    bool operator==(const WebDavCredentials&) const = default;
};

// The app's WebDAV endpoint, user and password for this run, in memory only, so that the
// password is never written anywhere.
class WebDavSession {
public:
    // Without a password the held one stays. The local machine code is taken and not used.
    void configure(const std::string& endpoint, const std::string& remoteUser,
                   const std::optional<std::string>& password = std::nullopt,
                   const std::optional<std::string>& localMachineCode = std::nullopt);
    // None while the endpoint or the password is empty.
    std::optional<WebDavCredentials> credentials() const;
    bool hasPassword() const { return !password_.empty(); }
    const std::string& endpoint() const { return endpoint_; }
    const std::string& remoteUser() const { return remoteUser_; }
    // Never shows the password.
    std::string toString() const;

private:
    std::string endpoint_;
    std::string remoteUser_;
    std::string password_;
};

} // namespace zp
