#pragma once

#include "apps/desktop/src/features/calendar/CalendarMonthModel.h"
#include "apps/desktop/src/foundation/theme/DensityMetrics.h"
#include "apps/desktop/src/foundation/controls/ShellStyle.h"

#include <QAbstractButton>
#include <QWidget>

#include <optional>

class QGridLayout;
class QVBoxLayout;

namespace zp {

// What the page hands the month grid.
struct CalendarMonthInput {
    std::string month; // "YYYY-MM"
    std::vector<CalendarDaySummary> days;
    std::string today;
    DateCaptions festivals;
    DateCaptions contacts;
};

// The box of one day cell: wash and border, painted.
class CalendarCellBox : public QWidget {
    Q_OBJECT
public:
    CalendarCellBox(std::optional<TokenRole> wash, std::optional<TokenRole> border, QWidget* parent);
    std::optional<TokenRole> wash() const { return wash_; }
    std::optional<TokenRole> border() const { return border_; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    std::optional<TokenRole> wash_;
    std::optional<TokenRole> border_;
};

// One tappable day ("day-<date>"); every cell picks its date, also other-month and future ones.
class CalendarDayCell : public QAbstractButton {
    Q_OBJECT
public:
    CalendarDayCell(const CalendarCellState& state, const DensityMetrics& metrics, QWidget* parent);
    const CalendarCellState& state() const { return state_; }
    TokenRole numberColour() const { return numberColour_; }

protected:
    void paintEvent(QPaintEvent*) override {}
    void resizeEvent(QResizeEvent* event) override;

private:
    // The number and today's tag shrink together to fit the cell, never grow.
    void fitNumberLine();

    CalendarCellState state_;
    TokenRole numberColour_;
    double numberSize_;
    int numberWeight_;
    QWidget* number_ = nullptr;
    QWidget* tag_ = nullptr;
};

// The month grid: title, tally, weekday header, 42 day cells and the legend. It keeps no
// state of its own beyond what it was last given and writes nothing.
class CalendarMonthView : public QWidget {
    Q_OBJECT
public:
    explicit CalendarMonthView(QWidget* parent = nullptr);
    void setMonth(CalendarMonthInput input);

Q_SIGNALS:
    void dayPicked(const QString& date);

protected:
    void changeEvent(QEvent* event) override;

private:
    void rebuild();

    CalendarMonthInput input_;
    QWidget* content_ = nullptr;
    QVBoxLayout* column_;
};

} // namespace zp
