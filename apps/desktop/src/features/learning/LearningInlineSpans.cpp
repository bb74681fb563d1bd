/*
 * Turns marked-up text into styled runs by pairing each scanned run with the style for its kind.
 */
#include "apps/desktop/src/features/learning/LearningInlineSpans.h"

#include "apps/desktop/src/state/learning/LearningMarkdown.h"

namespace zp {

std::vector<LearningInlineSpan> buildLearningInlineSpans(const QString& text, const LearningSpanStyle& base,
                                                         const LearningSpanStyle& code, const LearningSpanStyle& bold) {
    std::vector<LearningInlineSpan> out;
    // The runs are taken by non-const reference so that their texts can be moved out instead of
    // copied.
    for (auto& run : scanLearningInline(text)) {
        const LearningSpanStyle& style =
            run.kind == LearningInlineKind::code ? code : run.kind == LearningInlineKind::bold ? bold : base;
        out.push_back({std::move(run.text), style});
    }
    return out;
}

} // namespace zp
