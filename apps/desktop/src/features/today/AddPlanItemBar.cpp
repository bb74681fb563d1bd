/*
 * Builds the bar that adds a plan item: a title field with an add button, a date and time button,
 * priority marks and reminder boxes. The bar's own fields hold what was picked; the pick, clear
 * and submit methods change those fields and then call sync, which pushes them into the controls.
 * The date and time button keeps only a copy for display and reports a menu choice through a
 * callback, so the bar decides what a choice does. Submitting locks the controls, creates the item
 * through the repositories, gives it times and a reminder when a start was picked, and clears the
 * bar only on success.
 */
#include "apps/desktop/src/features/today/AddPlanItemBar.h"

#include "apps/desktop/src/foundation/l10n/AppLocalizations.h"
#include "apps/desktop/src/foundation/l10n/L10nScope.h"
#include "apps/desktop/src/foundation/controls/GhostAction.h"
#include "apps/desktop/src/foundation/controls/TodayNotice.h"
#include "apps/desktop/src/foundation/controls/ReminderCheckboxes.h"
#include "apps/desktop/src/state/DataProviders.h"
#include "apps/desktop/src/features/today/DayWindowProvider.h"
#include "apps/desktop/src/foundation/theme/AppTheme.h"
#include "apps/desktop/src/foundation/theme/LiveRestyle.h"
#include "apps/desktop/src/foundation/dialogs/Dialogs.h"
#include "apps/desktop/src/foundation/controls/PriorityMarks.h"
#include "apps/desktop/src/foundation/controls/ShellStyle.h"
#include "core_data/repositories/ZenPlotRepositories.h"
#include "core_data/stores/PlanItemReminders.h"
#include "core_data/stores/SlotModel.h"
#include "core_data/stores/TimelineStore.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPointer>
#include <QTime>
#include <QVBoxLayout>

