/*
 * Shows a long list of entries as one widget that lays out, paints and hit-tests its rows itself
 * instead of using a child widget for each. setCards() turns the entries into Row objects, reusing
 * old ones by id so that their text measurements survive. place() adds up the row heights into
 * tops_, and painting, hit tests and rectangles all read positions from there, so it must run
 * before tops_ is used. Mouse, keyboard and long press find a row and its part, then emit a signal
 * with the card's id; they do not change the card.
 */
#include "apps/desktop/src/phone/MobileCardList.h"

#include "apps/desktop/src/foundation/theme/AppTheme.h"
#include "apps/desktop/src/foundation/theme/ThemeTokens.h"
#include "apps/desktop/src/foundation/controls/ShellStyle.h"

#include <QAccessible>
#include <QContextMenuEvent>
#include <QFontMetricsF>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QResizeEvent>
#include <QScrollArea>
#include <QStaticText>
#include <QTextLayout>
#include <QToolTip>

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <optional>
#include <utility>

namespace zp {

namespace {

constexpr int kCardSpacing = 8;
constexpr int kButtonSize = 36;
constexpr int kMarkSize = 18;
constexpr int kLineGap = 2;
constexpr int kBarHeight = 6;

} // namespace

// The faces of the cards at one text scale, as mobile_ui::font makes them for labels. Made once
// per scale and kept: measurements are cached by the font's address.
struct MobileCardList::Fonts {
    QFont title, meta, heading, note;
};

namespace {

// The entries are never removed, and each set of fonts sits behind its own pointer, so a returned
// reference stays good while the map grows. The caches keyed by font address depend on this.
const MobileCardList::Fonts& fontsAt(double scale) {
    static std::map<double, std::unique_ptr<MobileCardList::Fonts>> made;
    std::unique_ptr<MobileCardList::Fonts>& fonts = made[scale];
    if (!fonts)
        fonts.reset(new MobileCardList::Fonts{fontOf(sansFamilies(), 14 * scale), fontOf(sansFamilies(), 11 * scale),
                                              fontOf(sansFamilies(), 16 * scale, QFont::DemiBold),
                                              fontOf(sansFamilies(), 12 * scale)});
    return *fonts;
}

int lineSpacingOf(const QFont& font) {
    // Keyed by address, not by the font's value: pass only fonts that live as long as the program,
    // such as those from fontsAt(). A temporary could leave its number behind for another font at
    // the same address.
    static std::unordered_map<const QFont*, int> spacing;
    auto it = spacing.find(&font);
    if (it == spacing.end()) it = spacing.emplace(&font, QFontMetrics(font).lineSpacing()).first;
    return it->second;
}

// Insets of one entry: left, top, right, bottom, and the gap beside the lead and trailing button.
struct Insets {
    int left, top, right, bottom, gap;
};

Insets insetsOf(const MobileCard& c) {
    switch (c.kind) {
    case MobileCard::Kind::card:
        // Cards with a check circle have tighter insets because the 36 px button box already
        // leaves space around the circle drawn in it.
        return c.lead == MobileCard::Lead::open || c.lead == MobileCard::Lead::done ? Insets{10, 8, 6, 8, 6}
                                                                                    : Insets{14, 12, 14, 12, 10};
    case MobileCard::Kind::row: return {0, 4, 0, 4, 10};
    case MobileCard::Kind::heading: return {0, 8, 0, 0, 0};
    case MobileCard::Kind::note: return {0, 0, 0, 0, 0};
    }
    return {0, 0, 0, 0, 0};
}

bool hasCheck(const MobileCard& c) { return c.lead == MobileCard::Lead::open || c.lead == MobileCard::Lead::done; }

int leadWidth(const MobileCard& c) {
    if (hasCheck(c)) return kButtonSize;
    if (c.lead == MobileCard::Lead::star || c.lead == MobileCard::Lead::download) return kMarkSize;
    return 0;
}

// The gap is added only when there is a lead. A card with a check starts its text at 10 + 36 + 6 =
// 52, one without a lead at 14.
int textLeft(const MobileCard& c) {
    const Insets in = insetsOf(c);
    const int lead = leadWidth(c);
    return in.left + (lead ? lead + in.gap : 0);
}

// Measuring and painting both take the width from here, so that lines wrap where the height
// expects them to. A card with a check and a more button at width 358 has 358 - 52 - (6 + 36) - 6
// = 258 left. A very narrow list still gives 1, never zero or less.
int textWidthOf(const MobileCard& c, int width) {
    const Insets in = insetsOf(c);
    return std::max(1, width - textLeft(c) - (c.more ? in.gap + kButtonSize : 0) - in.right);
}

// The advance of text as the sum of its characters' advances, each measured once per font;
// none for text whose shaping joins or reorders characters, or that holds a line break.
std::optional<double> summedAdvance(const QString& text, const QFont& font) {
    // One table per font address, shared by all texts in that font, so a character costs a font
    // measurement only the first time it is met. As with the line spacing, the font must outlive
    // the table.
    static std::unordered_map<const QFont*, std::unordered_map<char16_t, double>> tables;
    auto& table = tables[&font];
    const QFontMetricsF metrics(font);
    double sum = 0;
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        // Latin, Greek, Cyrillic and the CJK blocks: one glyph per character, left to right.
        const bool simple = (u >= 0x20 && u < 0x0300) || (u >= 0x0370 && u < 0x0530) || (u >= 0x2000 && u < 0x2070) ||
                            (u >= 0x3000 && u < 0xA000) || (u >= 0xFF00 && u < 0xFFF0);
        // One character outside these ranges gives up the sum for the whole text, and the caller
        // then shapes it. A line feed lies below 0x20 and so ends here too.
        if (!simple) return std::nullopt;
        auto it = table.find(u);
        if (it == table.end()) it = table.emplace(u, metrics.horizontalAdvance(c)).first;
        sum += it->second;
    }
    return sum;
}

// Plain text in at most maxLines lines, the last cut with an ellipsis. Measured once per text:
// a text clearly shorter or longer than the line is known from its characters' advances, and
// only one near the line's end is shaped; the few wrapped texts keep their last widths.
class ClampedText {
public:
    // Only the font's address is kept; the font is not copied and must outlive this object.
    ClampedText(const QFont& font, int maxLines) : font_(&font), maxLines_(maxLines) {}

