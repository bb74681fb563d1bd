/*
 * Measures and prepares texts once and hands out the stored layouts from one process-wide table.
 * The table has no lock, so calls must come from one thread. A returned reference should be used
 * before the next layout() or clear(), which may move or drop the entries.
 */
#include "apps/desktop/src/features/goals/GoalTextCache.h"

#include <QFontMetrics>
#include <QHash>

#include <algorithm>

namespace zp {

namespace {

struct Key {
    QString text;
    QString font;
    int width;
    bool operator==(const Key&) const = default;
};

size_t qHash(const Key& k, size_t seed = 0) { return qHashMulti(seed, k.text, k.font, k.width); }

// Enough for every text of a few screens of rows in both languages.
constexpr qsizetype kMaxEntries = 4096;

QHash<Key, GoalTextLayout>& entries() {
    static QHash<Key, GoalTextLayout> cache;
    return cache;
}

} // namespace

const GoalTextLayout& GoalTextCache::layout(const QString& text, const QFont& font, int width) {
    auto& cache = entries();
    // Widths are normalised so that equal layouts share an entry: all negative ones become -1, and
    // 0 becomes 1.
    Key key{text, font.key(), width < 0 ? -1 : std::max(1, width)};
    auto it = cache.find(key);
    if (it != cache.end()) return *it;
    if (cache.size() >= kMaxEntries) cache.clear();

    GoalTextLayout made;
    const QFontMetrics fm(font);
    // Plain text keeps markup typed into a title from being interpreted.
    made.text.setTextFormat(Qt::PlainText);
    made.text.setText(text);
    if (key.width < 0) {
        made.height = fm.height();
        made.boxHeight = fm.height();
    } else {
        // The same measure a wrapped label takes, so rows stand as tall as their labels did.
        const QRect box = fm.boundingRect(QRect(0, 0, key.width, 100000),
                                          Qt::AlignLeft | Qt::AlignVCenter | Qt::TextWordWrap, text);
        // Rounds to whole lines: with a line height of 16, a box of 47 gives (47 + 8) / 16 = 3
        // lines, so height is 48 and boxHeight 47.
        const int lines = std::max(1, (box.height() + fm.height() / 2) / std::max(1, fm.height()));
        made.height = std::max(lines * fm.height(), box.height());
        made.boxHeight = box.height();
        made.text.setTextWidth(key.width);
    }
    // Does the layout work now for this font, so the first paint doesn't have to.
    made.text.prepare(QTransform(), font);
    return *cache.insert(key, std::move(made));
}

void GoalTextCache::clear() { entries().clear(); }

} // namespace zp
