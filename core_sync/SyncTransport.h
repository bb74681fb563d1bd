#pragma once

#include "core_domain/EnumTraits.h"
#include "core_domain/Errors.h"
#include "core_sync/SyncRecords.h"

#include <QFuture>

#include <optional>
#include <string>
#include <vector>

namespace zp {

// What one exchange with a peer gave back.
struct SyncResult {
    bool ok = false;
    SyncCursor cursor;
    // The position up to which the peer took this device's operations, when the transport
    // reports it apart from cursor.
    std::optional<SyncCursor> ackCursor;
    std::vector<SyncOp> ops;
    std::optional<std::string> error;
    // The pull cursor the engine saves must not pass this: the transport could not read
    // everything before it, so the peer has to send it again.
    std::optional<SyncCursor> pullLimit;
    bool operator==(const SyncResult&) const = default;
};

enum class SyncErrorKind { unauthorized, forbidden, notFound, insufficientStorage, timeout, unreachable, protocol };

template <>
struct EnumTraits<SyncErrorKind> {
    static constexpr std::string_view typeName = "SyncErrorKind";
    static constexpr bool hasCodes = false, missingAllowed = false, storedAsValue = false;
    static constexpr std::array<EnumMember<SyncErrorKind>, 7> entries{{
        {SyncErrorKind::unauthorized, "unauthorized", ""},
        {SyncErrorKind::forbidden, "forbidden", ""},
        {SyncErrorKind::notFound, "notFound", ""},
        {SyncErrorKind::insufficientStorage, "insufficientStorage", ""},
        {SyncErrorKind::timeout, "timeout", ""},
        {SyncErrorKind::unreachable, "unreachable", ""},
        {SyncErrorKind::protocol, "protocol", ""},
    }};
};

// A channel failure of either transport; screens pick the user text by kind.
class SyncChannelException : public ZenPlotException {
public:
    SyncChannelException(SyncErrorKind kind, std::string message, std::optional<int> status = std::nullopt,
                         std::optional<std::string> address = std::nullopt);
    SyncErrorKind kind() const { return kind_; }
    const std::string& message() const { return message_; }
    const std::optional<int>& status() const { return status_; }
    const std::optional<std::string>& address() const { return address_; }

private:
    SyncErrorKind kind_;
    std::string message_;
    std::optional<int> status_;
    std::optional<std::string> address_;
};

// How operations reach one peer; the engine does not know which transport it has.
class SyncTransport {
public:
    virtual ~SyncTransport() = default;
    // Pushes the operations and fetches the peer's after the pull cursor. A failure of the
    // channel finishes the future with SyncChannelException.
    virtual QFuture<SyncResult> sync(const SyncCursor& pullCursor, const std::vector<SyncOp>& ops) = 0;
    // Called once the engine has applied the answer of sync; a transport that remembers on
    // this device how far it read marks that here, never earlier.
    virtual void exchangeApplied() {}
};

} // namespace zp
