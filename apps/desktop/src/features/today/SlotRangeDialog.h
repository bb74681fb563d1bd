#pragma once

#include "apps/desktop/src/foundation/controls/ScrimDialog.h"
#include "core_data/stores/ReminderSelection.h"
#include "apps/desktop/src/foundation/dialogs/SlotDialogTypes.h"
#include "core_data/stores/SlotModel.h"

#include <QString>

#include <functional>
#include <optional>

class QLabel;
class QToolButton;

namespace zp {

class DialogButton;
class ReminderCheckboxes;

// A "−", the time as an hour and a minute menu, and a "+": one edge of a range in quarter hours.
class SlotStepperRow : public QWidget {
    Q_OBJECT
public:
    SlotStepperRow(const QString& key, QWidget* parent);
    void setLabel(const QString& label, const QString& decreaseTip, const QString& increaseTip,
                  const QString& hourTip, const QString& minuteTip);
    // Shows the minute (1440 as 24:00, no hour entry marked).
    void setMinute(int minute);

    QToolButton* minus() const { return minus_; }
    QToolButton* plus() const { return plus_; }
    QToolButton* hourButton() const { return hour_; }
    QToolButton* minuteButton() const { return minute_; }

Q_SIGNALS:
    void decrease();
    void increase();
    void set(int minute);

private:
    void pick(QToolButton* button, const QList<int>& values, bool hours);

    int shown_ = 0;
    QLabel* label_;
    QToolButton* minus_;
    QToolButton* plus_;
    QToolButton* hour_;
    QToolButton* minute_;
};

// Asks for a slot's start and end on one date in quarter-hour steps within the user's day
// window and 24:00, optionally with the reminder boxes. A range of no length (24:00–24:00)
// cannot be confirmed.
class SlotRangeDialog : public ScrimDialog {
    Q_OBJECT
public:
    SlotRangeDialog(QWidget* context, const QString& date, int initialStart, std::optional<int> initialEnd = std::nullopt,
                    bool showReminder = true, const DayWindow& window = DayWindow());

    int start() const { return start_; }
    int end() const { return end_; }
    SlotRange range() const { return {start_, end_, reminder_.pc, reminder_.mobile}; }
    bool canConfirm() const { return end_ > start_; }

    void bumpStart(int delta) { setStart(start_ + delta); }
    void bumpEnd(int delta) { setEnd(end_ + delta); }
    void setStart(int minute);
    void setEnd(int minute);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    int clampMinute(int minute) const;
    void keepEndAfterStart();
    void refresh();
    void confirm();

    DayWindow window_;
    int start_;
    int end_;
    ReminderSelection reminder_;
    SlotStepperRow* startRow_;
    SlotStepperRow* endRow_;
    QLabel* total_;
    ReminderCheckboxes* reminderBoxes_ = nullptr;
    DialogButton* confirm_;
};

} // namespace zp
