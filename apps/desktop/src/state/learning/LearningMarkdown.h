#pragma once

#include <QString>
#include <QStringList>
#include <QUrl>

#include <optional>
#include <vector>

namespace zp {

enum class LearningMarkdownBlockKind { heading, paragraph, bulletList, orderedList, quote, image };

struct LearningMarkdownBlock {
    LearningMarkdownBlockKind kind = LearningMarkdownBlockKind::paragraph;
    int level = 0; // 1..3 for a heading
    QStringList lines;
    std::optional<QString> imageUrl; // after resolution against the base
    QString alt;

    bool operator==(const LearningMarkdownBlock&) const = default;
};

// The handout subset, line by line: headings, paragraphs, flat bullet and ordered lists,
// quotes and images. Anything else is paragraph text. The base, when it has a scheme,
// resolves relative image addresses.
std::vector<LearningMarkdownBlock> parseLearningMarkdown(const QString& text, const std::optional<QUrl>& base = {});

// The text's lines, cut at each line feed and the carriage return before it, as a split at
// "\r?\n" would cut them (a lone carriage return stays in its line).
QStringList splitLearningLines(const QString& text);

// An image address as written, resolved against the base when it has none of its own.
QString resolveLearningImageAddress(const QString& address, const std::optional<QUrl>& base);

enum class LearningInlineKind { plain, code, bold, link };

struct LearningInlineRun {
    LearningInlineKind kind = LearningInlineKind::plain;
    QString text;

    bool operator==(const LearningInlineRun&) const = default;
};

// Code, bold and links in one line of text, left to right. A closing marker is the first one
// after its opener; with nothing between them the opener is plain text and the scan moves one
// character on. A link reads as its label with the address in full-width brackets.
std::vector<LearningInlineRun> scanLearningInline(const QString& text);

} // namespace zp
