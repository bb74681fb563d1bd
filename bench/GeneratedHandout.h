/*
 * Builds Markdown text by cycling through eight block shapes, with a running number that picks the
 * shape and the words and labels parts, list items and figures. The same target size gives the
 * same text.
 */
#pragma once

// A generated handout of mixed blocks (headings, paragraphs, items, quotes, figures) in one
// section "Everything", for the benchmarks of the handout views.

#include <QString>
#include <QStringList>

namespace zp::bench {

inline QString generatedHandout(qsizetype targetBytes) {
    QString text = QStringLiteral("# Course\n\n## Everything\n\n");
    const QStringList words = {"study", "`code`", "**bold**", "[link](https://example.org/a)", "词语", "练习", "plain"};
    int n = 0;
    // The size is measured once per 200 blocks, because each check encodes the whole text. The
    // result can thus overshoot the target by up to one batch; a target of 25 bytes or less gives
    // the two headings alone.
    while (text.toUtf8().size() < targetBytes) {
        for (int k = 0; k < 200; ++k, ++n) {
            QString sentence;
            // Steps of 3 over 7 words visit each word before one repeats: block 1 takes indices 1,
            // 4, 0, 3, 6, 2, 5, then 1, 4, 0.
            for (int w = 0; w < 10; ++w) sentence += words[(n + w * 3) % words.size()] + QLatin1Char(' ');
            switch (n % 8) {
            case 0: text += QStringLiteral("### Part %1\n\n").arg(n); break;
            case 1:
            case 2: text += sentence + QStringLiteral("\n\n"); break;
            case 3: text += QStringLiteral("- ") + sentence + QStringLiteral("\n- second item\n\n"); break;
            case 4: text += QStringLiteral("%1. ").arg(n) + sentence + QStringLiteral("\n\n"); break;
            case 5: text += QStringLiteral("> ") + sentence + QStringLiteral("\n\n"); break;
            case 6: text += sentence + QStringLiteral("\n") + sentence + QStringLiteral("\n\n"); break;
            case 7: text += QStringLiteral("![figure](img/%1.png)\n\n").arg(n); break;
            }
        }
    }
    return text;
}

} // namespace zp::bench
