#pragma once

#include <QColor>
#include <QRectF>
#include <QString>

class QPainter;

namespace zp {

enum class ShellNavIcon {
    calendarToday,
    checklist,
    repeat,
    architecture,
    flag,
    folder,
    school,
    calendarMonth,
    selfImprovement,
    settings,
    circle,
    // Not on the rail; drawn in the same strokes for menus.
    pencil,
    checkBox,
};

// Draws the icon as thin strokes inside the box.
void paintShellNavIcon(QPainter& painter, const QRectF& box, ShellNavIcon icon, const QColor& colour);

} // namespace zp
