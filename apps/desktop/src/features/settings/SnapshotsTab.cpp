/*
 * Builds the snapshot controls once and then keeps them in step with a SnapshotsTabState, which
 * holds the data and does the work. A press goes through a guarded action to the state, the state
 * emits changed, and render() copies its values back into the widgets, so no handler here updates
 * a button or label by itself. Fixed texts are set apart from that in relabel(), which runs again
 * when the language or the parent changes. The first listing is queued from the constructor and
 * starts once the event loop runs.
 */
#include "apps/desktop/src/features/settings/SnapshotsTab.h"

#include "apps/desktop/src/foundation/GuardedAction.h"
#include "apps/desktop/src/foundation/l10n/L10nScope.h"
#include "apps/desktop/src/features/settings/SnapshotsTabState.h"
#include "apps/desktop/src/foundation/controls/ChipRow.h"
#include "apps/desktop/src/foundation/controls/FlowLayout.h"
#include "apps/desktop/src/foundation/controls/OutlineButton.h"
#include "apps/desktop/src/foundation/controls/ReviewStyle.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QPointer>
#include <QProgressBar>
#include <QVBoxLayout>

namespace zp {

namespace {

const QString kGap = QStringLiteral("  ");

// Stacks label, hint and an empty body at the end of the column, and returns the body for the
// caller to fill. The layouts are owned by the column they are added to, so the returned pointer
// must not be deleted.
QVBoxLayout* settingRow(QVBoxLayout* column, ShellLabel* label, ShellLabel* hint) {
    auto* row = new QVBoxLayout;
    row->setSpacing(4);
    row->addWidget(label);
    row->addWidget(hint);
    column->addLayout(row);
    auto* body = new QVBoxLayout;
    body->setSpacing(8);
    body->setContentsMargins(0, 4, 0, 0);
    row->addLayout(body);
    return body;
}

} // namespace

// The state gets a function instead of a reference to the strings, because l10nOf() depends on
// where the tab sits: each message is then made with the table in force at that moment.
SnapshotsTab::SnapshotsTab(ProviderContainer& container, QWidget* parent)
    : QWidget(parent),
      state_(std::make_unique<SnapshotsTabState>(container, [this]() -> const AppLocalizations& { return l10nOf(this); })) {
    setObjectName(QStringLiteral("settings-snapshots-tab"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(14);

    title_ = reviewLabel(QStringLiteral("settings-snapshots-title"), &ThemeTokens::ink, 17, this, QFont::DemiBold);
    column->addWidget(title_);

    backupLabel_ = reviewLabel({}, &ThemeTokens::ink, 14, this, QFont::Medium);
    backupHint_ = reviewLabel({}, &ThemeTokens::meta, 12.5, this);
    backupHint_->setWordWrap(true);
    backup_ = new OutlineButton(QStringLiteral("settings-snapshot-backup"), {}, this);
    settingRow(column, backupLabel_, backupHint_)->addLayout(buttonLine({backup_}));

    listLabel_ = reviewLabel({}, &ThemeTokens::ink, 14, this, QFont::Medium);
    listHint_ = reviewLabel({}, &ThemeTokens::meta, 12.5, this);
    listHint_->setWordWrap(true);
    QVBoxLayout* list = settingRow(column, listLabel_, listHint_);
    refresh_ = new OutlineButton(QStringLiteral("settings-snapshot-refresh"), {}, this);
    list->addLayout(buttonLine({refresh_}));
    busy_ = thinProgressBar(this);
    busy_->setObjectName(QStringLiteral("settings-snapshot-busy"));
    list->addWidget(busy_);
    // The list has a widget and layout of its own, so that snapshotListWidgets() can empty it
    // without touching the buttons above and below.
    listArea_ = new QWidget(this);
    listColumn_ = new QVBoxLayout(listArea_);
    listColumn_->setContentsMargins(0, 0, 0, 0);
    listColumn_->setSpacing(6);
    list->addWidget(listArea_);
    verify_ = new OutlineButton(QStringLiteral("settings-snapshot-verify"), {}, this);
    restore_ = new OutlineButton(QStringLiteral("settings-snapshot-restore"), {}, this);
    openDir_ = new OutlineButton(QStringLiteral("settings-snapshot-open-dir"), {}, this);
    list->addLayout(buttonLine({verify_, restore_, openDir_}));
    status_ = reviewLabel(QStringLiteral("settings-snapshot-status"), &ThemeTokens::ink2, 12.5, this);
    status_->setWordWrap(true);
    list->addWidget(status_);
    column->addStretch(1);

    // The handlers may hold a plain pointer: the tab owns the state and replaces it nowhere, and
    // the buttons are the tab's children.
    SnapshotsTabState* s = state_.get();
    onGuardedPress(backup_, this, "settings.snapshot.backup", [s] { s->backupNow(); });
    onGuardedPress(refresh_, this, "settings.snapshot.refresh", [s] { s->refreshSnapshots(); });
    onGuardedPress(verify_, this, "settings.snapshot.verify", [s] { s->verifySelected(); });
    onGuardedPress(restore_, this, "settings.snapshot.restore", [this, s] { s->confirmRestore(this); });
    onGuardedPress(openDir_, this, "settings.snapshot.open-dir", [s] { s->openSnapshotsDir(); });
    connect(state_.get(), &SnapshotsTabState::changed, this, [this] { render(); });

    // Both are needed before the first signal arrives: relabel() fills the fixed texts, and
    // render() hides the progress bar and the status line and puts the "not loaded" line into the
    // list.
    relabel();
    render();
    // Queued, so the constructor returns before any listing starts and the caller can place the
    // tab first. The pointer turns null if the tab is destroyed before the call is delivered.
    QPointer<SnapshotsTab> self(this);
    QMetaObject::invokeMethod(
        this,
        [self] {
            if (self) GuardedAction(QStringLiteral("settings.snapshot.refresh")).run(self, [&] { self->state_->refreshSnapshots(); });
        },
        Qt::QueuedConnection);
}

// state_ is destroyed after this body but before the QWidget base, which is where Qt would drop
// the connection. Cutting it here keeps a late changed signal from calling render() on a partly
// destroyed tab.
SnapshotsTab::~SnapshotsTab() { disconnect(state_.get(), nullptr, this, nullptr); }

// Sets only texts that do not depend on the state. The list and the status line belong to
// render(), so callers run both after a change of language.
void SnapshotsTab::relabel() {
    const AppLocalizations& l10n = l10nOf(this);
    title_->setText(l10n.sectionSnapshots());
    backupLabel_->setText(l10n.snapshotBackupNow());
    backupHint_->setText(l10n.snapshotBackupHint());
    backup_->setText(l10n.snapshotBackupNow());
    listLabel_->setText(l10n.snapshotListLabel());
    listHint_->setText(l10n.snapshotListHint());
    refresh_->setText(l10n.snapshotRefresh());
    verify_->setText(l10n.snapshotVerify());
    restore_->setText(l10n.snapshotRestore());
    openDir_->setText(l10n.snapshotOpenDir());
    // A new text can need another width, so the layouts are told to ask for the size hints again.
    for (auto* b : {backup_, refresh_, verify_, restore_, openDir_}) b->updateGeometry();
}

void SnapshotsTab::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange) {
        // The chips and the placeholder lines come out in the new language. A status or list error
        // already shown stays as it was, since the state keeps those as finished text.
        relabel();
        render();
    }
    QWidget::changeEvent(event);
}

bool SnapshotsTab::event(QEvent* event) {
    // Built before it was placed: the string table is the new parent's.
    if (event->type() == QEvent::ParentChange) {
        relabel();
        render();
    }
    return QWidget::event(event);
}

// Derives every changing part from the state alone, so it can run at any time and any number of
// times. Verify and restore need a selected snapshot as well as an idle state; the other three
// buttons need only the idle state.
void SnapshotsTab::render() {
    const SnapshotsTabState& s = *state_;
    const bool busy = s.busy();
    backup_->setEnabled(!busy);
    refresh_->setEnabled(!busy);
    openDir_->setEnabled(!busy);
    verify_->setEnabled(s.canVerifyOrRestore());
    restore_->setEnabled(s.canVerifyOrRestore());
    busy_->setVisible(busy);
    status_->setVisible(s.status().has_value());
    status_->setText(s.status().value_or(QString()));
    snapshotListWidgets();
}

void SnapshotsTab::snapshotListWidgets() {
    while (QLayoutItem* item = listColumn_->takeAt(0)) {
        // Later: a chip's own tap may be what rebuilds the list.
        if (QWidget* w = item->widget()) {
            // Deletion waits for the event loop, so the old widget is hidden and taken out of
            // listArea_ at once. Otherwise it could still show, or be found by its object name,
            // next to its replacement.
            w->hide();
            w->setParent(nullptr);
            w->deleteLater();
        }
        // takeAt() hands the layout item over to the caller, and deleting it does not delete the
        // widget it held.
        delete item;
    }
    const AppLocalizations& l10n = l10nOf(this);
    const SnapshotsTabState& s = *state_;
    auto line = [this](const QString& key, const QString& text, TokenRole colour) {
        ShellLabel* label = reviewLabel(key, colour, 13, listArea_);
        label->setWordWrap(true);
        label->setText(text);
        listColumn_->addWidget(label);
    };
    // The order matters: an error is shown in place of a list, and a missing listing must be ruled
    // out before it is dereferenced below. "Not loaded" also shows while the first listing is
    // still running.
    if (s.listError()) return line(QStringLiteral("settings-snapshot-error"), *s.listError(), &ThemeTokens::ink2);
    if (!s.listing()) return line(QStringLiteral("settings-snapshot-not-loaded"), l10n.snapshotListNotLoaded(),
                                  &ThemeTokens::faint);
    const SnapshotListResult& listing = *s.listing();
    if (listing.snapshots.empty())
        return line(QStringLiteral("settings-snapshot-empty"), l10n.snapshotListEmpty(), &ThemeTokens::faint);

    auto* chips = new QWidget(listArea_);
    chips->setObjectName(QStringLiteral("settings-snapshot-list"));
    auto* flow = new FlowLayout(chips, 8, 8);
    flow->setContentsMargins(0, 0, 0, 0);
    for (std::size_t i = 0; i < listing.snapshots.size(); ++i) {
        const SnapshotInfo& info = listing.snapshots[i];
        // Reads like "2025-03-07 09:05  1.5 KB  " followed by the word for intact or corrupt;
        // without a modification time it begins with "--".
        const QString text = formatModified(info.modifiedAt) + kGap + formatBytes(info.sizeBytes) + kGap +
                             (info.integrityOk ? l10n.snapshotIntact() : l10n.snapshotCorrupt());
        auto* chip = new ChipButton({QString::fromStdString(info.path), text}, chips);
        chip->setObjectName(QStringLiteral("settings-snapshot-entry-") + QString::number(i));
        chip->setSelected(s.selected() == info.path);
        // The handler needs its own copy, because the listing that info refers to may be replaced
        // before the chip is tapped.
        const std::string path = info.path;
        // select() emits changed, which rebuilds this list while the tapped chip is still
        // delivering its signal; the deferred deletion above is what makes that possible.
        connect(chip, &ChipButton::tapped, this, [this, path] {
            GuardedAction(QStringLiteral("settings.snapshot.select")).run(this, [&] { state_->select(path); });
        });
        flow->addWidget(chip);
    }
    listColumn_->addWidget(chips);
    // Files that could not be read as snapshots get one line of text below the chips and no chip,
    // so they cannot be selected for verifying or restoring.
    if (!listing.unreadable.empty()) {
        QStringList paths;
        for (const auto& p : listing.unreadable) paths << QString::fromStdString(p);
        line(QStringLiteral("settings-snapshot-skipped"),
             l10n.snapshotUnreadableFiles() + QStringLiteral(" ") + paths.join(QStringLiteral(", ")), &ThemeTokens::meta);
    }
}

} // namespace zp
