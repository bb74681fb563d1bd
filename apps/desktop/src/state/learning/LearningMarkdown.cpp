/*
 * Turns handout text into blocks, and single lines into styled runs. The block parser works line
 * by line with one open block that gathers neighbouring lines of the same kind; a blank line,
 * another kind or the end of the text closes it. The inline scanner is a separate pass over text
 * given to it, and the parser leaves inline marks in its lines untouched. It moves forward only
 * and remembers where closing markers are, which keeps long lines cheap.
 */
#include "apps/desktop/src/state/learning/LearningMarkdown.h"

#include <QRegularExpression>

#include <limits>

namespace zp {

namespace {

// \s is Unicode white space (the ideographic space too); digits are ASCII only.
QRegularExpression pattern(const char* text) {
    return QRegularExpression(QString::fromUtf8(text), QRegularExpression::UseUnicodePropertiesOption);
}

// Leaves leading space alone, because a heading must start in the first column while the other
// patterns allow an indent.
QString withoutTrailingSpace(const QString& line) {
    qsizetype end = line.size();
    while (end > 0 && line[end - 1].isSpace()) --end;
    return line.left(end);
}

// The block still being gathered; no kind means none is open.
struct OpenBlock {
    std::optional<LearningMarkdownBlockKind> kind;
    int level = 0;
    QStringList lines;
    std::optional<QString> imageUrl;
    QString alt;
};

// Does nothing when no block is open, so callers need not check. Resetting the whole struct keeps
// lines from leaking into the next block.
void flush(OpenBlock& open, std::vector<LearningMarkdownBlock>& out) {
    if (!open.kind) return;
    out.push_back({*open.kind, open.level, open.lines, open.imageUrl, open.alt});
    open = OpenBlock{};
}

// "- a", "- b" and then "text" give one bullet list of two lines followed by a paragraph.
void addTo(OpenBlock& open, std::vector<LearningMarkdownBlock>& out, LearningMarkdownBlockKind kind,
           const QString& line) {
    if (open.kind != kind) flush(open, out);
    open.kind = kind;
    open.level = 0;
    open.lines << line;
}

} // namespace

QString resolveLearningImageAddress(const QString& address, const std::optional<QUrl>& base) {
    if (address.isEmpty()) return address;
    // An address the strict parser refuses comes back as written instead of being lost.
    const QUrl url(address, QUrl::StrictMode);
    if (!url.isValid()) return address;
    if (!url.scheme().isEmpty()) return url.toString();
    if (!base || base->scheme().isEmpty()) return address;
    // "img/a.png" against a base with the path "/docs/x.md" gets the path "/docs/img/a.png".
    const QUrl resolved = base->resolved(url);
    return resolved.isValid() ? resolved.toString() : address;
}

QStringList splitLearningLines(const QString& text) {
    // A plain cut: a handout of a megabyte has tens of thousands of lines.
    QStringList lines = text.split(QLatin1Char('\n'));
    // Leaves out the last line, which no line feed follows: "a\r\nb\r" gives "a" and "b\r".
    for (qsizetype i = 0; i + 1 < lines.size(); ++i)
        if (lines[i].endsWith(QLatin1Char('\r'))) lines[i].chop(1);
    return lines;
}

std::vector<LearningMarkdownBlock> parseLearningMarkdown(const QString& text, const std::optional<QUrl>& base) {
    static const QRegularExpression image = pattern(R"(^\s*!\[([^\]]*)\]\(([^)]*)\)\s*$)");
    static const QRegularExpression heading = pattern(R"(^(#{1,6})\s+(.*)$)");
    // White space must follow the mark, so a line starting with "**bold**" is no list item.
    static const QRegularExpression bullet = pattern(R"(^\s*[-*+]\s+(.*)$)");
    // No space is needed after the mark, but a digit there rules the item out: "1.Verbs" is an
    // item, "3.5 kg" is paragraph text. Some text must follow, so a bare "1." is a paragraph too.
    static const QRegularExpression ordered = pattern(R"(^\s*([0-9]+[.)）．])(?![0-9])\s*(\S.*)$)");
    static const QRegularExpression quote = pattern(R"(^\s*>\s?(.*)$)");

    std::vector<LearningMarkdownBlock> out;
    OpenBlock open;
    for (const QString& raw : splitLearningLines(text)) {
        const QString line = withoutTrailingSpace(raw);
        if (line.trimmed().isEmpty()) {
            flush(open, out);
            continue;
        }
        // Each pattern is tried only on a line whose first mark can start it: the patterns' \s
        // is a part of what isSpace() skips, so no line they match is passed over.
        qsizetype at = 0;
        while (line[at].isSpace()) ++at;
        // The loop above stops inside the line, since blank lines have already been skipped.
        const QChar first = line[at];
        const auto firstIs = [first](const char* marks) {
            for (const char* m = marks; *m; ++m)
                if (first == QLatin1Char(*m)) return true;
            return false;
        };
        // An empty match answers false to hasMatch(), so a skipped pattern falls through to the
        // next branch just like one that failed.
        const auto none = QRegularExpressionMatch();
        if (auto m = firstIs("!") ? image.match(line) : none; m.hasMatch()) {
            flush(open, out);
            out.push_back({.kind = LearningMarkdownBlockKind::image,
                           .imageUrl = resolveLearningImageAddress(m.captured(2).trimmed(), base),
                           .alt = m.captured(1).trimmed()});
        } else if (auto m = line[0] == QLatin1Char('#') ? heading.match(line) : none; m.hasMatch()) {
            flush(open, out);
            // Levels past 3 are folded into 3, so "##### x" is stored with level 3. Each heading
            // is a block of its own and never joins the open one.
            out.push_back({.kind = LearningMarkdownBlockKind::heading,
                           .level = static_cast<int>(std::min<qsizetype>(m.capturedLength(1), 3)),
                           .lines = {m.captured(2).trimmed()}});
        } else if (auto m = firstIs("-*+") ? bullet.match(line) : none; m.hasMatch()) {
            addTo(open, out, LearningMarkdownBlockKind::bulletList, m.captured(1).trimmed());
        } else if (auto m = firstIs("0123456789") ? ordered.match(line) : none; m.hasMatch()) {
            // Keeps the number as written, unlike a bullet, whose mark is dropped. Exactly one
            // space follows it: "2.Nouns" becomes "2. Nouns".
            addTo(open, out, LearningMarkdownBlockKind::orderedList,
                  m.captured(1) + QLatin1Char(' ') + m.captured(2).trimmed());
        } else if (auto m = firstIs(">") ? quote.match(line) : none; m.hasMatch()) {
            addTo(open, out, LearningMarkdownBlockKind::quote, m.captured(1).trimmed());
        } else {
            addTo(open, out, LearningMarkdownBlockKind::paragraph, line.trimmed());
        }
    }
    // The last block usually has no blank line after it to close it.
    flush(open, out);
    return out;
}

namespace {

// The first place of a marker at or after a position, for positions that never go back: a
// place found stays the answer until the scan passes it, and once there is none there is
// none for the rest of the line. Each marker is looked for over the line once, not once per
// opener (a line of a million "[" would otherwise take minutes).
class NextMarker {
public:
    // Keeps a reference to the text, which must outlive this object; the marker is its own copy.
    NextMarker(const QString& text, QString marker) : text_(text), marker_(std::move(marker)) {}

