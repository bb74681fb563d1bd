/*
 * Runs one app update from a bottom sheet: download the package, pass its path to the installer,
 * then accept the sheet or show which step failed. The phase drives it: each step moves it through
 * setPhase(), and showPhase() derives the bar, the status line and both buttons from it, with the
 * byte counters filling in the download text. Download and installer both answer through futures,
 * whose watchers belong to the sheet, so their handlers end with it. While a run is under way,
 * reject() and a second start do nothing.
 */
#include "apps/desktop/src/phone/MobileUpdateSheet.h"

#include "apps/desktop/src/foundation/GuardedAction.h"
#include "apps/desktop/src/foundation/l10n/L10nScope.h"
#include "apps/desktop/src/phone/MobileUi.h"
#include "apps/desktop/src/features/about/AboutPageState.h"
#include "apps/desktop/src/foundation/theme/ThemeTokens.h"

#include <QFutureWatcher>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPromise>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace zp {

// The future is already finished when it is handed out. finish() has to come before the local
// promise goes, since a QPromise destroyed unfinished cancels its future. With this as the
// installer, install() ends in installFailed.
QFuture<bool> appUpdateLaunchInstaller(const QString&) {
    QPromise<bool> answer;
    answer.start();
    answer.addResult(false);
    answer.finish();
    return answer.future();
}

bool appUpdateCanInstall() { return false; }

// The title reads info.version while info is still whole: the base class is initialised before
// info_ takes the contents over.
MobileUpdateSheet::MobileUpdateSheet(AppUpdateInfo info, std::shared_ptr<AppUpdateService> service, QWidget* parent,
                                     AppUpdateInstaller installer)
    : MobileSheet(QStringLiteral("mobile-update-sheet"), L10nScope::of(parent).updateNewVersion(info.version), parent),
      info_(std::move(info)), service_(std::move(service)), installer_(std::move(installer)) {
    const AppLocalizations& l = L10nScope::of(parent);
    const ThemeTokens& t = ThemeTokens::of(parent);
    titleLabel()->setObjectName(QStringLiteral("mobile-update-new-version"));
    body()->addWidget(mobile_ui::label(l.updateCurrentVersion(QString::fromLatin1(kAboutVersion)), 12, t.meta,
                                       this, QStringLiteral("mobile-update-current")));
    // The notes are optional, and an empty text gets no label either, so no blank gap is left
    // above the bar.
    if (info_.notes && !info_.notes->isEmpty())
        body()->addWidget(mobile_ui::label(*info_.notes, 13, t.ink2, this, QStringLiteral("mobile-update-notes")));
    bar_ = new QProgressBar(this);
    bar_->setObjectName(QStringLiteral("mobile-update-progress"));
    bar_->setTextVisible(false);
    bar_->setFixedHeight(6);
    mobile_ui::followTheme(bar_, [](QWidget* w, const ThemeTokens& tokens) {
        QPalette colours = w->palette();
        colours.setColor(QPalette::Highlight, tokens.accentLine);
        colours.setColor(QPalette::Base, tokens.sunken);
        w->setPalette(colours);
    });
    body()->addWidget(bar_);
    status_ = mobile_ui::label({}, 12, t.meta, this, QStringLiteral("mobile-update-status"));
    body()->addWidget(status_);
    auto* row = new QHBoxLayout;
    later_ = mobile_ui::button(l.updateLater(), QStringLiteral("mobile-update-later"), this);
    download_ = mobile_ui::button(l.updateDownload(), QStringLiteral("mobile-update-download"), this);
    download_->setDefault(true);
    row->addWidget(later_);
    row->addWidget(download_, 1);
    body()->addLayout(row);
    connect(later_, &QPushButton::clicked, this, [this] { close(); });
    connect(download_, &QPushButton::clicked, this, [this] { downloadAndInstall(); });
    // Comes last because showPhase() uses the bar, the status label and both buttons, which have
    // no value before the lines above. In the idle phase it hides the bar and the status.
    showPhase();
}

void MobileUpdateSheet::setPhase(MobileUpdatePhase phase) {
    phase_ = phase;
    showPhase();
}

