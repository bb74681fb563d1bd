/*
 * Shows the recurring rules as cards with a switch each, and holds the sheet that creates a new
 * one. The section draws from recurringRulesProvider and rebuilds its body whenever that changes,
 * so a write only has to invalidate the provider to reach the screen. The sheet keeps its choices
 * in members (mask_, the two dates, reminders_) and reads the text and time fields when saving.
 * save() checks the input, adjusts weekdays and start to fit today, writes, and then closes with a
 * message on the parent. Both writes also invalidate today's entries.
 */
#include "apps/desktop/src/phone/MobileRecurring.h"

#include "apps/desktop/src/foundation/l10n/L10nScope.h"
#include "apps/desktop/src/phone/MobileUi.h"
#include "apps/desktop/src/phone/state/MobileProviders.h"
#include "apps/desktop/src/foundation/controls/ReminderCheckboxes.h"
#include "apps/desktop/src/state/DataProviders.h"
#include "apps/desktop/src/foundation/theme/AppTheme.h"
#include "apps/desktop/src/foundation/theme/ThemeTokens.h"
#include "apps/desktop/src/foundation/dialogs/Dialogs.h"
#include "apps/desktop/src/foundation/controls/FlowLayout.h"
#include "apps/desktop/src/foundation/controls/TimeField.h"
#include "core_domain/Dates.h"
#include "core_domain/RecurringRules.h"
#include "core_domain/WeekdayMask.h"

#include <QCheckBox>
#include <QDate>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QVBoxLayout>

namespace zp {

namespace {

// In minutes of the day: 360 / 60 = 6, so six in the morning. save() moves earlier starts up to
// it.
constexpr int earliestStart = 360;

using mobile_ui::button;

} // namespace

// The five low bits are the workdays (1 + 2 + 4 + 8 + 16 = 31) and the next two the weekend (32 +
// 64 = 96), so 127 is the whole week. Other masks list their day names, and a mask of zero or less
// gives an empty text.
QString mobileWeekdaySummary(const AppLocalizations& l, int weekdayMask) {
    if (weekdayMask <= 0) return {};
    if (weekdayMask == 127) return l.mobileRecurringEveryday();
    if (weekdayMask == 31) return l.mobileRecurringWorkdays();
    if (weekdayMask == 96) return l.mobileRecurringWeekend();
    QStringList names;
    for (int day : WeekdayMask::weekdaysOf(weekdayMask)) names << l.mobileWeekdayName(day);
    return names.join(QStringLiteral(" · "));
}

// A start outside 0 to 1439 shows dashes, so formatMinuteOfDay() is only given minutes that exist
// in a day. The duration is passed on unchecked.
QString mobileRecurringTimeLabel(const AppLocalizations& l, int startMinute, int durationMinutes) {
    const QString start = startMinute >= 0 && startMinute < 1440
                              ? QString::fromStdString(formatMinuteOfDay(startMinute))
                              : QStringLiteral("--:--");
    return start + QStringLiteral(" · ") + l.mobileTodoMinutes(durationMinutes);
}

void showMobileRecurringCreateSheet(ProviderContainer& container, QWidget* context) {
    openMobileSheet(container, context, new MobileRecurringCreateSheet(container, context));
}

// The title, subtitle and button are made once and follow the language by themselves. Only what
// sits in bodyLayout_ is replaced by rebuild().
MobileRecurringSection::MobileRecurringSection(ProviderContainer& container, QWidget* parent)
    : QWidget(parent), container_(container) {
    setObjectName(QStringLiteral("mobile-recurring-section"));
    const ThemeTokens& t = ThemeTokens::of(parent);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    auto* title = mobile_ui::label({}, 17, t.ink, this);
    title->setFont(mobile_ui::font(title, sansFamilies(), 17, QFont::DemiBold));
    mobile_ui::followLanguage(title, [](const AppLocalizations& al) { return al.mobileRecurringTitle(); });
    column->addWidget(title);
    auto* subtitle = mobile_ui::label({}, 12, t.meta, this);
    mobile_ui::followLanguage(subtitle, [](const AppLocalizations& al) { return al.mobileRecurringSubtitle(); });
    column->addWidget(subtitle);
    auto* add = button({}, QStringLiteral("mobile-recurring-new"), this);
    mobile_ui::followLanguage(add, [](const AppLocalizations& al) { return al.mobileRecurringNew(); });
    connect(add, &QPushButton::clicked, this, [this] { showMobileRecurringCreateSheet(container_, this); });
    column->addWidget(add, 0, Qt::AlignLeft);
    bodyLayout_ = new QVBoxLayout;
    column->addLayout(bodyLayout_);
    // Later changes arrive through the listener; the direct call after it fills the body for the
    // first time.
    container_.listen(recurringRulesProvider, this, [this] { rebuild(); });
    rebuild();
}

// The cards hold finished strings, not text functions, so a language switch needs a full rebuild.
void MobileRecurringSection::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange) rebuild();
    QWidget::changeEvent(event);
}

