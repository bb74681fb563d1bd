/*
 * Checks the parser for the markdown subset of learning texts on its two levels: splitting a text
 * into blocks, and splitting one line into plain, code, bold and link runs. Small helpers turn the
 * results into strings so that tables of cases can compare them. The inline scan is also held
 * against a simpler scan kept here, on chosen lines and on random ones, and its processor time is
 * bounded on long lines whose marks never close.
 */
#include "apps/desktop/src/state/learning/LearningMarkdown.h"

#include <gtest/gtest.h>

#include <ctime>
#include <random>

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
        // An image without an address prints "-", which keeps it apart from an empty address:
        // "![](  )" prints as "I[]()".
        case Kind::image: out += "I[" + b.alt.toStdString() + "](" + b.imageUrl.value_or("-").toStdString() + ")"; break;
        }
        if (b.kind != Kind::image) out += "{" + b.lines.join("|").toStdString() + "}";
    }
    return out;
}

// Puts each run in brackets with a tag for its kind, so "w `c`" reads "[w ][c:c]". Plain runs
// carry no tag.
std::string runs(const QString& text) {
    std::string out;
    for (const auto& r : scanLearningInline(text)) {
        // Indexed by the numeric value of the kind, so the entries must follow the order of the
        // enum: plain, code, bold, link. A new kind needs an entry here too.
        const char* tag[] = {"", "c:", "b:", "l:"};
        out += "[" + std::string(tag[static_cast<int>(r.kind)]) + r.text.toStdString() + "]";
    }
    return out;
}

} // namespace

TEST(LearningMarkdownTest, BlocksOfTheSubset) {
    // Four to six hashes are capped at level three, seven make a paragraph, and a heading needs
    // white space after its hashes and none before them. A blank line ends a list, so "+ c" starts
    // a second one, and nested items are flattened. Ordered items keep their own number and mark
    // but get one space behind it: "1.text" becomes "1. text". "2.5" is not an item, and neither
    // is a line numbered with a non-ASCII digit. Unsupported syntax stays as paragraph text.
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
        {QStringLiteral("\u3000- item\n\u3000> said\n\t2. two\n\u3000![x](p.png)"), "B{item} Q{said} O{2. two} I[x](p.png)"},
        {"a\rb\r\n\r\nc\r", "P{a\rb} P{c}"},
        {"text\n![alt](pic.png)\nmore", "P{text} I[alt](pic.png) P{more}"},
        {"![](  )", "I[]()"},
    };
    // In the case "a\rb\r\n\r\nc\r" the lone carriage return inside a line stays in the text,
    // while the one before a line feed or at the very end is dropped.
    for (const auto& [text, expected] : cases) EXPECT_EQ(shape(parseLearningMarkdown(text)), expected) << text.toStdString();
}

TEST(LearningMarkdownTest, ImageAddressesResolveAgainstTheBase) {
    // The base is the address of the text itself, so relative addresses start from its folder:
    // "img/p.png" lands under /course/ and "../p.png" one level above it. An absolute address
    // ignores the base.
    const QUrl base("https://example.org/course/words.md");
    EXPECT_EQ(shape(parseLearningMarkdown("![a](img/p.png)", base)), "I[a](https://example.org/course/img/p.png)");
    EXPECT_EQ(shape(parseLearningMarkdown("![a](../p.png)", base)), "I[a](https://example.org/p.png)");
    EXPECT_EQ(shape(parseLearningMarkdown("![a](http://other.org/p.png)", base)), "I[a](http://other.org/p.png)");
    EXPECT_EQ(shape(parseLearningMarkdown("![](img/p.png)")), "I[](img/p.png)");
    // A base that is itself relative cannot resolve anything, so the address comes back as it was
    // written, just as without a base.
    EXPECT_EQ(resolveLearningImageAddress("img/p.png", QUrl("relative/base")), "img/p.png");
}

