/*
 * Covers the handout reader from text to screen: the parser splits text into blocks, the picker
 * cuts out the section under a matching heading, and the page shows the result. Parser and picker
 * results are compared through show(), which gives readable failures. Page tests use
 * ReaderFixture, which stores one material and can give it a file or an address. A page with a
 * readable file shows its text; one without offers a download and moves on to the text when the
 * transfer ends.
 */
#include "apps/desktop/src/phone/MobileLearningReaderPage.h"
#include "apps/desktop/src/phone/MobileReaderBlocks.h"
#include "apps/desktop/src/phone/state/MobileLearningDownloadProviders.h"
#include "apps/desktop/src/state/LearningProviders.h"
#include "apps/desktop/tests/MobileTestSupport.h"
#include "tests/support/AwaitFuture.h"

#include <QFile>
#include <QPromise>
#include <QLabel>
#include <QPushButton>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextEdit>
#include <QTest>

#include <gtest/gtest.h>

using namespace zp;
using namespace zp::test;
namespace fs = std::filesystem;

namespace {

using Kind = MobileReaderBlock::Kind;

// Short builders for expected blocks. The values follow the order kind, text, level, ordered,
// which is why a bullet passes 0 as its level to reach the ordered flag.
MobileReaderBlock H(int level, const char* text) { return {Kind::heading, QString::fromUtf8(text), level}; }
MobileReaderBlock P(const char* text) { return {Kind::paragraph, QString::fromUtf8(text)}; }
MobileReaderBlock B(const char* text, bool ordered = false) { return {Kind::bullet, QString::fromUtf8(text), 0, ordered}; }
MobileReaderBlock Q(const char* text) { return {Kind::quote, QString::fromUtf8(text)}; }
MobileReaderBlock C(const char* text) { return {Kind::code, QString::fromUtf8(text)}; }

// Writes blocks on one line for comparison: a level-2 heading and a paragraph give "H2[Verbs]
// P[run] ", and an ordered bullet gives "B#[first] ".
std::string show(const std::vector<MobileReaderBlock>& blocks) {
    // Indexed by the enum's value, so the letters must stay in the order in which Kind declares
    // its values.
    static const char* kinds[] = {"H", "P", "B", "Q", "C"};
    std::string out;
    for (const auto& b : blocks) {
        out += kinds[static_cast<int>(b.kind)];
        if (b.kind == Kind::heading) out += std::to_string(b.level);
        if (b.ordered) out += "#";
        out += "[" + b.text.toStdString() + "] ";
    }
    return out;
}

std::vector<MobileReaderBlock> parse(const char* text) { return parseMobileReaderBlocks(QString::fromUtf8(text)); }

} // namespace

TEST(MobileReaderBlocksTest, ParsesTheHandoutForm) {
    // A heading needs one to six "#" and then a space, and a list marker also needs its space;
    // otherwise the line stays a paragraph. An unclosed code fence runs to the end of the text,
    // headings and blank lines included. A closed empty fence gives an empty code block, but a
    // lone opening fence with nothing after it gives none. Paragraphs keep their indentation and
    // any markup as typed.
    const std::vector<std::pair<const char*, std::vector<MobileReaderBlock>>> cases = {
        {"one\ntwo\n\nthree", {P("one\ntwo"), P("three")}},
        {"####### seven\n#nospace", {P("####### seven\n#nospace")}},
        {"   ## Spaced  \n###### Six", {H(2, "Spaced"), H(6, "Six")}},
        {"1. first\n2) second\n- dash\n* star\n+ plus", {B("first", true), B("second", true), B("dash"), B("star"), B("plus")}},
        {"1.tight\n-tight", {P("1.tight\n-tight")}},
        {">  quoted  \ntext", {Q("quoted"), P("text")}},
        {"before\n```python\nx = 1\n\n## not a heading", {P("before"), C("x = 1\n\n## not a heading")}},
        {"```\n```\nafter", {C(""), P("after")}},
        {"```", {}},
        {"  indented <b>raw</b>", {P("  indented <b>raw</b>")}},
    };
    for (const auto& [text, blocks] : cases) EXPECT_EQ(show(parse(text)), show(blocks)) << text;

    const char* lf = "# T\npara one\npara two\n\n- item\n```\ncode\n```";
    const char* crlf = "# T\r\npara one\r\npara two\r\n\r\n- item\r\n```\r\ncode\r\n```";
    EXPECT_EQ(show(parse(crlf)), show(parse(lf)));
    // Compares the blocks themselves as well, because show() leaves out some fields, such as the
    // level of a block that is not a heading.
    EXPECT_EQ(parse(crlf), parse(lf));
}

