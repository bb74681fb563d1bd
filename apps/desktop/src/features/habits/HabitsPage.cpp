/*
 * Shows one day's habits as tickable rows and writes each tick to the habit repository. The
 * selected date, the habits and the check-ins come from providers, and a change in one of them
 * runs rebuild(), which discards the box's contents and makes them anew. A tick does not alter its
 * row directly: it stores or deletes a check-in, and the row changes when the check-in provider
 * reports back. The heading labels persist across rebuilds, while the rows are throwaway.
 */
#include "apps/desktop/src/features/habits/HabitsPage.h"

#include "apps/desktop/src/features/habits/TokenLabel.h"

#include "apps/desktop/src/foundation/GuardedAction.h"
#include "apps/desktop/src/foundation/controls/FramedBox.h"
#include "apps/desktop/src/foundation/l10n/L10nScope.h"
#include "apps/desktop/src/state/DataProviders.h"
#include "apps/desktop/src/foundation/theme/AppTheme.h"
#include "apps/desktop/src/foundation/theme/LiveRestyle.h"
#include "apps/desktop/src/foundation/theme/ThemeTokens.h"
#include "apps/desktop/src/state/controls/DateBar.h"
#include "apps/desktop/src/foundation/controls/LedgerCheckbox.h"
#include "apps/desktop/src/foundation/controls/OverlayHost.h"

#include <QDate>
#include <QFrame>
#include <QHBoxLayout>
#include <QEvent>
#include <QLabel>
#include <QPainter>
#include <QProgressBar>
#include <QVBoxLayout>

#include <cmath>

namespace zp {

namespace {

// Changes only the text role on a copy of the palette, so the widget's other colours stay. The
// colour is fixed at the time of the call.
void setColor(QWidget* w, const QColor& c) {
    QPalette p = w->palette();
    p.setColor(QPalette::WindowText, c);
    w->setPalette(p);
}

// Builds a row owned by parent, which also supplies the language and theme, since the row itself
// does not exist yet when they are looked up.
QWidget* habitRow(ProviderContainer& container, const HabitData& habit, const std::optional<HabitCheckinData>& checkin,
                  const std::string& date, bool future, QWidget* parent) {
    const AppLocalizations& l = L10nScope::of(parent);
    const ThemeTokens& t = ThemeTokens::of(parent);
    auto* row = new QWidget(parent);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 2, 0, 2);
    // A check-in with a status other than "done" leaves the box unticked, just like having no
    // check-in.
    const bool ticked = checkin && checkin->status == "done";
    const QString name = QString::fromStdString(habit.name);
    LedgerCheckbox::Changed onChanged;
    if (!future) {
        // The ids and the date are copied because habit and checkin refer to data held by
        // rebuild(), which is gone by the time of a click. The container is captured by reference
        // and must outlive the row. An empty checkinId records that there was no check-in when the
        // row was made.
        onChanged = [&container, habitId = habit.id, date, checkinId = checkin ? checkin->id : std::string(),
                     row](bool value) {
            // The box follows the check-in stream, so a failed write simply leaves it as stored.
            OverlayHost::of(row); // the window's message line shows the failure
            GuardedAction action(QStringLiteral("habits-page-tick"));
            action.run(row, [&] {
                auto& repo = container.read(repositoriesProvider)->habit;
                // Ticking stores a "done" check-in for this habit and date; unticking deletes the
                // one captured above, and does nothing if the id is empty.
                if (value) repo.upsertCheckin({habitId, date, 1.0, CheckinStatus::done, ""});
                else if (!checkinId.empty()) repo.deleteCheckin(checkinId);
            });
        };
    }
    auto* box = new LedgerCheckbox(ticked, onChanged, name, LedgerCheckboxShape::square, row);
    box->setObjectName(QStringLiteral("habit-check-") + QString::fromStdString(habit.id));
    box->setEnabled(!future);
    layout->addWidget(box);
    layout->addSpacing(10);
    // Rich text: the theme's style sheet would drop a struck-through font.
    auto* label = new QLabel(ticked ? QStringLiteral("<s>") + name.toHtmlEscaped() + QStringLiteral("</s>")
                                    : name.toHtmlEscaped(),
                             row);
    label->setObjectName(QStringLiteral("habits-page-name-") + QString::fromStdString(habit.id));
    // Rich text is why the name is escaped above: a < or & typed into a habit name would otherwise
    // be read as markup.
    label->setTextFormat(Qt::RichText);
    label->setFont(fontOf(sansFamilies(), 14));
    setColor(label, t.ink);
    layout->addWidget(label, 1);
    // A target of 1, or none, adds no label, since the tick alone says as much; a target of 2
    // does.
    if (habit.targetCount && *habit.targetCount > 1) {
        auto* target = new QLabel(habitTargetText(*habit.targetCount, QString::fromStdString(habit.targetUnit), l), row);
        target->setObjectName(QStringLiteral("habits-page-target-") + QString::fromStdString(habit.id));
        target->setFont(fontOf(monoFamilies(), 11));
        setColor(target, t.meta);
        layout->addWidget(target);
    }
    return row;
}

} // namespace

