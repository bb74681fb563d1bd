/*
 * Runs the about page's release check and its clipboard and browser actions. checkUpdate clears
 * the old result, starts the check and stores the outcome later; checking_ stays set in between
 * and blocks a second run. Changes of state are followed by the changed signal, so the page can
 * redraw from the getters.
 */
#include "apps/desktop/src/features/about/AboutPageState.h"

#include "apps/desktop/src/foundation/GuardedAction.h"
#include "apps/desktop/src/foundation/l10n/AppLocalizations.h"
#include "apps/desktop/src/state/ServiceProviders.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QPointer>

namespace zp {

QString developerName() {
    // The repository has the form owner/name: "acme/plotter" yields "acme".
    return QString::fromUtf8(ZENPLOT_RELEASE_REPOSITORY).section(QLatin1Char('/'), 0, 0);
}

QString developerProfileUrl() { return QStringLiteral("https://github.com/") + developerName(); }

QString resultText(const AppLocalizations& l10n, const ReleaseCheckResult& result) {
    switch (result.status) {
    case ReleaseCheckStatus::upToDate: return l10n.aboutUpToDate();
    case ReleaseCheckStatus::newer:
        return (l10n.aboutNewerVersion() + QLatin1Char(' ') + result.latestVersion().value_or(QString())).trimmed();
    case ReleaseCheckStatus::noRelease: return l10n.aboutNoRelease();
    case ReleaseCheckStatus::networkError: break;
    }
    return l10n.aboutNetworkError();
}

AboutPageState::AboutPageState(ProviderContainer& container, QObject* parent)
    : QObject(parent), container_(container) {}

void AboutPageState::checkUpdate() {
    if (checking_) return;
    checking_ = true;
    result_.reset();
    resultCopied_ = false;
    Q_EMIT changed();
    QFuture<ReleaseCheckResult> check;
    // A check that fails to start must also clear checking_, or later presses would be ignored;
    // the exception then goes on to the caller.
    if (const std::exception_ptr failure = caught([&] { check = container_.read(releaseCheckerProvider)->check(); })) {
        checking_ = false;
        result_ = ReleaseCheckResult::networkError();
        Q_EMIT changed();
        std::rethrow_exception(failure);
    }
    // With qApp as context the continuation runs in the main thread, and self is tested before any
    // member is touched.
    check.then(qApp, [this, self = QPointer(this)](QFuture<ReleaseCheckResult> done) {
        if (!self) return;
        checking_ = false;
        if (!runLogged(QStringLiteral("about.update-check"), [&] {
                // A future that finished without a result, as after a cancel, has nothing to read
                // and counts as a network error.
                result_ = done.resultCount() > 0 ? done.result() : ReleaseCheckResult::networkError();
            }))
            result_ = ReleaseCheckResult::networkError();
        Q_EMIT changed();
    });
}

void AboutPageState::copyResult(const QString& text) {
    QGuiApplication::clipboard()->setText(text);
    resultCopied_ = true;
    Q_EMIT changed();
}

void AboutPageState::copyRepoUrl() {
    QGuiApplication::clipboard()->setText(QString::fromUtf8(kRepositoryUrl));
    repositoryCopied_ = true;
    Q_EMIT changed();
}

void AboutPageState::open(const QString& url) { container_.read(systemIntegrationProvider)->openUrl(url); }

} // namespace zp
