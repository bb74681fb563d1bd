/*
 * Checks how the text of one course section is found: cutting it out of a handout by title,
 * choosing where the handout comes from, and reading the file itself. The cutting test compares
 * flattened blocks. The two loading tests run the loader over an in-memory map of files, one of
 * them with a scripted downloader as well, so neither touches disk or network. The last test reads
 * a bundled asset and files written to a temporary folder, where the size limit and the refused
 * paths can be tried for real.
 */
#include "apps/desktop/src/state/learning/LearningHandout.h"
#include "apps/desktop/tests/LearningTestSupport.h"
#include "tests/support/AwaitFuture.h"
#include "tests/support/TempDir.h"

#include <QFile>
#include <QPromise>
#include <QFuture>

#include <gtest/gtest.h>

#include <map>

using namespace zp;
using Kind = LearningStudyBodyFailureKind;

namespace {

// Joins blocks with "|" and the lines inside a block with "/", and puts "h" and the level before a
// heading. A missing section gives "<not found>" while a found but empty one gives "", so a table
// row can tell the two apart.
std::string headingsAndText(const std::optional<std::vector<LearningMarkdownBlock>>& blocks) {
    if (!blocks) return "<not found>";
    std::string out;
    for (const auto& b : *blocks) {
        if (!out.empty()) out += "|";
        out += (b.kind == LearningMarkdownBlockKind::heading ? "h" + std::to_string(b.level) + ":" : "") +
               b.lines.join("/").toStdString();
    }
    return out;
}

// Each part of this text serves a row below. "Verbs" holds a level-three heading and ends at the
// next level-two one, "Nouns" ends at a level-one heading and carries a CRLF, "Empty" has no line
// at all and "Blank" only white ones. One title is nothing but a slice suffix, and "Deep only"
// exists at level three alone.
const char* kHandout = "# Course\n"
                       "intro\n"
                       "## Verbs\n"
                       "run\n"
                       "### Irregular\n"
                       "went\n"
                       "## Nouns\n"
                       "cat\r\n"
                       "# Appendix\n"
                       "## Empty\n"
                       "## Blank\n"
                       "\n  \n"
                       "## （1/2）\n"
                       "piece\n"
                       "### Deep only\n"
                       "x\n";

// A reader over named texts; counts its calls.
struct FakeFiles {
    std::map<QString, QString> files;
    std::vector<QString> reads;
    LearningBodyFileReader reader() {
        // The lambda keeps a pointer to this object, so the object must outlive a load that uses
        // the reader. A path without an entry gives nullopt, which stands for a file that cannot
        // be read.
        return [this](const QString& path) -> std::optional<QString> {
            reads.push_back(path);
            auto it = files.find(path);
            if (it == files.end()) return std::nullopt;
            return it->second;
        };
    }
};

LearningMaterialData material(std::optional<std::string> source, std::optional<std::string> downloaded = {},
                              std::optional<std::string> url = {}) {
    return test::handoutMaterial(std::move(source), std::move(downloaded), std::move(url));
}

// Runs one load to its end and returns the outcome. Without a download argument the loader
// receives an empty function, and without a phases vector the reported phases are dropped.
LearningStudyBodyResult load(FakeFiles& files, const std::optional<LearningMaterialData>& m, const QString& title,
                             LearningBodyDownloader download = {}, std::vector<LearningStudyBodyPhase>* phases = nullptr) {
    auto future = loadLearningSectionBody(
        download, m,
        [phases](LearningStudyBodyPhase p) {
            if (phases) phases->push_back(p);
        },
        files.reader(), title);
    // QFuture::result() blocks the thread while the future is unfinished, so the wait comes first.
    EXPECT_TRUE(test::awaitFuture(future));
    return future.result();
}

} // namespace

