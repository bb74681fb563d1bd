/*
 * Runs one animation between 0 and 1 for a widget and turns its position into a value or a blended
 * colour. setOn picks the target, each step asks the widget to repaint, and the widget's painting
 * then reads value() or mix(). The fade is a child of the widget and is destroyed with it.
 */
#include "apps/desktop/src/foundation/controls/Fade.h"

#include "apps/desktop/src/foundation/controls/ReducedMotion.h"

#include <QVariantAnimation>
#include <QWidget>

namespace zp {

Fade::Fade(QWidget* widget, std::chrono::milliseconds duration)
    : QObject(widget), widget_(widget), animation_(new QVariantAnimation(this)) {
    animation_->setDuration(int(duration.count()));
    animation_->setStartValue(0.0);
    animation_->setEndValue(1.0);
    animation_->setCurrentTime(0);
    connect(animation_, &QVariantAnimation::valueChanged, widget_, [this] { widget_->update(); });
}

void Fade::setOn(bool on) {
    if (on == on_) return;
    on_ = on;
    if (reducedMotion() || !widget_->isVisible()) {
        animation_->stop();
        animation_->setCurrentTime(on ? animation_->duration() : 0);
        widget_->update();
        return;
    }
    animation_->setDirection(on ? QAbstractAnimation::Forward : QAbstractAnimation::Backward);
    // A running animation only changes direction, so switching off at 0.4 goes back from 0.4
    // instead of jumping to 1 first.
    if (animation_->state() != QAbstractAnimation::Running) animation_->start();
}

double Fade::value() const {
    if (animation_->state() != QAbstractAnimation::Running) return on_ ? 1.0 : 0.0;
    return animation_->currentValue().toDouble();
}

QColor Fade::mix(const QColor& from, const QColor& to) const {
    const double t = value();
    // Each channel, alpha included, is blended linearly: from 0.2 to 0.6 at t = 0.25 gives 0.3.
    const auto ch = [t](double a, double b) { return a + (b - a) * t; };
    return QColor::fromRgbF(float(ch(from.redF(), to.redF())), float(ch(from.greenF(), to.greenF())),
                            float(ch(from.blueF(), to.blueF())), float(ch(from.alphaF(), to.alphaF())));
}

} // namespace zp