    qsizetype from(qsizetype start) {
        // The stored answer holds if the earlier search began at or before start and found
        // nothing, or found a place not yet passed. The initial searched_ is above any real start,
        // so the first call searches.
        if (searched_ <= start && (found_ == -1 || found_ >= start)) return found_;
        found_ = text_.indexOf(marker_, start);
        searched_ = start;
        return found_;
    }

private:
    const QString& text_;
    QString marker_;
    qsizetype searched_ = std::numeric_limits<qsizetype>::max(); // nothing looked for yet
    qsizetype found_ = -1;
};

} // namespace

std::vector<LearningInlineRun> scanLearningInline(const QString& text) {
    std::vector<LearningInlineRun> out;
    QString plain;
    // Writes out the plain text gathered so far before the new run, which keeps the runs in order,
    // and leaves plain empty for what follows.
    auto push = [&](LearningInlineKind kind, QString runText) {
        if (!plain.isEmpty()) out.push_back({LearningInlineKind::plain, std::exchange(plain, QString())});
        out.push_back({kind, std::move(runText)});
    };
    NextMarker tick(text, QStringLiteral("`")), stars(text, QStringLiteral("**")), labelClose(text, QStringLiteral("]")),
        addressClose(text, QStringLiteral(")"));
    const qsizetype n = text.size();
    qsizetype i = 0;
    while (i < n) {
        const QChar ch = text[i];
        if (ch == QLatin1Char('`')) {
            const qsizetype close = tick.from(i + 1);
            // One comparison rejects both no closer (-1) and an empty pair. In "``a`" the first
            // tick becomes plain text and the second opens the code run "a".
            if (close > i + 1) {
                push(LearningInlineKind::code, text.mid(i + 1, close - i - 1));
                i = close + 1;
                continue;
            }
        } else if (ch == QLatin1Char('*') && i + 1 < n && text[i + 1] == QLatin1Char('*')) {
            const qsizetype close = stars.from(i + 2);
            if (close > i + 2) {
                // What lies between the markers is taken whole and not scanned again, so runs
                // never nest.
                push(LearningInlineKind::bold, text.mid(i + 2, close - i - 2));
                i = close + 2;
                continue;
            }
        } else if (ch == QLatin1Char('[')) {
            const qsizetype labelEnd = labelClose.from(i + 1);
            // The bound is tested before looking at the character after "]", which may be the last
            // one of the line.
            if (labelEnd > i + 1 && labelEnd + 1 < n && text[labelEnd + 1] == QLatin1Char('(')) {
                const qsizetype addressEnd = addressClose.from(labelEnd + 2);
                if (addressEnd > labelEnd + 2) {
                    // In "[a](b)" labelEnd is 2 and addressEnd is 5; the run reads "a（b）" and the
                    // scan goes on at 6.
                    push(LearningInlineKind::link, text.mid(i + 1, labelEnd - i - 1) + QStringLiteral("（") +
                                                       text.mid(labelEnd + 2, addressEnd - labelEnd - 2) +
                                                       QStringLiteral("）"));
                    i = addressEnd + 1;
                    continue;
                }
            }
        }
        // An opener without a usable closer ends up here as well, and the scan resumes right after
        // it.
        plain += ch;
        ++i;
    }
    if (!plain.isEmpty()) out.push_back({LearningInlineKind::plain, plain});
    return out;
}

} // namespace zp
