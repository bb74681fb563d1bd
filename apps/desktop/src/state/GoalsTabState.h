#pragma once

#include "apps/desktop/src/foundation/AsyncValue.h"
#include "apps/desktop/src/foundation/dialogs/GoalDialogTypes.h"
#include "core_data/stores/GoalStore.h"
#include "core_domain/GoalPeriod.h"

#include <QObject>
#include <QString>

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace zp {

class AppLocalizations;
class ProviderContainer;

// "Operation failed" / "操作失败": the one line every failed goal write shows.
QString goalsFailureText(const AppLocalizations& l10n);
// The text trimmed; none when that leaves it empty (a form field that clears its column).
std::optional<std::string> trimmedOrNone(const QString& text);
// The form's category, else its domain; none when both are blank.
std::optional<std::string> goalCategoryOfForm(const GoalFormResult& result);
// What a form save writes over an existing goal; blank texts and a missing end are cleared, a
// goal without horizon stays so when the form kept its preset.
GoalUpdate goalUpdateFromForm(const GoalRow& goal, const GoalFormResult& result);
// "YYYY-MM-DD" of the instant's UTC day; "—" for none.
QString goalDateText(std::optional<std::int64_t> millis);

// The month and year of today's date as UTC periods (noon UTC of that date).
GoalPeriod goalsCurrentMonth(ProviderContainer& container);
GoalPeriod goalsCurrentYear(ProviderContainer& container);

// What the three goal tabs share: the error line, the inline title edit and the writes on one
// goal. Every write clears the error line first; a failure sets it and reloads nothing.
class GoalsTabState : public QObject {
    Q_OBJECT
public:
    GoalsTabState(ProviderContainer& container, QString tag, QObject* parent = nullptr);

    // A write failed; the view shows goalsFailureText until the next write starts.
    bool failed() const { return failed_; }
    const std::optional<std::string>& editingId() const { return editingId_; }
    const QString& editingText() const { return editingText_; }

    void startTitleEdit(const GoalRow& goal);
    void submitTitleEdit(const GoalRow& goal, const QString& text);
    void cancelTitleEdit();
    // Done becomes active; draft, active and cancelled become done.
    void toggleDone(const GoalRow& goal);
    // After the user confirmed.
    void deleteGoal(const GoalRow& goal);
    void saveForm(const GoalRow& goal, const GoalFormResult& result);
    // The tab is shown again: the error line, the title edit and the adds of the last visit go,
    // and what the tab loads itself is read afresh.
    virtual void startVisit();

Q_SIGNALS:
    void changed();

protected:
    GoalStore& store();
    // Runs the write; reload() on success, the error line on failure. True when it went through.
    bool write(const std::function<void()>& step);
    virtual void reload() = 0;

    ProviderContainer& container_;
    // The year tab leaves a goal alone when its form comes back with a blank title.
    bool blankFormTitleWritesNothing_ = false;

private:
    QString tag_;
    bool failed_ = false;
    std::optional<std::string> editingId_;
    QString editingText_;
};

// The week tab: the week view lives in its provider; this holds the input and the adds.
class GoalsWeekState : public GoalsTabState {
    Q_OBJECT
public:
    explicit GoalsWeekState(ProviderContainer& container, QObject* parent = nullptr);

    AsyncValue<GoalWeekView> view();
    AsyncValue<std::vector<GoalRow>> openMonthly();
    bool busy() const { return busy_; }

    // True when a goal was created (the field is emptied then).
    bool submitInput(const QString& text);
    void addFromMonthly(const GoalRow& monthly);
    void startVisit() override;

protected:
    void reload() override;

private:
    bool busy_ = false;
    std::set<std::string> adding_;
};

// A load that runs on the event loop; the one started last wins, and the data of the last
// completed load stays readable meanwhile.
template <class T> struct GoalsLoad {
    std::uint64_t generation = 0;
    AsyncValue<T> value = AsyncValue<T>::loading();
};

struct GoalsMonthData {
    GoalMonthView view;
    std::map<std::string, std::vector<GoalRow>> servedGoals;
};

class GoalsMonthState : public GoalsTabState {
    Q_OBJECT
public:
    explicit GoalsMonthState(ProviderContainer& container, QObject* parent = nullptr);

    const AsyncValue<GoalsMonthData>& data() const { return load_.value; }
    AsyncValue<std::vector<GoalRow>> openYearly();
    GoalPeriod period() { return goalsCurrentMonth(container_); }
    bool busy() const { return busy_; }

    bool submitInput(const QString& text);
    void addFromYearly(const GoalRow& yearly);
    void startVisit() override;

protected:
    void reload() override;

private:
    bool alreadyServed(const std::string& yearlyId) const;

    GoalsLoad<GoalsMonthData> load_;
    bool busy_ = false;
    std::set<std::string> adding_;
};

class GoalsYearState : public GoalsTabState {
    Q_OBJECT
public:
    explicit GoalsYearState(ProviderContainer& container, QObject* parent = nullptr);

    const AsyncValue<std::vector<GoalRow>>& goals() const { return load_.value; }
    GoalPeriod period() { return goalsCurrentYear(container_); }

    // A form opened by "New goal"; a blank title writes nothing.
    void createFromForm(const GoalFormResult& result);
    // Start 0 when the period was cleared; no end clears the stored one.
    void savePeriod(const GoalRow& goal, const GoalPeriodResult& result);
    void startVisit() override;

protected:
    void reload() override;

private:
    GoalsLoad<std::vector<GoalRow>> load_;
};

} // namespace zp
