/*
 * Builds a dialog that collects weekdays, a daily length and an optional reminder for one learning
 * material, then stores them as a plan. The answers live in member fields, not in the controls:
 * each setter changes one field and calls refresh, which writes the state back to the controls and
 * decides whether confirming is possible. confirm checks the same conditions again, creates the
 * plan, asks the repository for the week's sessions and closes the dialog with added() true. When
 * the creation fails, the dialog stays open, shows the error and can be confirmed again.
 */
#include "apps/desktop/src/features/learning/AddLearningPlanDialog.h"

#include "apps/desktop/src/foundation/GuardedAction.h"
#include "apps/desktop/src/foundation/l10n/L10nScope.h"
#include "apps/desktop/src/foundation/controls/ReminderCheckboxes.h"
#include "apps/desktop/src/state/LearningProviders.h"
#include "apps/desktop/src/foundation/theme/AppTheme.h"
#include "apps/desktop/src/foundation/controls/ShellStyle.h"
#include "apps/desktop/src/foundation/theme/ThemeTokens.h"
#include "apps/desktop/src/foundation/controls/DialogButton.h"
#include "apps/desktop/src/foundation/controls/FlowLayout.h"
#include "apps/desktop/src/foundation/controls/TimeField.h"
#include "apps/desktop/src/features/learning/LearningTextButton.h"
#include "core_domain/WeekdayMask.h"

#include <QDebug>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

#include <algorithm>

