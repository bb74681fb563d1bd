/*
 * Paints a rounded, bordered text button and handles its hover, focus and Return key, while
 * QAbstractButton supplies the pressed state and the clicked signal. Hover and enabled state feed
 * into paintEvent, which picks fill, border and text colours from the current theme on each paint.
 * Two helpers serve the callers: one lines buttons up in a row, the other ties a click to a
 * guarded action.
 */
#include "apps/desktop/src/foundation/controls/OutlineButton.h"

#include "apps/desktop/src/foundation/GuardedAction.h"
#include "apps/desktop/src/foundation/theme/ThemeTokens.h"
#include "apps/desktop/src/foundation/controls/ShellStyle.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>

namespace zp {

namespace {
constexpr int kPadX = 12;
constexpr int kPadY = 6;
constexpr double kRadius = 6;
} // namespace

OutlineButton::OutlineButton(const QString& key, const QString& text, QWidget* parent) : QAbstractButton(parent) {
    setObjectName(key);
    setText(text);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
}

// Used both for measuring in sizeHint and for drawing in paintEvent, so the text fits the size
// that was asked for.
QFont OutlineButton::labelFont() const { return shellFont(this, ShellFace::ui, 13, QFont::Medium); }

QSize OutlineButton::sizeHint() const {
    const QFontMetrics fm(labelFont());
    // The padding counts on both sides: text 60 wide and 16 high gives 60 + 24 by 16 + 12, so 84
    // by 28.
    return {fm.horizontalAdvance(text()) + 2 * kPadX, fm.height() + 2 * kPadY};
}

void OutlineButton::changeEvent(QEvent* event) {
    // A disabled button is skipped by Tab.
    if (event->type() == QEvent::EnabledChange) setFocusPolicy(isEnabled() ? Qt::StrongFocus : Qt::NoFocus);
    QAbstractButton::changeEvent(event);
}

void OutlineButton::enterEvent(QEnterEvent* event) {
    hovered_ = true;
    update();
    QAbstractButton::enterEvent(event);
}

void OutlineButton::leaveEvent(QEvent* event) {
    hovered_ = false;
    update();
    QAbstractButton::leaveEvent(event);
}

void OutlineButton::keyPressEvent(QKeyEvent* event) {
    // QAbstractButton clicks on Space but not on Return or Enter, so these are added here.
    // Auto-repeat is left out so that holding the key down clicks once.
    if (!event->isAutoRepeat() && (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)) {
        click();
        return;
    }
    QAbstractButton::keyPressEvent(event);
}

void OutlineButton::paintEvent(QPaintEvent*) {
    const ThemeTokens& t = ThemeTokens::of(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Half a pixel of inset puts the centre of a 1-pixel pen in the middle of the edge pixels,
    // which keeps the border sharp and inside the widget.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath path;
    path.addRoundedRect(box, kRadius, kRadius);
    const bool on = isEnabled();
    // The fill comes before the border and the text so that it covers neither.
    if (on && (hovered_ || isDown())) p.fillPath(path, t.selectedFill);
    const bool focused = on && hasFocus();
    p.setPen(QPen(focused ? t.ink : (on ? t.lineStrong : t.line), focused ? 1.5 : 1.0));
    p.drawPath(path);
    p.setFont(labelFont());
    p.setPen(on ? t.ink : t.faint);
    p.drawText(rect(), Qt::AlignCenter | Qt::TextSingleLine, text());
}

// The layout is returned without a parent; the caller has to add it to a widget or another layout,
// which then owns it. The stretch at the end takes up the spare width.
QHBoxLayout* buttonLine(std::initializer_list<QWidget*> buttons) {
    auto* line = new QHBoxLayout;
    line->setSpacing(8);
    for (auto* b : buttons) line->addWidget(b);
    line->addStretch(1);
    return line;
}

// view is the connection's context, so the connection ends when either view or button is destroyed
// and step never runs for a dead view. tag is kept as a bare pointer and read at each press, so it
// must outlive the connection, as a string literal does.
void onGuardedPress(QAbstractButton* button, QWidget* view, const char* tag, std::function<void()> step) {
    QObject::connect(button, &QAbstractButton::clicked, view,
                     [view, tag, step = std::move(step)] { GuardedAction(QString::fromLatin1(tag)).run(view, step); });
}

} // namespace zp