namespace zp {

DateTimeAction::DateTimeAction(QWidget* parent) : QAbstractButton(parent) {
    setObjectName(QStringLiteral("add-plan-datetime-button"));
    // Makes Qt repaint the button when the pointer enters or leaves, which the hover state read in
    // paintEvent depends on.
    setAttribute(Qt::WA_Hover);
    setCursor(Qt::PointingHandCursor);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(7, 3, 7, 3);
    row->setSpacing(6);
    dateChip_ = new ShellLabel(QString(), &ThemeTokens::ink2, this);
    dateChip_->setObjectName(QStringLiteral("add-plan-date-chip"));
    timeChip_ = new ShellLabel(QString(), &ThemeTokens::ink2, this);
    timeChip_->setObjectName(QStringLiteral("add-plan-time-chip"));
    for (ShellLabel* chip : {dateChip_, timeChip_}) {
        chip->setFont(shellFont(this, ShellFace::ui, 11.5));
        // Presses and hovering pass through the chips to the button under them, so the whole box
        // acts as one target.
        chip->setAttribute(Qt::WA_TransparentForMouseEvents);
        row->addWidget(chip);
    }
    setMinimumHeight(22);
    connect(this, &QAbstractButton::clicked, this, [this] { openMenu(); });
}

// Only stores and shows the value. It never calls onChoice_, so the bar can call it from sync
// without setting off another choice.
void DateTimeAction::setValue(const QString& date, std::optional<int> startMinute) {
    date_ = date;
    start_ = startMinute;
    relabel();
}

std::vector<DateTimeAction::Kind> DateTimeAction::menuKinds() const {
    std::vector<Kind> kinds{Kind::pickDate, Kind::pickTime};
    if (start_) kinds.push_back(Kind::clearTime);
    return kinds;
}

QSize DateTimeAction::sizeHint() const { return layout()->sizeHint().expandedTo({0, 22}); }

void DateTimeAction::relabel() {
    // Without a localization scope there are no texts to take yet. The value is already stored,
    // and the bar's relabel on show sets it again.
    if (!L10nScope::find(this)) return;
    const AppLocalizations& l = L10nScope::of(this);
    dateChip_->setText(l.todayDatePrefix() + date_);
    timeChip_->setText(start_ ? l.todayTimePrefix() + QString::fromStdString(formatMinute(*start_)) : l.todayTimeUnset());
    for (ShellLabel* chip : {dateChip_, timeChip_})
        chip->setColour(isEnabled() ? &ThemeTokens::ink2 : &ThemeTokens::faint);
    setAccessibleName(l.pick(QStringLiteral("日期 ") + date_ + QStringLiteral("，") + timeChip_->text() +
                                 QStringLiteral("，点击修改日期或时刻"),
                             QStringLiteral("Date ") + date_ + QStringLiteral(", ") + timeChip_->text() +
                                 QStringLiteral(". Tap to change the date or time.")));
    // The chips' texts change the width, so the surrounding layout has to ask for the size hint
    // again.
    updateGeometry();
}

void DateTimeAction::changeEvent(QEvent* event) {
    QAbstractButton::changeEvent(event);
    // The enabled state matters here as well as the language, because relabel also picks the
    // chips' colour from it.
    if (event->type() == QEvent::LanguageChange || event->type() == QEvent::EnabledChange) relabel();
}

void DateTimeAction::paintEvent(QPaintEvent*) { paintOutlinedBox(this, isEnabled() && underMouse()); }

void DateTimeAction::openMenu() {
    const AppLocalizations& l = L10nScope::of(this);
    QMenu menu(this);
    // A popup is a window of its own and inherits nothing: it takes the theme shown now.
    if (const AppTheme* theme = AppTheme::of(this)) {
        menu.setPalette(theme->palette);
        menu.setFont(theme->text.bodyMedium.font);
    }
    for (Kind kind : menuKinds()) {
        QAction* action = menu.addAction(kind == Kind::pickDate   ? l.todayChangeDate()
                                         : kind == Kind::pickTime ? l.todayChangeTime()
                                                                  : l.todayClearTime());
        // The kind travels with the action as an int and is turned back into a Kind once the menu
        // returns, so the order of the entries does not matter.
        action->setData(static_cast<int>(kind));
        if (kind == Kind::clearTime) action->setObjectName(QStringLiteral("add-plan-time-clear"));
    }
    QPointer<DateTimeAction> self(this);
    QAction* chosen = menu.exec(mapToGlobal(QPoint(0, height())));
    if (chosen && self && isVisible() && onChoice_) onChoice_(static_cast<Kind>(chosen->data().toInt()));
}

AddPlanItemBar::AddPlanItemBar(ProviderContainer& container, std::string date, QWidget* parent)
    : QWidget(parent), container_(container), date_(std::move(date)) {
    setObjectName(QStringLiteral("add-plan-bar"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* top = new QHBoxLayout;
    top->setSpacing(8);
    title_ = new QLineEdit(this);
    title_->setObjectName(QStringLiteral("add-plan-title"));
    title_->setFont(shellFont(this, ShellFace::ui, 13));
    // The style's own frame is a shade of the window colour too faint to find the field by;
    // the frame comes from the theme like every other line.
    const auto frame = [field = title_] {
        const ThemeTokens& t = ThemeTokens::of(field);
        field->setStyleSheet(QStringLiteral("QLineEdit { background: %1; border: 1px solid %2; border-radius: 3px;"
                                            " padding: 2px 4px; } QLineEdit:focus { border-color: %3; }")
                                 .arg(t.card.name(), t.lineStrong.name(), t.ink.name()));
    };
    // The style sheet holds fixed colour names, so it is applied once now and built again on each
    // theme change.
    frame();
    onThemeOrLanguageChange(title_, frame);
    connect(title_, &QLineEdit::returnPressed, this, [this] { submit(); });
    top->addWidget(title_, 1);
    // Starts with no text and no tap handler: sync supplies the handler, relabel the text.
    add_ = new GhostAction(QStringLiteral("add-plan-submit"), QString(), {}, false, this);
    top->addWidget(add_);
    column->addLayout(top);
    column->addSpacing(6);
    auto* middle = new QHBoxLayout;
    middle->setSpacing(8);
    dateTime_ = new DateTimeAction(this);
    dateTime_->setOnChoice([this](DateTimeAction::Kind kind) {
        if (kind == DateTimeAction::Kind::pickDate) pickDate();
        else if (kind == DateTimeAction::Kind::pickTime) pickTime();
        else clearTime();
    });
    middle->addWidget(dateTime_, 0, Qt::AlignTop);
    marks_ = new PriorityMarkPicker(std::nullopt, [this](std::optional<Quadrant> q) {
        quadrant_ = q;
        sync();
    }, true, this);
    middle->addWidget(marks_, 0, Qt::AlignTop);
    middle->addStretch();
    column->addLayout(middle);
    column->addSpacing(8);
    reminders_ = new ReminderCheckboxes({}, [this](const ReminderSelection& value) {
        reminder_ = value;
        sync();
    }, false, this);
    column->addWidget(reminders_);
    sync();
}

// Brings the controls in line with the fields; call it after changing any of them. While an add is
// running the button loses its handler and the other pickers are disabled, but the title field
// stays editable.
void AddPlanItemBar::sync() {
    add_->setOnTap(busy_ ? std::function<void()>() : [this] { submit(); });
    dateTime_->setEnabled(!busy_);
    dateTime_->setValue(QString::fromStdString(pickedDate_.value_or(date_)), start_);
    marks_->setValue(quadrant_);
    marks_->setActive(!busy_);
    reminders_->setValue(reminder_);
    // A reminder is saved only together with a start, so the boxes stay disabled until a time is
    // picked.
    reminders_->setBoxesEnabled(!busy_ && start_.has_value());
}

void AddPlanItemBar::relabel() {
    if (!L10nScope::find(this)) return;
    const AppLocalizations& l = L10nScope::of(this);
    title_->setPlaceholderText(l.todayAddPlanHint());
    title_->setAccessibleName(l.todayAddPlanHint());
    add_->setText(l.todayAddManual());
    add_->setAccessibleName(l.todayAddManual());
    add_->updateGeometry();
    dateTime_->setValue(QString::fromStdString(pickedDate_.value_or(date_)), start_);
}

void AddPlanItemBar::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange) relabel();
}

// The constructor does not set the texts, and relabel does nothing without a scope, so they are
// filled in when the bar is shown.
void AddPlanItemBar::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    relabel();
}

