/*
 * Draws a section title with a one-pixel rule beneath it. One font, from titleFont(), serves both
 * the size hints and the painting, so the reserved height and the drawn position of the rule stay
 * in step.
 */
#include "apps/desktop/src/features/learning/LearningModuleHeader.h"

#include "apps/desktop/src/foundation/theme/AppTheme.h"
#include "apps/desktop/src/foundation/controls/ShellStyle.h"

#include <QPainter>

namespace zp {

namespace {

constexpr int kRuleGap = 6;

} // namespace

LearningModuleHeader::LearningModuleHeader(const QString& title, QWidget* parent) : QWidget(parent), title_(title) {
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void LearningModuleHeader::setTitle(const QString& title) {
    title_ = title;
    updateGeometry();
    update();
}

QFont LearningModuleHeader::titleFont() const {
    const AppTheme* theme = AppTheme::of(this);
    const double size = theme ? theme->text.labelLarge.size : 14;
    return shellFont(this, ShellFace::ui, size, QFont::DemiBold, 1.2);
}

QSize LearningModuleHeader::sizeHint() const {
    const QFontMetrics fm(titleFont());
    // The height must match paintEvent: a font height of 20 gives 20 + 6 + 1 = 27, and the rule is
    // filled at y = 26, the last row.
    return {fm.horizontalAdvance(title_), fm.height() + kRuleGap + 1};
}

// Zero width lets a narrow column squeeze the header below its title's width.
QSize LearningModuleHeader::minimumSizeHint() const { return {0, sizeHint().height()}; }

void LearningModuleHeader::paintEvent(QPaintEvent*) {
    const ThemeTokens& t = ThemeTokens::of(this);
    QPainter p(this);
    const QFont font = titleFont();
    const QFontMetrics fm(font);
    p.setFont(font);
    p.setPen(t.ink);
    p.drawText(QRect(0, 0, width(), fm.height()), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, title_);
    p.fillRect(QRect(0, fm.height() + kRuleGap, width(), 1), t.line);
}

} // namespace zp