    const QString& text() const { return text_; }
    // True when the text changed.
    bool set(const QString& text) {
        // An unchanged text keeps its measurements. Otherwise everything derived from the old text
        // is dropped together, since a leftover advance or line count would be applied to the new
        // one.
        if (text == text_ && measured()) return false;
        text_ = text;
        line_.reset();
        summed_ = -1;
        advance_ = -1;
        cache_.clear();
        return true;
    }
    // Negative values stand for not yet known. An empty text needs no measuring and counts as
    // measured from the start.
    bool measured() const { return text_.isEmpty() || summed_ >= 0 || advance_ >= 0; }
    int height(int width) const { return text_.isEmpty() ? 0 : lineCount(width) * lineSpacingOf(*font_); }
    // The painter must already carry this text's font: the single line and the shortened last line
    // are drawn with the painter's font, not with font_.
    void paint(QPainter& p, QPoint at, int width) const { layOut(width, &p, at); }

private:
    // Goes from cheap to costly: the summed advances first, then the shaped advance, and a real
    // layout only for text known to be wider than the line. Both advances are independent of the
    // width, so a resize does not measure them again.
    int lineCount(int width) const {
        if (!measured()) {
            const auto sum = summedAdvance(text_, *font_);
            // When no sum is possible, summed_ becomes 0 only as a filler; advance_ is set on the
            // next line, so the estimate below is skipped.
            summed_ = sum ? *sum : 0;
            if (!sum) advance_ = exactAdvance();
        }
        if (advance_ < 0) {
            // Kerning moves a line by a few percent at most.
            if (summed_ * 1.05 + 2 < width) return 1;
            // The shortcut holds only for a limit of two lines. With a limit of three, a text that
            // wraps may take two or three, and only a layout can tell.
            if (summed_ > width * 1.05 + 2 && maxLines_ == 2) return 2;
            advance_ = exactAdvance();
        }
        if (advance_ <= width) return 1;
        if (const auto kept = cache_.find(width)) return *kept;
        const int lines = layOut(width, nullptr, {});
        cache_.keep(width, lines);
        return lines;
    }
    int exactAdvance() const {
        // A text with a line feed reports the largest int, so it does not pass as a single line
        // however short it is, and goes on to the layout.
        return text_.contains(QLatin1Char('\n')) ? std::numeric_limits<int>::max()
                                                  : QFontMetrics(*font_).horizontalAdvance(text_);
    }
    // Lays the text out in the width; paints it when a painter is given. Answers the line count.
    int layOut(int width, QPainter* p, QPoint at) const {
        const QFontMetrics fm(*font_);
        if (text_.isEmpty()) return 1;
        // lineCount() may call back into this method, but with a null painter, so this branch is
        // skipped then and the two do not recurse without end.
        if (p && lineCount(width) == 1) {
            // Shaped once and kept: every frame of a list draws the same lines again.
            if (!line_ || line_->text() != text_) {
                line_.emplace(text_);
                line_->setTextFormat(Qt::PlainText);
                line_->setPerformanceHint(QStaticText::AggressiveCaching);
            }
            // The offset is the difference between the whole-number ascent used for wrapped lines
            // and the fractional one, so that single and wrapped lines share the same baseline
            // rule.
            p->drawStaticText(QPointF(at.x(), at.y() + fm.ascent() - QFontMetricsF(*font_).ascent()), *line_);
            return 1;
        }
        QTextLayout layout(text_, *font_);
        QTextOption option;
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        layout.setTextOption(option);
        layout.beginLayout();
        int count = 0;
        qreal y = 0;
        while (count < maxLines_) {
            QTextLine line = layout.createLine();
            if (!line.isValid()) break;
            line.setLineWidth(width);
            ++count;
            // True on the last permitted line when text is still left after it. If the text ends
            // exactly there, the line is drawn as laid out, without an ellipsis.
            const bool last = count == maxLines_ && line.textStart() + line.textLength() < text_.size();
            if (p) {
                if (last) {
                    // The shortened line is built from all the remaining text, not just this
                    // line's part, so that there is something to cut. simplified() turns line
                    // feeds and runs of spaces into single spaces, which keeps it on one line.
                    const QString rest = text_.mid(line.textStart()).simplified();
                    // This call takes the baseline, hence the added ascent, while line.draw()
                    // below takes the top left corner.
                    p->drawText(QPointF(at.x(), at.y() + y + fm.ascent()), fm.elidedText(rest, Qt::ElideRight, width));
                } else {
                    line.draw(p, QPointF(at.x(), at.y() + y));
                }
            }
            y += fm.lineSpacing();
        }
        layout.endLayout();
        return std::max(count, 1);
    }

