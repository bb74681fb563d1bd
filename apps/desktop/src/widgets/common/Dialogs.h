#pragma once

#include "apps/desktop/src/state/ProviderContainer.h"
#include "apps/desktop/src/widgets/goals/GoalDialogTypes.h"
#include "apps/desktop/src/widgets/sync/SyncPairTypes.h"
#include "apps/desktop/src/widgets/timeline/SlotDialogTypes.h"
#include "core_data/stores/PlanItemDetails.h"
#include "core_data/stores/SlotModel.h"
#include "core_db/tables/LearningTables.h"
#include "core_domain/Enums.h"

#include <QDate>
#include <QString>
#include <QTime>

#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

class QDialog;
class QWidget;

namespace zp {

struct ConfirmRequest {
    QString message;
    QString title;
    // None: "删除" / "Delete" and "取消" / "Cancel".
    std::optional<QString> confirmLabel;
    std::optional<QString> cancelLabel;
    // None: "confirm-dialog-confirm" and "confirm-dialog-cancel".
    std::optional<QString> confirmKey;
    std::optional<QString> cancelKey;
    // None: "confirm-dialog".
    std::optional<QString> dialogKey;
};

// What the date picker sheet closed with.
struct DatePick {
    enum class Kind { cancelled, noDeadline, date };
    Kind kind = Kind::cancelled;
    QString date; // "YYYY-MM-DD" for Kind::date

    static DatePick cancelled() { return {}; }
    static DatePick noDeadline() { return {Kind::noDeadline, {}}; }
    static DatePick of(const QString& date) { return {Kind::date, date}; }
    bool operator==(const DatePick&) const = default;
};

// What the habit manager's "New habit" dialog closed with: the name trimmed and never empty,
// times present exactly when a unit is.
struct HabitDraft {
    QString name;
    QString description;
    std::optional<HabitFrequencyUnit> unit;
    std::optional<int> times;
    bool operator==(const HabitDraft&) const = default;
};

// One project offered by the project picker.
struct ProjectChoice {
    QString id;
    QString name;
};

// One row of the learning contents dialog.
struct LearningContentsEntry {
    QString sectionId;
    QString text;
    bool done = false;
};

// A span of whole days, first <= last.
struct DayRange {
    QDate first;
    QDate last;
    bool operator==(const DayRange&) const = default;
};

// Every modal question of the interface. Production shows modal dialogs over a scrim (a press
// outside and Escape answer as Cancel); tests script the answers. A caller holds a QPointer to
// itself across the call and checks it afterwards, since the event loop runs meanwhile.
class Dialogs {
public:
    virtual ~Dialogs() = default;
    // True only for the confirm button.
    virtual bool confirm(QWidget* context, const ConfirmRequest& request) = 0;
    // "No deadline" is offered only when allowNoDeadline.
    virtual DatePick datePickerSheet(QWidget* context, const QString& initialDate, bool allowNoDeadline) = 0;
    // The standard calendar, 2000-01-01 .. 2100-01-01; the initial date is kept within it.
    virtual std::optional<QDate> calendarDate(QWidget* context, const QDate& initial, const QString& title) = 0;
    // A 24-hour time with a help text above it.
    virtual std::optional<QTime> timeOfDay(QWidget* context, const QTime& initial, const QString& helpText) = 0;