// Shows exactly one of four things: the error, the loading line, the empty line or the cards.
// Everything is parented to the fresh body, never to the section, so that it belongs to what the
// next rebuild replaces.
void MobileRecurringSection::rebuild() {
    const AppLocalizations& l = L10nScope::of(this);
    const ThemeTokens& t = ThemeTokens::of(this);
    auto* body = mobile_ui::replaceBody(body_, bodyLayout_, this);
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    const auto value = container_.read(recurringRulesProvider);
    // Tested first, so a failed load shows its error even if older rules are at hand. A reload
    // without an error keeps the older rules on screen.
    if (value.hasError()) {
        column->addWidget(mobile_ui::label(l.mobileLoadFailed(value.errorText()), 12, t.accentInk, body,
                                           QStringLiteral("mobile-recurring-error")));
        return;
    }
    if (!value.valueOrPrevious()) {
        column->addWidget(mobile_ui::label(l.mobileLoading(), 12, t.meta, body));
        return;
    }
    const auto rules = *value.valueOrPrevious();
    if (rules.empty()) {
        column->addWidget(
            mobile_ui::label(l.mobileRecurringEmpty(), 12, t.meta, body, QStringLiteral("mobile-recurring-empty")));
        return;
    }
    for (const auto& rule : rules) {
        const QString id = QString::fromStdString(rule.id);
        auto* card = new QFrame(body);
        card->setObjectName(QStringLiteral("mobile-recurring-card-") + id);
        card->setFrameShape(QFrame::StyledPanel);
        auto* row = new QHBoxLayout(card);
        auto* text = new QVBoxLayout;
        auto* name = mobile_ui::label(QString::fromStdString(rule.title), 14, t.ink, card);
        // Limits the title to two lines plus 2 px: with a line spacing of 18 that is 38 px.
        name->setMaximumHeight(name->fontMetrics().lineSpacing() * 2 + 2);
        text->addWidget(name);
        // The flag is stored as a number, and any value other than 1 shows as paused.
        const bool active = rule.active == 1;
        text->addWidget(mobile_ui::label(mobileWeekdaySummary(l, static_cast<int>(rule.weekdayMask)), 11, t.meta, card,
                                         QStringLiteral("mobile-recurring-days-") + id));
        text->addWidget(mobile_ui::label(mobileRecurringTimeLabel(l, static_cast<int>(rule.startMinute),
                                                                  static_cast<int>(rule.durationMinutes)),
                                         11, t.meta, card, QStringLiteral("mobile-recurring-time-") + id));
        text->addWidget(mobile_ui::label(active ? l.mobileRecurringActive() : l.mobileRecurringPaused(), 11,
                                         active ? t.accentInk : t.meta, card,
                                         QStringLiteral("mobile-recurring-state-") + id));
        row->addLayout(text, 1);
        auto* toggle = new QCheckBox(card);
        toggle->setObjectName(QStringLiteral("mobile-recurring-switch-") + id);
        toggle->setChecked(active);
        // clicked comes only from the user, whereas toggled would also fire for setChecked()
        // calls. The id is copied because rule is a reference into this call's list, and this-> is
        // needed because the local checkbox hides the method's name.
        connect(toggle, &QCheckBox::clicked, this, [this, ruleId = rule.id](bool on) { this->toggle(ruleId, on); });
        row->addWidget(toggle, 0, Qt::AlignTop);
        column->addWidget(card);
    }
}

