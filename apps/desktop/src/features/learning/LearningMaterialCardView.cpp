/*
 * Paints a list of learning materials as cards in a single widget and turns clicks and keys on
 * each card's three glyphs into adding to a plan, downloading or marking as a favourite.
 * setCards() stores the cards and relayout() measures them into tops_; painting, hit testing and
 * key lookup all derive their rectangles from those offsets, so tops_ must be rebuilt whenever
 * cards or fonts change. Section counts and plan progress are read from the container when first
 * asked for, cached by id, and dropped by a listener when they change. Mouse and keyboard both end
 * in press(), which works on a copy of the card.
 */
#include "apps/desktop/src/features/learning/LearningMaterialCardView.h"

#include "apps/desktop/src/foundation/GuardedAction.h"
#include "apps/desktop/src/foundation/l10n/L10nScope.h"
#include "apps/desktop/src/state/learning/LearningDownloads.h"
#include "apps/desktop/src/features/learning/LearningListProviders.h"
#include "apps/desktop/src/features/learning/LearningResourceSection.h"
#include "apps/desktop/src/state/LearningProviders.h"
#include "apps/desktop/src/foundation/theme/LiveRestyle.h"
#include "apps/desktop/src/foundation/theme/ThemeTokens.h"
#include "apps/desktop/src/foundation/dialogs/LearningLauncher.h"
#include "apps/desktop/src/foundation/controls/ShellStyle.h"

#include <QCoreApplication>
#include <QFontMetrics>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QToolTip>

#include <algorithm>