    const QFont* font_;
    int maxLines_;
    QString text_;
    // The measurements are mutable because height() and paint() are const and fill them on first
    // use.
    mutable double summed_ = -1;
    mutable int advance_ = -1;
    // Line counts by width.
    mutable HeightsByWidth<4> cache_;
    mutable std::optional<QStaticText> line_;
};


// The round buttons and marks: an empty or filled check circle, three dots, a star, an arrow.
void paintLead(QPainter& p, MobileCard::Lead lead, const QRectF& box, const ThemeTokens& t) {
    const QPointF c = box.center();
    switch (lead) {
    case MobileCard::Lead::open:
        p.setPen(QPen(t.lineStrong, 1.6));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(c, 10, 10);
        return;
    case MobileCard::Lead::done: {
        p.setPen(Qt::NoPen);
        p.setBrush(t.accentInk);
        p.drawEllipse(c, 11, 11);
        QPen tick(t.card, 2);
        tick.setCapStyle(Qt::RoundCap);
        tick.setJoinStyle(Qt::RoundJoin);
        p.setPen(tick);
        p.setBrush(Qt::NoBrush);
        const QPointF points[] = {c + QPointF(-5, 0.5), c + QPointF(-1.5, 4), c + QPointF(5, -3.5)};
        p.drawPolyline(points, 3);
        return;
    }
    case MobileCard::Lead::star: {
        p.setPen(Qt::NoPen);
        p.setBrush(t.accentLine);
        QPolygonF points;
        // Ten corners, 36 degrees apart, alternate between the outer radius 8.5 and the inner 3.6.
        // The first points straight up, at 0.5 - 8.5 = -8 from the centre; the 0.5 moves the whole
        // star down slightly.
        for (int i = 0; i < 10; ++i) {
            const double r = i % 2 ? 3.6 : 8.5;
            const double a = -M_PI / 2 + i * M_PI / 5;
            points << c + QPointF(r * std::cos(a), 0.5 + r * std::sin(a));
        }
        p.drawPolygon(points);
        return;
    }
    case MobileCard::Lead::download: {
        QPen pen(t.accentLine);
        pen.setWidthF(1.8);
        pen.setCapStyle(Qt::RoundCap);
        p.setPen(pen);
        p.setBrush(Qt::NoBrush);
        // The arrow is drawn in the coordinates of an 18 px square whose top left corner is o, the
        // same size as kMarkSize.
        const QPointF o = c - QPointF(9, 9);
        p.drawLine(o + QPointF(9, 3), o + QPointF(9, 12));
        p.drawPolyline(QPolygonF({o + QPointF(5, 8.5), o + QPointF(9, 12.5), o + QPointF(13, 8.5)}));
        p.drawLine(o + QPointF(4, 15.5), o + QPointF(14, 15.5));
        return;
    }
    case MobileCard::Lead::none: return;
    }
}

void paintMore(QPainter& p, const QRectF& box, const ThemeTokens& t) {
    p.setPen(Qt::NoPen);
    p.setBrush(t.meta);
    for (int i = -1; i <= 1; ++i) p.drawEllipse(box.center() + QPointF(0, 5 * i), 1.8, 1.8);
}

} // namespace

// One entry with its card, its measured texts and the height for the last width asked. The rows
// are held by pointer, so a Row keeps its address when the vector grows or the order changes.
struct MobileCardList::Row {
    MobileCard card;
    ClampedText title;
    ClampedText meta;
    ClampedText detail;
    // The width that height was computed for; -1 means there is no valid height.
    int heightWidth = -1;
    int height = 0;

    explicit Row(const Fonts& fonts) : title(fonts.title, 2), meta(fonts.meta, 2), detail(fonts.meta, 2) {}