TEST(MobileReaderBlocksTest, PicksTheSectionByItsHeading) {
    // A counter of digits at the end is removed along with the spaces around it, in full-width or
    // ASCII brackets. "(a/3)" is no counter and stays.
    EXPECT_EQ(normalizeSectionTitle(QString::fromUtf8(" 动词（2/3） ")), QString::fromUtf8("动词"));
    EXPECT_EQ(normalizeSectionTitle("Verbs ( 2 / 3 )"), "Verbs");
    EXPECT_EQ(normalizeSectionTitle("Verbs (a/3)"), "Verbs (a/3)");

    const auto doc = parse("# Book\nintro\n## Verbs and nouns\nmixed\n## Verbs\nrun\n### Irregular\ngo\n## Nouns\ncat\n# Next\nend");
    struct Case {
        const char* title;
        bool found;
        std::vector<MobileReaderBlock> blocks;
    };
    // A section runs from its heading to the next one of the same or a higher level, so "Book"
    // takes everything but the last two blocks, "Next" and "end". "Verbs" must pass over the
    // earlier "Verbs and nouns", since an exact heading wins. Without a match the whole document
    // comes back with found set to false.
    const std::vector<Case> cases = {
        // A counter on the section title, none on the heading; the level-3 heading stays inside.
        {"Verbs（2/3）", true, {H(2, "Verbs"), P("run"), H(3, "Irregular"), P("go")}},
        {"Irregular", true, {H(3, "Irregular"), P("go")}},
        {"Nouns", true, {H(2, "Nouns"), P("cat")}},
        {"Book", true, std::vector<MobileReaderBlock>(doc.begin(), doc.end() - 2)},
        {"verbs", false, doc}, // case matters
        {"", false, doc},
    };
    for (const auto& c : cases) {
        const auto pick = pickMobileReaderSection(doc, QString::fromUtf8(c.title));
        EXPECT_EQ(pick.found, c.found) << c.title;
        EXPECT_EQ(show(pick.blocks), show(c.blocks)) << c.title;
    }

    // Without an exact heading the first containing one is shown, not a later one.
    const auto loose = parse("## Verbs and nouns\nmixed\n## More verbs\nlater\n## End");
    EXPECT_EQ(show(pickMobileReaderSection(loose, "Verbs").blocks), show({H(2, "Verbs and nouns"), P("mixed")}));
}

namespace {

// Stores one material with no file and shows the window at once. A test then adds a file or
// addresses and opens one or more pages on that material.
struct ReaderFixture : MobileFixture {
    LearningRepository& learning = repos().learning;
    std::string material = learning.upsertMaterial(learning.upsertCategory("Lang"), "Spanish verbs");
    fs::path folder = dir.path() / "learning_downloads" / "learning";

    explicit ReaderFixture(const AppLocalizations& l10n = AppLocalizations::en())
        : MobileFixture(localMillis(2025, 3, 4, 9, 0), l10n) {
        window.window.show();
    }
    // Takes raw bytes so that a test can also write text that is not valid UTF-8. Calling it again
    // overwrites the file and records its path anew.
    void handout(const QByteArray& bytes) {
        fs::create_directories(folder);
        QFile f(QString::fromStdString((folder / "verbs.md").string()));
        // On failure this leaves only the helper, before a path is recorded; the test itself runs
        // on.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        f.close();
        learning.markDownloaded(material, (folder / "verbs.md").string());
    }
    void setSources(std::optional<std::string> sourceUrl, std::optional<std::string> source,
                    std::optional<std::string> summary = std::nullopt) {
        LearningMaterialCompanion change;
        change.sourceUrl = sourceUrl;
        change.source = source;
        change.summary = summary;
        db->learningMaterial().update(change, "id = ?", {material});
    }
    // Each call adds another page under the same window, so tests look widgets up from the
    // returned page rather than from the window.
    MobileLearningReaderPage* open(const QString& section) {
        auto* page = new MobileLearningReaderPage(container, material, section, window.body);
        page->show();
        return page;
    }
    // The handout's blocks as shown, one text each.
    std::vector<QString> texts(QWidget* page) {
        std::vector<QString> out;
        // The text view is missing when the page has no text to show; the result is then an empty
        // list.
        auto* view = page->findChild<QTextEdit*>("mobile-learning-reader-text");
        if (!view) return out;
        // Empty blocks are skipped, and a line break inside a block, which Qt holds as a line
        // separator, is turned back into a newline.
        for (QTextBlock b = view->document()->begin(); b.isValid(); b = b.next())
            if (!b.text().isEmpty()) out.push_back(b.text().replace(QChar::LineSeparator, QLatin1Char('\n')));
        return out;
    }
};

bool contains(const std::vector<QString>& texts, const QString& text) {
    return std::find(texts.begin(), texts.end(), text) != texts.end();
}

} // namespace

