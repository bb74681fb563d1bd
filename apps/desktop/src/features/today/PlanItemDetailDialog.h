#pragma once

#include "apps/desktop/src/foundation/controls/ScrimDialog.h"
#include "core_data/stores/PlanItemDetails.h"
#include "core_data/stores/ReminderSelection.h"
#include "core_data/stores/SlotModel.h"

#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QScrollArea;
class QVBoxLayout;
class QToolButton;

namespace zp {

class AppLocalizations;
class ChipRow;
class DialogButton;
class PriorityMarkPicker;
class ProviderContainer;
class ReminderCheckboxes;
class TimeField;
struct ThemeTokens;

// The words of the text separated by whitespace (any Unicode space).
QSet<QString> noteTokens(const QString& text);
// Cuts the word where it stands alone (with the whitespace before it), else at the very start,
// else its first plain occurrence.
QString removeNoteLabel(const QString& text, const QString& word);
// The word after one blank, trailing whitespace dropped first.
QString appendNoteLabel(const QString& text, const QString& word);
// A tap in a chip group of words: the group's words leave the text and the newly chosen one,
// if any, is appended; other text stays.
QString applyChipTap(const QString& text, const QStringList& words, const QSet<QString>& chosen);

// Edits one plan item: title, content, level, backfill content (locked on a future day),
// start and end in quarter hours within the day window, and reminders; also offers Delete.
// It writes nothing: result() is what the caller saves.
class PlanItemDetailDialog : public ScrimDialog {
    Q_OBJECT
public:
    PlanItemDetailDialog(ProviderContainer& container, QWidget* context, const PlanItemData& item, const QString& today,
                         int fallbackStart, int fallbackEnd,
                         const std::optional<ReminderSelection>& initialReminder = std::nullopt,
                         const DayWindow& window = DayWindow());

    std::optional<PlanItemDetailResult> result() const { return result_; }
    std::optional<int> start() const { return start_; }
    int end() const { return end_; }
    bool future() const { return future_; }
    bool canSave() const { return !start_ || end_ > start_; }

    void bumpStart(int delta);
    void bumpEnd(int delta);
    void startPicked(std::optional<int> value);

private:
    void loadLevelAndTimes(int fallbackStart, int fallbackEnd);
    QLabel* buildHeading(const AppLocalizations& l10n, const ThemeTokens& t);
    QScrollArea* buildScrollBody(const AppLocalizations& l10n, const ThemeTokens& t);
    void buildTextFields(QVBoxLayout* col, QWidget* body, const AppLocalizations& l10n);
    void buildNoteSection(QVBoxLayout* col, QWidget* body, const AppLocalizations& l10n, const ThemeTokens& t);
    void buildTimeSection(QVBoxLayout* col, QWidget* body, const AppLocalizations& l10n, const ThemeTokens& t);
    void buildReminderAndDelete(QVBoxLayout* col, QWidget* body, const AppLocalizations& l10n);
    void buildActions(const AppLocalizations& l10n, QLabel* heading, QScrollArea* scroll);
    void refresh();
    void tapChips(int group, const QSet<QString>& chosen);
    void openTemplate();
    void requestDelete();
    void submit();

    ProviderContainer& container_;
    PlanItemData item_;
    DayWindow window_;
    bool future_;
    std::optional<Quadrant> quadrant_;
    std::optional<int> start_;
    int end_;
    ReminderSelection reminder_;
    bool templateOpen_ = false;
    std::optional<PlanItemDetailResult> result_;

    QLineEdit* title_;
    QPlainTextEdit* content_;
    PriorityMarkPicker* level_;
    QPlainTextEdit* note_;
    QLabel* locked_;
    QWidget* chipGroups_;
    ChipRow* chips_[3];
    DialogButton* template_;
    TimeField* time_;
    QWidget* startRow_;
    QWidget* endRow_;
    QLabel* startValue_;
    QLabel* endValue_;
    QLabel* duration_;
    ReminderCheckboxes* reminderBoxes_;
    DialogButton* save_;
};

} // namespace zp
