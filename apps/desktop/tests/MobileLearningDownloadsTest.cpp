/*
 * Checks how a learning material's address is picked, turned into a file name and downloaded, and
 * how the download is removed again. Fixture tests send a material through run(), which gives back
 * either the recorded path or the failure's text, so both outcomes compare as plain strings. The
 * bytes come from a local HTTP server or from a substituted fetch function. Results are checked
 * against the file on disk, the path stored with the material and any leftover .part files. The
 * stored path also decides who owns a file name, so removal depends on which records point to the
 * file.
 */
#include "apps/desktop/src/state/learning/LearningFileNames.h"
#include "apps/desktop/src/phone/state/MobileLearningDownloadProviders.h"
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

using test::readText;
using test::writeText;

// A material that is never stored. Its id "m1" matches the fallback name "m1.md" expected further
// down.
LearningMaterialData row(std::optional<std::string> sourceUrl, std::optional<std::string> source = std::nullopt) {
    LearningMaterialData m;
    m.id = "m1";
    m.sourceUrl = std::move(sourceUrl);
    m.source = std::move(source);
    return m;
}

// Members initialise in the order they are declared: the container reference needs the state
// fixture, the repository needs the container, and the two materials need the category. Keep that
// order when adding members.
struct MobileDownloadFixture : ::testing::Test {
    test::StateFixture f;
    ProviderContainer& c = *f.container;
    LearningRepository& learning = c.read(repositoriesProvider)->learning;
    test::LocalHttpServer server;
    std::string category = learning.upsertCategory("Lang");
    std::string a = learning.upsertMaterial(category, "Verbs");
    std::string b = learning.upsertMaterial(category, "Nouns");

    fs::path root() { return c.read(mobileLearningDownloadRootProvider).value(); }
    fs::path folder() { return root() / "learning"; }
    MobileLearningDownloadService& service() { return *c.read(mobileLearningDownloadServiceProvider).value(); }
    // Changes a copy of the stored row, so the address reaches the service through the argument
    // while the database row stays without it.
    LearningMaterialData material(const std::string& id, std::optional<std::string> sourceUrl,
                                  std::optional<std::string> source = std::nullopt) {
        auto m = *learning.findMaterial(id);
        m.sourceUrl = std::move(sourceUrl);
        m.source = std::move(source);
        return m;
    }
    // The recorded path, or the failure's text form.
    std::string run(const LearningMaterialData& m) {
        auto future = service().download(m);
        EXPECT_TRUE(test::awaitFuture(future, std::chrono::seconds(10)));
        // result() rethrows the exception held by the future, which turns a failed download into
        // text.
        try {
            return future.result().downloadedPath.value_or("<no path>");
        } catch (const std::exception& e) {
            return e.what();
        }
    }
    bool partsLeft() {
        // With an error code a missing folder gives an empty loop instead of an exception, so a
        // download that created nothing counts as having left no parts.
        std::error_code ec;
        for (const auto& e : fs::recursive_directory_iterator(root(), ec))
            if (e.path().extension() == ".part") return true;
        return false;
    }
    // Replaces the HTTP client with one whose default options have been changed. Call it before
    // run(), so that the download uses the new limits.
    void limit(std::function<void(HttpGetOptions&)> change) {
        auto client = std::make_shared<MobileLearningHttpClient>();
        change(client->options);
        c.override(mobileLearningHttpClientProvider, client);
    }
};

} // namespace

TEST(MobileLearningSourceTest, PicksTheFirstHttpAddressWithAHost) {
    // The URL is tried first and the source second, and each counts only as http or https with a
    // host. An empty or ftp URL therefore falls through to the source, spaces around an address
    // are trimmed, and free text gives nothing.
    const std::vector<std::tuple<std::optional<std::string>, std::optional<std::string>, std::string>> cases = {
        {"https://h/a.md", "https://other/b.md", "https://h/a.md"},
        {"", "https://h/from-source.md", "https://h/from-source.md"},
        {std::nullopt, "  http://h/x.md  ", "http://h/x.md"},
        {"https:notes/a.md", std::nullopt, "<none>"}, // a scheme straight into a path: no host
        {"ftp://h/a.md", "https://h/b.md", "https://h/b.md"},
        {"not a url at all", "Book, chapter 3", "<none>"},
        {std::nullopt, std::nullopt, "<none>"},
    };
    for (const auto& [url, source, expected] : cases) {
        const auto got = mobileLearningSourceUri(row(url, source));
        EXPECT_EQ(got ? got->toString().toStdString() : "<none>", expected) << url.value_or("<null>");
    }
}

