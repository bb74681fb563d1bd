#pragma once

#include <QColor>
#include <QFont>
#include <QLabel>

namespace zp {

// Gives a label of the learning views its key (when not empty), colour and font.
inline QLabel* styleLearningLabel(QLabel* label, const QString& key, const QColor& color, const QFont& font) {
    if (!key.isEmpty()) label->setObjectName(key);
    label->setFont(font);
    QPalette p = label->palette();
    p.setColor(QPalette::WindowText, color);
    label->setPalette(p);
    return label;
}

inline QLabel* learningLabel(const QString& key, const QString& text, const QColor& color, const QFont& font,
                             QWidget* parent) {
    return styleLearningLabel(new QLabel(text, parent), key, color, font);
}

} // namespace zp
