#pragma once

#include "apps/desktop/src/foundation/controls/DialogChrome.h"
#include "apps/desktop/src/foundation/controls/EstMinutes.h"
#include "core_domain/Enums.h"

#include <optional>

class QLineEdit;

namespace zp {

class DialogButton;
class EstUnitPicker;
class LedgerCheckbox;
class PriorityMarkPicker;
class ProviderContainer;

// "Write a todo": puts one to-do into the pool and, while its tick box is on, pulls it into
// a day's plan: onto the typed due date, else the selected day. It writes itself and closes
// only once the to-do is saved.
class QuickTodoDialog : public LedgerDialog {
    Q_OBJECT
public:
    QuickTodoDialog(QWidget* context, ProviderContainer& container);

    void pickDue();
    void setUnit(EstUnit unit);
    void setQuadrant(std::optional<Quadrant> quadrant);
    void setPullToday(bool on);
    void submit();

    bool isClosed() const { return closed_; }
    bool isSaving() const { return saving_; }
    // The day the plan item lands on, as the subtitle names it.
    QString landingDate() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void sync();

    ProviderContainer& container_;
    QLabel* subtitle_;
    QLineEdit* title_;
    QLineEdit* due_;
    QLineEdit* est_;
    EstUnitPicker* unitPicker_;
    PriorityMarkPicker* priority_;
    LedgerCheckbox* pull_;
    DialogError* error_;
    DialogButton* cancel_;
    DialogButton* save_;

    std::optional<Quadrant> quadrant_;
    bool pullToday_ = true;
    bool saving_ = false;
    bool closed_ = false;
    EstUnit unit_ = EstUnit::minute;
};

} // namespace zp
