#pragma once

#include "core_domain/EnumTraits.h"
#include "core_sync/SyncTransport.h"

#include <exception>
#include <optional>
#include <string_view>

namespace zp {

// What went wrong in a pairing, a sync run, a WebDAV step or a scan, over both transports.
// Screens word a failure by this alone, so the same failure never reads two ways.
enum class SyncFailure {
    // The LAN peer: no reply came, a time limit ran out, or it replied with an HTTP error.
    unreachable,
    timeout,
    refused,
    // The WebDAV server, one per SyncErrorKind.
    serverUnauthorized,
    serverForbidden,
    serverNotFound,
    serverFull,
    serverTimeout,
    serverUnreachable,
    serverProtocol,
    // The pairing answers.
    badMachineCode,
    badPassword,
    badVersion,
    pairingRefused,
    // Discovery, one per DiscoveryFailureKind.
    discoveryBind,
    discoveryBroadcast,
    discoverySend,
    // Anything else: a refused run, a local database or crypto error.
    other,
};

template <>
struct EnumTraits<SyncFailure> {
    static constexpr std::string_view typeName = "SyncFailure";
    static constexpr bool hasCodes = false, missingAllowed = false, storedAsValue = false;
    static constexpr std::array<EnumMember<SyncFailure>, 18> entries{{
        {SyncFailure::unreachable, "unreachable", ""},
        {SyncFailure::timeout, "timeout", ""},
        {SyncFailure::refused, "refused", ""},
        {SyncFailure::serverUnauthorized, "serverUnauthorized", ""},
        {SyncFailure::serverForbidden, "serverForbidden", ""},
        {SyncFailure::serverNotFound, "serverNotFound", ""},
        {SyncFailure::serverFull, "serverFull", ""},
        {SyncFailure::serverTimeout, "serverTimeout", ""},
        {SyncFailure::serverUnreachable, "serverUnreachable", ""},
        {SyncFailure::serverProtocol, "serverProtocol", ""},
        {SyncFailure::badMachineCode, "badMachineCode", ""},
        {SyncFailure::badPassword, "badPassword", ""},
        {SyncFailure::badVersion, "badVersion", ""},
        {SyncFailure::pairingRefused, "pairingRefused", ""},
        {SyncFailure::discoveryBind, "discoveryBind", ""},
        {SyncFailure::discoveryBroadcast, "discoveryBroadcast", ""},
        {SyncFailure::discoverySend, "discoverySend", ""},
        {SyncFailure::other, "other", ""},
    }};
};

// Classifies the engine's, transports', pairing's and discovery's exceptions; a socket error
// of the platform (std::system_error) counts as no reply. A null pointer is other.
SyncFailure classifySyncFailure(const std::exception_ptr& error);
SyncFailure classifySyncFailure(const std::exception& error);

// The WebDAV channel's kind of a failure; none for one that is not the server's.
std::optional<SyncErrorKind> serverKindOf(SyncFailure failure);
// A failure that means the other side was never heard from (or not in time).
bool isUnreachable(SyncFailure failure);

} // namespace zp
