#include "core_domain/Text.h"

#include <gtest/gtest.h>

using namespace zp;

TEST(TrimText, StripsUnicodeSpaceButNeverCutsIntoOtherBytes) {
    struct Case { std::string_view text, trimmed; };
    const Case cases[] = {
        {"  a b  ", "a b"},
        {"\u3000\u00a0计划\u2003\n", "计划"},
        {"\xff  ", "\xff"},            // a stray byte stays
        {"x\xe3\x80", "x\xe3\x80"},    // a cut-off ideographic space is not a space
        {"\x80\u3000", "\x80"},        // a lone continuation byte before a space
        {" \t\r\n", ""},
        {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(trimText(c.text), c.trimmed) << c.text;
}

TEST(CodePointCount, CountsCharactersNotBytes) {
    EXPECT_EQ(codePointCount("abc"), 3u);
    EXPECT_EQ(codePointCount("é字😀"), 3u);
    EXPECT_EQ(codePointCount(""), 0u);
}
