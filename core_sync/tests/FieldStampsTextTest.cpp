#include "core_sync/FieldStampsText.h"

#include <gtest/gtest.h>

namespace zp {
namespace {

FieldStampList textMembersOf(const SyncJson& value) {
    FieldStampList out;
    if (value.is_object())
        for (const auto& [key, member] : value.items())
            if (member.is_string()) out.emplace_back(key, member.get<std::string>());
    return out;
}

// The stamps text is stored and read back by other versions through the JSON library: the
// short ways must give exactly its text and its value, and fail where it fails.
TEST(FieldStampsText, SameAsTheJsonLibrary) {
    const std::vector<FieldStampList> lists = {
        {},
        {{"title", "1750000000000|dev-b|7"}},
        {{"title", "1|a|1"}, {"*", "2|b|2"}, {"", ""}},
        {{"note", "say \"hi\""}},
        {{"name", "back\\slash"}},
        {{"h\xc3\xa4t", "1|d|1"}},
        {{"tab", "a\tb"}},
    };
    for (const auto& list : lists) {
        SyncJson object = SyncJson::object();
        for (const auto& [key, value] : list) object[key] = value;
        EXPECT_EQ(encodeFieldStamps(list), encodeSyncJson(object)) << encodeSyncJson(object);
        EXPECT_EQ(parseFieldStamps(encodeSyncJson(object)), list) << encodeSyncJson(object);
    }

    const std::vector<std::string> texts = {
        "{}", "{\"a\":\"b\"}", "{\"a\":\"b\",\"c\":\"}\"}", "{ \"a\" : \"b\" }", "{\"a\":\"b\",\"a\":\"c\"}",
        "{\"a\":\"\\u0041\"}", "{\"a\":1}", "{\"a\":\"b\",\"n\":5,\"o\":{\"x\":\"y\"}}", "{\"a\":\"b\",}",
        "{\"a\":\"b\"}}", "{\"a\":\"b\"", "{\"a\" \"b\"}", "{", "}", "", "[]", "[\"a\"]", "{\"a\":\"b}", "{,}",
    };
    for (const auto& text : texts) {
        std::optional<SyncJson> expected;
        try {
            expected = parseSyncJson(text);
        } catch (const SyncJsonFormatError&) {
        }
        if (expected) EXPECT_EQ(parseFieldStamps(text), textMembersOf(*expected)) << text;
        else EXPECT_THROW(parseFieldStamps(text), SyncJsonFormatError) << text;
    }
}

} // namespace
} // namespace zp
