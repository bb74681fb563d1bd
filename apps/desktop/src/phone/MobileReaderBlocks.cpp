/*
 * Turns a handout's text into a flat list of blocks and cuts one section out of that list. The
 * parser goes through the lines once, gathering plain lines into a paragraph and fenced lines into
 * a code block until something ends them. The picker relies on the headings' levels to find where
 * a section stops, and compares titles after normalizeSectionTitle() on both sides.
 */
#include "apps/desktop/src/phone/MobileReaderBlocks.h"

#include <QRegularExpression>
#include <QStringList>

#include <optional>

namespace zp {

namespace {

using Kind = MobileReaderBlock::Kind;

const QString kFence = QStringLiteral("```");

// Unicode blanks count as blanks, as trimmed() has it; digits stay ASCII.
QRegularExpression pattern(const char16_t* text) {
    return QRegularExpression(QString::fromUtf16(text), QRegularExpression::UseUnicodePropertiesOption);
}

} // namespace

QString normalizeSectionTitle(const QString& title) {
    // Anchored at the end, so only a last counter goes: "Limits (2/3)" becomes "Limits", while
    // "(2/3) Limits" stays. A title that is only a counter becomes empty.
    static const QRegularExpression counter = pattern(u"[（(]\\s*[0-9]+\\s*/\\s*[0-9]+\\s*[）)]\\s*$");
    QString out = title.trimmed();
    out.remove(counter);
    return out.trimmed();
}

std::vector<MobileReaderBlock> parseMobileReaderBlocks(QStringView text) {
    // A blank after the marks is required, so "#tag" and a line with seven marks stay paragraph
    // text.
    static const QRegularExpression heading = pattern(u"^(#{1,6})\\s+(.*)$");
    static const QRegularExpression bullet = pattern(u"^[-*+]\\s+");
    static const QRegularExpression numbered = pattern(u"^([0-9]+)[.)]\\s+(.*)$");

    std::vector<MobileReaderBlock> blocks;
    QStringList paragraph;
    QStringList code;
    bool inCode = false;
    // Called before any other block is added, so that the gathered paragraph keeps its place in
    // the order.
    auto flush = [&] {
        if (paragraph.isEmpty()) return;
        blocks.push_back({Kind::paragraph, paragraph.join(QLatin1Char('\n'))});
        paragraph.clear();
    };

    for (QStringView piece : text.split(QLatin1Char('\n'))) {
        QString raw = piece.toString();
        raw.remove(QLatin1Char('\r'));
        const QString trimmed = raw.trimmed();
        if (inCode) {
            // Inside a fence only a closing line is looked for; "# x" stays code. A closed fence
            // gives a block even when empty.
            if (trimmed.startsWith(kFence)) {
                blocks.push_back({Kind::code, code.join(QLatin1Char('\n'))});
                code.clear();
                inCode = false;
            } else {
                code << raw;
            }
            continue;
        }
        if (trimmed.startsWith(kFence)) {
            flush();
            inCode = true;
            continue;
        }
        if (trimmed.isEmpty()) {
            flush();
            continue;
        }
        if (const auto m = heading.match(trimmed); m.hasMatch()) {
            flush();
            blocks.push_back({Kind::heading, m.captured(2).trimmed(), static_cast<int>(m.capturedLength(1))});
        } else if (trimmed.startsWith(QLatin1Char('>'))) {
            flush();
            // Drops one mark only: ">> a" gives "> a". Each quoted line is a block of its own.
            blocks.push_back({Kind::quote, trimmed.mid(1).trimmed()});
        } else if (const auto b = bullet.match(trimmed); b.hasMatch()) {
            flush();
            blocks.push_back({Kind::bullet, trimmed.mid(b.capturedLength(0))});
        } else if (const auto n = numbered.match(trimmed); n.hasMatch()) {
            flush();
            blocks.push_back({Kind::bullet, n.captured(2).trimmed(), 0, true});
        } else {
            // The untrimmed line is kept, so indentation survives in paragraphs.
            paragraph << raw;
        }
    }
    // An unclosed fence keeps what it gathered.
    if (inCode && !code.isEmpty()) blocks.push_back({Kind::code, code.join(QLatin1Char('\n'))});
    flush();
    return blocks;
}

MobileReaderSectionPick pickMobileReaderSection(const std::vector<MobileReaderBlock>& blocks,
                                                const QString& sectionTitle) {
    const QString wanted = normalizeSectionTitle(sectionTitle);
    // Every text contains the empty string, so an empty title would otherwise pick the first
    // heading.
    if (wanted.isEmpty()) return {blocks, false};
    std::optional<std::size_t> picked;
    std::optional<std::size_t> candidate;
    for (std::size_t i = 0; i < blocks.size(); ++i) {
        if (blocks[i].kind != Kind::heading) continue;
        const QString headingText = normalizeSectionTitle(blocks[i].text);
        if (headingText == wanted) {
            picked = i;
            break;
        }
        if (!candidate && headingText.contains(wanted)) candidate = i;
    }
    if (!picked) picked = candidate;
    if (!picked) return {blocks, false};
    const int level = blocks[*picked].level;
    // With headings at 0 (level 1), 3 (level 2), 5 (level 3) and 8 (level 2), picking 3 returns
    // blocks 3 to 7.
    std::size_t end = *picked + 1;
    while (end < blocks.size() && !(blocks[end].kind == Kind::heading && blocks[end].level <= level)) ++end;
    return {std::vector<MobileReaderBlock>(blocks.begin() + static_cast<std::ptrdiff_t>(*picked),
                                           blocks.begin() + static_cast<std::ptrdiff_t>(end)),
            true};
}

} // namespace zp
