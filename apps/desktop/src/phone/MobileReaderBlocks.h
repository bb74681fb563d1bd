#pragma once

#include <QString>
#include <QStringView>

#include <vector>

namespace zp {

// One block of a handout as the phone reader shows it: plain text only, never markup.
struct MobileReaderBlock {
    enum class Kind { heading, paragraph, bullet, quote, code };
    Kind kind = Kind::paragraph;
    QString text;
    int level = 0;        // headings: 1 to 6
    bool ordered = false; // bullets: a numbered item, shown without its number

    bool operator==(const MobileReaderBlock&) const = default;
};

struct MobileReaderSectionPick {
    std::vector<MobileReaderBlock> blocks;
    bool found = false;
};

// The handout's Markdown-like text as blocks (headings, paragraphs, items, quotes, fences).
std::vector<MobileReaderBlock> parseMobileReaderBlocks(QStringView text);
// The blocks of the section whose heading matches the title (an exact heading wins over the
// first one containing it), up to the next heading of its level or above; else everything.
MobileReaderSectionPick pickMobileReaderSection(const std::vector<MobileReaderBlock>& blocks, const QString& sectionTitle);
// Trimmed, without a trailing piece counter such as "(2/3)" or "（2/3）".
QString normalizeSectionTitle(const QString& title);

} // namespace zp