TEST(MobileLearningSourceTest, NamesAndSafeSegments) {
    // The name is the last non-empty path segment, without the query: "/x/y.md?q=1" gives "y.md"
    // and "/a/notes/" gives "notes". With no segment at all it is the id plus ".md".
    const std::vector<std::pair<std::string, std::string>> names = {
        {"https://h/a/notes/", "notes"}, {"https://h", "m1.md"}, {"https://h/", "m1.md"}, {"https://h/x/y.md?q=1", "y.md"}};
    for (const auto& [url, name] : names)
        EXPECT_EQ(mobileLearningFileNameFromUri(QUrl(QString::fromStdString(url)), "m1").toStdString(), name) << url;
    // Characters such as ":" and "?" and the tab each become "_". Dots and spaces at the end are
    // cut, and if nothing remains the fallback is used. Letters outside ASCII are kept.
    const std::vector<std::pair<QString, QString>> segments = {
        {"a:b?c", "a_b_c"},
        {"name. ", "name"},
        {". . ..", "fallback"},
        {"a\tb", "a_b"},
        {QString::fromUtf8("词汇é.md"), QString::fromUtf8("词汇é.md")},
    };
    for (const auto& [in, out] : segments)
        EXPECT_EQ(sanitizeMobileLearningPathSegment(in, "fallback"), out) << in.toStdString();
}

TEST_F(MobileDownloadFixture, DownloadsIntoTheLearningFolderAndRecordsIt) {
    EXPECT_EQ(root(), fs::absolute(f.dir.path()) / "learning_downloads");
    server.route("/h/words.md", {.body = "## Verbs\nrun"});
    // The source URL is empty: the source is the address.
    const std::string path = run(material(a, "", server.url("/h/words.md")));
    EXPECT_EQ(fs::path(path), folder() / "words.md");
    EXPECT_EQ(readText(path), "## Verbs\nrun");
    EXPECT_FALSE(partsLeft());
    // The returned path must be the one stored with the material, since the later ownership checks
    // work on stored paths.
    EXPECT_EQ(learning.findMaterial(a)->downloadedPath, path);
    EXPECT_TRUE(learning.findMaterial(a)->downloadedAt.has_value());

    // Again: the new body replaces the file.
    server.route("/h/words.md", {.body = "## Verbs\nwalk"});
    EXPECT_EQ(run(material(a, server.url("/h/words.md"))), path);
    EXPECT_EQ(readText(path), "## Verbs\nwalk");

    // An address with nothing in its path is named after the material.
    server.route("/", {.body = "x"});
    EXPECT_EQ(fs::path(run(material(b, server.url("/")))), folder() / (b + ".md"));
}

TEST_F(MobileDownloadFixture, FailuresLeaveNoPartFileAndNoRecord) {
    // Both bodies are 4096 bytes against a limit of 1024. A chunked response announces no length,
    // so there the limit has to work on the bytes as they arrive.
    server.route("/big/words.md", {.body = std::string(4096, 'x')});
    server.route("/chunked/words.md", {.body = std::string(4096, 'x'), .chunked = true});
    server.route("/hang/words.md", {.hang = true});
    limit([](HttpGetOptions& o) {
        o.maxBodyBytes = 1024;
        // The stall limit is far above the 300 ms total, so it is the total limit that ends the
        // hanging request.
        o.stallTimeout = std::chrono::seconds(5);
        o.totalTimeout = std::chrono::milliseconds(300);
    });
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"/missing/words.md", "MobileLearningDownloadException: http 404"},
        {"/big/words.md", "MobileLearningDownloadException: response too large"},
        {"/chunked/words.md", "MobileLearningDownloadException: response too large"},
        {"/hang/words.md", "MobileLearningDownloadException: timed out"},
    };
    // Each route ends in words.md, so one file check serves all the cases. They share one
    // material, which must stay without a record throughout.
    for (const auto& [route, error] : cases) {
        EXPECT_EQ(run(material(a, server.url(route))), error) << route;
        EXPECT_FALSE(partsLeft()) << route;
        EXPECT_FALSE(fs::exists(folder() / "words.md")) << route;
        EXPECT_FALSE(learning.findMaterial(a)->downloadedPath) << route;
    }
    // The URL has a scheme but no host and the source is empty, so no usable address is left.
    EXPECT_EQ(run(material(a, "https:notes/a.md", "")), "MobileLearningDownloadException: no source url");
}