TEST(LearningHandoutTest, CutsTheSectionUnderItsLevelTwoHeading) {
    // A title is matched after its outer blanks and its slice suffix are gone: "  Verbs（2/3） "
    // becomes "Verbs", and ASCII brackets work like the full-width ones. Case counts, and only
    // level-two headings are candidates, so "Course" and "Deep only" are not found although both
    // are headings.
    const std::vector<std::pair<QString, std::string>> cases = {
        {"Verbs", "run|h3:Irregular|went"},
        {"  Verbs（2/3） ", "run|h3:Irregular|went"},
        {"Verbs(1/3)", "run|h3:Irregular|went"},
        {"Nouns", "cat"},
        {"Empty", ""},
        {"Blank", ""},
        {"（1/2）", "piece|h3:Deep only|x"},
        {"Course", "<not found>"},
        {"Deep only", "<not found>"},
        {"verbs", "<not found>"},
        {"", "<not found>"},
    };
    for (const auto& [title, expected] : cases)
        EXPECT_EQ(headingsAndText(cutLearningSection(kHandout, title, std::nullopt)), expected) << title.toStdString();
    // A title that consists of the suffix alone is kept, since stripping it would leave nothing to
    // look for. In the second call the ideographic space behind the suffix goes as well.
    EXPECT_EQ(stripLearningSectionSliceSuffix(QStringLiteral("（1/2）")), QStringLiteral("（1/2）"));
    EXPECT_EQ(stripLearningSectionSliceSuffix(QStringLiteral("Day 3（2/3）\u3000")), QStringLiteral("Day 3"));
}

TEST(LearningHandoutTest, FindsTheHandoutInOrderAndNamesEveryFailure) {
    FakeFiles files;
    files.files = {{"asset:assets/learning/g.md", kHandout}, {"/d/copy.md", "## Other\nx"}, {"/blank.md", " \n\t"}};
    struct Case {
        std::optional<LearningMaterialData> material;
        QString title;
        std::optional<Kind> failure; // none: loaded
    };
    // A source that is empty or plain words counts as no source, while a proper path that gives no
    // text is a missing file. The file of white space falls under the second case: it was read but
    // holds nothing to cut.
    const std::vector<Case> cases = {
        {std::nullopt, "Verbs", Kind::noSource},
        {material("asset:assets/learning/g.md"), "Verbs", std::nullopt},
        {material("asset:assets/learning/g.md"), "Empty", Kind::emptySection},
        {material("asset:assets/learning/g.md"), "Deep only", Kind::noMatch},
        {material("asset:assets/learning/missing.md"), "Verbs", Kind::fileMissing},
        {material(""), "Verbs", Kind::noSource},
        {material("just words"), "Verbs", Kind::noSource},
        {material("/blank.md"), "Verbs", Kind::fileMissing},
        {material(std::nullopt, "/d/copy.md"), "Verbs", Kind::noMatch},
        // The copy lacks the section but the asset has it.
        {material("asset:assets/learning/g.md", "/d/copy.md"), "Nouns", std::nullopt},
        // A source whose host is reserved as invalid is no download source.
        {material(std::nullopt, std::nullopt, "https://zenplot.invalid/x.md"), "Verbs", Kind::noSource},
    };
    for (const auto& c : cases) {
        const auto r = load(files, c.material, c.title);
        // The label is the source alone, so rows that differ only in title or in the downloaded
        // copy print the same words.
        const std::string what = c.material ? c.material->source.value_or("-") : "<none>";
        if (c.failure) {
            EXPECT_FALSE(r.isLoaded()) << what;
            EXPECT_EQ(r.failure, *c.failure) << what;
        } else {
            EXPECT_TRUE(r.isLoaded()) << what;
        }
    }
}