    void present(MobileCard next, bool force, const Fonts& fonts) {
        // An equal card returns here and keeps its measurements, which makes handing in the same
        // cards again cheap. After a change of fonts the card is still equal, so force is needed
        // to get past this.
        if (!force && next == card) return;
        card = std::move(next);
        const QFont& titleOf = card.kind == MobileCard::Kind::heading ? fonts.heading
                               : card.kind == MobileCard::Kind::note  ? fonts.note
                                                                      : fonts.title;
        // The texts are replaced rather than only set, because the font and the line limit depend
        // on the card's kind and metaLines, and both are fixed when a ClampedText is made.
        title = ClampedText(titleOf, card.kind == MobileCard::Kind::note ? 3 : 2);
        meta = ClampedText(fonts.meta, std::clamp(card.metaLines, 1, 3));
        detail = ClampedText(fonts.meta, 2);
        title.set(card.title);
        meta.set(card.meta);
        detail.set(card.detail);
        // The kept height belongs to the old card and would otherwise be returned for the new one
        // at the same width.
        heightWidth = -1;
    }
    // paintEvent() steps down through the same parts with the same gaps, so a change to one needs
    // the same change in the other. A progress bar adds 12: a gap of 6 and the bar's own 6.
    int textHeight(int textWidth) const {
        int h = title.height(textWidth);
        if (!card.meta.isEmpty()) h += kLineGap + meta.height(textWidth);
        if (!card.detail.isEmpty()) h += kLineGap + detail.height(textWidth);
        if (card.progress) h += kBarHeight + 6;
        return h;
    }
    int heightAt(int width, std::size_t* measured) {
        if (width == heightWidth) return height;
        // Counted before textHeight() runs, because that call does the measuring. A row adds at
        // most one, however many of its texts are new.
        if (!title.measured() || !meta.measured() || !detail.measured()) ++*measured;
        const Insets in = insetsOf(card);
        // A button sets a minimum height: a card with a check is at least 8 + 36 + 8 = 52 high,
        // even with one short line of text.
        const int lead = hasCheck(card) || card.more ? kButtonSize : leadWidth(card);
        height = in.top + std::max(lead, textHeight(textWidthOf(card, width))) + in.bottom;
        heightWidth = width;
        return height;
    }
};

MobileCardList::MobileCardList(QWidget* parent)
    : PaintedRowList(parent), scale_(textScaleOf(this)), fonts_(&fontsAt(scale_)) {
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    // Tab focus only: a click moves the current row but does not take the keyboard focus.
    setFocusPolicy(Qt::TabFocus);
    longPress_ = new mobile_ui::LongPress(this, [this] {
        // The card held, or for the menu key the keyboard's card.
        const int row = pressRow_ >= 0 ? pressRow_ : currentRow();
        if (acts(row)) Q_EMIT cardLongPressed(QString::fromStdString(rows_[row]->card.id));
    });
    // Filters run last installed first: the row under a context-menu event is known before the
    // long press answers it.
    installEventFilter(this);
}

MobileCardList::~MobileCardList() = default;

// Wraps the vector for the general overload. Every entry is reported as changed, and each card is
// moved out when it is made, so its id has to be read before that.
void MobileCardList::setCards(std::vector<MobileCard> cards, bool force) {
    setCards(
        cards.size(), [&cards](std::size_t i) { return std::string_view(cards[i].id); },
        [](std::size_t) { return true; }, [&cards](std::size_t i) { return std::move(cards[i]); }, force);
}

// Indexes passed to the three functions refer to the new list. For a reused row the card is made
// only if changed() says so or force is set; an edited entry for which changed() answers false
// keeps showing its old card. Rows for new ids are always made.
void MobileCardList::setCards(std::size_t count, const std::function<std::string_view(std::size_t)>& idAt,
                              const std::function<bool(std::size_t)>& changed,
                              const std::function<MobileCard(std::size_t)>& make, bool force) {
    syncScale();
    const int current = currentRow();
    // The id is copied before the rows are touched, since the row index may mean another card
    // afterwards.
    const std::string currentId =
        current >= 0 && static_cast<std::size_t>(current) < rows_.size() ? rows_[current]->card.id : std::string();
    // The same entries in the same order, perhaps with more after them.
    bool sameOrder = count >= rows_.size();
    // With rows a, b, c, a new list a, b, c, d stays on the quick path, while a, c or b, a, c goes
    // to the rebuild. An empty list also takes the quick path, as nothing can differ.
    for (std::size_t i = 0; sameOrder && i < rows_.size(); ++i) sameOrder = rows_[i]->card.id == idAt(i);
    if (sameOrder) {
        // The common cases, one entry edited or a batch read after the last: rows and index stay.
        const std::size_t kept = rows_.size();
        for (std::size_t i = 0; i < kept; ++i)
            if (force || changed(i)) rows_[i]->present(make(i), force, *fonts_);
        rows_.reserve(count);
        for (std::size_t i = kept; i < count; ++i) {
            // The id before the card: make may move it out.
            index_.emplace(std::string(idAt(i)), rows_.size());
            auto row = std::make_unique<Row>(*fonts_);
            row->present(make(i), force, *fonts_);
            rows_.push_back(std::move(row));
        }
    } else {
        std::vector<std::unique_ptr<Row>> old = std::move(rows_);
        std::unordered_map<std::string, std::size_t> oldIndex = std::move(index_);
        rows_.clear();
        index_.clear();
        rows_.reserve(count);
        // Years of done to-dos are tens of thousands of entries: the index grows once.
        index_.reserve(count);
        for (std::size_t i = 0; i < count; ++i) {
            std::string id(idAt(i));
            std::unique_ptr<Row> row;
            // Taking the row leaves a null pointer in old. If the same id comes again in the new
            // list, it finds that null and gets a fresh Row below.
            if (auto it = oldIndex.find(id); it != oldIndex.end()) row = std::move(old[it->second]);
            const bool made = !row;
            if (made) row = std::make_unique<Row>(*fonts_);
            if (made || force || changed(i)) row->present(make(i), force, *fonts_);
            // emplace() does not overwrite, so with a repeated id the lookup keeps leading to the
            // first entry.
            index_.emplace(std::move(id), rows_.size());
            rows_.push_back(std::move(row));
        }
    }
    // The stored index may now point at another card, so a release that follows a press from
    // before the update must not match it.
    pressRow_ = -1;
    if (current >= 0) {
        // The same card where it is still listed, else the card now in its place.
        const auto it = index_.find(currentId);
        // If the card is gone, the index is held within the list: with current 4 and three rows
        // left it becomes 2, and with an empty list -1. A heading or note in that place gives no
        // current row.
        int next = it != index_.end() ? static_cast<int>(it->second) : std::min(current, static_cast<int>(rows_.size()) - 1);
        if (!reachable(next)) next = -1;
        keepCurrentRow(next);
        announceCurrent();
    }
    // place() checks only the width and the row count, so an edited card with the same count would
    // keep old positions without this reset. The totals by width are out of date for the same
    // reason.
    placedWidth_ = -1;
    totals_.clear();
    updateGeometry();
    update();
}

