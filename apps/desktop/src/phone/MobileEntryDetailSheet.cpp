/*
 * Builds a sheet of fields and four action buttons over one plan item, and turns each action into
 * a guarded repository write. Saving, changing the status and deleting differ in the step they run
 * and in their texts; write() does the rest for them: it disables the buttons, invalidates the
 * history and today lists, and then either closes the sheet with a message or shows the error in
 * it. The sheet holds its own copy of the item, so the fields start from the values it was opened
 * with.
 */
#include "apps/desktop/src/phone/MobileEntryDetailSheet.h"

#include "apps/desktop/src/foundation/GuardedAction.h"
#include "apps/desktop/src/foundation/l10n/L10nScope.h"
#include "apps/desktop/src/phone/MobileUi.h"
#include "apps/desktop/src/phone/state/MobileProviders.h"
#include "apps/desktop/src/state/DataProviders.h"
#include "apps/desktop/src/foundation/theme/ThemeTokens.h"
#include "apps/desktop/src/foundation/controls/FlowLayout.h"
#include "apps/desktop/src/foundation/dialogs/Dialogs.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>

namespace zp {

// Texts and theme tokens come from the parent, since the base class needs the title before this
// sheet exists as a widget. The argument is moved into item_, so the body reads item_ and must not
// go back to item.
MobileEntryDetailSheet::MobileEntryDetailSheet(ProviderContainer& container, PlanItemData item, QWidget* parent)
    : MobileSheet(QStringLiteral("mobile-entry-sheet"), L10nScope::of(parent).mobileEntrySheetTitle(), parent),
      container_(container), item_(std::move(item)) {
    const AppLocalizations& l = L10nScope::of(parent);
    const ThemeTokens& t = ThemeTokens::of(parent);
    body()->addWidget(mobile_ui::label(QString::fromStdString(item_.date) + QStringLiteral(" · ") +
                                           l.mobileStatusLabel(QString::fromStdString(item_.status)),
                                       12, t.meta, this, QStringLiteral("mobile-entry-meta")));
    body()->addWidget(mobile_ui::label(l.mobileEntryTitleLabel(), 12, t.ink2, this));
    title_ = new QLineEdit(QString::fromStdString(item_.title), this);
    title_->setObjectName(QStringLiteral("mobile-entry-title"));
    mobile_ui::followFieldColours(title_);
    body()->addWidget(title_);
    body()->addWidget(mobile_ui::label(l.mobileEntryDetailLabel(), 12, t.ink2, this));
    detail_ = new QPlainTextEdit(QString::fromStdString(item_.detail), this);
    detail_->setObjectName(QStringLiteral("mobile-entry-detail"));
    mobile_ui::followFieldColours(detail_);
    // The note field is bounded in text lines plus 12 pixels: with a line spacing of 20 it is
    // between 52 and 132 pixels high, and a longer note scrolls inside it.
    const int line = detail_->fontMetrics().lineSpacing();
    detail_->setMinimumHeight(line * 2 + 12);
    detail_->setMaximumHeight(line * 6 + 12);
    body()->addWidget(detail_);
    error_ = mobile_ui::label({}, 12, t.accentInk, this, QStringLiteral("mobile-entry-error"));
    error_->hide();
    body()->addWidget(error_);
    // Wraps: the four actions side by side are wider than the phone in English.
    auto* rowBox = new QWidget(this);
    auto* row = new FlowLayout(rowBox, 8, 8);
    row->setContentsMargins(0, 0, 0, 0);
    // Records the button in buttons_ so that setBusy() reaches it; one made without this helper
    // would stay clickable during a write. Returning it lets the caller add what is special to it,
    // such as the default flag on save or the flat look on delete.
    auto add = [&](const QString& text, const QString& key, auto onClick) {
        auto* b = new QPushButton(mobile_ui::buttonText(text), rowBox);
        b->setObjectName(key);
        b->setMinimumHeight(40);
        connect(b, &QPushButton::clicked, this, onClick);
        row->addWidget(b);
        buttons_.push_back(b);
        return b;
    };
    add(l.mobileEntrySave(), QStringLiteral("mobile-entry-save"), [this] { save(); })->setDefault(true);
    add(l.mobileEntryMarkDone(), QStringLiteral("mobile-entry-mark-done"), [this] { setStatus(PlanStatus::done); });
    add(l.mobileEntryMarkDropped(), QStringLiteral("mobile-entry-mark-dropped"),
        [this] { setStatus(PlanStatus::cancelled); });
    auto* del = add(l.mobileEntryDelete(), QStringLiteral("mobile-entry-delete"), [this] { confirmDelete(); });
    del->setFlat(true);
    mobile_ui::setTextColor(del, t.accentInk);
    body()->addWidget(rowBox);
}

// Covers the action buttons alone; the two text fields stay editable during a write.
void MobileEntryDetailSheet::setBusy(bool busy) {
    for (auto* b : buttons_) b->setEnabled(!busy);
}

// The callbacks are used before write() returns, which is why callers may capture their locals by
// reference in step.
void MobileEntryDetailSheet::write(const QString& tag, const std::function<void(ZenPlotRepositories&)>& step,
                                   const std::function<QString(const AppLocalizations&)>& done,
                                   const std::function<QString(const AppLocalizations&, const QString&)>& failed) {
    setBusy(true);
    error_->hide();
    // The sheet or its parent may be destroyed while the action runs; these pointers then turn
    // null instead of dangling.
    QPointer<MobileEntryDetailSheet> self(this);
    QPointer<QWidget> host = parentWidget();
    std::optional<QString> error;
    // The failure shows as a snack bar through the guarded action, and in the sheet below.
    GuardedAction action(tag, [&error, failed](const AppLocalizations& l, const QString& e) {
        // Kept for the sheet's own error line, because run() hands back no more than success or
        // failure.
        error = e;
        return failed(l, e);
    });
    // The invalidations come after step in the same block, so a step that throws skips them and
    // both lists keep what they hold.
    const bool ok = action.run(this, [&] {
        step(*container_.read(repositoriesProvider));
        container_.invalidate(mobileHistoryEntriesProvider);
        container_.invalidate(mobileTodayEntriesProvider);
    });
    if (!self) return;
    const AppLocalizations& l = L10nScope::of(this);
    // After a failure the sheet stays open with the typed text and the buttons work again, so the
    // user can retry. After a success they stay disabled, as the sheet is closing.
    if (!ok) {
        setBusy(false);
        error_->setText(failed(l, error.value_or(QString())));
        error_->show();
        return;
    }
    const QString message = done(l);
    close();
    // The message goes to the parent, since the sheet itself has just been closed.
    if (host) mobile_ui::snack(host, objectName(), message);
}

// Trims both texts first. A title of blanks thus counts as empty and is refused before anything is
// written, while an empty note is accepted and stored as such.
void MobileEntryDetailSheet::save() {
    const AppLocalizations& l = L10nScope::of(this);
    const std::string title = title_->text().trimmed().toStdString();
    const std::string note = detail_->toPlainText().trimmed().toStdString();
    if (title.empty()) {
        error_->setText(l.mobileCaptureEmptyTitle());
        error_->show();
        return;
    }
    const std::string id = item_.id;
    write(
        QStringLiteral("mobile-entry-save"),
        [&](ZenPlotRepositories& repos) {
            repos.planItem.setTitle(id, title);
            repos.planItem.setDetail(id, note);
        },
        [](const AppLocalizations& al) { return al.mobileCaptureSaved(); },
        [](const AppLocalizations& al, const QString& e) { return al.mobileEntrySaveFailed(e); });
}

// The message names the new status through the same text codes that the line under the sheet's
// title uses, so done is looked up as "done".
void MobileEntryDetailSheet::setStatus(PlanStatus status) {
    const std::string id = item_.id;
    const QString code = status == PlanStatus::done ? QStringLiteral("done") : QStringLiteral("cancelled");
    write(
        QStringLiteral("mobile-entry-status"), [&](ZenPlotRepositories& repos) { repos.planItem.setStatus(id, status); },
        [code](const AppLocalizations& al) { return al.mobileEntryMarked(al.mobileStatusLabel(code)); },
        [](const AppLocalizations& al, const QString& e) { return al.mobileEntryStatusFailed(e); });
}

void MobileEntryDetailSheet::confirmDelete() {
    const AppLocalizations& l = L10nScope::of(this);
    ConfirmRequest request;
    request.title = l.mobileEntryDeleteTitle();
    request.message = l.mobileEntryDeleteBody();
    request.confirmLabel = l.mobileEntryDelete();
    request.cancelLabel = l.mobileEntryCancel();
    request.confirmKey = QStringLiteral("mobile-entry-delete-confirm");
    request.cancelKey = QStringLiteral("mobile-entry-delete-cancel");
    QPointer<MobileEntryDetailSheet> self(this);
    // confirm() gives its answer as a return value, so this call lasts until the user decides, and
    // the sheet may be gone by then. The check on self must come before item_ is read.
    const bool yes = container_.read(dialogsProvider)->confirm(this, request);
    if (!yes || !self) return;
    const std::string id = item_.id;
    write(
        QStringLiteral("mobile-entry-delete"), [&](ZenPlotRepositories& repos) { repos.planItem.softDelete(id); },
        [](const AppLocalizations& al) { return al.mobileEntryDeleted(); },
        [](const AppLocalizations& al, const QString& e) { return al.mobileEntryDeleteFailed(e); });
}

} // namespace zp