TEST(LearningHandoutTest, DownloadsOnlyWhenNothingLocalWasRead) {
    FakeFiles files;
    files.files = {{"/d/copy.md", "## Other\nx"}, {"/new.md", "## Verbs\nrun"}};
    int downloads = 0;
    QString answer = "/new.md";
    // The lambda captures by reference, so a later assignment to answer changes what the next
    // download returns, and the counter shows whether a download was asked for at all.
    LearningBodyDownloader download = [&] {
        ++downloads;
        return QtFuture::makeReadyFuture(std::optional<QString>(answer));
    };
    const std::string url = "https://example.org/h.md";

    // A copy without the section: no download.
    EXPECT_EQ(load(files, material(std::nullopt, "/d/copy.md", url), "Verbs", download).failure, Kind::noMatch);
    // noMatch alone would not tell whether a download had been tried first; the counter does.
    EXPECT_EQ(downloads, 0);

    std::vector<LearningStudyBodyPhase> phases;
    // The asset is not in the map, so the load moves on to the download, whose answer "/new.md"
    // does hold "Verbs".
    const auto r = load(files, material("asset:assets/learning/gone.md", std::nullopt, url), "Verbs", download, &phases);
    EXPECT_TRUE(r.isLoaded());
    EXPECT_EQ(downloads, 1);
    EXPECT_EQ(phases, (std::vector{LearningStudyBodyPhase::loading, LearningStudyBodyPhase::downloading}));

    // No downloader given although there is an address: the local miss stands.
    EXPECT_EQ(load(files, material("asset:assets/learning/gone.md", std::nullopt, url), "Verbs").failure,
              Kind::fileMissing);

    // Three answers in turn: a path that cannot be read and a blank path both count as a failed
    // download, while a readable file without the section is noMatch.
    answer = "/unreadable.md";
    EXPECT_EQ(load(files, material(std::nullopt, std::nullopt, url), "Verbs", download).failure, Kind::downloadFailed);
    answer = "  ";
    EXPECT_EQ(load(files, material(std::nullopt, std::nullopt, url), "Verbs", download).failure, Kind::downloadFailed);
    answer = "/d/copy.md";
    EXPECT_EQ(load(files, material(std::nullopt, std::nullopt, url), "Verbs", download).failure, Kind::noMatch);

    // A future that ends in an exception. The loader has to turn it into downloadFailed, otherwise
    // result() inside load() would rethrow it into the test.
    LearningBodyDownloader failing = [] {
        QPromise<std::optional<QString>> p;
        p.start();
        p.setException(std::make_exception_ptr(std::runtime_error("offline")));
        p.finish();
        return p.future();
    };
    EXPECT_EQ(load(files, material(std::nullopt, std::nullopt, url), "Verbs", failing).failure, Kind::downloadFailed);
}

TEST(LearningHandoutTest, ReadsAssetsAndFilesWithinLimits) {
    const auto guide = readLearningBodyFile("asset:assets/learning/wenpad_guide.md");
    ASSERT_TRUE(guide);
    // Tied to the text of the bundled guide: the title must stay equal to one of its level-two
    // headings.
    EXPECT_TRUE(cutLearningSection(*guide, QStringLiteral("一、多数人的日志，败在第三天"), std::nullopt));
    EXPECT_FALSE(readLearningBodyFile("asset:assets/learning/none.md"));

    test::TempDir dir;
    // The file is a local of the lambda, so it is flushed and closed before the returned path
    // reaches the reader.
    auto write = [&](const std::string& name, const QByteArray& bytes) {
        QFile f(QString::fromStdString(dir.file(name).string()));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return QString::fromStdString(dir.file(name).string());
    };
    // The three leading bytes are the UTF-8 byte order mark. Left in place it would stand before
    // "##" and the heading would not be recognised.
    EXPECT_EQ(readLearningBodyFile(write("bom.md", "\xEF\xBB\xBF## T\nx")), QStringLiteral("## T\nx"));
    // The limit is 16 << 20 = 16,777,216 bytes and is inclusive: one byte more is refused, exactly
    // that many are read.
    EXPECT_FALSE(readLearningBodyFile(write("big.md", QByteArray((16 << 20) + 1, 'x'))));
    EXPECT_TRUE(readLearningBodyFile(write("edge.md", QByteArray(16 << 20, 'x'))));
    // A folder and a network share path are refused like a missing file, with an empty result.
    EXPECT_FALSE(readLearningBodyFile(QString::fromStdString(dir.path().string())));
    EXPECT_FALSE(readLearningBodyFile(QStringLiteral("\\\\server\\share\\h.md")));
}