namespace zp {

namespace {

constexpr int kCardGap = 12;
constexpr int kPad = 13; // the card's 1-wide border and its 12 of margin
constexpr int kGlyphGap = 12;
constexpr int kChipGap = 8;
constexpr int kChipPadding = 8;
// The order 0 add, 1 download, 2 favorite is shared by kGlyphKeys, glyph() and press(). The prefix
// table in find() names the indices one by one, so a fourth glyph needs an entry there as well.
constexpr int kGlyphs = 3;
constexpr int kMinGlyph = 30;

const QString kItem = QStringLiteral("learning-material-item-");
const QString kTitle = QStringLiteral("learning-material-title-");
const QString kChip = QStringLiteral("learning-category-chip-");
const QString kMeta = QStringLiteral("learning-material-meta-");
const QString kProgress = QStringLiteral("learning-material-progress-");
const QString kInPlan = QStringLiteral("learning-material-in-plan-");
const QString kGlyphKeys[kGlyphs] = {QStringLiteral("learning-material-add-"),
                                     QStringLiteral("learning-material-download-"),
                                     QStringLiteral("learning-material-favorite-")};

// A string of spaces counts as absent, just like an unset one, so a source of "  " leaves the
// download glyph disabled.
bool notBlank(const std::optional<std::string>& s) {
    return s && !QString::fromStdString(*s).trimmed().isEmpty();
}

} // namespace

LearningMaterialCardView::LearningMaterialCardView(ProviderContainer& container, QWidget* parent)
    : PaintedRowList(parent), container_(container) {
    setObjectName(QStringLiteral("learning-material-list"));
    setFocusPolicy(Qt::StrongFocus);
    // The height is fixed to what heightForWidth() answers, the sum of the cards, so a surrounding
    // layout neither stretches nor squeezes them.
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    // Painted from the tokens at paint time; the fonts set the cards' heights.
    onThemeOrLanguageChange(this, [this] { relayout(); });
}

// The current row is kept by index, not by material: with row 5 current and three new cards, row 2
// becomes current. An empty list gives row -1, and then no glyph is current either.
void LearningMaterialCardView::setCards(std::vector<LearningMaterialCard> cards) {
    cards_ = std::move(cards);
    // A remembered press holds an index into the old cards. Were it kept, a release after the swap
    // could fire a glyph on a different material.
    pressed_ = {};
    forgetHover();
    if (currentRow() >= cardCount()) keepCurrentRow(cardCount() - 1);
    if (currentRow() < 0) currentButton_ = -1;
    setCursor(Qt::ArrowCursor);
    relayout();
}

// Must run after a change of cards, fonts or language. The order matters: the cached line heights
// belong to the old fonts, place() needs fresh ones, and updateGeometry() makes the layout ask for
// a height that is read from tops_.
void LearningMaterialCardView::relayout() {
    lineHeights_.clear();
    place();
    updateGeometry();
    update();
}

// Named parts are negative and glyphs count from 0, so any glyph index falls to the default.
// Measuring and painting both take their fonts from here, which keeps the text inside the
// rectangles computed for it.
QFont LearningMaterialCardView::fontFor(int part) const {
    switch (part) {
    case title: return shellFont(this, ShellFace::ui, 15, QFont::DemiBold);
    case chip: return shellFont(this, ShellFace::ui, 11);
    case meta: return shellFont(this, ShellFace::mono, 12);
    case progress: return shellFont(this, ShellFace::ui, 12);
    case inPlan: return shellFont(this, ShellFace::ui, 11.5);
    case card: return font();
    default: return shellFont(this, ShellFace::ui, 18); // a glyph
    }
}

// Heights are cached by part and by whether the text holds a Han character, since such text can
// fall back to a face with a taller line. "Algebra" and "Physics" as titles share one entry, while
// a Chinese title gets its own. The font is not in the key, which is why relayout() clears the
// cache.
int LearningMaterialCardView::lineHeight(int part, const QString& text) const {
    const bool han = std::any_of(text.begin(), text.end(), [](QChar c) { return c.script() == QChar::Script_Han; });
    const auto key = std::make_pair(part, han);
    if (const auto it = lineHeights_.find(key); it != lineHeights_.end()) return it->second;
    const QFontMetrics fm(fontFor(part));
    // As a label measures its text: the line of the faces the text falls back to.
    const int h = text.isEmpty() ? fm.height()
                                 : fm.boundingRect(QRect(0, 0, 100000, 1000), Qt::AlignLeft | Qt::AlignVCenter, text).height();
    lineHeights_[key] = h;
    return h;
}

// Gives the height a part takes up in the card's layout. The progress line has its height even
// while no progress is known, so a card does not jump when the value arrives; that is also why the
// listeners need to repaint but not to lay out again.
int LearningMaterialCardView::partHeight(int c, int part) const {
    const AppLocalizations& l = L10nScope::of(const_cast<LearningMaterialCardView*>(this));
    const LearningMaterialCard& m = cards_[std::size_t(c)];
    switch (part) {
    case title: return lineHeight(title, QString::fromStdString(m.material.title));
    // The chip is its text with a pixel above and below.
    case chip: return m.categoryName ? lineHeight(chip, QString::fromStdString(*m.categoryName)) + 2 : 0;
    // Measured from texts of the same script, so that no count is read for it.
    case meta: return lineHeight(meta, l.learningMaterialMeta(0, 0));
    case progress: return lineHeight(progress, l.learningMaterialProgress(0, 0));
    case inPlan: return lineHeight(inPlan, l.learningInPlan());
    default: return 0;
    }
}

// The chip's padding and the half 'x' a styled label indents its text by.
int LearningMaterialCardView::chipPadding() const {
    // With an 'x' 6 wide this is 8 + 3 = 11 on each side, so a text 40 wide makes a chip 62 wide.
    return kChipPadding + QFontMetrics(fontFor(chip)).horizontalAdvance(QLatin1Char('x')) / 2;
}

int LearningMaterialCardView::metaRowHeight(int c) const { return std::max(partHeight(c, chip), partHeight(c, meta)); }

// The taller of the text column and the glyphs decides. With a title of 20, a chip row of 17 and
// glyphs of 30, the text is 20 + 6 + 17 = 43 and the card 26 + 43 = 69. An active plan with lines
// of 16 and 15 adds 6 + 16 + 2 + 15 = 39, making 108. The gaps of 6 and 2 must match those in
// partRect().
int LearningMaterialCardView::cardHeight(int c) const {
    int text = partHeight(c, title) + 6 + metaRowHeight(c);
    if (cards_[std::size_t(c)].activePlan) text += 6 + partHeight(c, progress) + 2 + partHeight(c, inPlan);
    const QFontMetrics glyphs(fontFor(0));
    return 2 * kPad + std::max(text, std::max(kMinGlyph, glyphs.height() + 5));
}

// Fills tops_ with one entry per card and the total height at the end, without a gap after the
// last card. Cards of 69 and 108 give 0, 81 and 189. This reads the height of every card, so
// nothing in it may depend on section counts or progress, or all of them would be loaded at once.
void LearningMaterialCardView::place() {
    tops_.assign(cards_.size() + 1, 0);
    int y = 0;
    for (int c = 0; c < cardCount(); ++c) {
        tops_[std::size_t(c)] = y;
        y += cardHeight(c) + kCardGap;
    }
    tops_.back() = cards_.empty() ? 0 : y - kCardGap;
}

// The width plays no part because no text wraps: each line is a single one, cut with an ellipsis
// when it is too long.
int LearningMaterialCardView::heightForWidth(int) const { return tops_.empty() ? 0 : tops_.back(); }

QSize LearningMaterialCardView::sizeHint() const { return {400, heightForWidth(400)}; }

QSize LearningMaterialCardView::minimumSizeHint() const { return {0, heightForWidth(0)}; }

// The height is the distance to the next top less the gap, which the last card does not have: from
// tops 0, 81 and 189 the first card is 81 - 0 - 12 = 69 high and the second 189 - 81 = 108. An
// index out of range gives a null rectangle.
QRect LearningMaterialCardView::cardRect(int c) const {
    if (c < 0 || c >= cardCount()) return {};
    return {0, tops_[std::size_t(c)], width(), tops_[std::size_t(c) + 1] - tops_[std::size_t(c)] -
                                                   (c + 1 < cardCount() ? kCardGap : 0)};
}

LearningMaterialCardView::Glyph LearningMaterialCardView::glyph(int c, int g) const {
    const AppLocalizations& l = L10nScope::of(const_cast<LearningMaterialCardView*>(this));
    const LearningMaterialData& m = cards_[std::size_t(c)].material;
    if (g == 0) return {QStringLiteral("+"), l.learningPlanAdd()};
    if (g == 1) {
        // Busy wins over the other states, then a lacking source, then an existing file. A
        // material already downloaded can be fetched again as long as it has a usable source;
        // without one it still shows the tick, but disabled and with the tip about the source.
        const bool busy = downloading(m.id);
        const bool hasSource = notBlank(m.sourceUrl) && isLearningDownloadSource(m.sourceUrl);
        const bool downloaded = notBlank(m.downloadedPath);
        return {busy ? QStringLiteral("…") : downloaded ? QStringLiteral("✓") : QStringLiteral("↓"),
                busy ? l.learningDownloading()
                : !hasSource ? l.learningDownloadNoSource()
                : downloaded ? l.learningDownloaded()
                             : l.learningDownloadHint(),
                hasSource && !busy};
    }
    // Anything other than 1 counts as not favourite, the same test toggleFavorite() uses to choose
    // the new value.
    const bool favorite = m.favorite == 1;
    return {favorite ? QStringLiteral("★") : QStringLiteral("☆"), favorite ? l.learningUnfavorite() : l.learningFavorite(),
            true, favorite};
}

// Walks from the right edge leftwards, because each glyph's width depends on its text and shifts
// those to its left. In a view 400 wide with glyphs of 30, the favourite spans 357 to 387, the
// download 315 to 345 and the add 273 to 303. Here right is exclusive, hence the + 1 on QRect's
// inclusive edge.
QRect LearningMaterialCardView::glyphRect(int c, int g) const {
    const QRect r = cardRect(c);
    const QFontMetrics fm(fontFor(0));
    int right = r.right() + 1 - kPad;
    for (int i = kGlyphs - 1; i >= 0; --i) {
        // Sized as a tool button sizes its text: a space either side and the frame's few pixels.
        const int w = std::max(kMinGlyph, fm.horizontalAdvance(glyph(c, i).text) + 2 * fm.horizontalAdvance(u' ') + 8);
        const int h = std::max(kMinGlyph, fm.height() + 5);
        const QRect rect(right - w, r.top() + kPad, w, h);
        if (i == g) return rect;
        right = rect.left() - kGlyphGap;
    }
    return {};
}

// Gives a null rectangle for a chip without a category and for the two plan lines without an
// active plan; paintEvent() relies on that to skip them.
QRect LearningMaterialCardView::partRect(int c, int part) const {
    if (part >= 0) return glyphRect(c, part);
    const QRect r = cardRect(c);
    if (part == card) return r;
    const LearningMaterialCard& m = cards_[std::size_t(c)];
    const int left = r.left() + kPad;
    // The text column ends a gap before the leftmost glyph: with that glyph at 273 it is 273 - 12
    // - 13 = 248 wide. In a very narrow view it stays at least 1, so the width never turns
    // negative.
    const int width = std::max(1, glyphRect(c, 0).left() - kGlyphGap - left);
    const int titleTop = r.top() + kPad;
    if (part == title) return {left, titleTop, width, partHeight(c, title)};
    const int rowTop = titleTop + partHeight(c, title) + 6;
    const int rowHeight = metaRowHeight(c);
    if (part == chip) {
        if (!m.categoryName) return {};
        // Stretched to the row's height, as the label it replaces was.
        return {left, rowTop, QFontMetrics(fontFor(chip)).horizontalAdvance(partText(c, chip)) + 2 * chipPadding(), rowHeight};
    }
    if (part == meta) {
        const int x = m.categoryName ? partRect(c, chip).right() + 1 + kChipGap : left;
        // Up to the glyphs: measured to its own advance the text could be cut by rounding.
        const int h = partHeight(c, meta);
        // The line keeps its own height and is centred in the row, which may be taller because of
        // the chip: a row of 17 and a line of 13 shift it down by 2.
        return {x, rowTop + (rowHeight - h) / 2, std::max(1, left + width - x), h};
    }
    if (!m.activePlan) return {};
    const int progressTop = rowTop + rowHeight + 6;
    if (part == progress) return {left, progressTop, width, partHeight(c, progress)};
    return {left, progressTop + partHeight(c, progress) + 2, width, partHeight(c, inPlan)};
}

// Reads the count the first time it is asked for, mostly from painting, so cards never scrolled to
// cost no query. While the sections have no data the count is 0; the listener then erases the
// entry and the repaint reads it anew.
int LearningMaterialCardView::sectionCount(const std::string& materialId) const {
    if (const auto it = sectionCounts_.find(materialId); it != sectionCounts_.end()) return it->second;
    auto* self = const_cast<LearningMaterialCardView*>(this);
    // The listener is registered once per id even though the cached count comes and goes;
    // otherwise each refresh would add another. The "s" keeps material ids apart from plan ids,
    // which share the set under "p".
    if (listened_.insert("s" + materialId).second)
        container_.listen(learningSectionsProvider(materialId), self, [self, materialId] {
            self->sectionCounts_.erase(materialId);
            self->update();
        });
    const auto sections = container_.read(learningSectionsProvider(materialId));
    const int count = sections.hasData() ? int(sections.value().size()) : 0;
    sectionCounts_[materialId] = count;
    return count;
}

std::optional<LearningPlanProgress> LearningMaterialCardView::planProgress(const std::string& planId) const {
    if (const auto it = progress_.find(planId); it != progress_.end()) return it->second;
    auto* self = const_cast<LearningMaterialCardView*>(this);
    if (listened_.insert("p" + planId).second)
        container_.listen(learningPlanProgressProvider(planId), self, [self, planId] {
            self->progress_.erase(planId);
            self->update();
        });
    const auto value = container_.read(learningPlanProgressProvider(planId));
    std::optional<LearningPlanProgress> progress;
    if (value.hasData()) progress = value.value();
    // An empty answer is cached too, so a plan without data is not read again on each paint; the
    // listener clears it.
    progress_[planId] = progress;
    return progress;
}

QString LearningMaterialCardView::partText(int c, int part) const {
    if (part >= 0) return glyph(c, part).text;
    const AppLocalizations& l = L10nScope::of(const_cast<LearningMaterialCardView*>(this));
    const LearningMaterialCard& m = cards_[std::size_t(c)];
    switch (part) {
    case title: return QString::fromStdString(m.material.title);
    case chip: return m.categoryName ? QString::fromStdString(*m.categoryName) : QString();
    // The count comes from the cache or the container here, whereas partHeight() measures the same
    // sentence with zeros.
    case meta: return l.learningMaterialMeta(sectionCount(m.material.id), int(m.material.totalMinutes));
    case progress: {
        if (!m.activePlan) return {};
        const auto p = planProgress(m.activePlan->id);
        if (!p) return {};
        // A plan without sections is not finished: 0 of 0 shows the count, 3 of 5 also shows the
        // count, and 5 of 5 shows the done text.
        const bool finished = p->totalSections >= 1 && p->doneSections >= p->totalSections;
        return finished ? l.learningPlanProgressDone()
                        : l.learningMaterialProgress(int(p->doneSections), int(p->totalSections));
    }
    case inPlan: return m.activePlan ? l.learningInPlan() : QString();
    default: return {};
    }
}

// An empty key means the card does not show that part at present. The progress line is keyed by
// its plan's id rather than the material's, and has no key until its progress is known.
QString LearningMaterialCardView::keyOf(int c, int part) const {
    const LearningMaterialCard& m = cards_[std::size_t(c)];
    const QString id = QString::fromStdString(m.material.id);
    if (part >= 0) return kGlyphKeys[part] + id;
    switch (part) {
    case title: return kTitle + id;
    case chip: return m.categoryName ? kChip + id : QString();
    case meta: return kMeta + id;
    case progress:
        return m.activePlan && planProgress(m.activePlan->id) ? kProgress + QString::fromStdString(m.activePlan->id)
                                                             : QString();
    case inPlan: return m.activePlan ? kInPlan + id : QString();
    default: return kItem + id;
    }
}

LearningMaterialCardView::Hit LearningMaterialCardView::find(const QString& key) const {
    // The key's prefix names the part; the rest is a material's id, or a plan's for the progress.
    int part = 99;
    QString id;
    const std::pair<const QString*, int> prefixes[] = {{&kItem, card},         {&kTitle, title},
                                                       {&kChip, chip},         {&kMeta, meta},
                                                       {&kProgress, progress}, {&kInPlan, inPlan},
                                                       {&kGlyphKeys[0], 0},    {&kGlyphKeys[1], 1},
                                                       {&kGlyphKeys[2], 2}};
    // No prefix is the beginning of another, so at most one matches and the loop needs no break.
    for (const auto& [prefix, p] : prefixes)
        if (key.startsWith(*prefix)) {
            part = p;
            id = key.mid(prefix->size());
        }
    if (part == 99 || id.isEmpty()) return {};
    const std::string wanted = id.toStdString();
    for (int c = 0; c < cardCount(); ++c) {
        const LearningMaterialCard& m = cards_[std::size_t(c)];
        const bool match = part == progress ? m.activePlan && m.activePlan->id == wanted : m.material.id == wanted;
        // Comparing with keyOf() rejects a part the card does not show, such as the chip of a
        // material without a category. When two cards hold the same material, the first is found.
        if (match && keyOf(c, part) == key) return {c, part};
    }
    return {};
}

bool LearningMaterialCardView::hasKey(const QString& key) const { return find(key).card >= 0; }

QRect LearningMaterialCardView::rectOf(const QString& key) const {
    const Hit hit = find(key);
    return hit.card < 0 ? QRect() : partRect(hit.card, hit.part);
}

QString LearningMaterialCardView::textOf(const QString& key) const {
    const Hit hit = find(key);
    if (hit.card < 0) return {};
    // The card as a whole has no text of its own and answers with its title.
    return hit.part == card ? partText(hit.card, title) : partText(hit.card, hit.part);
}

QString LearningMaterialCardView::toolTipOf(const QString& key) const {
    const Hit hit = find(key);
    if (hit.card < 0) return {};
    return hit.part >= 0 ? glyph(hit.card, hit.part).toolTip : QString();
}

bool LearningMaterialCardView::isEnabled(const QString& key) const {
    const Hit hit = find(key);
    if (hit.card < 0) return false;
    return hit.part < 0 || glyph(hit.card, hit.part).enabled;
}

QFont LearningMaterialCardView::fontOf(const QString& key) const {
    const Hit hit = find(key);
    return fontFor(hit.card < 0 ? card : hit.part);
}

// Joins the texts the card shows into one name for the row, leaving out the empty ones, so a card
// without category or plan reads as title and meta line.
QString LearningMaterialCardView::paintedRowName(int row) const {
    if (row < 0 || row >= cardCount()) return {};
    QStringList parts;
    for (int part : {int(title), int(chip), int(meta), int(progress), int(inPlan)}) {
        const QString text = partText(row, part);
        if (!text.isEmpty()) parts << text;
    }
    return parts.join(QStringLiteral(" · "));
}

int LearningMaterialCardView::partAt(int row, QPoint pos) const {
    // A glyph is its index + 1; 0 is the card itself.
    for (int g = 0; g < kGlyphs; ++g)
        if (glyphRect(row, g).contains(pos)) return g + 1;
    return 0;
}

void LearningMaterialCardView::paintEvent(QPaintEvent* event) {
    if (cards_.empty()) return;
    const ThemeTokens& t = ThemeTokens::of(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRect area = event->rect();
    // Finds the last card starting at or above the area's top; the total at the end of tops_ is
    // left out of the search. With tops 0 and 81, an area from 90 starts at card 1 and one from
    // 75, in the gap, at card 0. The loop stops at the first card below the area, so the cost
    // follows what is exposed and not the length of the list.
    const int first =
        std::max(0, int(std::upper_bound(tops_.begin(), tops_.end() - 1, area.top()) - tops_.begin()) - 1);
    const QFont glyphFont = fontFor(0);
    for (int c = first; c < cardCount() && tops_[std::size_t(c)] <= area.bottom(); ++c) {
        const LearningMaterialCard& m = cards_[std::size_t(c)];
        const bool hot = hovered().row == c;
        QPainterPath frame;
        // The half-pixel inset centres the 1-wide border on whole pixels; without it antialiasing
        // would smear the line over two.
        frame.addRoundedRect(QRectF(cardRect(c)).adjusted(0.5, 0.5, -0.5, -0.5), 4, 4);
        p.fillPath(frame, hot ? t.sunken : t.card);
        p.strokePath(frame, QPen(hot ? t.lineStrong : t.line, 1));

        const auto line = [&](int part, const QColor& colour) {
            const QRect r = partRect(c, part);
            if (r.isEmpty()) return;
            const QFont font = fontFor(part);
            p.setFont(font);
            p.setPen(colour);
            p.drawText(r, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                       QFontMetrics(font).elidedText(partText(c, part), Qt::ElideRight, r.width()));
        };
        line(title, t.ink);
        if (m.categoryName) {
            const QRect r = partRect(c, chip);
            QPainterPath pill;
            const double radius = std::min(8.0, r.height() / 2.0);
            pill.addRoundedRect(QRectF(r), radius, radius);
            p.fillPath(pill, t.selectedFill);
            p.setFont(fontFor(chip));
            p.setPen(t.ink2);
            // No ellipsis is needed, as the chip is made as wide as its text plus this padding on
            // both sides.
            p.drawText(r.adjusted(chipPadding(), 1, -chipPadding(), -1), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                       partText(c, chip));
        }
        line(meta, t.meta);
        if (m.activePlan) {
            line(progress, t.ink2);
            line(inPlan, t.meta);
        }
        for (int g = 0; g < kGlyphs; ++g) {
            const Glyph gl = glyph(c, g);
            const QRect r = glyphRect(c, g);
            QPainterPath box;
            box.addRoundedRect(QRectF(r), 4, 4);
            // Hover counts glyphs from 1, as partAt() does, while currentButton_ counts them from
            // 0.
            if (gl.enabled && isHovered(c, g + 1)) p.fillPath(box, t.selectedFill);
            if (hasFocus() && currentRow() == c && currentButton_ == g) p.strokePath(box, QPen(t.ink, 1.5));
            p.setFont(glyphFont);
            p.setPen(!gl.enabled ? t.faint : gl.accent ? t.accentInk : t.ink2);
            p.drawText(r, Qt::AlignCenter | Qt::TextSingleLine, gl.text);
        }
    }
}

bool LearningMaterialCardView::event(QEvent* event) {
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        const Hit hit = hitAt(help->pos());
        QString tip;
        // A disabled glyph shows its tip as well, which is how the reader learns that a material
        // has no source to download.
        if (hit.card >= 0 && hit.part >= 0) {
            tip = glyph(hit.card, hit.part).toolTip;
        } else if (hit.card >= 0 && partRect(hit.card, title).contains(help->pos())) {
            // A title cut short shows in full.
            const QString full = partText(hit.card, title);
            if (QFontMetrics(fontFor(title)).horizontalAdvance(full) > partRect(hit.card, title).width()) tip = full;
        }
        if (tip.isEmpty()) QToolTip::hideText();
        else QToolTip::showText(help->globalPos(), tip, this);
        return true;
    }
    return QWidget::event(event);
}

void LearningMaterialCardView::hoverChanged(PaintedHit before, PaintedHit now) {
    // The card under the pointer washes, and so does its glyph.
    PaintedRowList::hoverChanged(before, now);
    const Hit hit = hitOf(now);
    const bool onGlyph = hit.card >= 0 && hit.part >= 0 && glyph(hit.card, hit.part).enabled;
    setCursor(onGlyph ? Qt::PointingHandCursor : Qt::ArrowCursor);
}

void LearningMaterialCardView::mousePressEvent(QMouseEvent* event) {
    // A press with another button clears the remembered hit, so a later left release cannot
    // complete it.
    pressed_ = event->button() == Qt::LeftButton ? hitAt(event->position().toPoint()) : Hit{};
    // Pressing the card's body makes it current but leaves the current glyph as it was, or picks
    // the first if there was none.
    if (pressed_.card >= 0) setCurrent(pressed_.card, pressed_.part >= 0 ? pressed_.part : std::max(0, currentButton_));
    QWidget::mousePressEvent(event);
}

void LearningMaterialCardView::mouseReleaseEvent(QMouseEvent* event) {
    const Hit hit = hitAt(event->position().toPoint());
    // Cleared before the action runs, since the action may replace the cards. It fires only when
    // the release lands on the same glyph of the same card as the press, so dragging off a glyph
    // cancels it.
    const Hit pressed = pressed_;
    pressed_ = {};
    if (event->button() == Qt::LeftButton && hit.card >= 0 && hit.part >= 0 && hit.card == pressed.card &&
        hit.part == pressed.part)
        press(hit.card, hit.part);
    QWidget::mouseReleaseEvent(event);
}

// The glyph is set first so that a repaint caused by the row change already sees it. The explicit
// repaint covers Left and Right, where the row stays the same.
void LearningMaterialCardView::setCurrent(int c, int g) {
    currentButton_ = g;
    // Repaints and announces a card the keyboard moved to; the glyph's ring is drawn anew here.
    setCurrentRow(c);
    repaintRow(c);
}

void LearningMaterialCardView::keyPressEvent(QKeyEvent* event) {
    if (cards_.empty()) return QWidget::keyPressEvent(event);
    // With no glyph chosen yet the index is -1, and is treated as the first glyph.
    const int button = std::clamp(currentButton_, 0, kGlyphs - 1);
    const int current = currentRow();
    switch (event->key()) {
    case Qt::Key_Home: setCurrent(0, button); return;
    case Qt::Key_End: setCurrent(cardCount() - 1, button); return;
    case Qt::Key_Up: setCurrent(std::max(0, current - 1), button); return;
    case Qt::Key_Down: setCurrent(current < 0 ? 0 : std::min(cardCount() - 1, current + 1), button); return;
    case Qt::Key_Left: setCurrent(std::max(0, current), std::max(0, button - 1)); return;
    // The first Right with nothing chosen lands on glyph 0 instead of skipping to 1. Movement
    // stops at both ends and does not wrap.
    case Qt::Key_Right: setCurrent(std::max(0, current), std::min(kGlyphs - 1, currentButton_ < 0 ? 0 : button + 1)); return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
        // Holding the key down must not repeat the action, or a favourite would flip on and off.
        // The event is still consumed.
        if (event->isAutoRepeat() || current < 0) return;
        press(current, button);
        return;
    default: break;
    }
    QWidget::keyPressEvent(event);
}

void LearningMaterialCardView::focusInEvent(QFocusEvent* event) {
    // Focus always finds a card to stand on: the first time it picks the first glyph of the first
    // card, later it announces the card that was current before.
    if (currentRow() < 0 && !cards_.empty()) setCurrent(0, 0);
    else if (currentRow() >= 0) notifyPaintedRowFocus(this, currentRow());
    update();
    QWidget::focusInEvent(event);
}

void LearningMaterialCardView::focusOutEvent(QFocusEvent* event) {
    update();
    QWidget::focusOutEvent(event);
}

void LearningMaterialCardView::press(int c, int g) {
    // Keyboard movement can stop on a disabled glyph, so the check has to be here and not just in
    // the mouse handling.
    if (c < 0 || c >= cardCount() || !glyph(c, g).enabled) return;
    // The action may replace the cards before it returns.
    const LearningMaterialCard chosen = cards_[std::size_t(c)];
    if (g == 0) openDialog(chosen.material);
    else if (g == 1) download(chosen);
    else toggleFavorite(chosen.material);
}

void LearningMaterialCardView::toggleFavorite(const LearningMaterialData& material) {
    GuardedAction action(QStringLiteral("learning.favorite"),
                         [](const AppLocalizations& l, const QString&) { return l.learningOperationFailed(); });
    action.run(this, [&] {
        container_.read(learningRepositoryProvider)->setFavorite(material.id, material.favorite != 1);
        // Invalidated after the write, so that whoever reads the favourites again gets the new
        // state.
        container_.invalidate(learningFavoritesProvider);
    });
}

void LearningMaterialCardView::download(const LearningMaterialCard& card) {
    const std::string id = card.material.id;
    // The id stays in the set while its transfer runs, so a second press on the same material does
    // nothing, while other materials can download alongside it.
    if (!downloading_.insert(id).second) return;
    update();
    QPointer<LearningMaterialCardView> self(this);
    // Both notices are looked up now because finish() runs later; they keep the language in use
    // when the download began.
    const QString done = L10nScope::of(this).learningDownloaded();
    const QString failed = L10nScope::of(this).learningDownloadFailed();
    // Success, a failed transfer and a failed start all end here. The id must leave the set before
    // the repaint, or the glyph would stay busy and the material could not be tried again.
    auto finish = [self, id](const QString& notice) {
        if (!self) return;
        self->downloading_.erase(id);
        learningNotice(self, notice);
        self->update();
    };
    QFuture<QString> transfer;
    if (!runLogged(QStringLiteral("learning.download"), [&] {
            transfer = downloadLearningMaterial(card.categoryName, container_.read(learningHttpClientProvider).get(),
                                                card.material, *container_.read(learningRepositoryProvider),
                                                container_.read(learningDownloadRootProvider));
        })) {
        finish(failed);
        return;
    }
    ProviderContainer* container = &container_;
    // The view may be gone when the transfer ends: the answer then goes nowhere.
    transfer
        .then(qApp,
              [self, container, finish, done](const QString&) {
                  if (!self) return;
                  container->invalidate(learningDownloadedProvider);
                  finish(done);
              })
        .onFailed(qApp, [finish, failed] { finish(failed); });
}

void LearningMaterialCardView::openDialog(const LearningMaterialData& material) {
    // The view may be destroyed while the launcher is at work, so it is checked again before the
    // notice. If the call fails, added stays false and no success is reported.
    QPointer<LearningMaterialCardView> self(this);
    bool added = false;
    runLogged(QStringLiteral("learning.add_plan"), [&] {
        added = container_.read(learningLauncherProvider)->learningAddToPlan(this, container_, material);
    });
    if (self && added) learningNotice(self, L10nScope::of(self).learningAddedToPlan());
}

} // namespace zp
