/*
 * Lets a test drive screens that open dialogs without a user: the fakes answer at once from queues
 * the test fills beforehand. The usual path through an override is to log its name, record the
 * arguments worth checking, then pop the next answer. Forms that return nothing run a callback set
 * by the test instead, and sheets are really opened. The log sits in a virtual base, so an object
 * combining several fakes has one list in order of opening. The test hands such an object to
 * installDialogs, then reads the log and the recorded requests after the action.
 */
#pragma once

#include "apps/desktop/src/phone/MobileSheetLauncher.h"
#include "apps/desktop/src/foundation/dialogs/LearningLauncher.h"
#include "apps/desktop/src/foundation/dialogs/Dialogs.h"
#include "apps/desktop/src/foundation/dialogs/GoalLauncher.h"
#include "apps/desktop/src/foundation/dialogs/HabitLauncher.h"
#include "apps/desktop/src/foundation/dialogs/ProjectLauncher.h"
#include "apps/desktop/src/foundation/dialogs/RecurringLauncher.h"
#include "apps/desktop/src/foundation/dialogs/SyncLauncher.h"
#include "apps/desktop/src/foundation/dialogs/TimelineLauncher.h"
#include "apps/desktop/src/foundation/dialogs/TodoLauncher.h"

#include <QDialog>

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <tuple>
#include <vector>

namespace zp::test {

// What every scripted fake shares: the log of the forms opened, in order, across features.
class DialogScript {
public:
    virtual ~DialogScript() = default;
    // Holds method names as the overrides push them, such as "confirm". The pairing, QR and sheet
    // fakes keep their own lists instead and add nothing here.
    std::vector<QString> calls;

protected:
    // Answers queued by the test, one per call, in order; a call with nothing queued fails the test.
    template <class T> static T take(std::deque<T>& queue, T fallback) {
        // ADD_FAILURE marks the test failed but does not stop it, so the code under test carries
        // on with the fallback. With {true, false} queued, the first two calls get true and false,
        // and a third fails the test and gets the fallback.
        if (queue.empty()) {
            ADD_FAILURE() << "a dialog was opened with no answer queued";
            return fallback;
        }
        // Copied out before pop_front, which destroys the element that front refers to.
        T value = queue.front();
        queue.pop_front();
        return value;
    }
};

// DialogScript is a virtual base here and in the other fakes. With plain inheritance a class
// joining them would hold one log per fake, and naming calls on it would be ambiguous.
class ScriptedQuestions : public Dialogs, public virtual DialogScript {
public:
    // Answers for confirm alone; deleting a goal has its own queue, goalDeleteConfirms.
    std::deque<bool> confirms;
    std::deque<DatePick> datePicks;
    std::deque<std::optional<QDate>> dates;
    std::deque<std::optional<QTime>> times;
    // Whole requests are copied, so a test can check what was asked after the call has returned.
    std::vector<ConfirmRequest> confirmRequests;
    // (initial date, whether "no deadline" was allowed) of each opening.
    std::vector<std::pair<QString, bool>> datePickRequests;
    std::vector<QDate> calendarDateRequests;
    std::deque<std::optional<DayRange>> dateRanges;
    // (initial, first selectable day, last selectable day) of each date-range question.
    std::vector<std::tuple<DayRange, QDate, QDate>> dateRangeRequests;

