#pragma once

#include <QFont>
#include <QStaticText>
#include <QString>

namespace zp {

// One text laid out once for a font and a width: its lines and the height a label of that text
// would take (a wrapped label's height for the width, an unwrapped one's single line).
struct GoalTextLayout {
    QStaticText text;
    int height = 0;
    // The laid-out text's own height, which the label centres in its height.
    int boxHeight = 0;
};

// Laid-out texts shared by the painted goal lists, keyed by text, font and width, so building,
// scrolling and repainting a list never lays a text out twice. Bounded: it starts over when full.
class GoalTextCache {
public:
    // width < 0: one unwrapped line.
    static const GoalTextLayout& layout(const QString& text, const QFont& font, int width);
    static void clear();
};

} // namespace zp
