#include "core_sync/FieldStamps.h"

#include "core_sync/SyncValues.h"

#include "core_data/repositories/SyncedWrites.h"

#include <charconv>
#include <tuple>

namespace zp {

std::strong_ordering FieldStamp::operator<=>(const FieldStamp& o) const {
    if (auto c = time <=> o.time; c != 0) return c;
    if (lamport == unknownLamport || o.lamport == unknownLamport)
        return std::tie(device, lamport) <=> std::tie(o.device, o.lamport);
    return std::tie(lamport, device) <=> std::tie(o.lamport, o.device);
}

std::string FieldStamp::encode() const {
    char t[24], l[24];
    char* const tEnd = std::to_chars(t, t + sizeof t, time).ptr;
    char* const lEnd = std::to_chars(l, l + sizeof l, lamport).ptr;
    std::string out;
    out.reserve(static_cast<std::size_t>(tEnd - t) + device.size() + static_cast<std::size_t>(lEnd - l) + 2);
    out.append(t, tEnd).append(1, '|').append(device).append(1, '|').append(l, lEnd);
    return out;
}

std::optional<FieldStamp> FieldStamp::parse(std::string_view text) {
    auto bar = text.find('|');
    if (bar == std::string_view::npos || bar == 0) return std::nullopt;
    auto n = parseInt(text.substr(0, bar));
    if (!n) return std::nullopt;
    FieldStamp stamp{*n, std::string(text.substr(bar + 1)), 0};
    if (auto last = stamp.device.rfind('|'); last != std::string::npos)
        if (auto l = parseInt(std::string_view(stamp.device).substr(last + 1))) {
            stamp.lamport = *l;
            stamp.device.resize(last);
        }
    return stamp;
}

FieldStamp FieldStamps::of(const std::string& field) const {
    std::optional<FieldStamp> best;
    auto take = [&](const FieldStamp& s) {
        if (!best || *best < s) best = s;
    };
    if (auto it = logged.find(field); it != logged.end()) take(it->second);
    for (std::string_view name : {std::string_view(field), std::string_view("*")})
        if (const std::string* text = kept(name))
            if (auto s = FieldStamp::parse(*text)) take(*s);
    if (best) return *best;
    return logged.empty() && remote.empty() ? inserted : FieldStamp{};
}

const std::string* FieldStamps::kept(std::string_view field) const {
    for (const auto& [name, text] : remote)
        if (name == field) return &text;
    return nullptr;
}

void FieldStamps::set(const std::string& field, const FieldStamp& stamp) {
    for (auto& [name, text] : remote)
        if (name == field) {
            text = stamp.encode();
            return;
        }
    remote.emplace_back(field, stamp.encode());
}

FieldMerge mergeField(bool sameValue, const FieldStamp& local, const FieldStamp& remote, bool pending) {
    const bool later = local < remote;
    if (sameValue) return {FieldDecision::keep, later};
    if (pending) return {FieldDecision::conflict, false};
    if (later) return {FieldDecision::write, true};
    return {FieldDecision::keep, false};
}

FieldMerge mergeField(const SqlValue& localValue, const SqlValue& remoteValue, const FieldStamp& local,
                      const FieldStamp& remote, bool pending) {
    return mergeField(synced::sameValue(localValue, remoteValue), local, remote, pending);
}

} // namespace zp