const MobileCardList::Row* MobileCardList::rowOf(const QString& id) const {
    const auto it = index_.find(id.toStdString());
    return it == index_.end() ? nullptr : rows_[it->second].get();
}

// The pointer leads into the row itself, so a later setCards() can change or free what it points
// at. An unknown id gives null.
const MobileCard* MobileCardList::cardOf(const QString& id) const {
    const Row* row = rowOf(id);
    return row ? &row->card : nullptr;
}

QString MobileCardList::accessibleNameOf(const QString& id) const {
    const Row* row = rowOf(id);
    if (!row) return {};
    if (!row->card.accessibleName.isEmpty()) return row->card.accessibleName;
    QStringList parts{row->card.title};
    if (!row->card.meta.isEmpty()) parts << row->card.meta;
    return parts.join(QStringLiteral(", "));
}

QString MobileCardList::idAt(std::size_t row) const {
    return row < rows_.size() ? QString::fromStdString(rows_[row]->card.id) : QString();
}

QString MobileCardList::currentId() const {
    const int current = currentRow();
    return current >= 0 && static_cast<std::size_t>(current) < rows_.size()
               ? QString::fromStdString(rows_[current]->card.id)
               : QString();
}

QString MobileCardList::paintedRowName(int row) const {
    return row < 0 || row >= paintedRowCount() ? QString() : accessibleNameOf(idAt(std::size_t(row)));
}

QRect MobileCardList::paintedRowRect(int row) const {
    if (row < 0 || row >= paintedRowCount()) return {};
    place();
    // The step between two tops includes the spacing under the card, which is taken off here.
    return {0, tops_[row], width(), tops_[row + 1] - tops_[row] - kCardSpacing};
}

int MobileCardList::rowAt(QPoint pos) const { return pos.x() < 0 || pos.x() >= width() ? -1 : rowAtY(pos.y()); }

// Gives 0 when the point is not on the row that was asked about.
int MobileCardList::partAt(int row, QPoint pos) const {
    int at = -1;
    const Part part = partAt(pos, &at);
    return at == row ? static_cast<int>(part) : 0;
}

// Const because measuring and painting call it first, to be sure that no height comes from an old
// text scale. Answers true when the scale changed; a caller that is not itself part of a layout
// request then calls updateGeometry().
bool MobileCardList::syncScale() const {
    const double scale = textScaleOf(this);
    if (scale == scale_) return false;
    scale_ = scale;
    fonts_ = &fontsAt(scale);
    // Forced, because the card is equal to itself and present() would otherwise return early and
    // leave the texts on the old fonts.
    for (const auto& row : rows_) row->present(MobileCard(row->card), true, *fonts_);
    placedWidth_ = -1;
    totals_.clear();
    return true;
}

void MobileCardList::changeEvent(QEvent* event) {
    PaintedRowList::changeEvent(event);
    const QEvent::Type type = event->type();
    // These events can bring a different text scale with them. If the scale is the same, nothing
    // is measured again.
    if ((type == QEvent::ParentChange || type == QEvent::StyleChange || type == QEvent::FontChange) && syncScale()) {
        updateGeometry();
        update();
    }
}

