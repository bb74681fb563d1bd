#pragma once

class QString;
class QWidget;

namespace zp {

// A one-line message at the bottom of its window: ink on paper turned round, so it reads over
// any page. The line is as wide as its whole text while the window has room.
void placeInkLine(QWidget* line, const QString& text);
void paintInkLine(QWidget* line, const QString& text);

} // namespace zp
