#include "core_data/repositories/WebDavConfigStore.h"

#include "core_domain/Clock.h"

#include <QString>
#include <QUrl>

namespace zp {

namespace {

const std::string endpointKey = "webdav_endpoint";
const std::string remoteUserKey = "webdav_remote_user";

// "https://user:secret@host/dav" is kept as "https://user@host/dav"; any other text as given.
std::string withoutPassword(const std::string& endpoint) {
    QUrl url(QString::fromStdString(endpoint), QUrl::StrictMode);
    if (!url.isValid() || url.password().isEmpty()) return endpoint;
    url.setPassword(QString());
    return url.toString(QUrl::FullyEncoded).toStdString();
}

} // namespace

std::string WebDavConfigStore::readValue(const std::string& key) {
    auto row = db_.syncState().selectSingle({.where = "key = ?", .params = {key}});
    return row ? row->value : std::string();
}

WebDavConfigData WebDavConfigStore::read() {
    std::string endpoint = readValue(endpointKey);
    std::string remoteUser = readValue(remoteUserKey);
    return {.endpoint = std::move(endpoint), .remoteUser = std::move(remoteUser)};
}

void WebDavConfigStore::put(const std::string& key, const std::string& value, const std::string& deviceId,
                            std::int64_t now) {
    // rev and deleted_at are left out, so an existing row keeps both.
    db_.syncState().insertOnConflictUpdate(SyncStateCompanion::insert({
        .id = key,
        .key = key,
        .value = value,
        .createdAt = now,
        .updatedAt = now,
        .originDeviceId = deviceId,
    }));
}

void WebDavConfigStore::save(const WebDavConfigSave& config) {
    std::int64_t now = nowMillis();
    std::string endpoint = withoutPassword(config.endpoint);
    db_.transaction([&] {
        put(endpointKey, endpoint, config.deviceId, now);
        put(remoteUserKey, config.remoteUser, config.deviceId, now);
    });
}

} // namespace zp