void MobileCardList::showEvent(QShowEvent* event) {
    if (syncScale()) updateGeometry();
    PaintedRowList::showEvent(event);
}

// Decides whether a long press does anything: the row must be a card or row and have at least one
// action of its own. It also turns away indexes outside the list.
bool MobileCardList::acts(int row) const {
    if (!reachable(row)) return false;
    const MobileCard& c = rows_[row]->card;
    return c.tappable || hasCheck(c) || c.more;
}

bool MobileCardList::reachable(int row) const {
    // Cards and rows are what the keyboard and a screen reader go through; headings and notes
    // are read with them.
    if (row < 0 || static_cast<std::size_t>(row) >= rows_.size()) return false;
    const MobileCard::Kind kind = rows_[row]->card.kind;
    return kind == MobileCard::Kind::card || kind == MobileCard::Kind::row;
}

void MobileCardList::setCurrent(int row) {
    keepCurrentRow(row);
    // The press row follows the keyboard, so that a later long press does not act on a card
    // pressed earlier.
    pressRow_ = row;
    announceCurrent();
}

void MobileCardList::announceCurrent() {
    // The list's own name is the current card's too, for readers that only ask the list.
    const QString name = currentRow() >= 0 ? accessibleNameOf(currentId()) : QString();
    // Set only when it differs, so that assistive tools are not told of a change that did not
    // happen.
    if (accessibleName() != name) setAccessibleName(name);
}

// tops_ has one entry more than there are rows, so every row finds its end in the next one.
// Heights of 52 and 60 give 0, 60 and 128, each step including the spacing of 8.
void MobileCardList::place() const {
    syncScale();
    const int w = width();
    if (w == placedWidth_ && tops_.size() == rows_.size() + 1) return;
    tops_.resize(rows_.size() + 1);
    tops_[0] = 0;
    for (std::size_t i = 0; i < rows_.size(); ++i) tops_[i + 1] = tops_[i] + rows_[i]->heightAt(w, &measured_) + kCardSpacing;
    placedWidth_ = w;
}

int MobileCardList::heightForWidth(int width) const {
    syncScale();
    if (rows_.empty()) return 0;
    // Layouts ask at a few widths (with and without the scroll bar) again and again.
    if (const auto kept = totals_.find(width)) return *kept;
    int h = 0;
    for (const auto& row : rows_) h += row->heightAt(width, &measured_) + kCardSpacing;
    // The last card has no spacing below it: heights of 52 and 60 make 52 + 8 + 60 = 120, while
    // the last entry of tops_ is 128.
    h -= kCardSpacing;
    totals_.keep(width, h);
    return h;
}

// Before the widget has a width, 358 is used in its place to work out a height.
QSize MobileCardList::sizeHint() const { return {358, heightForWidth(width() > 0 ? width() : 358)}; }

int MobileCardList::rowAtY(int y) const {
    place();
    if (rows_.empty() || y < 0) return -1;
    // Finds the first top beyond y and steps one back. With tops 0, 60 and 128, y 60 gives row 1;
    // y 55 gives row 0 but lies past its end at 52, so the answer is -1.
    const auto it = std::upper_bound(tops_.begin(), tops_.end(), y);
    const int row = static_cast<int>(it - tops_.begin()) - 1;
    if (row < 0 || static_cast<std::size_t>(row) >= rows_.size()) return -1;
    // The spacing under a card belongs to none.
    return y < tops_[row + 1] - kCardSpacing ? row : -1;
}

MobileCardList::Part MobileCardList::partAt(const QPoint& at, int* row) const {
    *row = rowAtY(at.y());
    // The row may still be set when the point is off to the side, so callers have to look at the
    // part as well.
    if (*row < 0 || at.x() < 0 || at.x() >= width()) return Part::none;
    const MobileCard& c = rows_[*row]->card;
    const Insets in = insetsOf(c);
    const int top = tops_[*row];
    // The whole 36 px box reacts, not only the circle painted in it. checkRect(), moreRect() and
    // paintEvent() use the same boxes, and they need to stay equal.
    if (hasCheck(c) && QRect(in.left, top + in.top, kButtonSize, kButtonSize).contains(at)) return Part::check;
    if (c.more && QRect(width() - in.right - kButtonSize, top + in.top, kButtonSize, kButtonSize).contains(at))
        return Part::more;
    return Part::card;
}

QRect MobileCardList::cardRect(const QString& id) const {
    const auto it = index_.find(id.toStdString());
    if (it == index_.end()) return {};
    place();
    return {0, tops_[it->second], width(), tops_[it->second + 1] - tops_[it->second] - kCardSpacing};
}

QRect MobileCardList::checkRect(const QString& id) const {
    const Row* row = rowOf(id);
    if (!row || !hasCheck(row->card)) return {};
    const QRect card = cardRect(id);
    const Insets in = insetsOf(row->card);
    return {in.left, card.top() + in.top, kButtonSize, kButtonSize};
}

