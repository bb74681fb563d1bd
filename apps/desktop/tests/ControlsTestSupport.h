#pragma once

#include "apps/desktop/src/l10n/L10nScope.h"
#include "apps/desktop/src/state/AppProviders.h"
#include "apps/desktop/src/theme/AppTheme.h"
#include "apps/desktop/src/widgets/common/Dialogs.h"
#include "apps/desktop/src/widgets/common/UiTimer.h"
#include "apps/desktop/tests/ShellTestSupport.h"
#include "apps/desktop/tests/StateFixture.h"

#include <QApplication>
#include <QPointer>
#include <tuple>
#include <gtest/gtest.h>
#include <QVBoxLayout>

#include <deque>
#include <variant>
#include <vector>

namespace zp::test {

// A UI timer that fires only when the test says so.
class FakeUiTimer : public UiTimer {
public:
    using UiTimer::UiTimer;
    void start(std::chrono::milliseconds interval) override { armed = interval; }
    void stop() override { armed.reset(); }
    bool isActive() const override { return armed.has_value(); }
    // Fires when armed, as a real one-shot timer would.
    void fire() {
        if (!armed) return;
        armed.reset();
        Q_EMIT timeout();
    }
    std::optional<std::chrono::milliseconds> armed;
};

// Every timer made while alive is a fake one, kept in made.
struct FakeUiTimers {
    std::vector<QPointer<FakeUiTimer>> made;
    ScopedUiTimerFactory scope{[this](QObject* owner) {
        auto* t = new FakeUiTimer(owner);
        made.emplace_back(t);
        return t;
    }};
    // The timers that are armed now.
    std::vector<FakeUiTimer*> armed() const {
        std::vector<FakeUiTimer*> out;
        for (const auto& t : made)
            if (t && t->armed) out.push_back(t);
        return out;
    }
};

// Answers queued by the test, one per call, in order; a call with nothing queued fails the test.
class ScriptedDialogs : public Dialogs {
public:
    std::deque<bool> confirms;
    std::deque<DatePick> datePicks;
    std::deque<std::optional<QDate>> dates;
    std::deque<std::optional<QTime>> times;
    std::vector<QString> calls;
    std::vector<ConfirmRequest> confirmRequests;
    std::vector<std::pair<QString, bool>> datePickRequests;
    std::deque<std::optional<SlotRange>> slotRanges;
    std::deque<std::optional<PlanItemDetailResult>> planItemDetails;
    std::deque<std::optional<SlotFillEdit>> slotFills;
    std::deque<std::optional<SlotMenuChoice>> slotMenus;
    std::deque<std::optional<TodoPlanResult>> todoPlans;
    std::deque<std::optional<QString>> projectPicks;
    std::deque<std::optional<QString>> slotTitles;
    std::vector<int> slotTitleMinutes;
    std::vector<std::vector<ProjectChoice>> projectPickRequests;
    std::deque<std::optional<DayRange>> dateRanges;
    // (initial, first selectable day, last selectable day) of each date-range question.
    std::vector<std::tuple<DayRange, QDate, QDate>> dateRangeRequests;
    std::vector<QDate> calendarDateRequests;
    std::deque<std::optional<GoalFormResult>> goalForms;
    std::vector<GoalFormRequest> goalFormRequests;
    std::deque<std::optional<GoalPeriodResult>> goalPeriods;
    struct GoalPeriodRequest {
        std::int64_t startMillis;
        std::optional<std::int64_t> endMillis;
        GoalDayZone zone;
    };
    std::vector<GoalPeriodRequest> goalPeriodRequests;
    std::deque<std::optional<GoalSplitResult>> goalSplits;
    std::vector<std::pair<GoalHorizon, QString>> goalSplitRequests;
    std::deque<bool> goalDeleteConfirms;

