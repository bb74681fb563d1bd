/*
 * Gives the goal views their fonts, labels, painted icons, rules and scrolling dialog body. A text
 * role picks size, face and weight in goalFont, and goalLabel adds the colour that goes with it.
 * GoalIconButton tracks the hover and leaves its drawing to paintGoalGlyph, which needs only a
 * painter and the tokens. GoalScrollBody takes its height limit once, at construction, and both of
 * its size hints apply it.
 */
#include "apps/desktop/src/foundation/controls/GoalStyle.h"

#include "apps/desktop/src/foundation/theme/AppTheme.h"

#include <QPainter>
#include <QPainterPath>

namespace zp {

namespace {

// The member pointer lets one function read the size of whichever text style is asked for; a
// widget without an AppTheme gets the fallback.
double sizeOf(const QWidget* context, TextStyle AppTextTheme::*style, double fallback) {
    const AppTheme* theme = AppTheme::of(context);
    return theme ? (theme->text.*style).size : fallback;
}

} // namespace

QFont goalFont(const QWidget* context, GoalText role) {
    switch (role) {
    case GoalText::meta:
    case GoalText::head:
    case GoalText::warning: return shellFont(context, ShellFace::ui, sizeOf(context, &AppTextTheme::labelSmall, 11));
    case GoalText::body: return shellFont(context, ShellFace::ui, sizeOf(context, &AppTextTheme::bodyMedium, 14));
    case GoalText::bodyMedium:
        return shellFont(context, ShellFace::ui, sizeOf(context, &AppTextTheme::bodyMedium, 14), QFont::Medium);
    case GoalText::sectionTitle:
        return shellFont(context, ShellFace::ui, sizeOf(context, &AppTextTheme::titleSmall, 14), QFont::DemiBold);
    case GoalText::heading:
        return shellFont(context, ShellFace::display, sizeOf(context, &AppTextTheme::titleMedium, 16), QFont::DemiBold);
    }
    // Reached only by a value outside the enumeration, since the switch has a case for each role.
    return {};
}

ShellLabel* goalLabel(const QString& key, const QString& text, GoalText role, QWidget* parent) {
    // Ink stays for the roles not named below: body, bodyMedium, sectionTitle and heading.
    TokenRole colour = &ThemeTokens::ink;
    if (role == GoalText::meta) colour = &ThemeTokens::meta;
    if (role == GoalText::head) colour = &ThemeTokens::faint;
    if (role == GoalText::warning) colour = &ThemeTokens::accentInk;
    auto* label = new ShellLabel(text, colour, parent);
    if (!key.isEmpty()) label->setObjectName(key);
    label->setFont(goalFont(parent, role));
    return label;
}

GoalIconButton::GoalIconButton(const QString& key, Glyph glyph, const QString& tooltip, QSize size, QWidget* parent)
    : QAbstractButton(parent), glyph_(glyph), size_(size) {
    setObjectName(key);
    setToolTip(tooltip);
    // The button paints no text, so the tooltip is also what a screen reader announces.
    setAccessibleName(tooltip);
    setFixedSize(size);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
}

void GoalIconButton::enterEvent(QEnterEvent*) {
    hovered_ = true;
    update();
}

void GoalIconButton::leaveEvent(QEvent*) {
    hovered_ = false;
    update();
}

void GoalIconButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    // Keyboard focus gets the same wash as the pointer, so a button reached by Tab stands out too.
    paintGoalGlyph(p, QRectF(rect()), glyph_, hovered_ || hasFocus(), ThemeTokens::of(this));
}