QRect MobileCardList::moreRect(const QString& id) const {
    const Row* row = rowOf(id);
    if (!row || !row->card.more) return {};
    const QRect card = cardRect(id);
    const Insets in = insetsOf(row->card);
    // QRect::right() is the last pixel inside, so the 1 gives the real edge: at width 358 the
    // button starts at 357 + 1 - 6 - 36 = 316.
    return {card.right() + 1 - in.right - kButtonSize, card.top() + in.top, kButtonSize, kButtonSize};
}

void MobileCardList::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    placedWidth_ = -1;
}

void MobileCardList::paintEvent(QPaintEvent* event) {
    if (syncScale()) updateGeometry();
    place();
    const ThemeTokens& t = ThemeTokens::of(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRect area = event->rect();
    const int w = width();
    painted_ = 0;
    // Looks up the first row by position, so the cost of a paint depends on the rows in view and
    // not on the length of the list. One step back includes the row that the area's top edge cuts
    // through.
    auto first = std::upper_bound(tops_.begin(), tops_.end(), area.top());
    for (std::size_t i = first == tops_.begin() ? 0 : static_cast<std::size_t>(first - tops_.begin()) - 1;
         i < rows_.size() && tops_[i] <= area.bottom(); ++i) {
        Row& row = *rows_[i];
        const MobileCard& c = row.card;
        const Insets in = insetsOf(c);
        const int top = tops_[i];
        const int h = row.heightAt(w, &measured_);
        ++painted_;
        if (c.kind == MobileCard::Kind::card)
            mobile_ui::paintKeptBox(p, QPoint(0, top), QSize(w, h), hasCheck(c) ? 10 : 12, QPen(t.line, 1), t.card);
        // The focus mark has two forms: a ring around the check circle where there is one, else an
        // outline of the whole row. The outline is drawn 1.5 px inside so that its stroke is not
        // cut off at the row's edge.
        const bool focused = hasFocus() && static_cast<int>(i) == currentRow();
        const int lead = leadWidth(c);
        if (lead) {
            const int size = hasCheck(c) ? kButtonSize : kMarkSize;
            const QRectF box(in.left, top + in.top, size, size);
            if (focused && hasCheck(c)) {
                p.setPen(QPen(t.accentLine, 1.5));
                p.setBrush(Qt::NoBrush);
                p.drawEllipse(box.center(), 16, 16);
            }
            paintLead(p, c.lead, box, t);
        }
        if (focused && !hasCheck(c)) {
            p.setPen(QPen(t.accentLine, 1.5));
            p.setBrush(Qt::NoBrush);
            p.drawRoundedRect(QRectF(0, top, w, h).adjusted(1.5, 1.5, -1.5, -1.5), 12, 12);
        }
        if (c.more) paintMore(p, QRectF(w - in.right - kButtonSize, top + in.top, kButtonSize, kButtonSize), t);
        const int textX = textLeft(c);
        const int textWidth = textWidthOf(c, w);
        const int textHeight = row.textHeight(textWidth);
        // Beside a button the texts stand centred on it.
        int y = top + in.top + (hasCheck(c) ? std::max(0, (kButtonSize - textHeight) / 2) : 0);
        const QColor titleInk = c.tone == MobileCard::Tone::error ? t.accentInk
                                : c.tone == MobileCard::Tone::meta ? t.meta
                                                                   : t.ink;
        // Has to be the same choice of font as in Row::present(), because the title was measured
        // with that one.
        p.setFont(c.kind == MobileCard::Kind::heading ? fonts_->heading
                  : c.kind == MobileCard::Kind::note  ? fonts_->note
                                                      : fonts_->title);
        p.setPen(titleInk);
        row.title.paint(p, {textX, y}, textWidth);
        y += row.title.height(textWidth);
        p.setFont(fonts_->meta);
        if (!c.meta.isEmpty()) {
            p.setPen(t.meta);
            row.meta.paint(p, {textX, y + kLineGap}, textWidth);
            y += kLineGap + row.meta.height(textWidth);
        }
        if (!c.detail.isEmpty()) {
            p.setPen(t.ink2);
            row.detail.paint(p, {textX, y + kLineGap}, textWidth);
            y += kLineGap + row.detail.height(textWidth);
        }
        if (c.progress) {
            const QRectF bar(textX, y + 6, textWidth, kBarHeight);
            p.setPen(Qt::NoPen);
            p.setBrush(t.sunken);
            p.drawRoundedRect(bar, 3, 3);
            p.setBrush(t.accentLine);
            // The value is held between 0 and 1, so the filled part stays inside the track: 0.25
            // of a 200 px bar fills 50, and 1.3 fills all of it.
            p.drawRoundedRect(QRectF(bar.left(), bar.top(), bar.width() * std::clamp(*c.progress, 0.0, 1.0), kBarHeight),
                              3, 3);
        }
    }
}

bool MobileCardList::event(QEvent* event) {
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        int row = -1;
        const Part part = partAt(help->pos(), &row);
        // The buttons are only painted, so their tips have to be found by position. Anywhere else
        // on the list a tip still showing is hidden.
        if (part == Part::check) QToolTip::showText(help->globalPos(), rows_[row]->card.checkTip, this);
        else if (part == Part::more) QToolTip::showText(help->globalPos(), rows_[row]->card.moreTip, this);
        else QToolTip::hideText();
        return true;
    }
    return QWidget::event(event);
}

