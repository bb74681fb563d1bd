#pragma once

#include "apps/desktop/src/foundation/controls/ChipRow.h"
#include "apps/desktop/src/state/controls/DatePickerState.h"
#include "apps/desktop/src/foundation/controls/ScrimDialog.h"

#include <QWidget>

#include <functional>
#include <vector>

class QLabel;

namespace zp {

class DialogButton;
class ProviderContainer;

// One cell of the month grid (key "day-" + date).
class DayCell : public QWidget {
    Q_OBJECT
public:
    explicit DayCell(QWidget* parent);
    void setCell(const QString& date, bool inMonth, bool weekend, bool today, bool selected);
    const QString& date() const { return date_; }
    bool isSelected() const { return selected_; }
    bool isToday() const { return today_; }
    QSize sizeHint() const override { return {44, 38}; }

Q_SIGNALS:
    void tapped(const QString& date);

protected:
    void paintEvent(QPaintEvent*) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QString date_;
    bool inMonth_ = false, weekend_ = false, today_ = false, selected_ = false;
};

// The program's own date picker: quick choices relative to today, a month grid with the
// keyboard (arrows and Enter act once per press, Page Up / Page Down repeat while held), and
// Cancel / OK. Today is read from todayProvider, so the marker and the quick choices move at
// midnight.
class DatePickerSheet : public QWidget {
    Q_OBJECT
public:
    DatePickerSheet(ProviderContainer& container, const QString& initialDate, bool allowNoDeadline,
                    QWidget* parent = nullptr);

    const DatePickerState& state() const { return state_; }
    // The focusable region of the weekday heads and the grid (key "date-picker-grid").
    QWidget* grid() const { return grid_; }
    DayCell* cell(const QString& date) const;

Q_SIGNALS:
    void committed(const DatePick& pick);
    void cancelled();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void refresh();
    void relabel();
    QString today() const;
    std::vector<ChipOption> quickOptions() const;

    ProviderContainer& container_;
    DatePickerState state_;
    QLabel* monthLabel_;
    ChipRow* quick_;
    QWidget* grid_;
    std::vector<QLabel*> heads_;
    std::vector<DayCell*> cells_;
    QWidget* prev_;
    QWidget* next_;
    DialogButton* cancel_;
    DialogButton* ok_;
};

// The sheet as a modal dialog over its window.
class DatePickerDialog : public ScrimDialog {
    Q_OBJECT
public:
    DatePickerDialog(ProviderContainer& container, QWidget* context, const QString& initialDate, bool allowNoDeadline);
    DatePickerSheet* sheet() const { return sheet_; }
    // What the dialog closed with; cancelled until OK or Enter.
    const DatePick& pick() const { return pick_; }

private:
    DatePickerSheet* sheet_;
    DatePick pick_;
};

} // namespace zp
