/*
 * Draws a flat text button whose look is worked out afresh from the theme, the active flag and the
 * alignment. Size hint and painting both go through currentStyle(), so the measured and drawn text
 * use the same font and padding.
 */
#include "apps/desktop/src/features/learning/LearningTextButton.h"

#include "apps/desktop/src/foundation/theme/AppTheme.h"
#include "apps/desktop/src/foundation/controls/ShellStyle.h"

#include <QPainter>
#include <QPainterPath>

namespace zp {

LearningTextButtonStyle learningTextButtonStyle(const QWidget* context, bool active, Qt::Alignment alignment) {
    const ThemeTokens& t = ThemeTokens::of(context);
    LearningTextButtonStyle s;
    s.text = active ? t.ink : t.ink2;
    s.disabledText = t.faint;
    s.background = active ? t.selectedFill : QColor(Qt::transparent);
    s.font = shellFont(context, ShellFace::ui, 13, active ? QFont::DemiBold : QFont::Medium);
    s.alignment = alignment;
    return s;
}

LearningTextButton::LearningTextButton(const QString& text, QWidget* parent) : QAbstractButton(parent) {
    setText(text);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
}

void LearningTextButton::setActive(bool active) {
    if (active_ == active) return;
    active_ = active;
    // Active text is semibold and therefore usually wider, so the layout must ask for the size
    // again; update() alone would only repaint.
    updateGeometry();
    update();
}

void LearningTextButton::setContentAlignment(Qt::Alignment alignment) {
    alignment_ = alignment;
    update();
}

// The hint adds the padding that paintEvent() takes off again: text 40 px wide gives a width of
// 60.
QSize LearningTextButton::sizeHint() const {
    const LearningTextButtonStyle s = currentStyle();
    const QFontMetrics fm(s.font);
    return QSize(fm.horizontalAdvance(text()), fm.height()).grownBy(s.padding);
}

void LearningTextButton::paintEvent(QPaintEvent*) {
    const LearningTextButtonStyle s = currentStyle();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // An inactive button has a transparent background, so the fill is skipped and the parent shows
    // through.
    if (s.background.alpha() > 0) {
        QPainterPath path;
        path.addRoundedRect(QRectF(rect()), s.radius, s.radius);
        p.fillPath(path, s.background);
    }
    p.setFont(s.font);
    p.setPen(isEnabled() ? s.text : s.disabledText);
    p.drawText(rect().marginsRemoved(s.padding), static_cast<int>(s.alignment) | Qt::TextSingleLine, text());
}

} // namespace zp
