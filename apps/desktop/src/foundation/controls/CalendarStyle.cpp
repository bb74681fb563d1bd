/*
 * Small text and layout helpers for the calendar, which take colours, fonts and density from the
 * theme around a widget. CalendarText paints a single line itself and tells its layout when text
 * or eliding changes its size. CalendarNote wraps instead, and turns the height its width needs
 * into a minimum height after each new text or resize.
 */
#include "apps/desktop/src/foundation/controls/CalendarStyle.h"

#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace zp {

const DensityMetrics& calendarMetricsOf(const QWidget* context) {
    const AppTheme* theme = AppTheme::of(context);
    return metricsOf(theme ? densityOf(*theme) : DensityProfile::comfortable);
}

CalendarText::CalendarText(const QString& key, TokenRole colour, QWidget* parent) : QWidget(parent), colour_(colour) {
    setObjectName(key);
}

void CalendarText::setText(const QString& text) {
    if (text == text_) return;
    text_ = text;
    setAccessibleName(text);
    updateGeometry();
    update();
}

void CalendarText::setColour(TokenRole colour) {
    colour_ = colour;
    update();
}

void CalendarText::setAlignment(Qt::Alignment alignment) {
    alignment_ = alignment;
    update();
}

void CalendarText::setElided(bool elided) {
    elided_ = elided;
    // Ignored makes the layout disregard the hint's width, and minimumSizeHint then answers width
    // 0, so a long text can't push its neighbours aside. The full text stays in text_ and in the
    // accessible name.
    setSizePolicy(elided ? QSizePolicy::Ignored : QSizePolicy::Preferred, QSizePolicy::Fixed);
    updateGeometry();
}

QSize CalendarText::sizeHint() const {
    const QFontMetrics fm(font());
    return {fm.horizontalAdvance(text_) + 1, fm.height()};
}

QSize CalendarText::minimumSizeHint() const {
    return elided_ ? QSize(0, QFontMetrics(font()).height()) : sizeHint();
}

void CalendarText::paintEvent(QPaintEvent*) {
    QPainter p(this);
    // The colour is a pointer to a token member, looked up at each paint, so a repaint after a
    // theme change needs no new setColour.
    p.setPen(ThemeTokens::of(this).*colour_);
    const QString shown = elided_ ? QFontMetrics(font()).elidedText(text_, Qt::ElideRight, width()) : text_;
    p.drawText(rect(), int(alignment_) | Qt::TextSingleLine, shown);
}

CalendarText* calendarLabel(const QString& key, TokenRole colour, double size, QWidget* parent, int weight) {
    auto* label = new CalendarText(key, colour, parent);
    label->setFont(shellFont(parent, ShellFace::ui, size, weight));
    return label;
}

CalendarNote::CalendarNote(const QString& key, double size, QWidget* parent)
    : ShellLabel(QString(), &ThemeTokens::ink2, parent) {
    setObjectName(key);
    setFont(shellFont(parent, ShellFace::ui, size));
    setWordWrap(true);
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
}

void CalendarNote::setNote(const QString& text) {
    setText(text);
    fit();
}

void CalendarNote::resizeEvent(QResizeEvent* event) {
    ShellLabel::resizeEvent(event);
    fit();
}

void CalendarNote::fit() {
    // Width can still be 0 before the first layout, hence the floor of 1. A height is set only
    // when it differs, so the resize it causes settles as soon as the wrapping stays the same.
    const int height = heightForWidth(std::max(1, width()));
    if (minimumHeight() != height) setMinimumHeight(height);
}

QVBoxLayout* replaceContent(QWidget*& content, QVBoxLayout* host, QWidget* owner) {
    // Deletes at once, with all children: pointers into the old part dangle afterwards, and a
    // signal handler of a widget inside it must not call this. A null content is fine on the first
    // call. The new part lands at the end of host.
    delete content;
    content = new QWidget(owner);
    host->addWidget(content);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    return column;
}

QLabel* selectableErrorLabel(const QString& key, QWidget* parent) {
    auto* label = new QLabel(parent);
    label->setObjectName(key);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    label->setWordWrap(true);
    label->setFont(shellFont(parent, ShellFace::ui, 12.5));
    return label;
}

CalendarLegend::CalendarLegend(QWidget* parent) : QWidget(parent) { setObjectName(QStringLiteral("calendar-legend")); }

void CalendarLegend::paintEvent(QPaintEvent*) {
    QPainter p(this);
    // A filled rectangle covers exactly the top row, without the half-pixel placing a stroked line
    // would need.
    p.fillRect(QRect(0, 0, width(), 1), ThemeTokens::of(this).lineSoft);
}

} // namespace zp