namespace zp {

std::vector<int> learningDailyChoices(const std::vector<LearningSectionData>& sections) {
    std::vector<int> out;
    for (const auto& s : sections) out.push_back(int(s.minutes));
    // std::unique drops only neighbouring duplicates, so the sort must come first: 30, 15, 30
    // becomes 15, 30, 30 and then 15, 30. No sections give an empty list.
    std::sort(out.begin(), out.end());
    out.erase(std::unique(out.begin(), out.end()), out.end());
    return out;
}

AddLearningPlanDialog::AddLearningPlanDialog(ProviderContainer& container, const LearningMaterialData& material,
                                             QWidget* context)
    : LedgerDialog(context, QStringLiteral("learning-plan-dialog"), L10nScope::of(context).learningPlanDialogTitle(),
                   {}, 420),
      container_(container),
      material_(material) {
    const AppLocalizations& l = L10nScope::of(context);
    const ThemeTokens& t = ThemeTokens::of(context);
    const auto sections = container_.read(learningSectionsProvider(material_.id));
    // Read once, not watched: the choices stay as they were when the dialog opened. Without
    // section data the list is empty, there is no default length, and the confirm button stays
    // disabled until chooseMinutes supplies one.
    if (sections.hasData()) choices_ = learningDailyChoices(sections.value());
    auto* column = cardLayout();
    auto* title = new QLabel(QString::fromStdString(material_.title), card());
    title->setObjectName(QStringLiteral("learning-plan-material"));
    title->setFont(shellFont(title, ShellFace::ui, 14, QFont::DemiBold));
    column->addWidget(title);
    column->addSpacing(14);
    auto* caption = new QLabel(l.learningPlanWeekdayLabel(), card());
    caption->setFont(shellFont(caption, ShellFace::ui, 11.5));
    QPalette p = caption->palette();
    p.setColor(QPalette::WindowText, t.meta);
    caption->setPalette(p);
    column->addWidget(caption);
    column->addSpacing(6);
    auto* days = new QWidget(card());
    auto* flow = new FlowLayout(days, 6, 6);
    const QStringList names = l.domainWeekdayFull();
    for (int day = 1; day <= 7; ++day) {
        // Days count from 1 and the name list from 0. QStringList::value gives an empty string
        // when a name is absent, where indexing would go out of range.
        auto* b = new LearningTextButton(names.value(day - 1), days);
        b->setObjectName(QStringLiteral("learning-plan-weekday-") + QString::number(day));
        connect(b, &LearningTextButton::clicked, this, [this, day] { toggleWeekday(day); });
        flow->addWidget(b);
        // The order of insertion matters: refresh finds the button of a day at index day - 1.
        weekdayButtons_.push_back(b);
    }
    column->addWidget(days);
    column->addSpacing(16);
    auto* minutesCaption = new QLabel(l.learningPlanDailyMinutes(), card());
    minutesCaption->setFont(shellFont(minutesCaption, ShellFace::ui, 11.5));
    minutesCaption->setPalette(p);
    column->addWidget(minutesCaption);
    minutes_ = new QComboBox(card());
    minutes_->setObjectName(QStringLiteral("learning-plan-daily-minutes"));
    minutes_->setPlaceholderText(l.learningSectionFieldMinutes());
    // Items are added in the order of choices_, so a combo index is also an index into choices_.
    // The handler below and refresh both rely on that.
    for (int m : choices_) minutes_->addItem(l.learningSectionMinutes(m), m);
    // activated fires only when the user picks an item, so the setCurrentIndex call in refresh
    // does not come back here and turn the default into an explicit choice.
    connect(minutes_, &QComboBox::activated, this, [this](int index) {
        if (index >= 0 && index < int(choices_.size())) chooseMinutes(choices_[std::size_t(index)]);
    });
    column->addWidget(minutes_);
    column->addSpacing(14);
    time_ = new TimeField(std::nullopt, [this](std::optional<int> m) { setRemindMinute(m); }, card());
    time_->setObjectName(QStringLiteral("learning-plan-time"));
    column->addWidget(time_);
    column->addSpacing(8);
    boxes_ = new ReminderCheckboxes({}, [this](const ReminderSelection& r) { setReminder(r); }, false, card());
    boxes_->setObjectName(QStringLiteral("learning-plan-reminder"));
    column->addWidget(boxes_);
    error_ = new DialogError(card());
    error_->setObjectName(QStringLiteral("learning-plan-error"));
    column->addWidget(error_);
    column->addSpacing(12);
    auto* actions = new QHBoxLayout;
    actions->addStretch(1);
    cancel_ = new DialogButton(QStringLiteral("learning-plan-cancel"), l.learningPlanCancel(), DialogButton::Look::text,
                               card());
    confirm_ = new DialogButton(QStringLiteral("learning-plan-confirm"), l.learningPlanConfirm(),
                                DialogButton::Look::filled, card());
    connect(cancel_, &DialogButton::clicked, this, [this] {
        // While a save is running the dialog must not close under it.
        if (!saving_) reject();
    });
    connect(confirm_, &DialogButton::clicked, this, [this] { confirm(); });
    actions->addWidget(cancel_);
    actions->addWidget(confirm_);
    column->addLayout(actions);
    // Has to be last: refresh uses the buttons and control pointers that were set above.
    refresh();
}

// The length a plan would get now: the user's choice, else the shortest section, since choices_ is
// ascending. With choices 15 and 30 and nothing picked, this is 15. It is empty when there is
// neither.
std::optional<int> AddLearningPlanDialog::effectiveMinutes() const {
    if (dailyMinutes_) return dailyMinutes_;
    if (!choices_.empty()) return choices_.front();
    return std::nullopt;
}

void AddLearningPlanDialog::refresh() {
    for (int day = 1; day <= 7; ++day)
        static_cast<LearningTextButton*>(weekdayButtons_[std::size_t(day - 1)])->setActive(weekdays_.count(day) > 0);
    const auto m = effectiveMinutes();
    const auto it = m ? std::find(choices_.begin(), choices_.end(), *m) : choices_.end();
    // A length that is not among the choices, or no length at all, gives index -1, and the combo
    // box shows its placeholder.
    minutes_->setCurrentIndex(it == choices_.end() ? -1 : int(it - choices_.begin()));
    time_->setValue(remindMinute_);
    boxes_->setValue(reminder_);
    // Without a time the boxes are disabled but keep their ticks, so setting a time again brings
    // the earlier selection back into effect.
    boxes_->setBoxesEnabled(remindMinute_.has_value());
    cancel_->setEnabled(!saving_);
    confirm_->setEnabled(!saving_ && !weekdays_.empty() && m.has_value());
}

void AddLearningPlanDialog::toggleWeekday(int isoWeekday) {
    // erase returns how many elements it removed: 0 means the day was not chosen, so it is added.
    if (!weekdays_.erase(isoWeekday)) weekdays_.insert(isoWeekday);
    refresh();
}

void AddLearningPlanDialog::chooseMinutes(int minutes) {
    dailyMinutes_ = minutes;
    refresh();
}

void AddLearningPlanDialog::setRemindMinute(std::optional<int> minute) {
    remindMinute_ = minute;
    refresh();
}

void AddLearningPlanDialog::setReminder(const ReminderSelection& reminder) {
    reminder_ = reminder;
    refresh();
}

void AddLearningPlanDialog::confirm() {
    const auto minutes = effectiveMinutes();
    // This method is public, so it repeats the checks behind the button's enabled state. saving_
    // also stops a second call from creating a second plan.
    if (weekdays_.empty() || saving_ || !minutes) return;
    saving_ = true;
    error_->setError(QString());
    // Shows the disabled buttons that follow from saving_, which must be set before this.
    refresh();
    std::int64_t mask = 0;
    // Each chosen day adds its own bit, so the order of the days has no effect on the mask.
    for (int day : weekdays_) mask |= WeekdayMask::bitOf(day);
    // Read once, so the plan's start day and the week laid out below are the same even if the
    // provider's value changes in between.
    const std::string startDay = container_.read(learningWeekStartProvider);
    NewLearningPlan plan;
    plan.dailyMinutes = *minutes;
    plan.materialId = material_.id;
    plan.remindMinute = remindMinute_ ? std::optional<std::int64_t>(*remindMinute_) : std::nullopt;
    // A ticked box without a time has nothing to remind at.
    plan.notifyPc = remindMinute_ && reminder_.pc;
    plan.notifyMobile = remindMinute_ && reminder_.mobile;
    plan.startDay = startDay;
    plan.weekdayMask = mask;
    LearningRepository& repository = *container_.read(learningRepositoryProvider);
    std::string planId;
    if (const auto failure = attempt([&] { planId = repository.createPlan(plan); })) {
        printFailure(QStringLiteral("learning.plan.create"), *failure);
        // Cleared before refresh, which would otherwise leave both buttons disabled and the user
        // unable to retry or cancel.
        saving_ = false;
        error_->setError(L10nScope::of(this).learningAddPlanFailed() + *failure);
        refresh();
        return;
    }
    // The plan exists; a later week's scheduling lays out what this one could not.
    if (const auto failure = attempt([&] { repository.ensureWeek(startDay); }))
        qInfo().noquote() << QStringLiteral("learning.plan.ensure_week.error=%1 %2")
                                 .arg(QString::fromStdString(planId), *failure);
    // Set before accept, so code that runs on the dialog's closing already sees the result.
    added_ = true;
    accept();
}

} // namespace zp
