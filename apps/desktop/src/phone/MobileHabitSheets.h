#pragma once

#include "apps/desktop/src/phone/MobileSheet.h"
#include "core_data/repositories/ZenPlotRepositories.h"

#include <QPointer>

#include <functional>
#include <optional>

class QAbstractButton;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace zp {

class AppLocalizations;

// Adds or takes away one unit of today's check-in, then marks the habit views stale; a
// failure shows "Check-in failed: …". False after a failure.
bool mobileToggleHabitCheckin(ProviderContainer& container, QWidget* context, const std::string& habitId, bool ticked);
// Whole numbers without decimals, others with exactly two.
QString mobileFormatNumber(double value);
// "Week 3" / "每周 3"; empty without a known unit and times.
QString mobileFrequencyText(const AppLocalizations& l10n, const HabitData& habit);
// The times a unit allows at most: 24 a day, 7 a week, 31 a month.
int mobileFrequencyUpperBound(HabitFrequencyUnit unit);

// Name, note, frequency unit and times of one habit (or of a new one), saved or archived.
class MobileHabitForm : public QWidget {
    Q_OBJECT
public:
    MobileHabitForm(ProviderContainer& container, std::optional<HabitData> habit, bool showBack,
                    std::function<void()> done, QWidget* parent);

    void save();
    void archive();

Q_SIGNALS:
    // A successful archive closes the whole manager.
    void archived();

private:
    void setUnit(std::optional<HabitFrequencyUnit> unit);
    void setSaving(bool saving);
    void setError(const QString& text);

    ProviderContainer& container_;
    std::optional<HabitData> habit_;
    std::function<void()> done_;
    QLineEdit* name_;
    QPlainTextEdit* description_;
    QLineEdit* times_;
    std::optional<HabitFrequencyUnit> unit_;
    std::vector<std::pair<HabitFrequencyUnit, QPushButton*>> unitChips_;
    QLabel* error_;
    std::vector<QPushButton*> buttons_;
};

// Lists the active habits; "Add habit" and "Edit" switch to the form, its back button and a
// save return to the list, an archive closes the sheet.
class MobileHabitManagerSheet : public MobileSheet {
    Q_OBJECT
public:
    MobileHabitManagerSheet(ProviderContainer& container, QWidget* parent);

    void startCreate();
    void startEdit(const HabitData& habit);
    void backToList();

private:
    void rebuild();

    ProviderContainer& container_;
    bool creating_ = false;
    std::optional<HabitData> editing_;
    QPointer<QWidget> page_;
};

// The "Add habit" sheet of the floating button.
void showMobileHabitCreateSheet(ProviderContainer& container, QWidget* context);
// The floating add button for the habits tab (index 1); none for every other tab.
QAbstractButton* mobileHabitsFab(ProviderContainer& container, QWidget* context, int tabIndex);

} // namespace zp
