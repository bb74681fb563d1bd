#include "core_sync/FieldStampsText.h"

#include <gtest/gtest.h>

namespace zp {
namespace {

// The stamps text is stored and read back by other versions through the JSON library: the
// short ways must give exactly its text and its value, and fail where it fails.
TEST(FieldStampsText, SameAsTheJsonLibrary) {
    const std::vector<SyncJson> objects = {
        SyncJson::object(),
        {{"title", "1750000000000|dev-b|7"}},
        {{"title", "1|a|1"}, {"*", "2|b|2"}, {"", ""}},
        {{"note", "say \"hi\""}},
        {{"name", "back\\slash"}},
        {{"h\xc3\xa4t", "1|d|1"}},
        {{"tab", "a\tb"}},
        {{"bad", "\xff"}},
        {{"n", 5}},
        {{"o", {{"x", "y"}}}},
        SyncJson::array({"a"}),
    };
    for (const auto& object : objects) {
        EXPECT_EQ(encodeFieldStamps(object), encodeSyncJson(object)) << encodeSyncJson(object);
        if (object.is_object() && !object.contains("bad"))
            EXPECT_EQ(parseFieldStamps(encodeSyncJson(object)), object) << encodeSyncJson(object);
    }

    const std::vector<std::string> texts = {
        "{}", "{\"a\":\"b\"}", "{\"a\":\"b\",\"c\":\"}\"}", "{ \"a\" : \"b\" }", "{\"a\":\"b\",\"a\":\"c\"}",
        "{\"a\":\"\\u0041\"}", "{\"a\":1}", "{\"a\":\"b\",}", "{\"a\":\"b\"}}", "{\"a\":\"b\"", "{\"a\" \"b\"}",
        "{\"a\":\"b\"", "{", "}", "", "[]", "{\"a\":\"b}", "{,}",
    };
    for (const auto& text : texts) {
        std::optional<SyncJson> expected;
        try {
            expected = parseSyncJson(text);
        } catch (const SyncJsonFormatError&) {
        }
        if (expected) EXPECT_EQ(parseFieldStamps(text), *expected) << text;
        else EXPECT_THROW(parseFieldStamps(text), SyncJsonFormatError) << text;
    }
}

} // namespace
} // namespace zp
