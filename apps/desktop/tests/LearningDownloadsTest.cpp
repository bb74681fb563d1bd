/*
 * Runs LearningDownloadClient against a local HTTP server and checks both what lands on disk and
 * what the material's database row records. A download takes a category, a material with a source
 * address, the repository and a root folder, and ends in a local path or an exception; the
 * fixture's run() turns either into a string. Around that, the tests cover how file and folder
 * names are derived, what a failed transfer must leave alone, and which files may be deleted or
 * opened.
 */
#include "apps/desktop/src/state/learning/LearningDownloads.h"
#include "apps/desktop/src/state/learning/LearningFileNames.h"
#include "apps/desktop/src/platform/DesktopOpener.h"
#include "apps/desktop/src/state/LearningProviders.h"
#include "apps/desktop/tests/FileText.h"
#include "apps/desktop/tests/StateFixture.h"
#include "tests/support/AwaitFuture.h"
#include "tests/support/LocalHttpServer.h"

#include <QFile>

#include <gtest/gtest.h>

using namespace zp;
namespace fs = std::filesystem;

namespace {

// A Qt message handler is a plain function and cannot carry state, so the lines go into this
// shared list. It lives as long as the program, so a test has to clear it before capturing.
QStringList& captured() {
    static QStringList lines;
    return lines;
}
void capture(QtMsgType, const QMessageLogContext&, const QString& message) { captured() << message; }

using test::readText;
using test::writeText;

// The order of the members matters, as each is built from earlier ones: c and repos refer into f,
// root lies in its folder, and materialId comes from rows inserted through repos. Nothing here
// creates the root folder itself.
struct DownloadFixture : ::testing::Test {
    test::StateFixture f;
    ProviderContainer& c = *f.container;
    ZenPlotRepositories& repos = *c.read(repositoriesProvider);
    test::LocalHttpServer server;
    LearningDownloadClient client;
    fs::path root = f.dir.path() / "downloads";
    std::string materialId = repos.learning.upsertMaterial(repos.learning.upsertCategory("Lang"), "Verbs");

    // Sets the address on a copy only; the stored row keeps its own, so a test can compare that
    // row before and after a download.
    LearningMaterialData material(const std::string& sourceUrl) {
        auto m = *repos.learning.findMaterial(materialId);
        m.sourceUrl = sourceUrl;
        return m;
    }
    // The local path, or the failure's text form.
    std::string run(const LearningMaterialData& m, std::optional<std::string> category = "Lang") {
        auto future = client.download(category, m, repos.learning, root);
        EXPECT_TRUE(test::awaitFuture(future, std::chrono::seconds(10)));
        try {
            // result() rethrows a failure held by the future, which is how the error text reaches
            // the catch below.
            return future.result().toStdString();
        } catch (const std::exception& e) {
            return e.what();
        }
    }
    bool partsLeft() {
        std::error_code ec;
        // A download that stops early may never create the root, and that counts as nothing left
        // over.
        if (!fs::exists(root)) return false;
        for (const auto& e : fs::recursive_directory_iterator(root, ec))
            if (e.path().extension() == ".part") return true;
        return false;
    }
};

} // namespace

TEST(LearningFileNamesTest, NamesFromTheAddressAndSafeSegments) {
    // The name is the last path segment that is not blank, percent-decoded and without query or
    // fragment. For "/a/%20%20/" the blank segment is skipped and "a" is taken; with no path at
    // all, the given id plus ".md" is used.
    const std::vector<std::pair<std::string, std::string>> names = {
        {"https://h/a/b/words.md?x=1#f", "words.md"}, {"https://h/a/notes/", "notes"},
        {"https://h", "m1.md"},                       {"https://h/%E8%AF%8D%20.md", "词 .md"},
        {"https://h/a/%20%20/", "a"}};
    for (const auto& [url, name] : names)
        EXPECT_EQ(mobileLearningFileNameFromUri(QUrl(QString::fromStdString(url)), "m1").toStdString(), name) << url;

    // The emoji takes two UTF-16 units, at positions 120 and 121. Cutting at 120 units would keep
    // half of it, so the whole character goes and 119 remain, while 130 plain letters are cut to
    // exactly 120.
    const QString longName = QString(119, u'a') + QString::fromUtf16(u"😀") + QStringLiteral("b");
    // Forbidden and control characters become "_", and dots and spaces at the end are dropped; if
    // nothing is left, the fallback is used. Windows device names get a "_" before the first dot,
    // whatever their case: "nul.tar.gz" becomes "nul_.tar.gz". Only the exact name counts, so
    // "console.md" stays as it is.
    const std::vector<std::pair<QString, QString>> segments = {
        {"a<b>c:d\"e|f?g*h\\i/j", "a_b_c_d_e_f_g_h_i_j"},
        {QStringLiteral(" tab\there "), "tab_here"},
        {"name. . ", "name"},
        {"...", "fb"},
        {"con.md", "con_.md"},
        {"Lpt9", "Lpt9_"},
        {"nul.tar.gz", "nul_.tar.gz"},
        {"console.md", "console.md"},
        {"com0", "com0"},
        {longName, QString(119, u'a')},
        {QString(130, u'x'), QString(120, u'x')},
    };
    for (const auto& [in, out] : segments)
        EXPECT_EQ(sanitizeMobileLearningPathSegment(in, "fb"), out) << in.toStdString();
}

