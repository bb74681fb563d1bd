#pragma once

#include "apps/desktop/src/foundation/dialogs/SyncWebDav.h"

#include <QString>

#include <variant>

namespace zp {

class AppLocalizations;

// What the pairing dialog closed with: a host, a port from 1 to 65535, a machine code in its
// displayed form and the password as typed.
struct SyncPairRequest {
    QString host;
    int port = 0;
    QString machineCode;
    QString password;
    bool operator==(const SyncPairRequest&) const = default;
};

// What the pairing QR dialog shows.
struct SyncPairQrContent {
    QString address;
    int port = 0;
    QString link;
};

// The dialog's submit: the request, or the error text it shows while staying open.
std::variant<SyncPairRequest, QString> evaluatePairDialog(const AppLocalizations& strings, const QString& machineCode,
                                                          const QString& password, const QString& address);

} // namespace zp
