/*
 * Fetches the latest release description and compares its tag with the running version. check sets
 * up the bounded request, and judge turns the response into one of four outcomes, so transport
 * trouble and unusable bodies end as results rather than exceptions.
 */
#include "apps/desktop/src/platform/ReleaseChecker.h"

#include "apps/desktop/src/platform/BoundedHttpGet.h"
#include "apps/desktop/src/platform/VersionCompare.h"

#include <QStringDecoder>

#include <nlohmann/json.hpp>

namespace zp {
namespace {

// A release description with its notes and asset list stays far below this.
constexpr qint64 kMaxReleaseBytes = 4 << 20;

// The order of the tests matters: the body is filled only for status 200 without an error, so both
// are settled before it is read. Redirects are not followed, so a 3xx ends as networkError.
ReleaseCheckResult judge(const HttpGetResult& response, const QString& currentVersion) {
    if (!response.error.isEmpty()) return ReleaseCheckResult::networkError();
    if (response.status == 404) return ReleaseCheckResult::noRelease();
    if (response.status != 200) return ReleaseCheckResult::networkError();

    // Decoded only to validate the bytes; the text itself is dropped. Stateless makes a sequence
    // cut off at the end count as an error instead of waiting for more input.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    (void)decoder.decode(response.body);
    if (decoder.hasError()) return ReleaseCheckResult::networkError();
    // Any JSON value parses; only an object with a text tag is a release.
    const nlohmann::json doc = nlohmann::json::parse(response.body.constData(),
                                                     response.body.constData() + response.body.size(), nullptr,
                                                     /*allow_exceptions=*/false);
    // Broken JSON counts as a transfer problem, whereas valid JSON without a usable tag means
    // there is no release.
    if (doc.is_discarded()) return ReleaseCheckResult::networkError();
    if (!doc.is_object()) return ReleaseCheckResult::noRelease();
    const auto tag = doc.find("tag_name");
    if (tag == doc.end() || !tag->is_string()) return ReleaseCheckResult::noRelease();
    const QString tagName = QString::fromStdString(tag->get<std::string>());
    if (tagName.trimmed().isEmpty()) return ReleaseCheckResult::noRelease();
    // Only a comparison result of exactly 1 reports a newer release; whatever else compareVersions
    // returns counts as up to date.
    const auto status =
        compareVersions(tagName, currentVersion) == 1 ? ReleaseCheckStatus::newer : ReleaseCheckStatus::upToDate;
    return {status, tagName};
}

} // namespace

QString toText(ReleaseCheckStatus status) {
    switch (status) {
    case ReleaseCheckStatus::upToDate: return QStringLiteral("ReleaseCheckStatus.upToDate");
    case ReleaseCheckStatus::newer: return QStringLiteral("ReleaseCheckStatus.newer");
    case ReleaseCheckStatus::noRelease: return QStringLiteral("ReleaseCheckStatus.noRelease");
    case ReleaseCheckStatus::networkError: return QStringLiteral("ReleaseCheckStatus.networkError");
    }
    return {};
}

std::optional<QString> ReleaseCheckResult::latestVersion() const {
    if (!tagName) return std::nullopt;
    QString v = tagName->trimmed();
    // " v1.4.0 " becomes "1.4.0"; a second "v" would stay.
    if (v.startsWith(u'v') || v.startsWith(u'V')) v.remove(0, 1);
    return v;
}

GitHubReleaseChecker::GitHubReleaseChecker(QUrl endpoint, std::chrono::milliseconds timeout, QString currentVersion,
                                           SyncTimerFactory timers)
    : endpoint_(std::move(endpoint)), timeout_(timeout), currentVersion_(std::move(currentVersion)),
      timers_(std::move(timers)) {}

QFuture<ReleaseCheckResult> GitHubReleaseChecker::check() {
    HttpGetOptions options;
    // A timeout of 5 s allows 5 s for a single pause and 15 s for the whole exchange.
    options.stallTimeout = timeout_;
    // Opening, the head and the body each get the time limit once.
    options.totalTimeout = timeout_ * 3;
    options.maxBodyBytes = kMaxReleaseBytes;
    options.timers = timers_;
    options.headers = {{"user-agent", "zenplot/" + currentVersion_.toUtf8()},
                       {"accept", "application/vnd.github+json"}};
    // The continuation holds its own copy, so it does not reach into the checker, which may be
    // gone when the answer arrives.
    const QString current = currentVersion_;
    return boundedHttpGet(endpoint_, std::move(options)).then([current](const HttpGetResult& response) {
        return judge(response, current);
    });
}

} // namespace zp