    bool confirm(QWidget*, const ConfirmRequest& request) override {
        calls.push_back("confirm");
        confirmRequests.push_back(request);
        // An unexpected question counts as declined, so the action behind it is not confirmed.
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
        // The fallback is spelled with its full type because take deduces T from both arguments,
        // and a bare std::nullopt would not match the queue's type. A test can queue the same
        // empty value to play a cancelled dialog without failing.
        return take(dates, std::optional<QDate>());
    }
    std::optional<QTime> timeOfDay(QWidget*, const QTime&, const QString&) override {
        calls.push_back("timeOfDay");
        return take(times, std::optional<QTime>());
    }
    // The bounds are recorded but not applied: a queued range is returned as it is, even if it
    // lies outside firstDay and lastDay.
    std::optional<DayRange> dateRange(QWidget*, const DayRange& initial, const QDate& firstDay,
                                      const QDate& lastDay) override {
        calls.push_back("dateRange");
        dateRangeRequests.emplace_back(initial, firstDay, lastDay);
        return take(dateRanges, std::optional<DayRange>());
    }
};

// Queues are separate for each dialog, so answers only need the right order within one kind; the
// order across kinds is checked through calls.
class ScriptedTimelineLauncher : public TimelineLauncher, public virtual DialogScript {
public:
    std::deque<std::optional<SlotRange>> slotRanges;
    std::deque<std::optional<PlanItemDetailResult>> planItemDetails;
    // (start, end) each detail dialog opened with.
    std::vector<std::pair<int, int>> planItemDetailRanges;
    std::deque<std::optional<SlotFillEdit>> slotFills;
    std::deque<std::optional<SlotMenuChoice>> slotMenus;
    // Runs as the slot menu opens, for what a test checks at that moment.
    std::function<void()> onSlotMenu;
    std::deque<std::optional<TodoPlanResult>> todoPlans;
    std::vector<ReminderSelection> todoPlanReminders;
    std::deque<std::optional<QString>> slotTitles;
    // The minute passed to each slotTitle opening.
    std::vector<int> slotTitleMinutes;

    // Only the name is logged; the arguments are ignored, so a test cannot check them through this
    // fake.
    std::optional<SlotRange> slotRange(QWidget*, const QString&, int, std::optional<int>, bool,
                                       const DayWindow&) override {
        calls.push_back("slotRange");
        return take(slotRanges, std::optional<SlotRange>());
    }
    std::optional<PlanItemDetailResult> planItemDetail(QWidget*, const PlanItemData&, const QString&, int start, int end,
                                                       const std::optional<ReminderSelection>&,
                                                       const DayWindow&) override {
        calls.push_back("planItemDetail");
        // Recorded before the answer is taken, so the range is there even when nothing was queued.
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
        // Called after the log entry and before the answer is taken, so the callback already sees
        // "slotMenu" in calls and can still queue the answer itself. The check is needed because
        // calling an empty std::function throws.
        if (onSlotMenu) onSlotMenu();
        return take(slotMenus, std::optional<SlotMenuChoice>());
    }
    std::optional<TodoPlanResult> todoPlan(QWidget*, const QString&, const ReminderSelection& initialReminder,
                                           const QString&) override {
        calls.push_back("todoPlan");
        todoPlanReminders.push_back(initialReminder);
        return take(todoPlans, std::optional<TodoPlanResult>());
    }
    std::optional<QString> slotTitle(QWidget*, int minute) override {
        calls.push_back("slotTitle");
        slotTitleMinutes.push_back(minute);
        return take(slotTitles, std::optional<QString>());
    }
};

class ScriptedGoalLauncher : public GoalLauncher, public virtual DialogScript {
public:
    std::deque<std::optional<GoalFormResult>> goalForms;
    std::vector<GoalFormRequest> goalFormRequests;
    std::deque<std::optional<GoalPeriodResult>> goalPeriods;
    // Keeps the arguments of one goalPeriod call; endMillis stays empty when the caller passed no
    // end.
    struct GoalPeriodRequest {
        std::int64_t startMillis;
        std::optional<std::int64_t> endMillis;
        GoalDayZone zone;
    };
    std::vector<GoalPeriodRequest> goalPeriodRequests;
    std::deque<std::optional<GoalSplitResult>> goalSplits;
    // (parent horizon, parent title) of each split.
    std::vector<std::pair<GoalHorizon, QString>> goalSplitRequests;
    std::deque<bool> goalDeleteConfirms;

