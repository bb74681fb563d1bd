/*
 * Lets the user pick, clear or confirm a start and an end day. The dialog works on its own copies
 * of the two values: each pick overwrites one of them and refresh() rewrites both button texts,
 * while the pair is only made consistent when OK passes it through settleGoalPeriod. The caller
 * reads result() afterwards, and an empty result means that the dialog was cancelled or dismissed.
 * The zone given at construction is used for every reading and every pick, so the days shown and
 * stored agree.
 */
#include "apps/desktop/src/features/goals/GoalPeriodDialog.h"

#include "apps/desktop/src/foundation/l10n/L10nScope.h"
#include "apps/desktop/src/foundation/theme/AppTheme.h"
#include "apps/desktop/src/foundation/controls/DialogButton.h"
#include "apps/desktop/src/foundation/dialogs/Dialogs.h"
#include "apps/desktop/src/features/goals/GoalPeriodDays.h"
#include "apps/desktop/src/foundation/controls/GoalStyle.h"

#include <QHBoxLayout>
#include <QPointer>
#include <QPushButton>

namespace zp {

QPushButton* goalOutlinedButton(const QString& key, QWidget* parent) {
    const ThemeTokens& t = ThemeTokens::of(parent);
    auto* button = new QPushButton(parent);
    button->setObjectName(key);
    button->setCursor(Qt::PointingHandCursor);
    button->setFont(monoFont(13));
    // The colours are written into the style sheet as text, so they are those of the theme at the
    // moment the button is built. HexArgb keeps their alpha, which a plain colour name would drop.
    button->setStyleSheet(QStringLiteral("QPushButton { background: transparent; color: %1; border: 1px solid %2;"
                                         " border-radius: 4px; padding: 5px 12px; text-align: left; }"
                                         "QPushButton:hover { background: %3; }"
                                         "QPushButton:focus { border-color: %1; }")
                              .arg(t.ink.name(QColor::HexArgb), t.lineStrong.name(QColor::HexArgb),
                                   t.wash2.name(QColor::HexArgb)));
    return button;
}

GoalPeriodDialog::GoalPeriodDialog(Dialogs& dialogs, QWidget* context, std::int64_t startMillis,
                                   std::optional<std::int64_t> endMillis, GoalDayZone zone, const QDate& today)
    : LedgerDialog(context, QStringLiteral("goal-period-dialog"),
                   L10nScope::of(context).goalsDateRange(), QString(), 340),
      dialogs_(dialogs), zone_(zone), today_(today), startMs_(startMillis), endMs_(endMillis) {
    const AppLocalizations& l10n = L10nScope::of(context);
    // The rows and buttons get no day text here; the refresh() at the end of the constructor fills
    // both.
    auto addRow = [&](const QString& label, const QString& key) {
        auto* row = new QHBoxLayout;
        auto* caption = goalLabel(QString(), label, GoalText::body, card());
        caption->setFixedWidth(40);
        row->addWidget(caption);
        QPushButton* button = goalOutlinedButton(key, card());
        row->addWidget(button, 1);
        cardLayout()->addLayout(row);
        return button;
    };
    startButton_ = addRow(l10n.goalsStart(), QStringLiteral("goal-period-start"));
    endButton_ = addRow(l10n.goalsEnd(), QStringLiteral("goal-period-end"));
    connect(startButton_, &QPushButton::clicked, this, [this] { pick(true); });
    connect(endButton_, &QPushButton::clicked, this, [this] { pick(false); });

    auto* clear = new DialogButton(QStringLiteral("goal-period-clear"), l10n.goalsClear(),
                                   DialogButton::Look::text, card());
    auto* cancel = new DialogButton(QStringLiteral("goal-period-cancel"),
                                    l10n.goalsCancel(), DialogButton::Look::text, card());
    auto* ok = new DialogButton(QStringLiteral("goal-period-confirm"), l10n.goalsOK(),
                                DialogButton::Look::filled, card());
    connect(clear, &QAbstractButton::clicked, this, [this] {
        // Clearing is a real result, a start of 0 and no end, so the caller can tell it from
        // Cancel, which leaves result_ empty. It skips the picked values altogether.
        result_ = GoalPeriodResult{0, std::nullopt};
        accept();
    });
    connect(cancel, &QAbstractButton::clicked, this, &QDialog::reject);
    connect(ok, &QAbstractButton::clicked, this, [this] {
        // The result must be stored before accept() ends the dialog. An end picked before the
        // start is moved only here, so until then the buttons may show the pair out of order.
        result_ = settleGoalPeriod(startMs_, endMs_, zone_);
        accept();
    });
    auto* actions = new QHBoxLayout;
    actions->addStretch();
    actions->addWidget(clear);
    actions->addWidget(cancel);
    actions->addWidget(ok);
    cardLayout()->addSpacing(6);
    cardLayout()->addLayout(actions);
    refresh();
}

void GoalPeriodDialog::pick(bool start) {
    const AppLocalizations& l10n = L10nScope::of(this);
    // The start has no empty state of its own: a missing one is 0 or less, which
    // goalPickerInitialDay treats like a missing end and opens on today.
    const std::optional<std::int64_t> current = start ? std::optional<std::int64_t>(startMs_) : endMs_;
    QPointer<GoalPeriodDialog> alive(this);
    const std::optional<QDate> day =
        dialogs_.calendarDate(this, goalPickerInitialDay(current, zone_, today_),
                              start ? l10n.goalsStart()
                                    : l10n.goalsEnd());
    // The dialog may have been destroyed or closed by the time the calendar returns. The pointer
    // has to be tested first, since isVisible() already needs a living object. No picked day
    // leaves the old value in place.
    if (!alive || !day || !isVisible()) return;
    if (start) startMs_ = goalPickedStartMillis(*day, zone_);
    else endMs_ = goalPickedEndMillis(*day, zone_);
    refresh();
}

void GoalPeriodDialog::refresh() {
    startButton_->setText(goalDayText(startMs_, zone_));
    endButton_->setText(goalDayText(endMs_, zone_));
}

} // namespace zp
