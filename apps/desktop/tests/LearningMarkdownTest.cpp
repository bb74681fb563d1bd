#include "apps/desktop/src/learning/LearningMarkdown.h"

#include <gtest/gtest.h>

using namespace zp;
using Kind = LearningMarkdownBlockKind;

namespace {

// One letter per block kind, the level for headings, the lines joined by "|".
std::string shape(const std::vector<LearningMarkdownBlock>& blocks) {
    std::string out;
    for (const auto& b : blocks) {
        if (!out.empty()) out += " ";
        switch (b.kind) {
        case Kind::heading: out += "H" + std::to_string(b.level); break;
        case Kind::paragraph: out += "P"; break;
        case Kind::bulletList: out += "B"; break;
        case Kind::orderedList: out += "O"; break;
        case Kind::quote: out += "Q"; break;
        case Kind::image: out += "I[" + b.alt.toStdString() + "](" + b.imageUrl.value_or("-").toStdString() + ")"; break;
        }
        if (b.kind != Kind::image) out += "{" + b.lines.join("|").toStdString() + "}";
    }
    return out;
}

std::string runs(const QString& text) {
    std::string out;
    for (const auto& r : scanLearningInline(text)) {
        const char* tag[] = {"", "c:", "b:", "l:"};
        out += "[" + std::string(tag[static_cast<int>(r.kind)]) + r.text.toStdString() + "]";
    }
    return out;
}

} // namespace

TEST(LearningMarkdownTest, BlocksOfTheSubset) {
    const std::vector<std::pair<QString, std::string>> cases = {
        {"# Title\nplain", "H1{Title} P{plain}"},
        {"#### deep", "H3{deep}"},
        {"#nospace", "P{#nospace}"},
        {"####### seven", "P{####### seven}"},
        {"   # x", "P{# x}"},
        {"- a\n* b\n\n+ c", "B{a|b} B{c}"},
        {"**bold** start", "P{**bold** start}"},
        {"1. one\n2) two\n3） three", "O{1. one|2) two|3） three}"},
        {"1.text\n3） c\n2．x", "O{1. text|3） c|2． x}"},
        {"2.5 is a number", "P{2.5 is a number}"},
        {"> a\n>\n> c", "Q{a||c}"},
        {"line one  \n  line two\n## Head\nafter", "P{line one|line two} H2{Head} P{after}"},
        {"---", "P{---}"},
        {"* * *", "B{* *}"},
        {"- item\n  - nested\ntext", "B{item|nested} P{text}"},
        {"<div>x</div>\n| a | b |\n```", "P{<div>x</div>|| a | b ||```}"},
        {"\n   \r\n\t\n", ""},
        {"a\r\nb", "P{a|b}"},
        {QStringLiteral("#\u3000全角"), "H1{全角}"},
        {QStringLiteral("1.\u3000项"), "O{1. 项}"},
        {QStringLiteral("١. arabic digit"), "P{١. arabic digit}"},
        {"text\n![alt](pic.png)\nmore", "P{text} I[alt](pic.png) P{more}"},
        {"![](  )", "I[]()"},
    };
    for (const auto& [text, expected] : cases) EXPECT_EQ(shape(parseLearningMarkdown(text)), expected) << text.toStdString();
}

TEST(LearningMarkdownTest, ImageAddressesResolveAgainstTheBase) {
    const QUrl base("https://example.org/course/words.md");
    EXPECT_EQ(shape(parseLearningMarkdown("![a](img/p.png)", base)), "I[a](https://example.org/course/img/p.png)");
    EXPECT_EQ(shape(parseLearningMarkdown("![a](../p.png)", base)), "I[a](https://example.org/p.png)");
    EXPECT_EQ(shape(parseLearningMarkdown("![a](http://other.org/p.png)", base)), "I[a](http://other.org/p.png)");
    EXPECT_EQ(shape(parseLearningMarkdown("![](img/p.png)")), "I[](img/p.png)");
    EXPECT_EQ(resolveLearningImageAddress("img/p.png", QUrl("relative/base")), "img/p.png");
}

TEST(LearningMarkdownTest, InlineRuns) {
    const std::vector<std::pair<QString, std::string>> cases = {
        {"w `c` **b** w", "[w ][c:c][ ][b:b][ w]"},
        {"[x](u)", "[l:x（u）]"},
        {"see [x](u) now", "[see ][l:x（u）][ now]"},
        {"``a`", "[`][c:a]"},
        {"****x**", "[*][b:*x]"},
        {"``", "[``]"},
        {"****", "[****]"},
        {"**open", "[**open]"},
        {"*single* _u_", "[*single* _u_]"},
        {"**a `c` b**", "[b:a `c` b]"},
        {"[](u) [x]() [x] (u)", "[[](u) [x]() [x] (u)]"},
        {"`a` `b`", "[c:a][ ][c:b]"},
        {"", ""},
    };
    for (const auto& [text, expected] : cases) EXPECT_EQ(runs(text), expected) << text.toStdString();
}