// On success nothing is redrawn here: invalidating the rules provider brings the listener's
// rebuild. The guarded pointer covers a section that is gone by the time run() returns.
void MobileRecurringSection::toggle(const std::string& ruleId, bool active) {
    QPointer<MobileRecurringSection> self(this);
    const bool ok = GuardedAction(QStringLiteral("mobile-recurring-toggle"),
                                  [](const AppLocalizations& al, const QString& e) { return al.mobileTodoToggleFailed(e); })
                        .run(this, [&] {
                            // The write comes first, so if it throws, both invalidations are
                            // skipped and the other views keep their data.
                            container_.read(repositoriesProvider)->recurring.setActive(ruleId, active);
                            container_.invalidate(recurringRulesProvider);
                            container_.invalidate(mobileTodayEntriesProvider);
                        });
    // The switch shows the stored state again after a refused write.
    if (!ok && self) rebuild();
}

// The last initialisers build on each other: today_ gives the weekday, and the weekday goes into
// mask_. Members are initialised in the order the class declares them, so that order must not
// change. The mask starts with the workdays plus today: five days on a Wednesday, six on a
// Saturday.
MobileRecurringCreateSheet::MobileRecurringCreateSheet(ProviderContainer& container, QWidget* parent)
    : MobileSheet(QStringLiteral("mobile-recurring-create-sheet"), L10nScope::of(parent).mobileRecurringCreateTitle(),
                  parent),
      container_(container),
      action_(QStringLiteral("mobile-recurring-create"),
              [this](const AppLocalizations& l, const QString& e) {
                  // Keeps the error text so that save() can repeat it in the sheet's own error
                  // line.
                  lastError_ = e;
                  return l.mobileEntrySaveFailed(e);
              }),
      today_(container.read(todayProvider)),
      todayIsoWeekday_(isoWeekday(QDate::fromString(QString::fromStdString(today_), Qt::ISODate))),
      mask_(31 | WeekdayMask::bitOf(todayIsoWeekday_)), startDate_(today_) {
    const AppLocalizations& l = L10nScope::of(parent);
    const ThemeTokens& t = ThemeTokens::of(parent);
    // Appends a label and its field to the body, so the order of the calls is the order on screen.
    auto field = [&](const QString& label, const QString& key, const QString& text = {}) {
        body()->addWidget(mobile_ui::label(label, 12, t.ink2, this));
        auto* e = new QLineEdit(text, this);
        e->setObjectName(key);
        mobile_ui::followFieldColours(e);
        body()->addWidget(e);
        return e;
    };
    title_ = field(l.mobileEntryTitleLabel(), QStringLiteral("mobile-recurring-title"));
    note_ = field(l.mobileRecurringFieldNote(), QStringLiteral("mobile-recurring-note"));
    // setFocus() is overloaded; qOverload<>() picks the one without arguments, which can serve as
    // a slot.
    connect(title_, &QLineEdit::returnPressed, note_, qOverload<>(&QWidget::setFocus));
    auto* dates = new QHBoxLayout;
    // start tells which of the two dates the pair of buttons works on. It is captured by value
    // because the clicks come long after this call.
    auto dateField = [&](const QString& key, bool start) -> std::pair<QPushButton*, QPushButton*> {
        auto* f = button({}, key, this);
        connect(f, &QPushButton::clicked, this, [this, start] { pickDate(start); });
        auto* clear = new QPushButton(QStringLiteral("×"), this);
        clear->setObjectName(key + QStringLiteral("-clear"));
        clear->setFlat(true);
        clear->setFixedWidth(28);
        connect(clear, &QPushButton::clicked, this, [this, start] {
            // setBusy() leaves the clear buttons enabled, so this test is what keeps the dates
            // still during a save.
            if (saving_) return;
            (start ? startDate_ : endDate_).reset();
            setError({});
            showDates();
        });
        dates->addWidget(f, 1);
        dates->addWidget(clear);
        return {f, clear};
    };
    std::tie(startField_, startClear_) = dateField(QStringLiteral("mobile-recurring-start-date"), true);
    std::tie(endField_, endClear_) = dateField(QStringLiteral("mobile-recurring-end-date"), false);
    body()->addLayout(dates);
    // Needs all four date buttons, so it can only run after both dateField() calls.
    showDates();
    // 540 minutes is 9 * 60, nine in the morning.
    time_ = new TimeField(540, {}, this);
    time_->setObjectName(QStringLiteral("mobile-recurring-time"));
    // The field shows what its owner sets: a pick or a clear comes back here first.
    time_->setChangeCallback([this](std::optional<int> minute) { time_->setValue(minute); });
    body()->addWidget(time_);
    duration_ = field(l.mobileRecurringFieldDuration(), QStringLiteral("mobile-recurring-duration"), QStringLiteral("30"));
    duration_->setInputMethodHints(Qt::ImhDigitsOnly);
    body()->addWidget(mobile_ui::label(l.mobileRecurringFieldWeekdays(), 12, t.ink2, this));
    // Wraps: seven chips side by side are wider than the phone.
    auto* chipBox = new QWidget(this);
    auto* chips = new FlowLayout(chipBox, 6, 6);
    chips->setContentsMargins(0, 0, 0, 0);
    for (int day = 1; day <= 7; ++day) {
        auto* chip = new QPushButton(mobile_ui::buttonText(l.mobileWeekdayShort(day)), chipBox);
        chip->setMinimumWidth(0);
        chip->setMinimumHeight(36);
        chip->setObjectName(QStringLiteral("mobile-recurring-weekday-%1").arg(day));
        chip->setCheckable(true);
        // Set before the signal is connected, so showing the initial mask does not run the handler
        // that edits it.
        chip->setChecked(WeekdayMask::includes(mask_, day));
        connect(chip, &QPushButton::toggled, this, [this, day](bool on) {
            if (on) mask_ |= WeekdayMask::bitOf(day);
            else mask_ &= ~WeekdayMask::bitOf(day);
        });
        chips->addWidget(chip);
    }
    body()->addWidget(chipBox);
    // Works like the time field: the choice is stored first and then set back on the boxes. save()
    // reads reminders_, not the control.
    reminderBoxes_ = new ReminderCheckboxes(reminders_, [this](const ReminderSelection& v) {
        reminders_ = v;
        reminderBoxes_->setValue(v);
    }, true, this);
    body()->addWidget(reminderBoxes_);
    const auto foot = addSaveFoot(QStringLiteral("mobile-recurring"), l.mobileRecurringSave(), true, [this] { save(); });
    error_ = foot.error;
    save_ = foot.save;
    cancel_ = foot.cancel;
    title_->setFocus();
}