    // A slot's start and end on the date, in quarter hours within the window and 24:00.
    virtual std::optional<SlotRange> slotRange(QWidget* context, const QString& date, int initialStart,
                                               std::optional<int> initialEnd, bool showReminder,
                                               const DayWindow& window) = 0;
    // The edited plan item, or its deletion; none when cancelled.
    virtual std::optional<PlanItemDetailResult> planItemDetail(QWidget* context, const PlanItemData& item,
                                                               const QString& today, int fallbackStart,
                                                               int fallbackEnd,
                                                               const std::optional<ReminderSelection>& reminder,
                                                               const DayWindow& window) = 0;
    // The outcome composer over the note; none when cancelled.
    virtual std::optional<SlotFillEdit> slotFill(QWidget* context, const QString& text,
                                                 const QString& planItemTitle) = 0;
    // What to put into the empty slot at the minute; to-dos slotted on the date are left out.
    virtual std::optional<SlotMenuChoice> slotMenu(QWidget* context, const std::vector<HabitData>& habits,
                                                   const std::set<std::string>& slottedTodoIds, int minute,
                                                   const std::vector<Todo>& todos) = 0;
    // Where to plan a to-do; an initial date not in "YYYY-MM-DD" form starts at today.
    virtual std::optional<TodoPlanResult> todoPlan(QWidget* context, const QString& initialDate,
                                                   const ReminderSelection& initialReminder,
                                                   const QString& todoTitle) = 0;
    // A first and last day within [firstDay, lastDay]; none when dismissed.
    virtual std::optional<DayRange> dateRange(QWidget* context, const DayRange& initial, const QDate& firstDay,
                                              const QDate& lastDay) = 0;
    // The title of a slot filled by hand at the clicked minute: trimmed, never empty; none when
    // cancelled.
    virtual std::optional<QString> slotTitle(QWidget* context, int minute);
    // The habit manager's "New habit" form; none when cancelled or dismissed.
    virtual std::optional<HabitDraft> habitEditor(QWidget* context);
    // "记到哪个项目" / "Which project to file to": one option per project, in order; the chosen id.
    virtual std::optional<QString> pickProject(QWidget* context, const std::vector<ProjectChoice>& projects) = 0;

    // The goal form; none when cancelled or dismissed.
    virtual std::optional<GoalFormResult> goalForm(QWidget* context, const GoalFormRequest& request) = 0;
    // A goal's start and end day, read and picked in the zone; none when cancelled.
    virtual std::optional<GoalPeriodResult> goalPeriod(QWidget* context, std::int64_t startMillis,
                                                       std::optional<std::int64_t> endMillis, GoalDayZone zone) = 0;
    // The pieces a blueprint goal is split into; none when cancelled.
    virtual std::optional<GoalSplitResult> goalSplit(QWidget* context, GoalHorizon parentHorizon,
                                                     const QString& parentTitle) = 0;
    // "Delete goal": true only for Delete.
    virtual bool confirmDeleteGoal(QWidget* context) = 0;
    // The study view's "Contents" / "目录"; the section tapped, none when closed otherwise.
    virtual std::optional<QString> learningContents(QWidget* context, const std::vector<LearningContentsEntry>& entries);
    // A bottom sheet of the phone layout: shown window-modal without waiting; it closes itself.
    // Tests may take it over to drive it by its keys.
    virtual void openSheet(QWidget* context, QDialog* sheet);
    // "Add to study plan" for a material; true once the plan was created.
    virtual bool learningAddToPlan(QWidget* context, ProviderContainer& container, const LearningMaterialData& material);
    // The sync page's "Pair a device" form, filled with a discovered device's code and address;
    // none when cancelled.
    virtual std::optional<SyncPairRequest> syncPairDevice(QWidget* context, const QString& machineCode,
                                                          const QString& address);
    // The pairing QR code of this device's server, until closed.
    virtual void syncPairQr(QWidget* context, const SyncPairQrContent& content);
    // "WebDAV devices": a peer machine code, trimmed, in the displayed form or with 16 letters and
    // digits; none when cancelled.
    virtual std::optional<QString> webDavMachineCode(QWidget* context, const QString& initial);
    // How to fill in the WebDAV fields; returns once it is closed.
    virtual void webDavHelp(QWidget* context, ProviderContainer& container);
};

// The dialogs of the program; tests override it with scripted answers.
extern const Provider<std::shared_ptr<Dialogs>> dialogsProvider;

} // namespace zp
