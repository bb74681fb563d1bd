#pragma once

#include "core_sync/SyncTimer.h"

#include <QFuture>
#include <QString>
#include <QUrl>

#include <chrono>
#include <optional>

// The code-hosting repository whose latest release is checked ("owner/name").
#ifndef ZENPLOT_RELEASE_REPOSITORY
#define ZENPLOT_RELEASE_REPOSITORY "zenplot/zenplot"
#endif

namespace zp {

// The latest-release resource of the program's repository on the release service's API.
inline constexpr const char* kLatestReleaseUrl =
    "https://api.github.com/repos/" ZENPLOT_RELEASE_REPOSITORY "/releases/latest";

enum class ReleaseCheckStatus { upToDate, newer, noRelease, networkError };

// "ReleaseCheckStatus.newer" and so on.
QString toText(ReleaseCheckStatus status);

struct ReleaseCheckResult {
    ReleaseCheckStatus status = ReleaseCheckStatus::networkError;
    std::optional<QString> tagName; // exactly as received; only with upToDate and newer

    static ReleaseCheckResult noRelease() { return {ReleaseCheckStatus::noRelease, std::nullopt}; }
    static ReleaseCheckResult networkError() { return {ReleaseCheckStatus::networkError, std::nullopt}; }

    // The tag trimmed and without one leading "v" or "V"; none without a tag.
    std::optional<QString> latestVersion() const;

    bool operator==(const ReleaseCheckResult&) const = default;
};

class ReleaseChecker {
public:
    virtual ~ReleaseChecker() = default;
    // Never fails: every problem becomes a result.
    virtual QFuture<ReleaseCheckResult> check() = 0;
};

class GitHubReleaseChecker : public ReleaseChecker {
public:
    // The time limits run on timers (none: the event loop's).
    GitHubReleaseChecker(QUrl endpoint, std::chrono::milliseconds timeout, QString currentVersion,
                         SyncTimerFactory timers = {});

    QFuture<ReleaseCheckResult> check() override;

    const QUrl& endpoint() const { return endpoint_; }
    std::chrono::milliseconds timeout() const { return timeout_; }
    const QString& currentVersion() const { return currentVersion_; }

private:
    const QUrl endpoint_;
    const std::chrono::milliseconds timeout_;
    const QString currentVersion_;
    const SyncTimerFactory timers_;
};

} // namespace zp