    std::optional<GoalFormResult> goalForm(QWidget*, const GoalFormRequest& request) override {
        calls.push_back("goalForm");
        goalFormRequests.push_back(request);
        return take(goalForms, std::optional<GoalFormResult>());
    }
    std::optional<GoalPeriodResult> goalPeriod(QWidget*, std::int64_t startMillis, std::optional<std::int64_t> endMillis,
                                               GoalDayZone zone) override {
        calls.push_back("goalPeriod");
        // Filled by position, so the order must follow the fields of GoalPeriodRequest; swapping
        // two of those means changing this line too.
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
        // Takes from its own queue, so a goal deletion never uses up an answer meant for confirm.
        return take(goalDeleteConfirms, false);
    }
};

// The forms that save by themselves are only recorded; whileOpen stands in for what the user
// does in them.
class ScriptedHabitLauncher : public HabitLauncher, public virtual DialogScript {
public:
    std::deque<std::optional<HabitDraft>> drafts;
    // Receives the widget the form was opened from and runs within the call, so whatever it
    // changes is done by the time habitQuick returns, as if the user had finished the form.
    std::function<void(QWidget*)> whileHabitQuickOpen;

    std::optional<HabitDraft> habitEditor(QWidget*) override {
        calls.push_back("habitEditor");
        // Follows the same rule as take, with a message that names the editor: an empty queue
        // fails the test and returns no draft.
        if (drafts.empty()) {
            ADD_FAILURE() << "the habit editor was opened with no answer queued";
            return std::nullopt;
        }
        auto d = drafts.front();
        drafts.pop_front();
        return d;
    }
    void habitQuick(QWidget* context) override {
        calls.push_back("habitQuick");
        if (whileHabitQuickOpen) whileHabitQuickOpen(context);
    }
};

class ScriptedTodoLauncher : public TodoLauncher, public virtual DialogScript {
public:
    // Optional; when unset, quickTodo only logs the opening and returns, like a form closed
    // without input.
    std::function<void(QWidget*)> whileQuickTodoOpen;

    void quickTodo(QWidget* context) override {
        calls.push_back("quickTodo");
        if (whileQuickTodoOpen) whileQuickTodoOpen(context);
    }
};

class ScriptedRecurringLauncher : public RecurringLauncher, public virtual DialogScript {
public:
    // The rule each form opened with; none for a new one.
    std::vector<std::optional<RecurringTaskData>> recurringTaskRequests;
    std::function<void(QWidget*)> whileRecurringTaskOpen;

    void recurringTask(QWidget* context, std::optional<RecurringTaskData> existing) override {
        calls.push_back("recurringTask");
        // Stored before the callback runs, so the callback can read the rule of the current
        // opening from the back of the list. The parameter is the method's own copy and is not
        // used again, so it can be moved.
        recurringTaskRequests.push_back(std::move(existing));
        if (whileRecurringTaskOpen) whileRecurringTaskOpen(context);
    }
};

class ScriptedLearningLauncher : public LearningLauncher, public virtual DialogScript {
public:
    std::deque<std::optional<QString>> learningContentsPicks;
    // One list of entries per opening, copied so that it stays as it was shown.
    std::vector<std::vector<LearningContentsEntry>> learningContentsShown;
    std::deque<bool> learningAddToPlanAnswers;

    std::optional<QString> learningContents(QWidget*, const std::vector<LearningContentsEntry>& entries) override {
        calls.push_back("learningContents");
        learningContentsShown.push_back(entries);
        return take(learningContentsPicks, std::optional<QString>());
    }
    bool learningAddToPlan(QWidget*, ProviderContainer&, const LearningMaterialData&) override {
        calls.push_back("learningAddToPlan");
        // With nothing queued the test fails and the answer is no.
        return take(learningAddToPlanAnswers, false);
    }
};

// The pairing and QR dialogs answered from a queue (none when it is empty); every opening is
// recorded.
class ScriptedSyncLauncher : public SyncLauncher, public virtual DialogScript {
public:
    std::deque<std::optional<SyncPairRequest>> pairs;
    std::vector<std::pair<QString, QString>> pairOpened; // (machine code, address)
    std::vector<SyncPairQrContent> qrShown;
    std::deque<std::optional<QString>> webDavCodes;
    std::vector<QString> webDavCodeRequests;