TEST(LearningMarkdownTest, InlineRuns) {
    // An empty pair is no run, so scanning goes on one character later: in "****x**" the first
    // star stays plain and the bold run starts at the second, which gives "*x". Marks inside bold
    // are kept as text. A link becomes its label with the address in full-width brackets.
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

namespace {

// The scan as first written, one search per opener: the linear scan must give the same runs.
std::vector<LearningInlineRun> searchingScan(const QString& text) {
    std::vector<LearningInlineRun> out;
    QString plain;
    // Plain text gathered so far goes out before the marked run, which keeps the runs in reading
    // order; the exchange empties the buffer in the same step.
    auto push = [&](LearningInlineKind kind, const QString& runText) {
        if (!plain.isEmpty()) out.push_back({LearningInlineKind::plain, std::exchange(plain, QString())});
        out.push_back({kind, runText});
    };
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n;) {
        if (text[i] == '`') {
            const qsizetype close = text.indexOf('`', i + 1);
            // One comparison covers two cases: no closing mark (-1) and an empty pair (i + 1). In
            // both the backtick falls through to plain text.
            if (close > i + 1) {
                push(LearningInlineKind::code, text.mid(i + 1, close - i - 1));
                i = close + 1;
                continue;
            }
        } else if (text[i] == '*' && i + 1 < n && text[i + 1] == '*') {
            const qsizetype close = text.indexOf("**", i + 2);
            if (close > i + 2) {
                push(LearningInlineKind::bold, text.mid(i + 2, close - i - 2));
                i = close + 2;
                continue;
            }
        } else if (text[i] == '[') {
            const qsizetype label = text.indexOf(']', i + 1);
            // Only the first "]" behind the opener counts, and "(" must follow it directly. That
            // is why "[a]]](u)" stays plain.
            if (label > i + 1 && label + 1 < n && text[label + 1] == '(') {
                const qsizetype address = text.indexOf(')', label + 2);
                if (address > label + 2) {
                    push(LearningInlineKind::link, text.mid(i + 1, label - i - 1) + QStringLiteral("（") +
                                                       text.mid(label + 2, address - label - 2) + QStringLiteral("）"));
                    i = address + 1;
                    continue;
                }
            }
        }
        // Nothing closed from here, so this one character is plain and the next may still open a
        // run. In "[a][b](u)" the first label fails this way and the second becomes the link.
        plain += text[i++];
    }
    if (!plain.isEmpty()) out.push_back({LearningInlineKind::plain, plain});
    return out;
}

} // namespace

TEST(LearningMarkdownTest, LinksFindTheirFirstClosingMarks) {
    // A mark is closed by the first closer after it, whatever lies between: "[a](b [c](d)" is one
    // link whose address is "b [c](d". Code or bold that opens earlier swallows a link inside it,
    // and a link swallows marks in its label.
    const std::vector<std::pair<QString, std::string>> cases = {
        {"[[x](u)", "[l:[x（u）]"},
        {"[a][b](u)", "[[a]][l:b（u）]"},
        {"[a](b)(c)", "[l:a（b）][(c)]"},
        {"[a](b [c](d)", "[l:a（b [c](d）]"},
        {"[a](`x`)", "[l:a（`x`）]"},
        {"`[a](u)` [b](v)", "[c:[a](u)][ ][l:b（v）]"},
        {"[a](u) [b](", "[l:a（u）][ [b](]"},
        {"[a](u)[b](v)", "[l:a（u）][l:b（v）]"},
        {"[](x) [y](z)", "[[](x) ][l:y（z）]"},
        {"[a](", "[[a](]"},
        {"[a]]](u)", "[[a]]](u)]"},
        {"**[a](u)** [b](v)", "[b:[a](u)][ ][l:b（v）]"},
        {"[**a**](u) **", "[l:**a**（u）][ **]"},
    };
    for (const auto& [text, expected] : cases) {
        EXPECT_EQ(runs(text), expected) << text.toStdString();
        EXPECT_EQ(scanLearningInline(text), searchingScan(text)) << text.toStdString();
    }

    // Lines of the markers alone, drawn from a fixed seed.
    std::mt19937 rng(20261227);
    // So small an alphabet makes openers and closers meet often; "a" is the only ordinary
    // character.
    const QString marks = "[]()`*a";
    for (int round = 0; round < 3000; ++round) {
        QString text;
        // The length is drawn once, when the loop starts, and runs from 0 to 24, so empty lines
        // occur too.
        for (int k = std::uniform_int_distribution<int>(0, 24)(rng); k > 0; --k)
            text += marks[std::uniform_int_distribution<int>(0, static_cast<int>(marks.size()) - 1)(rng)];
        ASSERT_EQ(scanLearningInline(text), searchingScan(text)) << text.toStdString();
    }
}

// Each opener once searched the rest of the line: 400,000 "[" took 26 s. Processor time, not
// wall time, so a loaded machine does not count; the bound is far below what a search per
// opener takes and far above a linear scan, sanitizers included.
TEST(LearningMarkdownTest, LinesFullOfOpenersScanInLinearTime) {
    // Each line defeats a different search: no "]" at all, addresses that never close, a single
    // "]" at the far end with no "(" behind it, and labels that close at once but are not links
    // until the last, whose address stays open.
    const std::vector<QString> lines = {
        QString(400000, '['),
        QStringLiteral("[a](").repeated(100000),
        QString(400000, '[') + "]",
        QStringLiteral("[a]").repeated(130000) + "(",
    };
    const std::clock_t start = std::clock();
    for (const auto& line : lines) {
        const auto out = scanLearningInline(line);
        // Exactly one run also proves that neighbouring plain pieces are merged and not handed out
        // per opener.
        ASSERT_EQ(out.size(), 1u);
        EXPECT_EQ(out.front().text, line) << "a line without a closed run stays as it is";
    }
    const double seconds = double(std::clock() - start) / CLOCKS_PER_SEC;
    EXPECT_LT(seconds, 3.0);
}