TEST_F(DownloadFixture, SavesIntoTheCategoryFolderAndRecordsIt) {
    server.route("/h/words.md", {.body = "## Verbs\nrun", .contentType = "text/markdown"});
    // The slash in the category must not create a nested folder: "a/b" becomes the single folder
    // "a_b".
    const std::string path = run(material(server.url("/h/words.md")), "a/b");
    EXPECT_EQ(fs::path(path), root / "a_b" / "words.md");
    EXPECT_EQ(readText(path), "## Verbs\nrun");
    EXPECT_FALSE(partsLeft());
    const auto row = *repos.learning.findMaterial(materialId);
    // The row has to hold the very string that the caller received.
    EXPECT_EQ(row.downloadedPath, path);
    EXPECT_TRUE(row.downloadedAt.has_value());

    // Again: the new copy replaces the old one.
    server.route("/h/words.md", {.body = "## Verbs\nwalk"});
    EXPECT_EQ(fs::path(run(material(server.url("/h/words.md")))), root / "Lang" / "words.md");
    EXPECT_EQ(readText(root / "Lang" / "words.md"), "## Verbs\nwalk");
}

TEST_F(DownloadFixture, NamesWithoutAPathAndReservedNames) {
    server.route("/", {.body = "x"});
    server.route("/con.md", {.body = "y"});
    // Without a category the file goes into the "未分类" folder, and an address without a file name
    // falls back to the material's id.
    EXPECT_EQ(fs::path(run(material(server.url("/")), std::nullopt)), root / "未分类" / (materialId + ".md"));
    EXPECT_EQ(fs::path(run(material(server.url("/con.md")))), root / "Lang" / "con_.md");
}

TEST_F(DownloadFixture, FailuresLeaveTheEarlierCopyAndRecord) {
    const fs::path local = root / "Lang" / "words.md";
    // Sets up an earlier download at the path that the failing routes would also write to, since
    // all of them end in words.md. A transfer that touched the target before succeeding would show
    // up as changed text.
    writeText(local, "old");
    repos.learning.markDownloaded(materialId, local.string());
    const auto before = *repos.learning.findMaterial(materialId);

    server.route("/big/words.md", {.body = std::string((17 << 20), 'x'), .contentType = "text/plain"});
    // A chunked response carries no Content-Length, so its size can only be found by counting
    // bytes as they arrive. The other large route tests the same limit without chunking.
    server.route("/chunked/words.md", {.body = std::string((17 << 20), 'x'), .chunked = true});
    server.route("/moved/words.md", {.status = 302, .body = ""});
    server.route("/empty/words.md", {.body = ""});
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"/missing/words.md", "LearningDownloadException: http 404"},
        {"/moved/words.md", "LearningDownloadException: http 302"},
        {"/big/words.md", "LearningDownloadException: response too large"},
        {"/chunked/words.md", "LearningDownloadException: response too large"},
        {"/empty/words.md", "LearningDownloadException: empty response"},
    };
    for (const auto& [route, error] : cases) {
        EXPECT_EQ(run(material(server.url(route))), error) << route;
        EXPECT_EQ(readText(local), "old") << route;
        EXPECT_FALSE(partsLeft()) << route;
        // Comparing the whole row covers the stored path and the download time together.
        EXPECT_EQ(*repos.learning.findMaterial(materialId), before) << route;
    }
}

TEST_F(DownloadFixture, NoSourceMeansNoRequestAndNoFolder) {
    // Blank addresses and hosts under the reserved name "invalid" count as having no source, so
    // the download ends before any folder is made.
    for (const std::string url : {"", "   ", "https://zenplot.invalid/learning/100words.md", "http://invalid/x.md"})
        EXPECT_EQ(run(material(url)), "LearningDownloadException: no source url") << url;
    // rfind with position 0 tests for a prefix; the rest of the message is left open.
    EXPECT_EQ(run(material("http://[::1")).rfind("LearningDownloadException: bad url: ", 0), 0u);
    EXPECT_FALSE(fs::exists(root));
    EXPECT_FALSE(isLearningDownloadSource(std::nullopt));
    EXPECT_TRUE(isLearningDownloadSource("https://example.org/a.md"));
}