TEST(MobileReaderPageTest, ShowsTheSectionAsPlainText) {
    ReaderFixture f;
    f.handout("# Book\n## Verbs\n- <b>ser</b>\n1. estar\n> note\n```\ncode\n```\n## Nouns\ncasa\n");
    // The counter is ignored when the section is looked up but stays in the title as it was passed
    // in.
    auto* page = f.open(QString::fromUtf8("Verbs（1/2）"));
    EXPECT_EQ(label(page, "mobile-learning-reader-title"), QString::fromUtf8("Verbs（1/2）"));
    EXPECT_EQ(label(page, "mobile-learning-reader-material"), "Spanish verbs");
    EXPECT_FALSE(page->findChild<QLabel*>("mobile-learning-reader-missing-section"));
    // Markup stays text; the number of an ordered item is not shown, a bullet gets its dot.
    EXPECT_EQ(f.texts(page), (std::vector<QString>{"Verbs", "• <b>ser</b>", "estar", "note", "code"}));
    // A QLabel guesses its format by default and could render a title that contains tags, so each
    // label on the page has to be set to plain text.
    for (auto* l : page->findChildren<QLabel*>()) EXPECT_EQ(l->textFormat(), Qt::PlainText) << l->text().toStdString();

    // No section title: everything, the note, and the page's own title.
    auto* whole = f.open({});
    EXPECT_EQ(label(whole, "mobile-learning-reader-title"), "Reader");
    EXPECT_EQ(label(whole, "mobile-learning-reader-missing-section"),
              "Section title not found in the text; the whole document is shown below.");
    // "casa" belongs to the Nouns section, so finding it shows that the document was not cut.
    EXPECT_TRUE(contains(f.texts(whole), "casa"));
}

TEST(MobileReaderPageTest, WithoutAFileOffersTheDownload) {
    ReaderFixture f(AppLocalizations::zh());
    // The transfer answers when the test says so.
    auto transfer = std::make_shared<QPromise<QByteArray>>();
    std::vector<QUrl> asked;
    f.container.override(mobileLearningFetchProvider, MobileLearningFetch([transfer, &asked](const QUrl& url) {
                             asked.push_back(url);
                             transfer->start();
                             return transfer->future();
                         }));
    // An empty source URL stands before the source: no source line.
    f.setSources("", "Workbook", "  Irregular verbs  ");
    auto* page = f.open("Verbs");
    EXPECT_EQ(label(page, "mobile-learning-reader-title"), "Verbs");
    EXPECT_EQ(label(page, "mobile-learning-reader-empty"), QString::fromUtf8("这份资料还没有本地正文文件。"));
    EXPECT_EQ(label(page, "mobile-learning-reader-summary"), "Irregular verbs");
    EXPECT_FALSE(page->findChild<QLabel*>("mobile-learning-reader-source"));

    // Neither the empty URL nor "Workbook" is an address, so the attempt fails before the fetch
    // function is asked. The button stays enabled for another try.
    click(page, "mobile-learning-reader-download");
    EXPECT_EQ(label(page, "mobile-learning-reader-error"),
              QString::fromUtf8("下载失败：MobileLearningDownloadException: no source url"));
    EXPECT_TRUE(page->findChild<QPushButton*>("mobile-learning-reader-download")->isEnabled());
    EXPECT_TRUE(asked.empty());

    f.setSources("https://example.org/h/verbs.md", std::nullopt);
    // The reload picks up the new address and also clears the error left by the failed attempt.
    page->reload();
    settle();
    EXPECT_EQ(label(page, "mobile-learning-reader-source"), "https://example.org/h/verbs.md");
    EXPECT_FALSE(page->findChild<QLabel*>("mobile-learning-reader-error"));
    click(page, "mobile-learning-reader-download");
    auto* button = page->findChild<QPushButton*>("mobile-learning-reader-download");
    ASSERT_TRUE(button);
    // While the transfer is pending the button is disabled, so a second press cannot start another
    // download.
    EXPECT_FALSE(button->isEnabled());
    EXPECT_EQ(button->text(), QString::fromUtf8("下载中…"));

    // Finishing the promise is enough: the page changes from the offer to the text without a call
    // to reload().
    transfer->addResult(QByteArray("## Verbs\nser"));
    transfer->finish();
    settle();
    EXPECT_EQ(f.texts(page), (std::vector<QString>{"Verbs", "ser"}));
    EXPECT_FALSE(page->findChild<QPushButton*>("mobile-learning-reader-download"));
    // Two presses led to one request, because the first had no address to ask for.
    EXPECT_EQ(asked, std::vector<QUrl>{QUrl("https://example.org/h/verbs.md")});
}

TEST(MobileReaderPageTest, MissingMaterialGoneFileAndBadText) {
    ReaderFixture f;
    // An unknown id gets the same wording as a material without a file, but no button, as there is
    // nothing to download for.
    auto* nobody = new MobileLearningReaderPage(f.container, "no-such-id", "Verbs", f.window.body);
    EXPECT_EQ(label(nobody, "mobile-learning-reader-missing"), "This material has no local text file yet.");
    EXPECT_FALSE(nobody->findChild<QPushButton*>("mobile-learning-reader-download"));

    // A recorded path whose file is gone counts as having no file, so the download is offered
    // again.
    f.learning.markDownloaded(f.material, (f.folder / "gone.md").string());
    EXPECT_TRUE(f.open("Verbs")->findChild<QPushButton*>("mobile-learning-reader-download"));

    // The bytes FF and FE never occur in valid UTF-8. The page must report a load failure instead
    // of showing damaged text.
    f.handout(QByteArray("## Verbs\n\xff\xfe broken"));
    // Only the 16 characters of the prefix are compared, leaving the wording of the cause open.
    EXPECT_EQ(label(f.open("Verbs"), "mobile-learning-reader-load-failed").left(16), "Failed to load: ");
}
