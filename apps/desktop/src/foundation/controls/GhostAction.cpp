/*
 * Implements a small text button whose callback also decides whether it is enabled. setOnTap
 * replaces the callback, the enabled state and the cursor together, so they can't drift apart.
 * sizeHint and paintEvent each pick the font from compact_, and their sizes have to stay equal for
 * the text to fit.
 */
#include "apps/desktop/src/foundation/controls/GhostAction.h"

#include "apps/desktop/src/foundation/controls/ShellStyle.h"

#include <QPainter>

namespace zp {

GhostAction::GhostAction(const QString& key, const QString& label, std::function<void()> onTap, bool compact,
                         QWidget* parent)
    : QAbstractButton(parent), compact_(compact) {
    setObjectName(key);
    setText(label);
    setAttribute(Qt::WA_Hover);
    setFocusPolicy(Qt::TabFocus);
    setAccessibleName(label);
    // Reads onTap_ at click time, so a later setOnTap needs no new connection.
    connect(this, &QAbstractButton::clicked, this, [this] {
        if (onTap_) onTap_();
    });
    setOnTap(std::move(onTap));
}

void GhostAction::setOnTap(std::function<void()> onTap) {
    onTap_ = std::move(onTap);
    setEnabled(static_cast<bool>(onTap_));
    setCursor(onTap_ ? Qt::PointingHandCursor : Qt::ArrowCursor);
}

QSize GhostAction::sizeHint() const {
    const QFont font = shellFont(this, ShellFace::ui, compact_ ? 11.5 : 12.5);
    const QSize text = QFontMetrics(font).size(Qt::TextSingleLine, this->text());
    const int padX = compact_ ? 6 : 10, padY = compact_ ? 2 : 5;
    // Padding on both sides plus 2 for the border: a compact text 40 wide gives 40 + 12 + 2 = 54.
    return {text.width() + 2 * padX + 2, std::max(compact_ ? 22 : 28, text.height() + 2 * padY + 2)};
}

void paintOutlinedBox(QWidget* widget, bool hovered) {
    const ThemeTokens& t = ThemeTokens::of(widget);
    QPainter p(widget);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(t.lineStrong, 1));
    p.setBrush(hovered ? t.sunken : t.card);
    p.drawRoundedRect(QRectF(widget->rect()).adjusted(0.5, 0.5, -0.5, -0.5), 4, 4);
}

void GhostAction::paintEvent(QPaintEvent*) {
    const ThemeTokens& t = ThemeTokens::of(this);
    const bool hovered = isEnabled() && underMouse();
    // Its painter is gone on return, which matters because a widget takes only one active painter
    // at a time.
    paintOutlinedBox(this, hovered);
    QPainter p(this);
    p.setFont(shellFont(this, ShellFace::ui, compact_ ? 11.5 : 12.5));
    p.setPen(!isEnabled() ? t.faint : hovered ? t.ink : t.ink2);
    p.drawText(rect(), Qt::AlignCenter, text());
}

} // namespace zp