void AddPlanItemBar::pickDate() {
    QPointer<AddPlanItemBar> self(this);
    const DatePick pick = container_.read(dialogsProvider)
                              ->datePickerSheet(this, QString::fromStdString(pickedDate_.value_or(date_)), false);
    // The bar may have been destroyed while the dialog was open, so self is tested before any
    // member is touched. Any result other than a date keeps the earlier pick.
    if (!self || pick.kind != DatePick::Kind::date) return;
    pickedDate_ = pick.date.toStdString();
    sync();
}

void AddPlanItemBar::pickTime() {
    QPointer<AddPlanItemBar> self(this);
    // Minutes count from midnight: without a picked start the dialog opens at 540, which splits
    // into 9 hours and 0 minutes.
    const int initial = start_.value_or(9 * 60);
    const std::optional<QTime> time = container_.read(dialogsProvider)
                                          ->timeOfDay(this, QTime(initial / 60, initial % 60),
                                                      L10nScope::of(this).todayPickStartTime());
    if (!self || !time) return;
    const int minute = time->hour() * 60 + time->minute();
    const int windowStart = container_.read(dayWindowProvider).startMinute();
    // A time before the day window is refused with a notice, and the earlier start stays. With a
    // window from 06:00 (360), picking 05:45 (345) is refused, while 06:00 itself is accepted.
    if (minute < windowStart) {
        container_.set(todayNoticeProvider, std::optional<QString>(L10nScope::of(this).todayGridStartHint(
                                                QString::fromStdString(formatMinute(windowStart)))));
        return;
    }
    start_ = minute;
    sync();
}

void AddPlanItemBar::setDate(const std::string& date) {
    if (date == date_) return;
    date_ = date;
    // A running add works on its own copy of the date, so only the page's date changes here;
    // submit clears the picks itself if it succeeds.
    if (busy_) return;
    // Forgets an item kept from a failed attempt, so the next add creates a new one on the new
    // date.
    submitAction_.reset();
    quadrant_.reset();
    pickedDate_.reset();
    start_.reset();
    reminder_ = {};
    sync();
}

void AddPlanItemBar::clearTime() {
    start_.reset();
    reminder_ = {};
    sync();
}

void AddPlanItemBar::submit() {
    const QString title = title_->text().trimmed();
    if (title.isEmpty() || busy_) return;
    busy_ = true;
    sync();
    QPointer<AddPlanItemBar> self(this);
    // Copied before the run, so the date, start, priority and reminder used belong together even
    // if setDate changes date_ meanwhile.
    const std::string date = pickedDate_.value_or(date_);
    const std::optional<int> start = start_;
    const std::optional<Quadrant> quadrant = quadrant_;
    const ReminderSelection reminder = reminder_;
    // A retry after a failed reschedule reuses the item made the first time.
    const bool ok = submitAction_.run(this, [&] {
        auto repos = container_.read(repositoriesProvider);
        const std::string id = submitAction_.once<std::string>(
            QStringLiteral("item"), [&] { return repos->planItem.create(date, title.toStdString(), quadrant); });
        if (start) {
            // The item gets a quarter hour, cut off at midnight: a start of 540 ends at 555, but
            // 1430 (23:50) ends at 1440 rather than 1445.
            TimelineStore(*repos).reschedule(id, *start, std::min(*start + 15, 1440));
            savePlanItemReminder(date, id, *repos, reminder, *start);
        }
    });
    if (!self) return;
    busy_ = false;
    // After a failure the title and picks stay for another try. After a success the guard is reset
    // too, otherwise the next add would reuse the item just created.
    if (ok) {
        submitAction_.reset();
        title_->clear();
        quadrant_.reset();
        pickedDate_.reset();
        start_.reset();
        reminder_ = {};
    }
    sync();
}

} // namespace zp
