/*
 * Fades a border in and out over a control as the keyboard focus enters and leaves its node.
 * Application focus changes and rebind both end in syncFocus, which touches the fade only when the
 * answer of resolveFocused differs from shown_. The fade's value then scales the border's opacity
 * in paintEvent.
 */
#include "apps/desktop/src/foundation/controls/FocusRing.h"

#include "apps/desktop/src/foundation/theme/ThemeTokens.h"
#include "apps/desktop/src/foundation/controls/Fade.h"

#include <QApplication>
#include <QEvent>
#include <QPainter>
#include <QPainterPath>

namespace zp {

FocusRing::FocusRing(QWidget* framed, QWidget* focusNode, const QString& ringKey, bool primaryFocusOnly)
    : QWidget(framed), node_(focusNode), primaryOnly_(primaryFocusOnly),
      fade_(new Fade(this, std::chrono::milliseconds(80))) {
    setObjectName(ringKey);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
    setGeometry(framed->rect());
    framed->installEventFilter(this);
    connect(qApp, &QApplication::focusChanged, this, [this] { syncFocus(); });
    shown_ = resolveFocused();
    fade_->setOn(shown_);
    raise();
}

void FocusRing::rebind(QWidget* focusNode, bool primaryFocusOnly) {
    if (focusNode == node_ && primaryFocusOnly == primaryOnly_) return;
    node_ = focusNode;
    primaryOnly_ = primaryFocusOnly;
    syncFocus();
}

bool FocusRing::resolveFocused() const {
    // node_ is a QPointer and turns null when the node is destroyed, so a dead node counts as
    // unfocused.
    if (!node_) return false;
    QWidget* focus = QApplication::focusWidget();
    if (!focus) return false;
    if (primaryOnly_) return focus == node_;
    return focus == node_ || node_->isAncestorOf(focus);
}

void FocusRing::syncFocus() {
    const bool focused = resolveFocused();
    if (focused == shown_) return;
    shown_ = focused;
    fade_->setOn(focused);
}

bool FocusRing::eventFilter(QObject* watched, QEvent* event) {
    if (watched == parent() && event->type() == QEvent::Resize) setGeometry(parentWidget()->rect());
    // Children added later would be stacked above the ring. Returning false below leaves each
    // event to the framed widget.
    if (watched == parent() && event->type() == QEvent::ChildAdded) raise();
    return false;
}

void FocusRing::paintEvent(QPaintEvent*) {
    if (fade_->value() <= 0) return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath ring;
    // Inset by half the 2-pixel pen, so the stroke ends at the widget's edge instead of being
    // clipped.
    ring.addRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 4, 4);
    QColor ink = ThemeTokens::of(this).ink;
    ink.setAlphaF(float(ink.alphaF() * fade_->value()));
    p.setPen(QPen(ink, 2));
    p.drawPath(ring);
}

} // namespace zp
