/*
 * Loads the text of one section and shows exactly one content widget for the current state. Both
 * the constructor and setFields() go through reload(), which numbers the load and passes the
 * loader a phase callback; that callback and the final answer store their news and call rebuild().
 * rebuild() picks the widget from result_ and phase_, and show() swaps it in.
 */
#include "apps/desktop/src/features/learning/LearningStudyBody.h"

#include "apps/desktop/src/foundation/GuardedAction.h"
#include "apps/desktop/src/foundation/l10n/L10nScope.h"
#include "apps/desktop/src/state/LearningProviders.h"
#include "apps/desktop/src/foundation/theme/AppTheme.h"
#include "apps/desktop/src/foundation/theme/LiveRestyle.h"
#include "apps/desktop/src/features/learning/LearningMarkdownView.h"
#include "apps/desktop/src/features/learning/LearningTextButton.h"
#include "apps/desktop/src/foundation/controls/ShellStyle.h"

#include <QCoreApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

namespace zp {

namespace {

using Kind = LearningStudyBodyFailureKind;

QString failureText(const AppLocalizations& l, Kind kind) {
    switch (kind) {
    case Kind::noSource: return l.learningBodyNoSource();
    case Kind::fileMissing: return l.learningBodyFileMissing();
    case Kind::downloadFailed: return l.learningBodyDownloadFailed();
    case Kind::noMatch: return l.learningBodyNoMatch();
    case Kind::emptySection: return l.learningBodyEmptySection();
    }
    // Reached only by a value outside the enumerators above.
    return {};
}

const AppLocalizations& tableOf(QWidget* w) {
    return L10nScope::find(w) ? L10nScope::of(w) : AppLocalizations::zh();
}

} // namespace

LearningStudyBody::LearningStudyBody(ProviderContainer& container, std::optional<LearningMaterialData> material,
                                     QString sectionId, QString sectionTitle, QWidget* parent)
    : QWidget(parent), container_(container), material_(std::move(material)), sectionId_(std::move(sectionId)),
      sectionTitle_(std::move(sectionTitle)) {
    setObjectName(QStringLiteral("learning-study-body"));
    column_ = new QVBoxLayout(this);
    column_->setContentsMargins(0, 0, 0, 0);
    // Needs column_ in place, since reload() shows the loading message before it asks the loader.
    reload();
    // A loaded handout follows the theme and language itself; the notes are made again.
    onThemeOrLanguageChange(this, [this] {
        if (!(result_ && result_->isLoaded() && !result_->blocks->empty())) rebuild();
    });
}

void LearningStudyBody::setFields(std::optional<LearningMaterialData> material, QString sectionId,
                                  QString sectionTitle) {
    const auto idOf = [](const std::optional<LearningMaterialData>& m) { return m ? std::optional(m->id) : std::nullopt; };
    const auto copyOf = [](const std::optional<LearningMaterialData>& m) {
        return m ? m->downloadedPath : std::optional<std::string>();
    };
    // Compared before the moves below overwrite the old values. A material that differs only in
    // other fields is stored but does not load again, so a handout already on view stays as it is.
    const bool same = sectionId == sectionId_ && sectionTitle == sectionTitle_ && idOf(material) == idOf(material_) &&
                      copyOf(material) == copyOf(material_);
    material_ = std::move(material);
    sectionId_ = std::move(sectionId);
    sectionTitle_ = std::move(sectionTitle);
    if (!same) reload();
}

void LearningStudyBody::reload() {
    // Callbacks keep the number of their load. If section A starts load 1 and section B then
    // starts load 2, a late answer for A finds generation_ at 2 and is dropped.
    const std::uint64_t mine = ++generation_;
    phase_ = LearningStudyBodyPhase::loading;
    result_.reset();
    rebuild();
    // The callbacks may run after this widget is gone: the continuations below are bound to qApp,
    // not to the widget, so each callback has to check the pointer first.
    QPointer<LearningStudyBody> self(this);
    auto onPhase = [self, mine](LearningStudyBodyPhase phase) {
        // A repeated phase returns early, so the message widget is not made again for nothing.
        if (!self || self->generation_ != mine || self->phase_ == phase) return;
        self->phase_ = phase;
        self->rebuild();
    };
    auto take = [self, mine](LearningStudyBodyResult result) {
        if (!self || self->generation_ != mine) return;
        self->phase_ = LearningStudyBodyPhase::loading;
        self->result_ = std::move(result);
        self->rebuild();
    };
    QFuture<LearningStudyBodyResult> loading;
    const QString tag = QStringLiteral("learning.study.body");
    // When the loader call does not get through there is no future to wait for, so the load ends
    // here as noSource, a kind shown without a retry button.
    if (!runLogged(tag, [&] { loading = container_.read(learningSectionBodyLoaderProvider)(material_, sectionTitle_, onPhase); })) {
        take(LearningStudyBodyResult::failed(Kind::noSource));
        return;
    }
    // An answer that is already there is shown within this call instead of through a continuation.
    // result() rethrows an exception stored in the future, hence the guard around it as well.
    if (loading.isFinished()) {
        if (!runLogged(tag, [&] { take(loading.result()); })) take(LearningStudyBodyResult::failed(Kind::noSource));
        return;
    }
    // The qApp context makes both handlers run on the application's thread, where widgets may be
    // touched. onFailed() takes no argument and so catches an exception of whatever type.
    loading.then(qApp, take).onFailed(qApp, [take] { take(LearningStudyBodyResult::failed(Kind::noSource)); });
}

void LearningStudyBody::show(QWidget* content) {
    if (content_) {
        // The retry button may be the sender of the press that got us here.
        content_->hide();
        // Deletion waits for the event loop, so without the hide() above the old content would
        // stay visible beside the new one until then.
        content_->deleteLater();
    }
    content_ = content;
    column_->addWidget(content_);
}

QWidget* LearningStudyBody::message(const QString& text, const char* key, bool retry) {
    auto* row = new QWidget(this);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto* label = new QLabel(text, row);
    label->setObjectName(QString::fromLatin1(key));
    // Stops QLabel from guessing the format, so anything in the text that looks like markup is
    // shown as written.
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setFont(shellFont(this, ShellFace::ui, 12));
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, ThemeTokens::of(this).meta);
    label->setPalette(palette);
    layout->addWidget(label, 1);
    if (retry) {
        layout->addSpacing(22);
        auto* button = new LearningTextButton(tableOf(this).learningBodyRetry(), row);
        button->setObjectName(QStringLiteral("learning-study-body-retry"));
        connect(button, &QAbstractButton::clicked, this, &LearningStudyBody::reload);
        layout->addWidget(button);
    }
    return row;
}

