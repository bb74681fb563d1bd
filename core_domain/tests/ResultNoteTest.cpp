#include "core_domain/ResultNote.h"

#include <gtest/gtest.h>

using namespace zp;

namespace {

std::string codePoints(const char* piece, int count) {
    std::string out;
    for (int i = 0; i < count; ++i) out += piece;
    return out;
}

} // namespace

TEST(ResultNoteParse, ReadsTheLabelledFormAndRoundTrips) {
    struct Case { std::string text, outcome, reason, nextStep; };
    const Case cases[] = {
        {"[结论]好 | [原因]坏", "好", "坏", ""},
        {"[结论]写完了 | [下一步]明天发出", "写完了", "", "明天发出"},
        {"  [原因] 缺资料 ", "", "缺资料", ""},
        {"[结论]a | [原因]b | [下一步]c", "a", "b", "c"},
        {"[结论]第一行\n第二行", "第一行\n第二行", "", ""},
        {"[下一步]" + codePoints("字", 40), "", "", codePoints("字", 40)},
    };
    for (const auto& c : cases) {
        const ResultNote note = ResultNote::parse(c.text);
        EXPECT_TRUE(note.structured) << c.text;
        EXPECT_EQ(note.raw, "") << c.text;
        EXPECT_EQ(note.outcome, c.outcome) << c.text;
        EXPECT_EQ(note.reason, c.reason) << c.text;
        EXPECT_EQ(note.nextStep, c.nextStep) << c.text;
        EXPECT_EQ(ResultNote::parse(note.encoded()), note) << c.text;
    }
    EXPECT_EQ(ResultNote::parse("[结论]好 | [原因]坏").encoded(), "[结论]好 | [原因]坏");
}

TEST(ResultNoteParse, AnythingElseIsFreeTextKeptTrimmed) {
    struct Case { std::string text, raw; };
    const Case cases[] = {
        {"[原因]坏 | [结论]好", "[原因]坏 | [结论]好"},
        {"[结论]a | [结论]b", "[结论]a | [结论]b"},
        {"[结论] ", "[结论]"},
        {"[总结]x", "[总结]x"},
        {"[结论]a|[原因]b", "[结论]a|[原因]b"},
        {"[结论]a | ", "[结论]a |"},
        {"[结论]a | | [原因]b", "[结论]a | | [原因]b"},
        {"[结论]" + codePoints("字", 41), "[结论]" + codePoints("字", 41)},
        {"[结论]a [b]", "[结论]a [b]"},
        {"  plain  words  ", "plain  words"},
        {"结论：好", "结论：好"},
    };
    for (const auto& c : cases) {
        const ResultNote note = ResultNote::parse(c.text);
        EXPECT_FALSE(note.structured) << c.text;
        EXPECT_EQ(note.raw, c.raw) << c.text;
        EXPECT_EQ(note.outcome + note.reason + note.nextStep, "") << c.text;
        EXPECT_EQ(note.encoded(), c.raw) << c.text;
        EXPECT_TRUE(note.wellFormed()) << c.text;
    }
}

TEST(ResultNoteParse, BlankTextIsTheEmptyStructuredNote) {
    for (const char* blank : {"", "   ", "\n\t"}) {
        EXPECT_EQ(ResultNote::parse(blank), ResultNote{}) << blank;
        EXPECT_EQ(ResultNote::parse(blank).encoded(), "");
    }
}

TEST(ResultNoteEncoded, WritesTrimmedNonEmptyPartsInLabelOrder) {
    EXPECT_EQ((ResultNote{.outcome = "  a  ", .reason = "", .nextStep = "b"}).encoded(), "[结论]a | [下一步]b");
    EXPECT_EQ((ResultNote{.outcome = " ", .reason = "r"}).encoded(), "[原因]r");
    EXPECT_EQ(ResultNote{}.encoded(), "");
}

TEST(ResultNoteText, AllowsShortSinglePartsOnly) {
    struct Case { std::string text; bool valid; };
    const Case cases[] = {
        {"好", true},           {" 好 ", true},          {codePoints("é", 40), true}, {codePoints("é", 41), false},
        {codePoints("a", 40), true}, {"", false},        {"  ", false},               {"a|b", false},
        {"[a", false},          {"a]", false},
    };
    for (const auto& c : cases) EXPECT_EQ(ResultNote::isValidText(c.text), c.valid) << c.text;

    EXPECT_TRUE((ResultNote{.outcome = "a", .reason = "  "}).wellFormed());
    EXPECT_FALSE((ResultNote{.outcome = "a", .nextStep = "x|y"}).wellFormed());
    EXPECT_FALSE((ResultNote{.reason = codePoints("字", 41)}).wellFormed());
}
