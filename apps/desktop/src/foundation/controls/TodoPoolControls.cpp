/*
 * Builds the small themed widgets of the pool: a painted button, a heading with its summary, a
 * note box and an error box. The button reads its theme colours at paint time, blended by a fade
 * that mouse enter and leave switch on and off. The labels instead store their colours in a
 * palette or style sheet, so they set them once when built and again from a callback on a theme or
 * language change. Without that callback they would keep the old theme's colours.
 */
#include "apps/desktop/src/foundation/controls/TodoPoolControls.h"

#include "apps/desktop/src/foundation/theme/AppTheme.h"
#include "apps/desktop/src/foundation/theme/LiveRestyle.h"
#include "apps/desktop/src/foundation/theme/ThemeTokens.h"
#include "apps/desktop/src/foundation/controls/Fade.h"

#include <QEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace zp {


PoolButton::PoolButton(const QString& key, const QString& label, bool primary, QWidget* parent)
    : QAbstractButton(parent), primary_(primary), hover_(new Fade(this, std::chrono::milliseconds(200))) {
    setObjectName(key);
    setText(label);
    setAccessibleName(label);
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    setFont(fontOf(sansFamilies(), 12));
}

PoolButton::Colors PoolButton::colors() const {
    const ThemeTokens& t = ThemeTokens::of(this);
    // Disabled is checked first, so a disabled primary button loses its ink fill and ignores the
    // hover blend.
    if (!isEnabled()) return {t.sunken, t.faint, t.lineStrong};
    if (primary_) return {hover_->mix(t.ink, t.ink2), t.paper, t.ink};
    return {hover_->mix(t.card, t.sunken), hover_->mix(t.ink2, t.ink), t.lineStrong};
}

QSize PoolButton::sizeHint() const {
    const QFontMetrics fm(font());
    // Width adds 14 to the text; height adds 6 but stays at 22 or more: a font height of 15 gives
    // 22, one of 18 gives 24.
    return {fm.horizontalAdvance(text()) + 12 + 2, std::max(22, fm.height() + 4 + 2)};
}

void PoolButton::paintEvent(QPaintEvent*) {
    const Colors c = colors();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath box;
    // The half-pixel inset centres the 1-pixel outline on a pixel row, so it stays sharp and is
    // not cut off at the widget's edge.
    box.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 4, 4);
    p.fillPath(box, c.fill);
    p.setPen(QPen(hasFocus() ? ThemeTokens::of(this).ink : c.border, 1));
    p.drawPath(box);
    p.setPen(c.label);
    p.setFont(font());
    p.drawText(rect(), Qt::AlignCenter | Qt::TextSingleLine, text());
}

void PoolButton::enterEvent(QEnterEvent*) { hover_->setOn(true); }
void PoolButton::leaveEvent(QEvent*) { hover_->setOn(false); }

void PoolButton::changeEvent(QEvent* event) {
    if (event->type() == QEvent::EnabledChange) {
        setCursor(isEnabled() ? Qt::PointingHandCursor : Qt::ArrowCursor);
        // Turns the hover off here so the button does not come back highlighted when it is enabled
        // again.
        if (!isEnabled()) hover_->setOn(false);
        update();
    }
    QAbstractButton::changeEvent(event);
}

void setTextColor(QWidget* widget, const QColor& color) {
    QPalette p = widget->palette();
    // Labels draw text with WindowText and buttons with ButtonText, so setting both lets one
    // helper serve either; the other roles keep their values.
    p.setColor(QPalette::WindowText, color);
    p.setColor(QPalette::ButtonText, color);
    widget->setPalette(p);
}

QLabel* faintFieldLabel(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setFont(fontOf(sansFamilies(), 11));
    setTextColor(label, ThemeTokens::of(parent).faint);
    // The palette holds a fixed colour, so it must be looked up again; this time from the label
    // itself, not the parent.
    onThemeOrLanguageChange(label, [label] { setTextColor(label, ThemeTokens::of(label).faint); });
    return label;
}

QFont poolMonoFont() {
    QFont f = monoFont(11.5);
    return f;
}

PoolHead::PoolHead(const QString& title, QWidget* parent) : QWidget(parent) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    heading_ = new QLabel(title, this);
    heading_->setObjectName(QStringLiteral("todo-pool-title"));
    heading_->setFont(fontOf(serifFamilies(), 24, QFont::DemiBold));
    summary_ = new QLabel(this);
    summary_->setObjectName(QStringLiteral("todo-pool-summary"));
    summary_->setFont(poolMonoFont());
    column->addWidget(heading_);
    column->addWidget(summary_);
    // Runs after both labels exist, since restyle writes to both.
    restyle();
    onThemeOrLanguageChange(this, [this] { restyle(); });
}

void PoolHead::restyle() {
    const ThemeTokens& t = ThemeTokens::of(this);
    setTextColor(heading_, t.ink);
    setTextColor(summary_, t.faint);
}

void PoolHead::setTitle(const QString& title) { heading_->setText(title); }

void PoolHead::setSummary(const QString& summary) { summary_->setText(summary); }

PoolNote::PoolNote(const QString& key, const QString& text, QWidget* parent) : QLabel(text, parent) {
    setObjectName(key);
    setWordWrap(true);
    setFont(fontOf(sansFamilies(), 12.5));
    restyle();
    onThemeOrLanguageChange(this, [this] { restyle(); });
}

void PoolNote::restyle() {
    // The key is kept apart: the page clears the object name while the note is hidden.
    const ThemeTokens& t = ThemeTokens::of(this);
    setTextColor(this, t.faint);
    // HexArgb writes colours as #AARRGGBB, so a translucent token keeps its alpha in the style
    // sheet.
    setStyleSheet(QStringLiteral("QLabel { background: %1; border: 1px solid %2; border-radius: 4px; padding: 18px 12px;"
                                 " color: %3; }")
                      .arg(t.card.name(QColor::HexArgb), t.lineSoft.name(QColor::HexArgb), t.faint.name(QColor::HexArgb)));
}

PoolErrorBanner::PoolErrorBanner(const QString& key, QWidget* parent) : QLabel(parent) {
    const QString name = key.isEmpty() ? QStringLiteral("todo-pool-load-error") : key;
    setObjectName(name);
    setWordWrap(true);
    setTextInteractionFlags(Qt::TextSelectableByMouse);
    setFont(fontOf(sansFamilies(), 12.5));
    // The object name must be set by now, as restyle builds its #name selector from it.
    restyle();
    onThemeOrLanguageChange(this, [this] { restyle(); });
}

void PoolErrorBanner::restyle() {
    const ThemeTokens& t = ThemeTokens::of(this);
    setStyleSheet(QStringLiteral("#%1 { background: %2; border: 1px solid %3; border-radius: 4px;"
                                 " padding: 8px 10px; color: %4; }")
                      .arg(objectName(), t.alertFill.name(QColor::HexArgb), t.accentLine.name(QColor::HexArgb),
                           t.accentInk.name(QColor::HexArgb)));
}

} // namespace zp
