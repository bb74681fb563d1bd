#include "apps/desktop/src/platform/AppUpdateService.h"
#include "tests/support/AwaitFuture.h"
#include "tests/support/LocalHttpServer.h"
#include "tests/support/TempDir.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

namespace zp {
namespace {

using namespace std::chrono_literals;
using test::LocalHttpResponse;

const QString kDigestUpper = QStringLiteral("ABCDEF0123456789ABCDEF0123456789ABCDEF0123456789ABCDEF0123456789");
const QString kDigest = kDigestUpper.toLower();

QString manifest(const QString& entry, const QString& top = {}) {
    return QStringLiteral(R"({%1"platforms":{"android-arm64":{%2}}})").arg(top.isEmpty() ? QString() : top + u',', entry);
}

const QString kEntry = QStringLiteral(R"("version":"1.2.30","url":"https://dl.example.org/z.apk","bytes":1024,)"
                                      R"("sha256":"%1")")
                           .arg(kDigest);

AppUpdateService service(const QUrl& manifestUrl = {}, const QString& cache = {}) {
    AppUpdateOptions options;
    options.manifestTimeout = 2s;
    options.downloadStallTimeout = 2s;
    options.downloadTotalTimeout = 5s;
    options.cacheDirectory = cache;
    return AppUpdateService(QStringLiteral("1.2.23"), manifestUrl, options);
}

TEST(AppUpdateManifest, AFullOffer) {
    const auto info = service().parseManifest(manifest(kEntry, QStringLiteral(R"("notes":"  fixes  ")")));
    ASSERT_TRUE(info);
    EXPECT_EQ(info->version, "1.2.30");
    EXPECT_EQ(info->url, "https://dl.example.org/z.apk");
    EXPECT_EQ(info->bytes, 1024);
    EXPECT_EQ(info->sha256, kDigest);
    EXPECT_EQ(info->notes, QStringLiteral("fixes"));
}

TEST(AppUpdateManifest, FieldRules) {
    const QString sha = QStringLiteral(R"("sha256":"%1")").arg(kDigest);
    const QString url = QStringLiteral(R"("url":"https://dl.example.org/z.apk")");
    struct Case {
        const char* name;
        QString text;
        std::optional<QString> version; // none: no offer
    };
    const Case offers[] = {
        {"top-level version", manifest(url + u',' + sha, R"("version":"1.2.30")"), "1.2.30"},
        {"unclean entry version falls back", manifest(R"("version":"v1.2.40",)" + url + u',' + sha, R"("version":"1.2.31")"),
         "1.2.31"},
        {"blanks around the version", manifest(R"("version":" 1.3 ",)" + url + u',' + sha), "1.3"},
        {"leading v only", manifest(R"("version":"v1.2.30",)" + url + u',' + sha), std::nullopt},
        {"not newer", manifest(R"("version":"1.2.23",)" + url + u',' + sha), std::nullopt},
        {"no version", manifest(url + u',' + sha), std::nullopt},
        {"ftp address", manifest(R"("version":"1.3","url":"ftp://h/z.apk",)" + sha), std::nullopt},
        {"no host", manifest(R"("version":"1.3","url":"https:///z.apk",)" + sha), std::nullopt},
        {"address not a text", manifest(R"("version":"1.3","url":5,)" + sha), std::nullopt},
        {"no digest", manifest(R"("version":"1.3",)" + url), std::nullopt},
        {"short digest", manifest(R"("version":"1.3",)" + url + R"(,"sha256":"abc")"), std::nullopt},
        {"entry not an object", QStringLiteral(R"({"platforms":{"android-arm64":[]}})"), std::nullopt},
        {"no platforms", QStringLiteral(R"({"version":"9.0"})"), std::nullopt},
        {"not json", QStringLiteral("<html>"), std::nullopt},
        {"a list", QStringLiteral("[]"), std::nullopt},
    };
    for (const auto& c : offers) {
        const auto info = service().parseManifest(c.text);
        EXPECT_EQ(info ? std::optional(info->version) : std::nullopt, c.version) << c.name;
    }
}

TEST(AppUpdateManifest, SizeAndDigestForms) {
    const auto parse = [](const QString& bytes, const QString& sha) {
        return service().parseManifest(
            manifest(QStringLiteral(R"("version":"1.3","url":" https://h/z.apk ","bytes":%1,"sha256":%2)").arg(bytes, sha)));
    };
    const QString sha = u'"' + kDigest + u'"';
    EXPECT_EQ(parse(QStringLiteral(R"(" 1024 ")"), sha)->bytes, 1024);
    EXPECT_EQ(parse(QStringLiteral("0"), sha)->bytes, std::nullopt);
    EXPECT_EQ(parse(QStringLiteral("-5"), sha)->bytes, std::nullopt);
    EXPECT_EQ(parse(QStringLiteral("10.5"), sha)->bytes, std::nullopt);
    EXPECT_EQ(parse(QStringLiteral(R"("12kb")"), sha)->bytes, std::nullopt);
    const auto upper = parse(QStringLiteral("1"), QStringLiteral("\"  ") + kDigestUpper + QStringLiteral("  \""));
    ASSERT_TRUE(upper);
    EXPECT_EQ(upper->sha256, kDigest);
    EXPECT_EQ(upper->url, "https://h/z.apk");
}

TEST(AppUpdateSha256, StreamsTheWholeFile) {
    test::TempDir tmp;
    const auto write = [&](const char* name, const QByteArray& bytes) {
        const QString path = QString::fromStdString(tmp.file(name).string());
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return path;
    };
    EXPECT_EQ(appUpdateSha256OfFile(write("empty", {})),
              "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
    EXPECT_EQ(appUpdateSha256OfFile(write("abc", "abc")),
              "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    QByteArray large;
    for (int i = 0; i < 300000; ++i) large.append(static_cast<char>(i * 7 + (i >> 9)));
    EXPECT_EQ(appUpdateSha256OfFile(write("large", large)),
              QString::fromLatin1(QCryptographicHash::hash(large, QCryptographicHash::Sha256).toHex()));
    EXPECT_THROW(appUpdateSha256OfFile(QString::fromStdString(tmp.file("missing").string())), AppUpdateException);
}

TEST(AppUpdateCheck, FetchesTheManifest) {
    test::LocalHttpServer server;
    server.route("/zenplot/version.json", {200, manifest(kEntry).toStdString()});
    server.route("/bad-utf8", {200, "{\"platforms\":\xff}"});
    server.route("/silent", {.hang = true});
    const auto check = [&](const std::string& path, std::chrono::milliseconds timeout = 2s) {
        AppUpdateOptions options;
        options.manifestTimeout = timeout;
        AppUpdateService s(QStringLiteral("1.2.23"), QUrl(QString::fromStdString(server.url(path))), options);
        auto future = s.checkForUpdate();
        EXPECT_TRUE(test::awaitFuture(future, 5s)) << path;
        return future.isFinished() ? future.result() : std::nullopt;
    };
    const auto offer = check("/zenplot/version.json");
    ASSERT_TRUE(offer);
    EXPECT_EQ(offer->version, "1.2.30");
    EXPECT_EQ(check("/missing"), std::nullopt);
    EXPECT_EQ(check("/bad-utf8"), std::nullopt);
    EXPECT_EQ(check("/silent", 200ms), std::nullopt);
}

class AppUpdateDownload : public ::testing::Test {
protected:
    AppUpdateDownload() {
        for (int i = 0; i < 100000; ++i) package.append(static_cast<char>(i % 251));
        digest = QString::fromLatin1(QCryptographicHash::hash(package, QCryptographicHash::Sha256).toHex());
        server.route("/z.apk", {200, package.toStdString(), "application/octet-stream"});
    }

    AppUpdateInfo offer(std::optional<qint64> bytes, std::optional<QString> sha, const std::string& path = "/z.apk") {
        return {QStringLiteral("1.2.30"), QString::fromStdString(server.url(path)), bytes, sha, std::nullopt};
    }

    // The package path, or the failure's message after "!".
    QString download(const AppUpdateInfo& info, AppUpdateOptions options = {}) {
        options.cacheDirectory = cache;
        if (options.downloadStallTimeout > 2s) options.downloadStallTimeout = 2s;
        AppUpdateService s(QStringLiteral("1.2.23"), {}, options);
        auto future = s.downloadApk(info, [this](qint64 received, qint64 total) { progress.emplace_back(received, total); });
        EXPECT_TRUE(test::awaitFuture(future, 5s));
        try {
            return future.result();
        } catch (const AppUpdateException& e) {
            return u'!' + e.message();
        }
    }

    QStringList cacheFiles() const { return QDir(cache).entryList(QDir::Files); }

    test::TempDir tmp;
    QString cache = QString::fromStdString((tmp.path() / "zenplot_updates").string());
    test::LocalHttpServer server;
    QByteArray package;
    QString digest;
    std::vector<std::pair<qint64, qint64>> progress;
};

TEST_F(AppUpdateDownload, AVerifiedPackageIsRenamedIntoPlace) {
    const QString file = download(offer(package.size(), digest));
    EXPECT_EQ(file, cache + QStringLiteral("/zenplot-update-1.2.30.apk"));
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), package);
    EXPECT_EQ(cacheFiles(), QStringList{QStringLiteral("zenplot-update-1.2.30.apk")});
    ASSERT_FALSE(progress.empty());
    EXPECT_EQ(progress.back(), std::make_pair(qint64(package.size()), qint64(package.size())));
}

TEST_F(AppUpdateDownload, WithoutALengthProgressHasNoTotal) {
    server.route("/chunked", {200, package.toStdString(), "application/octet-stream", true});
    auto info = offer(std::nullopt, digest, "/chunked");
    info.version = QStringLiteral("v1.2.30"); // not clean
    EXPECT_EQ(download(info), cache + QStringLiteral("/zenplot-update-unknown.apk"));
    ASSERT_FALSE(progress.empty());
    for (const auto& [received, total] : progress) EXPECT_EQ(total, -1);
    EXPECT_EQ(progress.back().first, package.size());
}

TEST_F(AppUpdateDownload, FailuresLeaveNoFileBehind) {
    const QString wrong(64, u'0');
    server.route("/gone", {404, "nope"});
    server.route("/silent", {.hang = true});
    struct Case {
        const char* name;
        AppUpdateInfo info;
        QString message;
    };
    const Case cases[] = {
        {"digest differs", offer(package.size(), wrong), QStringLiteral("!sha256 mismatch: got ") + digest},
        {"shorter than offered", offer(package.size() + 10, digest),
         QStringLiteral("!bytes mismatch: expected %1, got %2").arg(package.size() + 10).arg(package.size())},
        {"no status 200", offer(std::nullopt, digest, "/gone"), QStringLiteral("!http 404")},
        {"no digest", offer(package.size(), std::nullopt), QStringLiteral("!sha256 missing")},
    };
    for (const auto& c : cases) {
        // A package of an earlier run goes before the new download starts.
        QDir().mkpath(cache);
        QFile old(cache + QStringLiteral("/zenplot-update-1.2.30.apk"));
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("old");
        old.close();

        EXPECT_EQ(download(c.info), c.message) << c.name;
        EXPECT_TRUE(cacheFiles().isEmpty()) << c.name << ": " << cacheFiles().join(u' ').toStdString();
    }
}

TEST_F(AppUpdateDownload, StopsEarlyOnOversizeAndStall) {
    const QString oversize = download(offer(package.size() - 10, digest));
    EXPECT_TRUE(oversize.startsWith(QStringLiteral("!bytes mismatch: expected %1, got ").arg(package.size() - 10)))
        << oversize.toStdString();
    EXPECT_TRUE(cacheFiles().isEmpty());

    server.route("/silent", {.hang = true});
    AppUpdateOptions options;
    options.downloadStallTimeout = 200ms;
    const QString stalled = download(offer(package.size(), digest, "/silent"), options);
    EXPECT_TRUE(stalled.startsWith(u'!')) << stalled.toStdString();
    EXPECT_TRUE(cacheFiles().isEmpty());
}

} // namespace
} // namespace zp
