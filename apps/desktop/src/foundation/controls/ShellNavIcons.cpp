/*
 * Paints navigation icons as vector strokes in a single colour, so they scale to the box they are
 * given. One switch picks the shape, and every shape uses the same grid and starts with the same
 * round-capped pen and no fill. Painter changes are saved on entry and restored at the end, so the
 * caller's pen, brush and transform survive.
 */
#include "apps/desktop/src/foundation/controls/ShellNavIcons.h"


#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace zp {

void paintShellNavIcon(QPainter& p, const QRectF& box, ShellNavIcon icon, const QColor& colour) {
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    // Drawn on a 24-unit grid, scaled into the box.
    p.translate(box.topLeft());
    // The pen scales with the grid: in a 48-pixel box a unit is 2 pixels, so the 1.8 stroke
    // becomes 3.6 wide. A box that is not square stretches the icon.
    p.scale(box.width() / 24.0, box.height() / 24.0);
    QPen pen(colour, 1.8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);

    // Draws with whatever pen and brush are current, so call it before setting a fill, or the
    // frame itself is filled.
    auto calendarFrame = [&p] {
        p.drawRoundedRect(QRectF(3.5, 5, 17, 15.5), 2, 2);
        p.drawLine(QPointF(3.5, 9.5), QPointF(20.5, 9.5));
        p.drawLine(QPointF(8, 3), QPointF(8, 6.5));
        p.drawLine(QPointF(16, 3), QPointF(16, 6.5));
    };

    switch (icon) {
    case ShellNavIcon::calendarToday:
        calendarFrame();
        p.setBrush(colour);
        // The pen is still on, so the marked day comes out 3.5 + 1.8 = 5.3 units wide.
        p.drawRect(QRectF(13.5, 13, 3.5, 3.5));
        break;
    case ShellNavIcon::checklist:
        p.drawPolyline(QPolygonF({QPointF(3.5, 7), QPointF(5.5, 9), QPointF(9, 5.5)}));
        p.drawPolyline(QPolygonF({QPointF(3.5, 15), QPointF(5.5, 17), QPointF(9, 13.5)}));
        p.drawLine(QPointF(12, 7.5), QPointF(20.5, 7.5));
        p.drawLine(QPointF(12, 15.5), QPointF(20.5, 15.5));
        break;
    // Two half loops with arrowheads. The lower one is the upper one turned half a circle around
    // (12, 12): its start (5, 12) becomes (19, 12) and its tip (18, 7) becomes (6, 17). Change
    // both together.
    case ShellNavIcon::repeat: {
        QPainterPath top;
        top.moveTo(5, 12);
        top.lineTo(5, 9);
        top.quadTo(5, 7, 7, 7);
        top.lineTo(18, 7);
        p.drawPath(top);
        p.drawPolyline(QPolygonF({QPointF(15.5, 4.5), QPointF(18, 7), QPointF(15.5, 9.5)}));
        QPainterPath bottom;
        bottom.moveTo(19, 12);
        bottom.lineTo(19, 15);
        bottom.quadTo(19, 17, 17, 17);
        bottom.lineTo(6, 17);
        p.drawPath(bottom);
        p.drawPolyline(QPolygonF({QPointF(8.5, 14.5), QPointF(6, 17), QPointF(8.5, 19.5)}));
        break;
    }
    case ShellNavIcon::architecture:
        // A compass standing on a ruler.
        p.drawEllipse(QPointF(12, 5), 1.6, 1.6);
        p.drawLine(QPointF(11.2, 6.5), QPointF(6, 18));
        p.drawLine(QPointF(12.8, 6.5), QPointF(18, 18));
        // Qt counts arcs in sixteenths of a degree, anticlockwise from three o'clock, so this runs
        // from 200 to 340 degrees, through the bottom of the ellipse.
        p.drawArc(QRectF(6, 8, 12, 10), 200 * 16, 140 * 16);
        p.drawLine(QPointF(3.5, 20.5), QPointF(20.5, 20.5));
        break;
    case ShellNavIcon::flag:
        p.drawLine(QPointF(6, 3.5), QPointF(6, 21));
        // The point at (15.5, 9) cuts the notch into the flag's free end.
        p.drawPolygon(QPolygonF({QPointF(6, 4.5), QPointF(18.5, 4.5), QPointF(15.5, 9), QPointF(18.5, 13.5), QPointF(6, 13.5)}));
        break;
    case ShellNavIcon::folder: {
        QPainterPath path;
        path.moveTo(3.5, 7);
        path.quadTo(3.5, 5, 5.5, 5);
        path.lineTo(9.5, 5);
        path.lineTo(11.5, 7.5);
        path.lineTo(18.5, 7.5);
        path.quadTo(20.5, 7.5, 20.5, 9.5);
        path.lineTo(20.5, 17.5);
        path.quadTo(20.5, 19.5, 18.5, 19.5);
        path.lineTo(5.5, 19.5);
        path.quadTo(3.5, 19.5, 3.5, 17.5);
        path.closeSubpath();
        p.drawPath(path);
        break;
    }
    case ShellNavIcon::school:
        p.drawPolygon(QPolygonF({QPointF(12, 4.5), QPointF(22, 9.5), QPointF(12, 14.5), QPointF(2, 9.5)}));
        // The open ends at (6, 11.5) and (18, 11.5) lie exactly on the board's lower edges, as
        // does the tassel's start at (21, 10). Moving the board means moving these too.
        p.drawPolyline(QPolygonF({QPointF(6, 11.5), QPointF(6, 16), QPointF(12, 19), QPointF(18, 16), QPointF(18, 11.5)}));
        p.drawLine(QPointF(21, 10), QPointF(21, 15.5));
        break;
    case ShellNavIcon::calendarMonth:
        calendarFrame();
        // Without the outline the dots keep their radius of 1; the pen would add 0.9 to it. They
        // sit at x 8, 12 and 16 on rows y 13 and 17.
        p.setPen(Qt::NoPen);
        p.setBrush(colour);
        for (int row = 0; row < 2; ++row)
            for (int col = 0; col < 3; ++col) p.drawEllipse(QPointF(8 + col * 4, 13 + row * 4), 1, 1);
        break;
    case ShellNavIcon::selfImprovement:
        // A seated figure.
        p.drawEllipse(QPointF(12, 5.5), 2.2, 2.2);
        p.drawLine(QPointF(12, 8.5), QPointF(12, 14));
        p.drawPolyline(QPolygonF({QPointF(6, 10), QPointF(12, 11.5), QPointF(18, 10)}));
        p.drawPolyline(QPolygonF({QPointF(4.5, 19.5), QPointF(9, 15.5), QPointF(15, 15.5), QPointF(19.5, 19.5)}));
        p.drawLine(QPointF(7, 19.5), QPointF(17, 19.5));
        break;
    case ShellNavIcon::settings: {
        p.drawEllipse(QPointF(12, 12), 3, 3);
        QPainterPath gear;
        const int teeth = 8;
        // Steps are 22.5 degrees apart, even ones on the outer radius and odd ones on the inner.
        // Each adds a flat edge from a to b, 0.18 radians either side of its angle. That must stay
        // below half a step, about 0.196, or neighbouring flats overlap.
        for (int i = 0; i < teeth * 2; ++i) {
            const double angle = i * M_PI / teeth;
            const double r = (i % 2 == 0) ? 8.8 : 6.8;
            const QPointF a(12 + r * std::cos(angle - 0.18), 12 + r * std::sin(angle - 0.18));
            const QPointF b(12 + r * std::cos(angle + 0.18), 12 + r * std::sin(angle + 0.18));
            if (i == 0) gear.moveTo(a);
            else gear.lineTo(a);
            gear.lineTo(b);
        }
        // Closing the path draws the last flank, from the final inner flat back to the first
        // tooth.
        gear.closeSubpath();
        p.drawPath(gear);
        break;
    }
    case ShellNavIcon::circle:
        p.drawEllipse(QPointF(12, 12), 8, 8);
        break;
    case ShellNavIcon::pencil: {
        QPainterPath body;
        body.moveTo(4, 20);
        body.lineTo(5, 15.5);
        body.lineTo(15.5, 5);
        body.quadTo(17, 3.5, 18.5, 5);
        body.lineTo(19, 5.5);
        body.quadTo(20.5, 7, 19, 8.5);
        body.lineTo(8.5, 19);
        body.closeSubpath();
        p.drawPath(body);
        // Both ends lie on the pencil's long edges, so the band spans the shaft exactly.
        p.drawLine(QPointF(13.5, 7), QPointF(17, 10.5));
        break;
    }
    case ShellNavIcon::checkBox:
        p.drawRoundedRect(QRectF(4, 4, 16, 16), 2.5, 2.5);
        p.drawPolyline(QPolygonF({QPointF(8, 12.2), QPointF(10.8, 15), QPointF(16.2, 9.2)}));
        break;
    }
    // Pairs with the save at the top, so a case must leave by break, not return. A value without a
    // case draws nothing.
    p.restore();
}

} // namespace zp
