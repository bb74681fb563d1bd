// A course handout from its file to the runs of its lines: reading the file, cutting a
// section out, the block parser and the inline scan.
// Input: the section title, the material's web address, then the handout's bytes.
#include "tests/fuzz/FuzzSupport.h"

#include "apps/desktop/src/state/learning/LearningHandout.h"
#include "apps/desktop/src/state/learning/LearningMarkdown.h"

#include <algorithm>

using namespace zp;

namespace {

// Scans one line and accounts for its characters. For "a **b** c" the runs "a ", "b" and " c" give
// 2 + (1 + 4) + 2 = 9, the line's own length; a lost or doubled character changes the sum.
void checkRuns(const QString& line) {
    const auto runs = scanLearningInline(line);
    qsizetype length = 0;
    for (std::size_t k = 0; k < runs.size(); ++k) {
        const auto& r = runs[k];
        if (r.text.isEmpty()) fuzz::finding("an empty inline run");
        // Plain runs that touch should have been one run; neighbours where either one is of
        // another kind are allowed.
        if (k > 0 && r.kind == LearningInlineKind::plain && runs[k - 1].kind == LearningInlineKind::plain)
            fuzz::finding("two plain runs side by side");
        // The markers a run drops: two for code and links (whose brackets become full-width
        // ones), four for bold.
        length += r.text.size() + (r.kind == LearningInlineKind::bold ? 4 : r.kind == LearningInlineKind::plain ? 0 : 2);
    }
    if (length != line.size()) fuzz::finding("the inline runs do not account for every character");
}

// Checks that a block is either an image with an address and no lines, or text with lines and no
// address, and passes each text line on to checkRuns.
void checkBlocks(const std::vector<LearningMarkdownBlock>& blocks) {
    for (const auto& b : blocks) {
        if (b.kind == LearningMarkdownBlockKind::image) {
            if (!b.imageUrl || !b.lines.isEmpty()) fuzz::finding("an image block without its address or with lines");
            continue;
        }
        if (b.imageUrl || b.lines.isEmpty()) fuzz::finding("a text block with an address or without lines");
        if (b.kind == LearningMarkdownBlockKind::heading && (b.level < 1 || b.level > 3 || b.lines.size() != 1))
            fuzz::finding("a heading outside levels 1..3 or of more than one line");
        for (const auto& line : b.lines) {
            if (line.contains(QLatin1Char('\n'))) fuzz::finding("a block line holds a line break");
            checkRuns(line);
        }
    }
}

// A line of only "#" or "##" ends a section but is shown as text, so a section around one is
// not a run of the whole handout's blocks.
bool hasBareSectionHeading(const QString& text) {
    for (const auto& raw : text.split(QLatin1Char('\n'))) {
        // Trimmed first, so "  ##  " counts as bare, while "###" or "## Title" does not.
        const QString t = raw.trimmed();
        if (t == QLatin1String("#") || t == QLatin1String("##")) return true;
    }
    return false;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const auto parts = fuzz::lines(input);
    if (parts.size() < 3) return 0;
    const QString title = QString::fromUtf8(parts[0].data(), static_cast<qsizetype>(parts[0].size()));
    const std::string address(parts[1]);
    // The 2 covers the line breaks after the title and the address: for "T\nU\nbody" the handout
    // starts at 1 + 1 + 2 = 4. Three parts mean both breaks exist, so the offset is within the
    // input.
    const std::string_view bytes = input.substr(parts[0].size() + parts[1].size() + 2);

    const auto file = fuzz::scratchFolder() / "handout.md";
    fuzz::writeFile(file, bytes);
    const QString path = QString::fromStdString(file.string());
    const auto read = readLearningBodyFile(path);
    QString expected = QString::fromUtf8(bytes.data(), static_cast<qsizetype>(bytes.size()));
    // A leading byte order mark is not part of the handout's text, so the reader must not return
    // it either.
    if (expected.startsWith(QChar(0xFEFF))) expected.remove(0, 1);
    if (read != expected) fuzz::finding("the handout does not read back as its text");

    std::optional<QUrl> base;
    const QUrl url(QString::fromStdString(address).trimmed());
    // An address without a scheme cannot resolve relative links, so the parser gets no base then.
    // The loader receives the raw address and must settle on the same base, or its blocks differ
    // from the cut below.
    if (url.isValid() && !url.scheme().isEmpty()) base = url;
    const auto whole = parseLearningMarkdown(expected, base);
    checkBlocks(whole);
    // The whole text goes through the scan as if it were one line, so line breaks have to be
    // accounted for too.
    checkRuns(expected);

    LearningMaterialData material{};
    material.id = "m1";
    material.categoryId = "c1";
    material.title = "Course";
    material.source = file.string();
    material.sourceUrl = address;
    auto future = loadLearningSectionBody({}, material, {}, readLearningBodyFile, title);
    // Asked before result(), which would block on an unfinished future and show up as a hang
    // instead of a finding.
    if (!future.isFinished()) fuzz::finding("a handout read from its file still loads");
    const LearningStudyBodyResult result = future.result();
    // The cut has three outcomes, each tied to one result of the loader: no value when the section
    // is not found, an empty list when it has no blocks, otherwise its blocks.
    const auto cut = cutLearningSection(expected, title, base);
    // Blank text is handled first, so it must count as a missing file whatever the cut returned
    // for it.
    if (expected.trimmed().isEmpty()) {
        if (result != LearningStudyBodyResult::failed(LearningStudyBodyFailureKind::fileMissing))
            fuzz::finding("a blank handout is not a missing file");
    } else if (!cut) {
        if (result != LearningStudyBodyResult::failed(LearningStudyBodyFailureKind::noMatch))
            fuzz::finding("a handout without the section is not a failed match");
    } else if (cut->empty()) {
        if (result != LearningStudyBodyResult::failed(LearningStudyBodyFailureKind::emptySection))
            fuzz::finding("an empty section is not reported as one");
    } else {
        if (result != LearningStudyBodyResult::loaded(*cut)) fuzz::finding("the loaded section is not its cut");
        // Cutting and then parsing must give the same blocks, in the same unbroken sequence, as
        // parsing the whole handout. A bare heading is the exception, since the cut and the parser
        // treat it differently.
        if (!hasBareSectionHeading(expected) && std::search(whole.begin(), whole.end(), cut->begin(), cut->end()) == whole.end())
            fuzz::finding("a section's blocks are not a run of the handout's blocks");
    }
    return 0;
}
