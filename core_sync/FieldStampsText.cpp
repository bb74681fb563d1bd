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

std::string jsonTextList(const std::vector<const std::string*>& texts) {
    std::size_t size = 2;
    bool plain = true;
    for (const std::string* t : texts) {
        size += t->size() + 3;
        plain = plain && isPlainJsonText(*t);
    }
    if (plain) {
        std::string out;
        out.reserve(size);
        out += '[';
        for (const std::string* t : texts) out.append(out.size() > 1 ? ",\"" : "\"").append(*t).append(1, '"');
        return out += ']';
    }
    SyncJson list = SyncJson::array();
    for (const std::string* t : texts) list.push_back(*t);
    try {
        return list.dump();
    } catch (const SyncJson::exception&) {
        return {};
    }
}

std::string encodeFieldStamps(const FieldStampList& stamps) {
    std::string out;
    std::size_t size = 2;
    for (const auto& [key, value] : stamps) size += key.size() + value.size() + 6;
    out.reserve(size);
    out += '{';
    for (const auto& [key, value] : stamps) {
        if (!isPlainJsonText(key) || !isPlainJsonText(value)) {
            SyncJson object = SyncJson::object();
            for (const auto& [k, v] : stamps) object[k] = v;
            return encodeSyncJson(object);
        }
        appendPlainMember(out, key, value);
    }
    return out + "}";
}

namespace {

FieldStampList textMembers(const SyncJson& parsed) {
    FieldStampList out;
    if (!parsed.is_object()) return out;
    for (const auto& [key, value] : parsed.items())
        if (value.is_string()) out.emplace_back(key, value.get<std::string>());
    return out;
}

} // namespace

FieldStampList parseFieldStamps(std::string_view text) {
    FieldStampList out;
    if (text.size() < 2 || text.front() != '{' || text.back() != '}') return textMembers(parseSyncJson(text));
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
        if (!quoted(key) || at >= text.size() || text[at++] != ':' || !quoted(value) ||
            std::any_of(out.begin(), out.end(), [&](const auto& m) { return m.first == key; }))
            return textMembers(parseSyncJson(text));
        out.emplace_back(std::string(key), std::string(value));
        if (at < text.size() - 1 && text[at++] != ',') return textMembers(parseSyncJson(text));
        if (at == text.size() - 1 && text[at - 1] == ',') return textMembers(parseSyncJson(text));
    }
    return out;
}

} // namespace zp
