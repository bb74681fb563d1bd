#pragma once

#include "apps/desktop/src/foundation/GuardedAction.h"
#include "apps/desktop/src/phone/MobileSheet.h"

#include <QPointer>
#include <QString>

#include <optional>
#include <set>
#include <string>
#include <vector>

class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

namespace zp {

class ProviderContainer;
class ReminderCheckboxes;
class TimeField;

// A new material in one form: category, title, source, its sections and the plan that studies
// it. The writes go in order (category, material, sections, plan); when one fails, what went
// through is kept and the next Save goes on from the failed write, so no second material is made.
class MobileLearningMaterialSheet : public MobileSheet {
    Q_OBJECT
public:
    MobileLearningMaterialSheet(ProviderContainer& container, QWidget* parent);

    // The saved material's title; none unless a save went through.
    const std::optional<QString>& result() const { return result_; }

    void save();
    void addSection();
    void removeSection(int index);

Q_SIGNALS:
    // After a save went through, just before the sheet closes.
    void saved(const QString& title);

private:
    struct DraftRow {
        QWidget* row = nullptr;
        QLineEdit* title = nullptr;
        QLineEdit* minutes = nullptr;
        QPushButton* remove = nullptr;
    };

    void fillDefaultCategory();
    void appendSection(const QString& title);
    void renumberSections();
    void pickStartDay();
    void showStartDay();
    void showReminders();
    void setError(const QString& code);
    void setSaving(bool saving);

    ProviderContainer& container_;
    GuardedAction action_;
    QString lastError_;
    std::optional<QString> result_;
    std::vector<DraftRow> sections_;
    std::set<int> weekdays_;
    std::string startDay_;
    std::optional<int> startMinute_;
    bool notifyPc_ = false;
    bool notifyMobile_ = false;
    bool saving_ = false;
    QString error_;
    // The section list as last written; a changed list is written again.
    std::optional<std::string> writtenSections_;

    QLineEdit* category_ = nullptr;
    QLineEdit* title_ = nullptr;
    QLineEdit* url_ = nullptr;
    QVBoxLayout* sectionRows_ = nullptr;
    QLineEdit* daily_ = nullptr;
    std::vector<QPushButton*> weekdayChips_;
    QPushButton* startDayButton_ = nullptr;
    TimeField* startTime_ = nullptr;
    ReminderCheckboxes* reminders_ = nullptr;
    QLabel* errorLine_ = nullptr;
    QPushButton* save_ = nullptr;
    QPushButton* cancel_ = nullptr;
};

} // namespace zp