TEST_F(MobileDownloadFixture, AFetchFunctionStandsInForTheRequest) {
    std::vector<QUrl> asked;
    bool failing = false;
    // Captures by reference, so setting failing later changes the answer without a second
    // override.
    c.override(mobileLearningFetchProvider, MobileLearningFetch([&](const QUrl& url) {
                   asked.push_back(url);
                   if (failing) {
                       // Builds a future that has already finished with an exception. The service
                       // is expected to put its own prefix before that text, giving
                       // "MobileLearningDownloadException: offline".
                       QFutureInterface<QByteArray> fi;
                       fi.reportStarted();
                       fi.reportException(std::make_exception_ptr(std::runtime_error("offline")));
                       fi.reportFinished();
                       return fi.future();
                   }
                   return QtFuture::makeReadyFuture(QByteArray("# Sea\nwaves"));
               }));
    EXPECT_EQ(fs::path(run(material(a, "https://example.org/sea.md"))), folder() / "sea.md");
    EXPECT_EQ(readText(folder() / "sea.md"), "# Sea\nwaves");
    EXPECT_EQ(asked, std::vector<QUrl>{QUrl("https://example.org/sea.md")});
    failing = true;
    EXPECT_EQ(run(material(b, "https://example.org/shore.md")), "MobileLearningDownloadException: offline");
    EXPECT_FALSE(partsLeft());
    EXPECT_FALSE(learning.findMaterial(b)->downloadedPath);
}

TEST_F(MobileDownloadFixture, ANameAnotherMaterialRecordsIsNeitherTakenNorDeleted) {
    server.route("/one/words.md", {.body = "a's"});
    server.route("/two/words.md", {.body = "b's"});
    const std::string shared = run(material(a, server.url("/one/words.md")));
    ASSERT_EQ(fs::path(shared), folder() / "words.md");

    // b's address gives the same file name: refused, and a's file stays as it was.
    EXPECT_EQ(run(material(b, server.url("/two/words.md"))),
              "MobileLearningDownloadException: file name used by another material");
    // Only the first download reached the server: the name clash is found before anything is
    // requested for the second material.
    EXPECT_EQ(server.requests().size(), 1u);
    EXPECT_EQ(readText(shared), "a's");
    EXPECT_FALSE(learning.findMaterial(b)->downloadedPath);
    EXPECT_FALSE(partsLeft());

    // Two records of one file (an older copy of the data): removing one keeps the file.
    learning.markDownloaded(b, shared);
    // The record of the first material is cleared, but the second still points to the file, so the
    // file must stay.
    service().removeDownload(QString::fromStdString(shared), a);
    EXPECT_TRUE(fs::exists(shared));
    EXPECT_FALSE(learning.findMaterial(a)->downloadedPath);
    EXPECT_EQ(learning.findMaterial(b)->downloadedPath, shared);
    // The last record takes the file with it.
    service().removeDownload(QString::fromStdString("  " + shared + " "), b);
    EXPECT_FALSE(fs::exists(shared));
    EXPECT_FALSE(learning.findMaterial(b)->downloadedPath);
}

TEST_F(MobileDownloadFixture, RemovingDeletesOnlyInsideTheDownloadsFolder) {
    // This file lies in the test's directory but beside the downloads folder, not in it. Removing
    // the download clears the record and leaves the file.
    const fs::path outside = f.dir.path() / "notes.md";
    writeText(outside, "mine");
    learning.markDownloaded(a, outside.string());
    service().removeDownload(QString::fromStdString(outside.string()), a);
    EXPECT_TRUE(fs::exists(outside));
    EXPECT_FALSE(learning.findMaterial(a)->downloadedPath);

    // A record whose file has gone is still cleared.
    learning.markDownloaded(b, (folder() / "gone.md").string());
    service().removeDownload(QString::fromStdString((folder() / "gone.md").string()), b);
    EXPECT_FALSE(learning.findMaterial(b)->downloadedPath);
}
