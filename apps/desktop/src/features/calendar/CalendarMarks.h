#pragma once

#include "apps/desktop/src/foundation/controls/ShellStyle.h"

#include <QWidget>

namespace zp {

// A painted mark of the calendar (spine bar, gap line, legend box): a fixed-size child, so
// that it can be found by name and its colour asked for.
class CalendarMark : public QWidget {
    Q_OBJECT
public:
    enum class Style { filled, outlined };
    CalendarMark(const QString& key, QSize size, TokenRole colour, double radius, QWidget* parent,
                 Style style = Style::filled);
    TokenRole colour() const { return colour_; }
    Style style() const { return style_; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    TokenRole colour_;
    double radius_;
    Style style_;
};

} // namespace zp