void LearningStudyBody::rebuild() {
    const AppLocalizations& l = tableOf(this);
    // phase_ matters only here, while there is no result; once one is stored the branches below
    // decide by it alone.
    if (!result_) {
        const bool downloading = phase_ == LearningStudyBodyPhase::downloading;
        show(message(downloading ? l.learningBodyDownloading() : l.learningBodyLoading(), "learning-study-body-loading",
                     false));
        return;
    }
    // A load that succeeds with no blocks reads the same as the emptySection failure, and it is
    // also made again on a theme or language change.
    if (result_->isLoaded() && result_->blocks->empty()) {
        show(message(l.learningBodyEmptySection(), "learning-study-body-message", false));
        return;
    }
    if (result_->isLoaded()) {
        auto* view = new LearningMarkdownView(*result_->blocks, container_.read(learningImageFetchProvider), this);
        view->setObjectName(QStringLiteral("learning-study-body-markdown"));
        show(view);
        return;
    }
    // Only a missing file or a failed download gets the retry button. For noSource, noMatch and
    // emptySection a new load comes from setFields() with changed values or from a direct
    // reload().
    const Kind kind = result_->failure;
    show(message(failureText(l, kind), "learning-study-body-message",
                 kind == Kind::fileMissing || kind == Kind::downloadFailed));
}

} // namespace zp
