#include "core_sync/FieldStampsText.h"

#include <algorithm>

namespace zp {

bool isPlainJsonText(std::string_view s) {
    return std::all_of(s.begin(), s.end(), [](unsigned char c) { return c >= 0x20 && c < 0x7f && c != '"' && c != '\\'; });
}

void appendPlainMember(std::string& out, std::string_view key, std::string_view value) {
    out += out.size() > 1 ? ",\"" : "\"";
    out += key;
    out += "\":\"";
    out += value;
    out += '"';
}

std::string encodeFieldStamps(const SyncJson& stamps) {
    if (!stamps.is_object()) return encodeSyncJson(stamps);
    std::string out = "{";
    for (const auto& [key, value] : stamps.items()) {
        if (!value.is_string() || !isPlainJsonText(key) || !isPlainJsonText(value.get_ref<const std::string&>()))
            return encodeSyncJson(stamps);
        appendPlainMember(out, key, value.get_ref<const std::string&>());
    }
    return out + "}";
}

SyncJson parseFieldStamps(std::string_view text) {
    SyncJson out = SyncJson::object();
    if (text.size() < 2 || text.front() != '{' || text.back() != '}') return parseSyncJson(text);
    std::size_t at = 1;
    auto quoted = [&](std::string_view& into) {
        if (at >= text.size() || text[at] != '"') return false;
        const std::size_t end = text.find('"', at + 1);
        if (end == std::string_view::npos) return false;
        into = text.substr(at + 1, end - at - 1);
        at = end + 1;
        return isPlainJsonText(into);
    };
    while (at < text.size() - 1) {
        std::string_view key, value;
        if (!quoted(key) || at >= text.size() || text[at++] != ':' || !quoted(value) || out.contains(key))
            return parseSyncJson(text);
        out.emplace(std::string(key), std::string(value));
        if (at < text.size() - 1 && text[at++] != ',') return parseSyncJson(text);
        if (at == text.size() - 1 && text[at - 1] == ',') return parseSyncJson(text);
    }
    return out;
}

} // namespace zp
