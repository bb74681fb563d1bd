/*
 * Asks what to do with an existing timeline entry, or takes the input for a new one in a free
 * slot. The action sheet changes no data: it emits the choice and leaves the work to whoever
 * opened it. The create sheet writes by itself, either a manual entry or one from a habit, then
 * reads the row back and closes only once it is found. A failed save leaves it open with its
 * input, ready for another try.
 */
#include "apps/desktop/src/phone/MobileTimelineSheets.h"

#include "apps/desktop/src/foundation/GuardedAction.h"
#include "apps/desktop/src/foundation/l10n/L10nScope.h"
#include "apps/desktop/src/phone/MobileUi.h"
#include "apps/desktop/src/phone/state/MobileProviders.h"
#include "apps/desktop/src/state/DataProviders.h"
#include "apps/desktop/src/foundation/theme/ThemeTokens.h"
#include "apps/desktop/src/foundation/controls/FlowLayout.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>

#include <stdexcept>

namespace zp {

namespace {

QString minuteText(int minute) { return QString::fromStdString(formatMinute(minute)); }

} // namespace

MobileEntryActionSheet::MobileEntryActionSheet(const QString& title, QWidget* parent)
    : MobileSheet(QStringLiteral("mobile-timeline-action-sheet"), title, parent) {
    const AppLocalizations& l = L10nScope::of(parent);
    // Room for two lines of title, so a long entry name cannot push the buttons down.
    titleLabel()->setMaximumHeight(titleLabel()->fontMetrics().lineSpacing() * 2 + 2);
    // A row without an action is the cancel button: it closes the sheet and emits nothing.
    struct Row {
        QString text, key;
        std::optional<MobileEntryAction> action;
    };
    const Row rows[] = {
        {l.mobileEntryMarkDone(), QStringLiteral("mobile-timeline-action-complete"), MobileEntryAction::complete},
        {l.mobileTimelineActionMove(), QStringLiteral("mobile-timeline-action-move"), MobileEntryAction::move},
        {l.mobileTimelineActionDetail(), QStringLiteral("mobile-timeline-action-detail"), MobileEntryAction::detail},
        {l.mobileEntryCancel(), QStringLiteral("mobile-timeline-action-cancel"), std::nullopt},
    };
    for (const auto& row : rows) {
        auto* b = mobile_ui::button(row.text, row.key, this);
        b->setFlat(true);
        body()->addWidget(b);
        // The table of rows is gone once the constructor returns, so the click handler needs its
        // own copy.
        const auto action = row.action;
        connect(b, &QPushButton::clicked, this, [this, action] {
            // Closed first: what the choice opens must not sit under this sheet.
            QPointer<MobileEntryActionSheet> self(this);
            hide();
            if (action) Q_EMIT chosen(*action);
            // The receiver of the signal may already have destroyed the sheet. Closing comes last
            // so that the object is still there to emit.
            if (self) close();
        });
    }
}

MobileTimelineCreateSheet::MobileTimelineCreateSheet(ProviderContainer& container, std::string date,
                                                     std::string today, int nowMinute, int startMinute,
                                                     MobileSlotIntent intent, QWidget* parent)
    : MobileSheet(QStringLiteral("mobile-timeline-create-sheet"), {}, parent), container_(container),
      date_(std::move(date)), today_(std::move(today)), now_(nowMinute), start_(startMinute), intent_(intent) {
    const AppLocalizations& l = L10nScope::of(parent);
    const ThemeTokens& t = ThemeTokens::of(parent);
    // The base class gets an empty title because the time range can be worked out only after this
    // class's own members are set.
    titleLabel()->setText(l.mobileTimelineCreateTitle(minuteText(start_) + QStringLiteral("–") + minuteText(endMinute())));
    titleLabel()->setObjectName(QStringLiteral("mobile-timeline-create-heading"));
    body()->addWidget(mobile_ui::label(intent_ == MobileSlotIntent::backfill ? l.mobileTimelineBackfillNote()
                                                                            : l.mobileTimelinePlannedNote(),
                                       12, t.meta, this, QStringLiteral("mobile-timeline-create-intent")));
    // Read once at opening, so habits that arrive later do not appear. If none are known or the
    // list is empty, the whole habit part is left out and only a manual entry is possible.
    const auto habits = container_.read(activeHabitsProvider).valueOrPrevious();
    if (habits && !habits->empty()) {
        body()->addWidget(mobile_ui::label(l.mobileHabitTitle(), 12, t.ink2, this));
        auto* chipBox = new QWidget(this);
        auto* flow = new FlowLayout(chipBox, 8, 8);
        for (const auto& habit : *habits) {
            auto* chip = new QPushButton(mobile_ui::buttonText(QString::fromStdString(habit.name)), chipBox);
            chip->setObjectName(QStringLiteral("mobile-timeline-create-habit-") + QString::fromStdString(habit.id));
            chip->setCheckable(true);
            // Tapping the checked chip again unchecks it and clears the habit. The clicked signal
            // comes only from the user, so the setChecked() calls in selectHabit() do not lead
            // back here.
            connect(chip, &QPushButton::clicked, this, [this, habit](bool on) {
                selectHabit(on ? std::optional<HabitData>(habit) : std::nullopt);
            });
            flow->addWidget(chip);
            chips_.push_back(chip);
        }
        body()->addWidget(chipBox);
    }
    body()->addWidget(mobile_ui::label(l.mobileEntryTitleLabel(), 12, t.ink2, this));
    title_ = new QLineEdit(this);
    title_->setObjectName(QStringLiteral("mobile-timeline-create-title"));
    mobile_ui::followFieldColours(title_);
    title_->setPlaceholderText(l.mobileEntryTitleLabel());
    body()->addWidget(title_);
    body()->addWidget(mobile_ui::label(l.mobileEntryDetailLabel(), 12, t.ink2, this));
    detail_ = new QPlainTextEdit(this);
    detail_->setObjectName(QStringLiteral("mobile-timeline-create-detail"));
    mobile_ui::followFieldColours(detail_);
    detail_->setPlaceholderText(l.mobileEntryDetailLabel());
    // The note field grows from two to four lines, plus 12 pixels: a line height of 16 gives 44 to
    // 76.
    const int line = detail_->fontMetrics().lineSpacing();
    detail_->setMinimumHeight(line * 2 + 12);
    detail_->setMaximumHeight(line * 4 + 12);
    body()->addWidget(detail_);
    const auto foot =
        addSaveFoot(QStringLiteral("mobile-timeline-create"), l.mobileEntrySave(), false, [this] { save(); });
    error_ = foot.error;
    save_ = foot.save;
    cancel_ = foot.cancel;
    title_->setFocus();
}

// Keeps the chips to a single choice by comparing each object name with that of the chosen habit;
// without a habit all are unchecked. The habit's name fills the title but can still be edited, and
// clearing the choice leaves that text in place.
void MobileTimelineCreateSheet::selectHabit(const std::optional<HabitData>& habit) {
    habit_ = habit;
    for (auto* chip : chips_)
        chip->setChecked(habit && chip->objectName() == QStringLiteral("mobile-timeline-create-habit-") +
                                                            QString::fromStdString(habit->id));
    if (habit) title_->setText(QString::fromStdString(habit->name));
    // An entry made from a habit takes no note. Text typed earlier stays in the disabled field and
    // is used again if the habit is cleared.
    detail_->setEnabled(!habit);
}

// The enabled state of the save button doubles as the busy flag that save() checks.
void MobileTimelineCreateSheet::setBusy(bool busy) {
    save_->setEnabled(!busy);
    cancel_->setEnabled(!busy);
}

void MobileTimelineCreateSheet::setError(const QString& text) { showErrorLine(error_, text); }

void MobileTimelineCreateSheet::save() {
    if (!save_->isEnabled()) return;
    const AppLocalizations& l = L10nScope::of(this);
    const std::string title = title_->text().trimmed().toStdString();
    const std::string note = detail_->toPlainText().trimmed().toStdString();
    const auto habit = habit_;
    // With a habit an empty title is allowed, since the entry then keeps the habit's name.
    if (!habit && title.empty()) {
        setError(l.mobileCaptureEmptyTitle());
        return;
    }
    setBusy(true);
    setError({});
    QPointer<MobileTimelineCreateSheet> self(this);
    // Taken before closing, because the success message is shown on the parent after this sheet
    // has closed.
    QPointer<QWidget> host = parentWidget();
    // Whatever is thrown inside comes back as the error handled below, including the two
    // exceptions raised by the checks on the new row.
    const auto error = attempt([&] {
        auto& repos = *container_.read(repositoriesProvider);
        TimelineStore store(repos);
        const int end = endMinute();
        std::string id;
        if (!habit) {
            id = store.createManual(date_, start_, end, now_, title, today_, note);
        } else {
            id = store.createFromHabit(date_, start_, end, today_, *habit);
            // The row first carries the habit's name; a second write follows only when the title
            // was changed to something else and is not empty.
            if (!title.empty() && title != habit->name) repos.planItem.setTitle(id, title);
        }
        // Read back, so a row that did not land is reported instead of a silent success.
        std::optional<PlanItemData> row;
        for (const auto& r : repos.planItem.listByDate(date_))
            if (r.id == id) row = r;
        if (!row) throw std::runtime_error("created id=" + id + " not found after read-back");
        // The row must also point back to the chosen habit. A missing source id counts as empty
        // and so fails the comparison.
        if (habit && (row->sourceType != "habit" || row->sourceId.value_or("") != habit->id))
            throw std::runtime_error("habit slot mismatch: source_type=" + row->sourceType +
                                     " source_id=" + row->sourceId.value_or(""));
        mobileRefreshTimeline(container_);
    });
    // The refresh can take the sheet down with it, so no member may be touched before this check.
    if (!self) return;
    if (error) {
        printFailure(QStringLiteral("mobile-timeline-create"), *error);
        // Makes both buttons usable again, so the same input can be saved once more.
        setBusy(false);
        setError(l.mobileEntrySaveFailed(*error));
        return;
    }
    const QString saved = l.mobileCaptureSaved();
    close();
    if (host) mobile_ui::snack(host, QStringLiteral("mobile-timeline-create-sheet"), saved);
}

} // namespace zp