// The length check comes on top of the parse, so only a full ten-character date gets a label. Qt
// numbers Monday as 1 and Sunday as 7, and weekdayNameOf() receives that number.
QString weekdayLabelOf(const QString& isoDate, const AppLocalizations& l10n) {
    const QDate d = QDate::fromString(isoDate, QStringLiteral("yyyy-MM-dd"));
    if (isoDate.size() != 10 || !d.isValid()) return {};
    return weekdayNameOf(l10n, d.dayOfWeek());
}

QString habitDisplayUnit(const QString& unit, const AppLocalizations& l10n) {
    if (unit == QStringLiteral("次")) return l10n.pick(QStringLiteral("次"), QStringLiteral("times"));
    return unit;
}

// Whole counts drop the decimals and others keep exactly one: 3.0 gives "3", 2.5 gives "2.5" and
// 2.96 gives "3.0".
QString habitTargetText(double count, const QString& unit, const AppLocalizations& l10n) {
    const QString number = count != std::floor(count) ? QString::number(count, 'f', 1) : QString::number(count, 'f', 0);
    return l10n.habitTarget(number, habitDisplayUnit(unit, l10n));
}

HabitsPage::HabitsPage(ProviderContainer& container, QWidget* parent) : QWidget(parent), container_(container) {
    const AppLocalizations& l = L10nScope::of(parent);
    setObjectName(QStringLiteral("habits-page"));
    auto* column = new QVBoxLayout(this);
    column->setSpacing(0);
    column->addWidget(new DateBar(container, {}, this));
    column->addSpacing(12);
    title_ = new TokenLabel(l.habitsPageTitle(), &ThemeTokens::ink, this);
    title_->setObjectName(QStringLiteral("habits-page-title"));
    title_->setFont(fontOf(serifFamilies(), 22, QFont::DemiBold));
    column->addWidget(title_);
    column->addSpacing(4);
    date_ = new TokenLabel(QString(), &ThemeTokens::meta, this);
    date_->setObjectName(QStringLiteral("habits-page-date"));
    date_->setFont(fontOf(monoFamilies(), 11));
    column->addWidget(date_);
    futureHint_ = new TokenLabel(l.habitsFutureHint(), &ThemeTokens::meta, this);
    futureHint_->setObjectName(QStringLiteral("habits-page-future-hint"));
    futureHint_->setFont(fontOf(sansFamilies(), 12));
    // The gap is a margin of the label rather than layout spacing, so it disappears together with
    // the hint when rebuild() hides it.
    futureHint_->setContentsMargins(0, 22, 0, 0);
    column->addWidget(futureHint_);
    column->addSpacing(22);
    box_ = new PaperFrame(10, this);
    box_->setObjectName(QStringLiteral("habits-page-box"));
    boxLayout_ = new QVBoxLayout(box_);
    boxLayout_->setContentsMargins(14, 12, 14, 12);
    column->addWidget(box_);
    column->addStretch();
    // rebuild() uses date_, futureHint_ and boxLayout_, so they must be assigned before the
    // listeners are added and before the first call below.
    container_.listen(selectedDateProvider, this, [this] { rebuild(); });
    container_.listen(habitsForTodayProvider, this, [this] { rebuild(); });
    container_.listen(habitCheckinsProvider, this, [this] { rebuild(); });
    rebuild();
    // The rows take their colours and texts when they are made. A theme switch blends its
    // colours after the palette changed, so the rows are made again once the blend is done.
    onThemeOrLanguageChange(this, [this] {
        const AppLocalizations& l = L10nScope::of(this);
        title_->setText(l.habitsPageTitle());
        futureHint_->setText(l.habitsFutureHint());
        rebuild();
    });
}

