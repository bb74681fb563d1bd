#pragma once

#include <QAbstractButton>

namespace zp {

// A small square header button with a chevron or a short text; surface and foreground follow
// the mouse at once.
class CalendarHeaderButton : public QAbstractButton {
    Q_OBJECT
public:
    enum class Chevron { none, left, right };
    // A tooltip also gives the button its accessible name; an empty one adds neither.
    CalendarHeaderButton(const QString& key, Chevron chevron, QWidget* parent);
    void setLabel(const QString& text, const QString& tooltip);
    bool hovered() const { return hovered_; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void paintEvent(QPaintEvent*) override;

private:
    Chevron chevron_;
    bool hovered_ = false;
};

} // namespace zp
