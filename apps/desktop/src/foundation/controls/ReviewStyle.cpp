/*
 * Small styled building blocks: labels, a busy bar, a rule line, a fixed-height text field, and
 * the body for a day log. makeDayLogCardBody builds that body's stacked parts, and showDayLogState
 * then decides from the async state which of them are visible. Colours come from the theme found
 * through a widget; the text field reapplies its own on a theme or language change.
 */
#include "apps/desktop/src/foundation/controls/ReviewStyle.h"

#include "apps/desktop/src/foundation/theme/LiveRestyle.h"

#include <QEvent>
#include <QPainter>

namespace zp {

double textSizeOf(const QWidget* context, TextStyle AppTextTheme::*style, double fallback) {
    const AppTheme* theme = AppTheme::of(context);
    return theme ? (theme->text.*style).size : fallback;
}

ShellLabel* reviewLabel(const QString& key, TokenRole colour, double size, QWidget* parent, int weight) {
    auto* label = new ShellLabel(QString(), colour, parent);
    if (!key.isEmpty()) label->setObjectName(key);
    label->setFont(shellFont(parent, ShellFace::ui, size, weight));
    return label;
}

DayLogCardBody makeDayLogCardBody(const QString& keyPrefix, double textSize) {
    DayLogCardBody b{};
    // The body starts without a parent, so whoever receives the struct has to place it in a widget
    // or delete it; the other parts go with it.
    b.body = new QWidget;
    auto* column = new QVBoxLayout(b.body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    b.loading = thinProgressBar(b.body);
    b.error = reviewLabel(keyPrefix + QStringLiteral("-error"), &ThemeTokens::accentInk, textSize, b.body);
    b.error->setWordWrap(true);
    b.noRow = reviewLabel(keyPrefix + QStringLiteral("-no-day-log"), &ThemeTokens::meta, textSize, b.body);
    b.editor = new QWidget(b.body);
    column->addWidget(b.loading);
    column->addWidget(b.error);
    column->addWidget(b.noRow);
    column->addWidget(b.editor);
    b.editLayout = new QVBoxLayout(b.editor);
    b.editLayout->setContentsMargins(0, 0, 0, 0);
    b.editLayout->setSpacing(4);
    return b;
}

// An error wins over a row: the editor hides and the result is null even if a value is held. With
// a previous row during a reload, the editor stays and the bar stays hidden; with loaded data but
// no row, only the "no day log" line shows. The result points at the row behind log rather than a
// copy, so it must not outlive that value.
const DayLogData* showDayLogState(const AsyncValue<std::optional<DayLogData>>& log, QProgressBar* loading,
                                  ShellLabel* error, ShellLabel* noRow, QWidget* editor) {
    const std::optional<DayLogData>* row = nullptr;
    if (log.hasData()) row = &log.value();
    else if (log.isLoading() && log.valueOrPrevious()) row = &*log.valueOrPrevious();
    loading->setVisible(log.isLoading() && !row);
    error->setVisible(log.hasError());
    if (log.hasError()) error->setText(log.errorText());
    const bool haveRow = row && row->has_value() && !log.hasError();
    noRow->setVisible(log.hasData() && !haveRow);
    editor->setVisible(haveRow);
    return haveRow ? &**row : nullptr;
}

QProgressBar* thinProgressBar(QWidget* parent) {
    auto* bar = new QProgressBar(parent);
    // An empty range makes Qt show a busy indicator instead of a percentage.
    bar->setRange(0, 0);
    bar->setTextVisible(false);
    bar->setFixedHeight(3);
    return bar;
}

RuleLine::RuleLine(QWidget* parent) : QWidget(parent) { setFixedHeight(1); }

void RuleLine::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), ThemeTokens::of(this).line);
}

ReviewTextField::ReviewTextField(const QString& key, int lines, QWidget* parent)
    : QPlainTextEdit(parent), lines_(lines) {
    setObjectName(key);
    // Tab moves on to the next widget instead of typing a tab character.
    setTabChangesFocus(true);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    restyle();
    onThemeOrLanguageChange(this, [this] { restyle(); });
}

void ReviewTextField::setTextKeepingCursor(const QString& text) {
    if (toPlainText() != text) setPlainText(text);
}

// With a line spacing of 17, three lines and a frame of 1, the height is 17 * 3 + 2 + 12 = 65.
QSize ReviewTextField::sizeHint() const {
    const int line = fontMetrics().lineSpacing();
    return {240, line * lines_ + 2 * frameWidth() + 12};
}


void ReviewTextField::restyle() {
    const ThemeTokens& t = ThemeTokens::of(this);
    QPalette pal = palette();
    pal.setColor(QPalette::Base, t.card);
    pal.setColor(QPalette::Text, t.ink);
    pal.setColor(QPalette::PlaceholderText, t.faint);
    if (pal != palette()) setPalette(pal);
    // The font has to be set before the height, because sizeHint measures the current font.
    setFont(shellFont(this, ShellFace::ui, textSizeOf(this, &AppTextTheme::bodyMedium, 14)));
    setFixedHeight(sizeHint().height());
}

} // namespace zp
