#pragma once

#include "apps/desktop/src/foundation/AsyncValue.h"
#include "apps/desktop/src/foundation/theme/AppTheme.h"
#include "apps/desktop/src/foundation/controls/ShellStyle.h"
#include "core_db/tables/DayLogTable.h"

#include <QPlainTextEdit>
#include <QProgressBar>
#include <QVBoxLayout>
#include <QWidget>

#include <optional>

namespace zp {

// A size of the theme's text styles, or the fallback without a theme.
double textSizeOf(const QWidget* context, TextStyle AppTextTheme::*style, double fallback);

// A label in a theme colour at a text style's size.
ShellLabel* reviewLabel(const QString& key, TokenRole colour, double size, QWidget* parent,
                        int weight = QFont::Normal);

// The thin bar shown while a day log loads.
QProgressBar* thinProgressBar(QWidget* parent);

// The body both day-log cards share: a loading bar, an error line, the "no day log" line and the
// editor, stacked; keys are the prefix and "-error" / "-no-day-log".
struct DayLogCardBody {
    QWidget* body;
    QProgressBar* loading;
    ShellLabel* error;
    ShellLabel* noRow;
    QWidget* editor;
    QVBoxLayout* editLayout;
};
DayLogCardBody makeDayLogCardBody(const QString& keyPrefix, double textSize);

// Shows the day log's state in those parts (while a reload runs, the previous row stays on
// screen); the row the editor shows, or null.
const DayLogData* showDayLogState(const AsyncValue<std::optional<DayLogData>>& log, QProgressBar* loading,
                                  ShellLabel* error, ShellLabel* noRow, QWidget* editor);

// A one-pixel rule in the theme's line colour.
class RuleLine : public QWidget {
public:
    explicit RuleLine(QWidget* parent);

protected:
    void paintEvent(QPaintEvent*) override;
};

// A text field of a fixed number of lines with a hint, in the theme's card colour.
class ReviewTextField : public QPlainTextEdit {
public:
    ReviewTextField(const QString& key, int lines, QWidget* parent);
    // Replaces the text only when it differs, so the cursor stays where the user left it.
    void setTextKeepingCursor(const QString& text);
    QSize sizeHint() const override;

protected:

private:
    void restyle();
    int lines_;
};

} // namespace zp
