#pragma once

#include <QColor>
#include <QObject>

#include <chrono>

class QVariantAnimation;
class QWidget;

namespace zp {

// A 0..1 value that moves toward on (1) or off (0) over a fixed time and repaints its widget
// on the way: the hover and focus colour changes of the small controls. With reduced motion
// it jumps.
class Fade : public QObject {
    Q_OBJECT
public:
    Fade(QWidget* widget, std::chrono::milliseconds duration);
    void setOn(bool on);
    bool isOn() const { return on_; }
    double value() const;
    // from at 0, to at 1.
    QColor mix(const QColor& from, const QColor& to) const;

private:
    QWidget* widget_;
    QVariantAnimation* animation_;
    bool on_ = false;
};

} // namespace zp