// Brings both date buttons in line with startDate_ and endDate_, so it has to follow every change
// of them. An unset start shows its label, an unset end shows that there is no limit, and a clear
// button appears only beside a set date.
void MobileRecurringCreateSheet::showDates() {
    const AppLocalizations& l = L10nScope::of(this);
    const QString startLabel = l.pick(QStringLiteral("起始日期"), QStringLiteral("Start date"));
    mobile_ui::setButtonText(startField_, startDate_ ? QString::fromStdString(*startDate_) : startLabel);
    startField_->setToolTip(startLabel);
    startClear_->setVisible(startDate_.has_value());
    mobile_ui::setButtonText(endField_, endDate_ ? QString::fromStdString(*endDate_) : l.pick(QStringLiteral("不限"), QStringLiteral("None")));
    endField_->setToolTip(l.pick(QStringLiteral("截止日期"), QStringLiteral("End date")));
    endClear_->setVisible(endDate_.has_value());
}

void MobileRecurringCreateSheet::pickDate(bool start) {
    if (saving_) return;
    const auto& own = start ? startDate_ : endDate_;
    // The calendar opens on the field's own date, else on the start date, else on today. With a
    // start of 2030-03-10 and no end, picking the end opens on 2030-03-10.
    const std::string initialText = own ? *own : startDate_ ? *startDate_ : today_;
    const QDate initial = QDate::fromString(QString::fromStdString(initialText), Qt::ISODate);
    const AppLocalizations& l = L10nScope::of(this);
    QPointer<MobileRecurringCreateSheet> self(this);
    const auto picked = container_.read(dialogsProvider)
                            ->calendarDate(this, initial,
                                           start ? l.pick(QStringLiteral("起始日期"), QStringLiteral("Start date"))
                                                 : l.pick(QStringLiteral("截止日期"), QStringLiteral("End date")));
    // The sheet may be gone once the dialog returns, so self is tested before any member is
    // touched. A cancelled dialog leaves the date as it was.
    if (!self || !picked) return;
    (start ? startDate_ : endDate_) = picked->toString(Qt::ISODate).toStdString();
    setError({});
    showDates();
}