void HabitsPage::changeEvent(QEvent* event) { QWidget::changeEvent(event); }

void HabitsPage::rebuild() {
    const AppLocalizations& l = L10nScope::of(this);
    const std::string date = container_.read(selectedDateProvider);
    // Plain text comparison orders dates correctly because yyyy-MM-dd is zero-padded with the year
    // first: "-09-30" sorts before "-10-01" within a year. Today itself does not count as future,
    // so its boxes stay enabled.
    const bool future = date > container_.read(todayProvider);
    const QString qdate = QString::fromStdString(date);
    date_->setText(qdate + QStringLiteral(" · ") + weekdayLabelOf(qdate, l));
    futureHint_->setVisible(future);
    // takeAt() hands over the layout item but not its widget, so both need disposal. Deletion of
    // the widget is deferred, which keeps a row alive if its own click handler led here; hiding it
    // first stops the old row from showing until then.
    while (QLayoutItem* item = boxLayout_->takeAt(0)) {
        if (QWidget* w = item->widget()) w->hide(), w->deleteLater();
        delete item;
    }
    auto message = [&](const QString& text, TokenLabel::Role color, const QString& key = {}) {
        auto* label = new TokenLabel(text, color, box_);
        if (!key.isEmpty()) label->setObjectName(key);
        boxLayout_->addWidget(label);
    };
    auto bar = [&] {
        auto* b = new QProgressBar(box_);
        // An equal minimum and maximum of 0 turns the bar into a busy indicator without a
        // percentage.
        b->setRange(0, 0);
        b->setTextVisible(false);
        b->setFixedHeight(2);
        boxLayout_->addWidget(b);
    };
    const auto habits = container_.read(habitsForTodayProvider);
    // Loading and error are ruled out before value() is read. Each early return leaves the box
    // with a single bar or message.
    if (habits.isLoading()) return bar();
    if (habits.hasError()) return message(l.habitLoadFailedPrefix() + habits.errorText(), &ThemeTokens::accentInk);
    if (habits.value().empty()) return message(l.habitsPageEmpty(), &ThemeTokens::meta, QStringLiteral("habits-page-empty"));
    // Rows wait for the check-ins too; drawn earlier, habits already done would appear unticked.
    const auto checkins = container_.read(habitCheckinsProvider);
    if (checkins.isLoading()) return bar();
    if (checkins.hasError()) return message(l.habitCheckinLoadFailedPrefix() + checkins.errorText(), &ThemeTokens::accentInk);
    for (const HabitData& habit : habits.value()) {
        std::optional<HabitCheckinData> mine;
        // The scan runs to the end, so if a habit has two check-ins the later one in the list
        // wins. Without a match, mine stays empty and the row starts unticked.
        for (const auto& c : checkins.value())
            if (c.habitId == habit.id) mine = c;
        boxLayout_->addWidget(habitRow(container_, habit, mine, date, future, box_));
    }
}

} // namespace zp