    bool confirm(QWidget*, const ConfirmRequest& request) override {
        calls.push_back("confirm");
        confirmRequests.push_back(request);
        return take(confirms, false);
    }
    DatePick datePickerSheet(QWidget*, const QString& initialDate, bool allowNoDeadline) override {
        calls.push_back("datePickerSheet");
        datePickRequests.emplace_back(initialDate, allowNoDeadline);
        return take(datePicks, DatePick::cancelled());
    }
    std::optional<QDate> calendarDate(QWidget*, const QDate& initial, const QString&) override {
        calls.push_back("calendarDate");
        calendarDateRequests.push_back(initial);
        return take(dates, std::optional<QDate>());
    }
    std::optional<QTime> timeOfDay(QWidget*, const QTime&, const QString&) override {
        calls.push_back("timeOfDay");
        return take(times, std::optional<QTime>());
    }
    std::optional<SlotRange> slotRange(QWidget*, const QString&, int, std::optional<int>, bool,
                                       const DayWindow&) override {
        calls.push_back("slotRange");
        return take(slotRanges, std::optional<SlotRange>());
    }
    // (start, end) each detail dialog opened with.
    std::vector<std::pair<int, int>> planItemDetailRanges;
    std::optional<PlanItemDetailResult> planItemDetail(QWidget*, const PlanItemData&, const QString&, int start, int end,
                                                       const std::optional<ReminderSelection>&,
                                                       const DayWindow&) override {
        calls.push_back("planItemDetail");
        planItemDetailRanges.emplace_back(start, end);
        return take(planItemDetails, std::optional<PlanItemDetailResult>());
    }
    std::optional<SlotFillEdit> slotFill(QWidget*, const QString&, const QString&) override {
        calls.push_back("slotFill");
        return take(slotFills, std::optional<SlotFillEdit>());
    }
    std::optional<SlotMenuChoice> slotMenu(QWidget*, const std::vector<HabitData>&, const std::set<std::string>&, int,
                                           const std::vector<Todo>&) override {
        calls.push_back("slotMenu");
        return take(slotMenus, std::optional<SlotMenuChoice>());
    }
    std::vector<ReminderSelection> todoPlanReminders;
    std::optional<TodoPlanResult> todoPlan(QWidget*, const QString&, const ReminderSelection& initialReminder,
                                           const QString&) override {
        calls.push_back("todoPlan");
        todoPlanReminders.push_back(initialReminder);
        return take(todoPlans, std::optional<TodoPlanResult>());
    }
    std::deque<std::optional<QString>> learningContentsPicks;
    std::vector<std::vector<LearningContentsEntry>> learningContentsShown;
    std::optional<QString> learningContents(QWidget*, const std::vector<LearningContentsEntry>& entries) override {
        calls.push_back("learningContents");
        learningContentsShown.push_back(entries);
        return take(learningContentsPicks, std::optional<QString>());
    }
    std::deque<bool> learningAddToPlanAnswers;
    bool learningAddToPlan(QWidget*, ProviderContainer&, const LearningMaterialData&) override {
        calls.push_back("learningAddToPlan");
        return take(learningAddToPlanAnswers, false);
    }
    std::deque<std::optional<QString>> webDavCodes;
    std::vector<QString> webDavCodeRequests;
    std::optional<QString> webDavMachineCode(QWidget*, const QString& initial) override {
        calls.push_back("webDavMachineCode");
        webDavCodeRequests.push_back(initial);
        return take(webDavCodes, std::optional<QString>());
    }
    void webDavHelp(QWidget*, ProviderContainer&) override { calls.push_back("webDavHelp"); }
    std::optional<DayRange> dateRange(QWidget*, const DayRange& initial, const QDate& firstDay,
                                      const QDate& lastDay) override {
        calls.push_back("dateRange");
        dateRangeRequests.emplace_back(initial, firstDay, lastDay);
        return take(dateRanges, std::optional<DayRange>());
    }
    std::optional<QString> slotTitle(QWidget*, int minute) override {
        calls.push_back("slotTitle");
        slotTitleMinutes.push_back(minute);
        return take(slotTitles, std::optional<QString>());
    }
    std::optional<QString> pickProject(QWidget*, const std::vector<ProjectChoice>& projects) override {
        calls.push_back("pickProject");
        projectPickRequests.push_back(projects);
        return take(projectPicks, std::optional<QString>());
    }
    std::optional<GoalFormResult> goalForm(QWidget*, const GoalFormRequest& request) override {
        calls.push_back("goalForm");
        goalFormRequests.push_back(request);
        return take(goalForms, std::optional<GoalFormResult>());
    }
    std::optional<GoalPeriodResult> goalPeriod(QWidget*, std::int64_t startMillis, std::optional<std::int64_t> endMillis,
                                               GoalDayZone zone) override {
        calls.push_back("goalPeriod");
        goalPeriodRequests.push_back({startMillis, endMillis, zone});
        return take(goalPeriods, std::optional<GoalPeriodResult>());
    }
    std::optional<GoalSplitResult> goalSplit(QWidget*, GoalHorizon parentHorizon, const QString& parentTitle) override {
        calls.push_back("goalSplit");
        goalSplitRequests.emplace_back(parentHorizon, parentTitle);
        return take(goalSplits, std::optional<GoalSplitResult>());
    }
    bool confirmDeleteGoal(QWidget*) override {
        calls.push_back("confirmDeleteGoal");
        return take(goalDeleteConfirms, false);
    }

private:
    template <class T> static T take(std::deque<T>& queue, T fallback) {
        if (queue.empty()) {
            ADD_FAILURE() << "a dialog was opened with no answer queued";
            return fallback;
        }
        T value = queue.front();
        queue.pop_front();
        return value;
    }
};

// A shown top-level window inside a string-table scope and a theme, holding the widget under
// test in a column.
struct ControlWindow {
    QWidget window;
    L10nScope* scope;
    QWidget* body;
    QVBoxLayout* column;

    explicit ControlWindow(const AppLocalizations& l10n = AppLocalizations::zh(), bool dark = false,
                           QSize size = {900, 600}) {
        auto* outer = new QVBoxLayout(&window);
        outer->setContentsMargins(0, 0, 0, 0);
        scope = new L10nScope(l10n, &window);
        outer->addWidget(scope);
        body = new QWidget;
        column = new QVBoxLayout(body);
        scope->setChild(body);
        AppTheme::install(&window, dark ? AppTheme::buildDark(DensityProfile::comfortable, AppAccent::ink)
                                        : AppTheme::buildLight(DensityProfile::comfortable, AppAccent::ink));
        window.resize(size);
    }
    template <class W> W* add(W* widget) {
        column->addWidget(widget);
        return widget;
    }
    void show() {
        column->addStretch();
        window.show();
        QApplication::setActiveWindow(&window);
        settle();
    }
};

// A container whose today is held by a fake clock and moved by a fake day timer.
struct TodayFixture {
    FakeClock clock;
    FakeDayTimer* dayTimer = nullptr;
    ProviderContainer container;
    std::shared_ptr<ScriptedDialogs> dialogs = std::make_shared<ScriptedDialogs>();

    explicit TodayFixture(std::int64_t millis) : clock(millis) {
        auto fake = std::make_unique<FakeDayTimer>();
        dayTimer = fake.get();
        container.override(todaySourceProvider, std::make_shared<TodaySource>(std::move(fake)));
        container.override(dialogsProvider, std::shared_ptr<Dialogs>(dialogs));
    }
    // Moves the clock and lets the day timer fire.
    void moveTo(std::int64_t millis) {
        clock.setMillis(millis);
        dayTimer->fire();
    }
};

} // namespace zp::test