void MobileUpdateSheet::downloadAndInstall() {
    // Only a running phase blocks a start; after either failure the same button begins again.
    if (phase_ == MobileUpdatePhase::downloading || phase_ == MobileUpdatePhase::installing) return;
    received_ = 0;
    // Without a size in the update info the total is 0, which gives the busy bar until a report
    // announces one.
    total_ = info_.bytes.value_or(0);
    setPhase(MobileUpdatePhase::downloading);
    // The progress callback is handed to the service and may be called after the sheet is gone, so
    // it holds a guarded pointer rather than this.
    QPointer<MobileUpdateSheet> self(this);
    GuardedAction action(QStringLiteral("mobile-update-download"));
    QFuture<QString> future;
    const bool started = action.run(this, [&] {
        future = service_->downloadApk(info_, [self](qint64 received, qint64 announced) {
            if (self) self->reportProgress(received, announced);
        });
    });
    // The sheet may have been destroyed by the time run() returns, so this check stands before any
    // use of a member.
    if (!self) return;
    // Not started means the call itself failed and there is no future to watch. Failures during
    // the download arrive through the watcher below.
    if (!started) return setPhase(MobileUpdatePhase::downloadFailed);
    auto* watcher = new QFutureWatcher<QString>(this);
    // Connected before setFuture(), so that a future that is already finished still reaches the
    // handler.
    connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher] {
        watcher->deleteLater();
        QString path;
        // Every kind of download failure ends in the one text.
        if (!runLogged(QStringLiteral("mobile-update-download"), [&] { path = watcher->future().result(); }))
            return setPhase(MobileUpdatePhase::downloadFailed);
        install(path);
    });
    watcher->setFuture(future);
}

void MobileUpdateSheet::install(const QString& path) {
    setPhase(MobileUpdatePhase::installing);
    auto* watcher = new QFutureWatcher<bool>(this);
    connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher] {
        watcher->deleteLater();
        bool opened = false;
        // result() rethrows an error kept in the future; opened then stays false, so a failing
        // installer and one that answers false end in the same phase.
        runLogged(QStringLiteral("mobile-update-install"), [&] { opened = watcher->future().result(); });
        if (opened) return accept();
        setPhase(MobileUpdatePhase::installFailed);
    });
    QFuture<bool> answer;
    // An installer can also throw at the call, before there is a future; that ends in
    // installFailed too.
    if (auto error = attempt([&] { answer = installer_(path); })) return setPhase(MobileUpdatePhase::installFailed);
    watcher->setFuture(answer);
}

void MobileUpdateSheet::reject() {
    // Not dismissed while a run is under way, by Escape no more than by Later.
    if (phase_ == MobileUpdatePhase::downloading || phase_ == MobileUpdatePhase::installing) return;
    MobileSheet::reject();
}

void MobileUpdateSheet::reportProgress(qint64 received, qint64 announced) {
    received_ = received;
    // A report without a total keeps the last known one: with 5000 bytes from the update info and
    // an announced -1, 2500 received still shows as 50 %.
    if (announced > 0) total_ = announced;
    showPhase();
}

void MobileUpdateSheet::showPhase() {
    const AppLocalizations& l = L10nScope::of(this);
    const ThemeTokens& t = ThemeTokens::of(this);
    const bool running = phase_ == MobileUpdatePhase::downloading || phase_ == MobileUpdatePhase::installing;
    bar_->setVisible(phase_ == MobileUpdatePhase::downloading);
    status_->setVisible(phase_ != MobileUpdatePhase::idle);
    QColor color = t.meta;
    switch (phase_) {
    case MobileUpdatePhase::idle: break;
    case MobileUpdatePhase::downloading:
        // With 1500 of 4000 bytes the share is 0.375, so the bar stands at 375 of 1000 and the
        // text says 37 %. More bytes than the total, say 4500 of 4000, are held at 100 %.
        if (total_ >= 1) {
            const double share = std::clamp(double(received_) / double(total_), 0.0, 1.0);
            bar_->setRange(0, 1000);
            bar_->setValue(static_cast<int>(share * 1000));
            const qint64 percent = std::clamp<qint64>(received_ * 100 / total_, 0, 100);
            status_->setText(l.updateProgress(static_cast<int>(percent)));
        } else {
            bar_->setRange(0, 0); // no value: a busy bar
            status_->setText(l.updateDownloading());
        }
        break;
    case MobileUpdatePhase::installing: status_->setText(l.updateInstalling()); break;
    case MobileUpdatePhase::downloadFailed:
        status_->setText(l.updateDownloadFailed());
        color = t.accentInk;
        break;
    case MobileUpdatePhase::installFailed:
        status_->setText(l.updateInstallFailed());
        color = t.accentInk;
        break;
    }
    // Set in each phase, so that a retry takes the failure colour off the status again.
    mobile_ui::setTextColor(status_, color);
    download_->setText(phase_ == MobileUpdatePhase::downloading   ? l.updateDownloading()
                       : phase_ == MobileUpdatePhase::installing ? l.updateInstalling()
                                                                 : l.updateDownload());
    download_->setEnabled(!running);
    later_->setEnabled(!running);
}

} // namespace zp