// saving_ is the real lock, tested by save(), pickDate() and the clear buttons; the disabled
// controls only show it.
void MobileRecurringCreateSheet::setBusy(bool busy) {
    saving_ = busy;
    save_->setEnabled(!busy);
    cancel_->setEnabled(!busy);
    startField_->setEnabled(!busy);
    endField_->setEnabled(!busy);
    reminderBoxes_->setEnabled(!busy);
}

void MobileRecurringCreateSheet::setError(const QString& text) { showErrorLine(error_, text); }

// The first failed check shows its message and stops, so nothing is written until all have passed.
// The adjustments after them change only the fields to be saved, not the controls or mask_.
void MobileRecurringCreateSheet::save() {
    if (saving_) return;
    const AppLocalizations& l = L10nScope::of(this);
    const std::string title = title_->text().trimmed().toStdString();
    const QString durationText = duration_->text().trimmed();
    const auto start = time_->value();
    if (title.empty()) return setError(l.mobileCaptureEmptyTitle());
    if (!start) return setError(l.mobileRecurringStartInvalid());
    static const QRegularExpression digits(QStringLiteral("^[0-9]{1,4}$"));
    // Four digits at most cannot overflow toInt(). Anything else becomes -1 and fails the range
    // test with the same message: "90" passes, while "1441", "0" and an empty text do not.
    const int duration = digits.match(durationText).hasMatch() ? durationText.toInt() : -1;
    if (duration < 1 || duration > 1440) return setError(l.mobileRecurringDurationInvalid());
    // Has to come before today is merged in; afterwards the mask is never zero and an empty choice
    // would be saved as today's weekday.
    if (mask_ == 0) return setError(l.mobileRecurringWeekdaysRequired());
    QStringList notices;
    RecurringTaskFields fields;
    fields.title = title;
    fields.note = note_->text().trimmed().toStdString();
    fields.weekdayMask = mask_;
    // A rule always includes today's weekday. Monday and Tuesday chosen on a Wednesday are saved
    // as three days, and the notice names the added one.
    if (!WeekdayMask::includes(mask_, todayIsoWeekday_)) {
        fields.weekdayMask |= WeekdayMask::bitOf(todayIsoWeekday_);
        notices << l.mobileRecurringMergedWeekday(l.mobileWeekdayName(todayIsoWeekday_));
    }
    fields.startMinute = *start;
    // A start of 300 (five in the morning) is saved as 360, and the closing message says so.
    if (*start < earliestStart) {
        fields.startMinute = earliestStart;
        notices << l.mobileRecurringTimeClamped(QString::fromStdString(formatMinuteOfDay(earliestStart)));
    }
    fields.durationMinutes = duration;
    fields.startDate = startDate_;
    fields.endDate = endDate_;
    fields.notifyPc = reminders_.pc;
    fields.notifyMobile = reminders_.mobile;
    setBusy(true);
    setError({});
    QPointer<MobileRecurringCreateSheet> self(this);
    // Taken before the sheet closes, because the message is shown on the parent and the sheet may
    // be gone by then.
    QPointer<QWidget> host = parentWidget();
    // Cleared so that a failure now cannot show the text of an earlier one.
    lastError_.clear();
    const bool went = action_.run(this, [&] {
        auto repos = container_.read(repositoriesProvider);
        // Only the creation goes through once(), under the key "rule"; the steps after it run on
        // each attempt that gets this far.
        action_.once<std::string>(QStringLiteral("rule"), [&] { return repos->recurring.create(fields); });
        // Uses the date read when the sheet was made, the same one whose weekday was merged into
        // the mask, so the two agree even past midnight.
        repos->recurring.materializeDate(today_);
        container_.invalidate(recurringRulesProvider);
        container_.invalidate(mobileTodayEntriesProvider);
    });
    if (!self) return;
    if (!went) {
        // The sheet stays open with its input, and unlocking it lets the user try again.
        setBusy(false);
        setError(l.mobileEntrySaveFailed(lastError_));
        return;
    }
    // Puts the confirmation in front of the notices gathered above, which then read as remarks on
    // it.
    notices.prepend(l.mobileRecurringCreated());
    const QString message = notices.join(QStringLiteral(" · "));
    close();
    if (host) mobile_ui::snack(host, QStringLiteral("mobile-recurring-create-sheet"), message);
}

} // namespace zp