void paintGoalGlyph(QPainter& p, const QRectF& rect, GoalIconButton::Glyph glyph, bool highlighted,
                    const ThemeTokens& t) {
    using Glyph = GoalIconButton::Glyph;
    // Paired with the restore at the end, so the pens, brushes and render hint set here don't leak
    // into the caller's painter.
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    if (highlighted) {
        p.setPen(Qt::NoPen);
        p.setBrush(t.wash2);
        p.drawRoundedRect(rect.adjusted(1, 1, -1, -1), 4, 4);
    }
    const QPointF c = rect.center();
    const double s = 16; // icon size
    // The icon square keeps its 16 pixels whatever the size of rect and sits in its middle: in a
    // 28 x 28 rect it runs from 6 to 22. The glyph coordinates below are offsets from its edges or
    // centre.
    const QRectF box(c.x() - s / 2, c.y() - s / 2, s, s);
    QPen pen(t.ink2, 1.4);
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    switch (glyph) {
    case Glyph::edit: {
        QPainterPath pencil;
        pencil.moveTo(box.left() + 3, box.bottom() - 3);
        pencil.lineTo(box.left() + 3.5, box.bottom() - 6);
        pencil.lineTo(box.right() - 5, box.top() + 2.5);
        pencil.lineTo(box.right() - 2.5, box.top() + 5);
        pencil.lineTo(box.left() + 6, box.bottom() - 3.5);
        pencil.closeSubpath();
        p.drawPath(pencil);
        break;
    }
    case Glyph::remove: {
        p.drawLine(QPointF(box.left() + 2.5, box.top() + 4), QPointF(box.right() - 2.5, box.top() + 4));
        p.drawLine(QPointF(box.left() + 6, box.top() + 2), QPointF(box.right() - 6, box.top() + 2));
        QPainterPath bin;
        // The path stays open at the top, where the lid line already closes the bin.
        bin.moveTo(box.left() + 4, box.top() + 4);
        bin.lineTo(box.left() + 5, box.bottom() - 2);
        bin.lineTo(box.right() - 5, box.bottom() - 2);
        bin.lineTo(box.right() - 4, box.top() + 4);
        p.drawPath(bin);
        break;
    }
    case Glyph::circle: p.drawEllipse(box.adjusted(1.5, 1.5, -1.5, -1.5)); break;
    case Glyph::checkedCircle: {
        // The disc is filled without an outline; then the pen comes back for the tick and the
        // brush goes, or the open tick path would be filled as well.
        p.setPen(Qt::NoPen);
        p.setBrush(t.ink);
        p.drawEllipse(box.adjusted(1, 1, -1, -1));
        QPen tick(t.paper, 1.8);
        tick.setCapStyle(Qt::RoundCap);
        tick.setJoinStyle(Qt::RoundJoin);
        p.setPen(tick);
        p.setBrush(Qt::NoBrush);
        QPainterPath path;
        path.moveTo(box.left() + 4.5, c.y());
        path.lineTo(c.x() - 1, box.bottom() - 5);
        path.lineTo(box.right() - 4, box.top() + 5.5);
        p.drawPath(path);
        break;
    }
    case Glyph::plus:
        p.drawLine(QPointF(c.x(), box.top() + 3), QPointF(c.x(), box.bottom() - 3));
        p.drawLine(QPointF(box.left() + 3, c.y()), QPointF(box.right() - 3, c.y()));
        break;
    case Glyph::split:
        p.drawLine(QPointF(c.x(), box.bottom() - 2), QPointF(c.x(), c.y()));
        p.drawLine(QPointF(c.x(), c.y()), QPointF(box.left() + 3, box.top() + 3));
        p.drawLine(QPointF(c.x(), c.y()), QPointF(box.right() - 3, box.top() + 3));
        break;
    }
    p.restore();
}

} // namespace zp

namespace zp {

GoalRule::GoalRule(QWidget* parent) : QWidget(parent) {
    setFixedHeight(1);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void GoalRule::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), ThemeTokens::of(this).lineSoft);
}

} // namespace zp

#include <QScrollBar>
#include <QVBoxLayout>

namespace zp {

GoalScrollBody::GoalScrollBody(QWidget* context, QWidget* parent) : QScrollArea(parent) {
    // Room for the heading, the actions and the dialog's margins stays outside.
    const QWidget* window = context ? context->window() : nullptr;
    // Keeps 220 pixels of the window free but never goes under 160: a window 900 high gives 680,
    // one 300 high gives 80 and so 160. Without a context 760 stands in for the height, giving
    // 540.
    maxHeight_ = std::max(160, (window ? window->height() : 760) - 220);
    setFrameShape(QFrame::NoFrame);
    // The content follows the viewport's width, which is why the rows can do without a horizontal
    // bar as long as their minimum width fits.
    setWidgetResizable(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* content = new QWidget;
    column_ = new QVBoxLayout(content);
    column_->setContentsMargins(0, 0, 0, 0);
    column_->setSpacing(10);
    setBareScrollContent(this, content);
}

// Relies on the content widget being in place, as widget() is used unchecked.
QSize GoalScrollBody::sizeHint() const {
    const QSize content = widget()->sizeHint();
    // Content over the limit brings a vertical bar, whose width is added so that it takes nothing
    // from the rows. At a limit of 540, content 600 high asks for 540 plus the bar, and content
    // 300 high asks for 300 without one.
    const int bar = content.height() > maxHeight_ ? verticalScrollBar()->sizeHint().width() : 0;
    return {content.width() + bar, std::min(content.height(), maxHeight_)};
}

// The minimum height equals the hinted one, so a layout may narrow the body but does not squeeze
// its height.
QSize GoalScrollBody::minimumSizeHint() const {
    return {widget()->minimumSizeHint().width(), std::min(widget()->sizeHint().height(), maxHeight_)};
}

} // namespace zp
