#pragma once

#include <QBrush>
#include <QWidget>

class QColor;
class QPainter;
class QRectF;

namespace zp {

// A rounded box with a one-pixel border laid on the pixel grid, the frame of lists, cards and
// banners. Leaves the painter antialiased, with that pen and brush.
void drawFramedBox(QPainter& p, const QRectF& box, const QColor& border, const QBrush& fill, qreal radius);

// A widget that draws itself as such a box in the theme's paper and line, at paint time so
// that it follows the theme.
class PaperFrame : public QWidget {
public:
    explicit PaperFrame(qreal radius, QWidget* parent = nullptr) : QWidget(parent), radius_(radius) {}

protected:
    void paintEvent(QPaintEvent*) override;

private:
    qreal radius_;
};

} // namespace zp