// Only notes which row the event is about and lets it travel on; the long press then reads
// pressRow_.
bool MobileCardList::eventFilter(QObject* watched, QEvent* event) {
    if (watched == this && event->type() == QEvent::ContextMenu) {
        auto* menu = static_cast<QContextMenuEvent*>(event);
        int row = -1;
        partAt(menu->pos(), &row);
        // The menu key acts on the keyboard's card.
        pressRow_ = menu->reason() == QContextMenuEvent::Keyboard ? currentRow() : row;
    }
    return QWidget::eventFilter(watched, event);
}

void MobileCardList::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return QWidget::mousePressEvent(event);
    event->accept();
    // The row and the part are both remembered, as the release is compared with them. Pressing a
    // heading or note records it but leaves the current row where it was.
    pressPart_ = partAt(event->position().toPoint(), &pressRow_);
    if (reachable(pressRow_)) {
        keepCurrentRow(pressRow_);
        announceCurrent();
    }
}

void MobileCardList::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return QWidget::mouseReleaseEvent(event);
    event->accept();
    // Taken before any check of the position, so the press is settled even if the release lands
    // elsewhere. Without a tap, as after a long press, nothing is emitted.
    const bool tap = longPress_->takeTap();
    int row = -1;
    const Part part = partAt(event->position().toPoint(), &row);
    // A press and its release on the same part of the same card, like a button's click.
    if (!tap || part == Part::none || row != pressRow_ || part != pressPart_) return;
    const QString id = QString::fromStdString(rows_[row]->card.id);
    if (part == Part::check) Q_EMIT cardCheckRequested(id);
    else if (part == Part::more) Q_EMIT cardMoreRequested(id);
    else if (rows_[row]->card.tappable) Q_EMIT cardTapped(id);
}

void MobileCardList::focusInEvent(QFocusEvent* event) {
    int row = currentRow();
    // When there is no usable current row, the search starts before the first row and so finds the
    // first card or row. If there is none, the list takes focus without a current row.
    if (!reachable(row)) row = nextReachableRow(-1, 1);
    setCurrent(row);
    notifyPaintedRowFocus(this, row);
    update();
    QWidget::focusInEvent(event);
}

void MobileCardList::focusOutEvent(QFocusEvent* event) {
    update();
    QWidget::focusOutEvent(event);
}

void MobileCardList::keyPressEvent(QKeyEvent* event) {
    const int count = static_cast<int>(rows_.size());
    const int current = currentRow();
    // Without a current row the key goes to the base class. Past this check current is used as an
    // index directly, which relies on setCards() keeping it inside the list.
    if (count == 0 || current < 0) return QWidget::keyPressEvent(event);
    const MobileCard& c = rows_[current]->card;
    const QString id = QString::fromStdString(c.id);
    switch (event->key()) {
    case Qt::Key_Up:
    case Qt::Key_Down: {
        // The next card or row; headings and notes are passed over.
        const int next = nextReachableRow(current, event->key() == Qt::Key_Up ? -1 : 1);
        // At either end of the list the key is used up and the current row stays.
        if (next < 0) return;
        setCurrent(next);
        // tops_ is read directly below, so the positions must be up to date first.
        place();
        // The card comes into view inside the enclosing list.
        for (QWidget* w = parentWidget(); w; w = w->parentWidget()) {
            if (auto* area = qobject_cast<QScrollArea*>(w)) {
                const QPoint at = mapTo(area->widget(), QPoint(0, tops_[next]));
                // Asks for the row's middle with half its height plus the spacing as margin. For a
                // row from 60 to 128 that is 94 with 42 on each side, so 52 to 136 comes into
                // view, counted from the list's top.
                area->ensureVisible(0, at.y() + (tops_[next + 1] - tops_[next]) / 2, 0,
                                    (tops_[next + 1] - tops_[next]) / 2 + kCardSpacing);
                // Only the nearest enclosing scroll area is moved.
                break;
            }
        }
        // Told once it is in sight, where assistive tools can find it among the list's items.
        notifyPaintedRowFocus(this, next);
        update();
        return;
    }
    case Qt::Key_Space:
        // A held key sends repeats, which would otherwise switch the check back and forth.
        if (event->isAutoRepeat()) return;
        // Space prefers the check and Enter the tap, so a card that has both can be ticked or
        // opened from the keyboard. With only one of them, both keys do the same.
        if (hasCheck(c)) Q_EMIT cardCheckRequested(id);
        else if (c.tappable) Q_EMIT cardTapped(id);
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (event->isAutoRepeat()) return;
        if (c.tappable) Q_EMIT cardTapped(id);
        else if (hasCheck(c)) Q_EMIT cardCheckRequested(id);
        return;
    default: QWidget::keyPressEvent(event);
    }
}

} // namespace zp
