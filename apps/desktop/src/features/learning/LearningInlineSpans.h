#pragma once

#include <QColor>
#include <QFont>
#include <QString>

#include <vector>

namespace zp {

struct LearningSpanStyle {
    QFont font;
    QColor color;
    QColor background; // invalid: none
    double lineHeight = 1.0;
};

struct LearningInlineSpan {
    QString text;
    LearningSpanStyle style;
};

// The styled runs of one block's text: code and bold in their styles, links and the rest in
// the base style.
std::vector<LearningInlineSpan> buildLearningInlineSpans(const QString& text, const LearningSpanStyle& base,
                                                         const LearningSpanStyle& code, const LearningSpanStyle& bold);

} // namespace zp