    // Goes into pairOpened rather than calls, and an empty queue returns none without failing the
    // test. A test that expects a pairing should therefore check pairOpened.
    std::optional<SyncPairRequest> syncPairDevice(QWidget*, const QString& machineCode, const QString& address) override {
        pairOpened.emplace_back(machineCode, address);
        if (pairs.empty()) return std::nullopt;
        auto out = pairs.front();
        pairs.pop_front();
        return out;
    }
    void syncPairQr(QWidget*, const SyncPairQrContent& content) override { qrShown.push_back(content); }
    std::optional<QString> webDavMachineCode(QWidget*, const QString& initial) override {
        calls.push_back("webDavMachineCode");
        webDavCodeRequests.push_back(initial);
        // Unlike the pairing dialog, this one goes through take, so opening it with nothing queued
        // fails the test.
        return take(webDavCodes, std::optional<QString>());
    }
    void webDavHelp(QWidget*, ProviderContainer&) override { calls.push_back("webDavHelp"); }
};

class ScriptedProjectLauncher : public ProjectLauncher, public virtual DialogScript {
public:
    std::deque<std::optional<QString>> projectPicks;
    // The choices offered at each opening; the queued pick is not checked against them.
    std::vector<std::vector<ProjectChoice>> projectPickRequests;

    std::optional<QString> pickProject(QWidget*, const std::vector<ProjectChoice>& projects) override {
        calls.push_back("pickProject");
        projectPickRequests.push_back(projects);
        return take(projectPicks, std::optional<QString>());
    }
};

// Records the sheets opened and shows them, without waiting, as the phone layout does.
class ScriptedSheetLauncher : public MobileSheetLauncher, public virtual DialogScript {
public:
    std::vector<QString> sheets;
    void openSheet(QWidget*, QDialog* sheet) override {
        // Sheets are told apart by object name, so one without a name is recorded as an empty
        // string.
        sheets.push_back(sheet->objectName());
        // open() returns at once, so the sheet is still showing when the caller goes on. Nothing
        // here closes or deletes it.
        sheet->open();
    }
};

// Every feature's fake in one: a test scripts whichever forms its screen opens, and calls
// shows them all in order.
class ScriptedDialogs : public ScriptedQuestions,
                        public ScriptedTimelineLauncher,
                        public ScriptedGoalLauncher,
                        public ScriptedHabitLauncher,
                        public ScriptedTodoLauncher,
                        public ScriptedRecurringLauncher,
                        public ScriptedLearningLauncher,
                        public ScriptedSyncLauncher,
                        public ScriptedProjectLauncher,
                        public ScriptedSheetLauncher {};

// Puts the fakes in place of every launcher and the questions.
template <class D> void installDialogs(ProviderContainer& container, const std::shared_ptr<D>& dialogs) {
    // D must derive from all ten interfaces named here, as ScriptedDialogs does, or the
    // conversions do not compile. The converted pointers share ownership with the one passed in,
    // so every launcher leads to the same object, and answers the test queues later through its
    // own pointer still reach it.
    container.override(dialogsProvider, std::shared_ptr<Dialogs>(dialogs));
    container.override(timelineLauncherProvider, std::shared_ptr<TimelineLauncher>(dialogs));
    container.override(goalLauncherProvider, std::shared_ptr<GoalLauncher>(dialogs));
    container.override(habitLauncherProvider, std::shared_ptr<HabitLauncher>(dialogs));
    container.override(todoLauncherProvider, std::shared_ptr<TodoLauncher>(dialogs));
    container.override(recurringLauncherProvider, std::shared_ptr<RecurringLauncher>(dialogs));
    container.override(learningLauncherProvider, std::shared_ptr<LearningLauncher>(dialogs));
    container.override(syncLauncherProvider, std::shared_ptr<SyncLauncher>(dialogs));
    container.override(projectLauncherProvider, std::shared_ptr<ProjectLauncher>(dialogs));
    container.override(mobileSheetLauncherProvider, std::shared_ptr<MobileSheetLauncher>(dialogs));
}

} // namespace zp::test
