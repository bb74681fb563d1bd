#pragma once

// The merge rule for one field: which of two writes is later, and what a remote write does to
// a local field. The engine reads and stores the stamps; this decides.

#include "core_db/sql/Row.h"
#include "core_sync/FieldStampsText.h"

#include <compare>
#include <cstdint>
#include <limits>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>

namespace zp {

// A write's stamp: later time wins, then the higher Lamport number, then the device id that
// sorts later. The Lamport number comes before the device: a write made after taking another
// one in the same millisecond has the higher number, and must win on every device, or the
// device that made it keeps its value while the others keep the one it overwrote. A row's
// insert whose writes are unknown has no number to weigh; it goes by the device first.
struct FieldStamp {
    static constexpr std::int64_t unknownLamport = std::numeric_limits<std::int64_t>::max();
    std::int64_t time = 0;
    std::string device;
    std::int64_t lamport = 0;

    std::strong_ordering operator<=>(const FieldStamp& o) const;
    bool operator==(const FieldStamp&) const = default;
    // "time|device|lamport".
    std::string encode() const;
    // "number|text", the number not empty; a last "|number" is the Lamport number (else 0).
    static std::optional<FieldStamp> parse(std::string_view text);
};

// What this device knows of one local row's fields: the stamp of each field's last write and
// which fields a peer has not taken yet.
struct FieldStamps {
    std::map<std::string, FieldStamp> logged; // from this device's op-log rows
    FieldStampList remote;                    // remote writes kept: field -> "time|device|lamport"
    std::set<std::string> pending;
    FieldStamp inserted;
    std::string key;

    // A column that no write named holds its default, which no peer has seen written: any
    // write beats it. Only a row whose writes are unknown falls back to its insert.
    FieldStamp of(const std::string& field) const;
    const std::string* kept(std::string_view field) const;
    void set(const std::string& field, const FieldStamp& stamp);
};

enum class FieldDecision {
    keep,    // the local value stays
    write,   // the remote value is written
    conflict // the local value stays and the disagreement is recorded
};

struct FieldMerge {
    FieldDecision decision = FieldDecision::keep;
    bool stampMoves = false; // the field's stamp becomes the remote write's
    bool operator==(const FieldMerge&) const = default;
};

// A remote write of one field against the local one. A field with an unsent local change
// keeps its value and, when the values differ, conflicts; otherwise the later stamp wins. An
// equal value only moves the stamp.
FieldMerge mergeField(bool sameValue, const FieldStamp& local, const FieldStamp& remote, bool pending);
// The same, with values equal as stored values (1 equals 1.0, a text never equals a number).
FieldMerge mergeField(const SqlValue& localValue, const SqlValue& remoteValue, const FieldStamp& local,
                      const FieldStamp& remote, bool pending);

} // namespace zp