TEST_F(DownloadFixture, AHangingServerTimesOut) {
    // Both limits are far below the 10 seconds that run() waits. Either may end the transfer, so
    // only the common prefix of the error is checked.
    client.options.stallTimeout = std::chrono::milliseconds(200);
    client.options.totalTimeout = std::chrono::milliseconds(400);
    server.route("/hang/words.md", {.hang = true});
    const std::string result = run(material(server.url("/hang/words.md")));
    EXPECT_EQ(result.rfind("LearningDownloadException: ", 0), 0u) << result;
    EXPECT_FALSE(partsLeft());
    EXPECT_FALSE(repos.learning.findMaterial(materialId)->downloadedPath);
}

TEST_F(DownloadFixture, TwoCallersShareOneTransfer) {
    server.route("/h/words.md", {.body = "## Verbs"});
    const auto m = material(server.url("/h/words.md"));
    auto first = client.download("Lang", m, repos.learning, root);
    // Started before the first is awaited, so it joins the running transfer: both futures give the
    // same path, and the server sees one request.
    auto second = client.download("Lang", m, repos.learning, root);
    ASSERT_TRUE(test::awaitFuture(first));
    ASSERT_TRUE(test::awaitFuture(second));
    EXPECT_EQ(first.result(), second.result());
    EXPECT_EQ(server.requests().size(), 1u);
    // Once finished, a new call makes a new request.
    EXPECT_EQ(run(m), first.result().toStdString());
    EXPECT_EQ(server.requests().size(), 2u);
}

TEST_F(DownloadFixture, DeletesOnlyInsideTheDownloadsFolder) {
    const fs::path inside = root / "Lang" / "a.md";
    const fs::path outside = f.dir.path() / "zenplot.db";
    writeText(inside, "x");
    captured().clear();
    // The handler applies to the whole process, so the previous one is put back before the results
    // are checked. Only EXPECT checks stand in between, as an ASSERT could return early and leave
    // this one installed.
    auto previous = qInstallMessageHandler(capture);
    EXPECT_TRUE(deleteLearningFile(QString::fromStdString(inside.string()), root));
    EXPECT_TRUE(deleteLearningFile(QString::fromStdString(inside.string()), root)); // gone: no failure
    // Starts with the root's own path but leads out of it through "..", back to the database file.
    // Comparing the beginning of the text would accept it; the path must be resolved first.
    const QString sneaky = QString::fromStdString((root / "Lang" / ".." / ".." / "zenplot.db").string());
    EXPECT_FALSE(deleteLearningFile(sneaky, root));
    qInstallMessageHandler(previous);
    EXPECT_FALSE(fs::exists(inside));
    EXPECT_TRUE(fs::exists(outside));
    // Requiring exactly this one line also shows that the two accepted deletions logged nothing.
    EXPECT_EQ(captured(), QStringList{"learning.delete.refused=" + sneaky});
}

TEST_F(DownloadFixture, OpensDocumentsAndShowsTheFolderOfAnythingElse) {
    std::vector<QUrl> opened;
    // Records each address instead of starting a program, and reports success.
    DesktopOpener opener([&](const QUrl& u) {
        opened.push_back(u);
        return true;
    });
    writeText(root / "Lang" / "a.MD", "x");
    writeText(root / "Lang" / "setup.exe", "x");
    writeText(f.dir.path() / "elsewhere.md", "x");
    // The extension is matched without regard to case, so a.MD opens directly. The .exe leads to
    // its folder, and so does elsewhere.md, which is a document but lies outside the root.
    EXPECT_TRUE(opener.openDocument(root / "Lang" / "a.MD", root));
    EXPECT_TRUE(opener.openDocument(root / "Lang" / "setup.exe", root));
    EXPECT_TRUE(opener.openDocument(f.dir.path() / "elsewhere.md", root));
    const auto local = [](const fs::path& p) {
        // The path is made canonical because the temporary folder may be reached through a
        // symbolic link, and the addresses are compared exactly.
        return QUrl::fromLocalFile(QString::fromStdString(fs::weakly_canonical(p).string()));
    };
    EXPECT_EQ(opened, (std::vector<QUrl>{local(root / "Lang" / "a.MD"), local(root / "Lang"), local(f.dir.path())}));
}

TEST_F(DownloadFixture, TheFolderIsTheDatabasesOwn) {
    // The downloads folder sits in the fixture's data directory, and the provider gives it as an
    // absolute path.
    EXPECT_EQ(c.read(learningDownloadRootProvider), fs::absolute(f.dir.path()) / "downloads");
}
