#pragma once

#include "apps/desktop/src/platform/ReleaseChecker.h"

#include <QObject>
#include <QString>

#include <optional>

namespace zp {

class AppLocalizations;
class ProviderContainer;

// The project's own addresses, from the repository the release check asks.
inline constexpr const char* kRepositoryUrl = "https://github.com/" ZENPLOT_RELEASE_REPOSITORY;
inline constexpr const char* kReleasesUrl = "https://github.com/" ZENPLOT_RELEASE_REPOSITORY "/releases";
// The version as the about page shows it, build number included.
inline constexpr const char* kAboutVersion = "1.2.23+21";

// The repository's owner: the developer's public name.
QString developerName();
// The owner's profile on the code-hosting service.
QString developerProfileUrl();

// What the version section says about a check's result.
QString resultText(const AppLocalizations& l10n, const ReleaseCheckResult& result);

// The about page's release check and copy flags. A result that arrives after the page went
// away is dropped.
class AboutPageState : public QObject {
    Q_OBJECT
public:
    explicit AboutPageState(ProviderContainer& container, QObject* parent = nullptr);

    // Runs one check at a time; a press while one runs does nothing.
    void checkUpdate();
    void copyResult(const QString& text);
    void copyRepoUrl();
    // The browser opens it or nothing happens; the answer is not shown.
    void open(const QString& url);

    bool checking() const { return checking_; }
    const std::optional<ReleaseCheckResult>& result() const { return result_; }
    bool repositoryCopied() const { return repositoryCopied_; }
    bool resultCopied() const { return resultCopied_; }

Q_SIGNALS:
    void changed();

private:
    ProviderContainer& container_;
    bool checking_ = false;
    std::optional<ReleaseCheckResult> result_;
    bool repositoryCopied_ = false;
    bool resultCopied_ = false;
};

} // namespace zp
