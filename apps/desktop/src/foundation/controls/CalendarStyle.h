#pragma once

#include "apps/desktop/src/foundation/AsyncValue.h"
#include "apps/desktop/src/foundation/theme/AppTheme.h"
#include "apps/desktop/src/foundation/controls/ShellStyle.h"

#include <QWidget>

class QLabel;
class QVBoxLayout;

namespace zp {

// The density numbers of the theme the widget sits in (comfortable without a theme).
const DensityMetrics& calendarMetricsOf(const QWidget* context);

// One line of text in a theme colour; when elided it may shrink and ends in "…".
class CalendarText : public QWidget {
    Q_OBJECT
public:
    CalendarText(const QString& key, TokenRole colour, QWidget* parent);
    void setText(const QString& text);
    QString text() const { return text_; }
    void setColour(TokenRole colour);
    TokenRole colour() const { return colour_; }
    void setAlignment(Qt::Alignment alignment);
    void setElided(bool elided);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QString text_;
    TokenRole colour_;
    Qt::Alignment alignment_ = Qt::AlignLeft | Qt::AlignVCenter;
    bool elided_ = false;
};

// A calendar text in the interface face at a size in logical pixels.
CalendarText* calendarLabel(const QString& key, TokenRole colour, double size, QWidget* parent,
                            int weight = QFont::Normal);

// A wrapped paragraph that asks its layout for as many lines as its width needs.
class CalendarNote : public ShellLabel {
    Q_OBJECT
public:
    CalendarNote(const QString& key, double size, QWidget* parent);
    void setNote(const QString& text);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void fit();
};

// Drops the owner's rebuilt part and puts a new empty one in its place, returning the new
// part's column (no margins, no spacing).
QVBoxLayout* replaceContent(QWidget*& content, QVBoxLayout* host, QWidget* owner);

// The text of a failed value; empty when it did not fail.
template <class T> QString errorTextOf(const AsyncValue<T>& value) {
    return value.hasError() ? value.errorText() : QString();
}

// A wrapped, selectable line for a read error's own text.
QLabel* selectableErrorLabel(const QString& key, QWidget* parent);

// The legend strip under the grid: a 1 px top rule in lineSoft.
class CalendarLegend : public QWidget {
    Q_OBJECT
public:
    explicit CalendarLegend(QWidget* parent);

protected:
    void paintEvent(QPaintEvent*) override;
};

} // namespace zp
