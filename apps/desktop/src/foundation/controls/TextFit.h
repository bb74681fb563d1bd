#pragma once

#include <QFont>
#include <QFontMetricsF>
#include <QString>

#include <cmath>

namespace zp {

// Whole pixels that hold the whole text. The integer metrics round the text's width to the
// nearest pixel, so a box made that wide can be short of it and cut the end off.
inline int fullTextWidth(const QFont& font, const QString& text) {
    return static_cast<int>(std::ceil(QFontMetricsF(font).horizontalAdvance(text)));
}

// The text as it fits into width, measured as exactly as fullTextWidth() measures it.
inline QString fittedText(const QFont& font, const QString& text, int width) {
    return QFontMetricsF(font).elidedText(text, Qt::ElideRight, width);
}

} // namespace zp
