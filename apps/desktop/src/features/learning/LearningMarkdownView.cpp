/*
 * Shows parsed markdown blocks in one widget and lays out text only near the visible area. At
 * first a block has a rough height from estimated character widths; layOutBlock replaces it with
 * an exact one, and placeFrom then moves the blocks below. settle drives this after showing and
 * scrolling and corrects the scroll position, so the text being read stays in place while heights
 * above it change. paintEvent lays out whatever it is about to draw, so estimates are never
 * painted. Resizing, theme changes and arriving images mark work as stale, and it is redone when a
 * block is next needed.
 */
#include "apps/desktop/src/features/learning/LearningMarkdownView.h"

#include "apps/desktop/src/foundation/l10n/L10nScope.h"
#include "apps/desktop/src/foundation/theme/AppTheme.h"
#include "apps/desktop/src/features/learning/LearningInlineSpans.h"
#include "apps/desktop/src/foundation/controls/ShellStyle.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QEvent>
#include <QFontMetricsF>
#include <QPaintEvent>
#include <QScrollBar>
#include <QPainter>
#include <QTextLayout>

#include <cmath>
#include <algorithm>
#include <array>
#include <deque>
#include <map>
#include <optional>

namespace zp {

namespace {

// Marker box and gap add up to the indent, 20 + 6 = 26, so list text lines up with paragraph text
// unless a wide marker pushes it further.
constexpr int kIndent = 26;
constexpr int kMarkerBox = 20;
constexpr int kMarkerGap = 6;
constexpr int kItemGap = 6;

// The values index the cache in cachedStyles, so a new role needs a larger array there.
enum class Role { heading1, heading2, heading3, paragraph, listItem, listMarker, bulletMarker, quote, imageLabel };

struct RoleStyles {
    LearningSpanStyle base, code, bold;
    Qt::Alignment alignment = Qt::AlignLeft;
    // For estimates: one line's height, and the advance of a narrow and of a wide character.
    double linePx = 20, narrowPx = 7, widePx = 14;
};

LearningSpanStyle span(const QStringList& families, double px, QFont::Weight weight, QColor color, double lineHeight,
                       QColor background = {}) {
    return {fontOf(families, px, weight), color, background, lineHeight};
}

// The root's text scale applies to every size below.
struct Scaled {
    double by = 1.0;
    double operator()(double px) const { return px * by; }
};

// Starts from the paragraph styles and lets each role replace what differs. A style that a role
// does not mention keeps the paragraph's value, as code runs do in headings and quotes.
RoleStyles stylesFor(Role role, const ThemeTokens& t, double scale) {
    const QStringList sans = sansFamilies();
    const Scaled px{scale};
    RoleStyles s;
    s.base = span(sans, px(13.5), QFont::Normal, t.ink2, 1.85);
    s.code = span(monoFamilies(), px(12), QFont::Normal, t.ink2, 1.6, t.sunken);
    s.bold = span(sans, px(13.5), QFont::Bold, t.ink, 1.85);
    switch (role) {
    case Role::heading1:
    case Role::heading2:
    case Role::heading3: {
        const double size = px(role == Role::heading1 ? 22 : role == Role::heading2 ? 18 : 15.5);
        const double lh = role == Role::heading1 ? 1.35 : role == Role::heading2 ? 1.4 : 1.5;
        s.base = span(sans, size, role == Role::heading3 ? QFont::DemiBold : QFont::Bold, t.ink, lh);
        s.bold = span(sans, size, QFont::Bold, t.ink, lh);
        break;
    }
    case Role::paragraph: break;
    case Role::listItem:
        s.base.lineHeight = 1.8;
        s.bold.lineHeight = 1.8;
        break;
    case Role::listMarker:
        s.base = span(sans, px(13.5), QFont::Bold, t.ink, 1.8);
        s.alignment = Qt::AlignRight;
        break;
    case Role::bulletMarker:
        // The larger bullet gets a smaller factor so that its line matches the item's: 15 * 1.62
        // and 13.5 * 1.8 are both 24.3.
        s.base = span(sans, px(15), QFont::Bold, t.ink, 1.62);
        s.alignment = Qt::AlignRight;
        break;
    case Role::quote:
        s.base = span(sans, px(13.5), QFont::Normal, t.meta, 1.8);
        s.bold = span(sans, px(13.5), QFont::Bold, t.ink, 1.8);
        break;
    case Role::imageLabel: s.base.color = t.meta; break;
    }
    const QFontMetricsF metrics(s.base.font);
    s.linePx = s.base.font.pointSizeF() * 96.0 / 72.0 * s.base.lineHeight;
    s.narrowPx = metrics.averageCharWidth();
    // One ideograph stands for the wide characters, which share nearly the same advance.
    s.widePx = metrics.horizontalAdvance(QChar(0x8BCD));
    return s;
}

// Fonts are costly to make; a handout has thousands of texts in a handful of roles.
const RoleStyles& cachedStyles(Role role, const ThemeTokens& t, double scale) {
    struct Cached {
        std::optional<ThemeTokens> tokens;
        double scale = 0;
        RoleStyles styles;
    };
    static std::array<Cached, 9> cache;
    Cached& c = cache[static_cast<std::size_t>(role)];
    if (!c.tokens || !(*c.tokens == t) || c.scale != scale) {
        c.styles = stylesFor(role, t, scale);
        c.tokens = t;
        c.scale = scale;
    }
    return c.styles;
}

// One text of a block: the inline runs laid out in lines of a fixed height (the size times the
// line height, the extra shared above and below like half-leading), within a width.
class TextPiece {
public:
    TextPiece(QString text, Role role, bool inline_) : text_(std::move(text)), role_(role), inline_(inline_) {}

    // Must run before the first measurement, since it is what fills the layout, and again after a
    // change of theme.
    void restyle(const ThemeTokens& t, double scale) {
        const RoleStyles& s = cachedStyles(role_, t, scale);
        const std::vector<LearningInlineSpan> spans =
            inline_ ? buildLearningInlineSpans(text_, s.base, s.code, s.bold)
                    : std::vector<LearningInlineSpan>{{text_, s.base}};
        // Runs in the base style need no format of their own: the layout's font and the
        // painter's pen draw them, which keeps a long handout quick to lay out.
        QString all;
        QList<QTextLayout::FormatRange> formats;
        for (const auto& run : spans) {
            const bool plain = run.style.font == s.base.font && run.style.color == s.base.color &&
                               !run.style.background.isValid();
            if (!plain) {
                QTextLayout::FormatRange range;
                // Positions count in the joined text: after a plain run of 5 characters, a code
                // run of 3 gets start 5 and length 3.
                range.start = static_cast<int>(all.size());
                range.length = static_cast<int>(run.text.size());
                range.format.setFont(run.style.font);
                range.format.setForeground(run.style.color);
                if (run.style.background.isValid()) range.format.setBackground(run.style.background);
                formats << range;
            }
            all += run.text;
        }
        color_ = s.base.color;
        // A single QTextLayout breaks lines at the separator character, not at a newline. One
        // character replaces one, so the format positions stay correct.
        all.replace(QLatin1Char('\n'), QChar::LineSeparator);
        layout_.setText(all);
        layout_.setFont(s.base.font);
        layout_.setFormats(formats);
        QTextOption option(s.alignment);
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        layout_.setTextOption(option);
        // Fonts carry their pixel size as points at 96 dpi.
        lineHeight_ = s.base.font.pointSizeF() * 96.0 / 72.0 * s.base.lineHeight;
        // Width -1 matches no real width and forces a new layout; the kept heights belonged to the
        // old fonts.
        width_ = -1;
        heights_.clear();
    }

    // The height at that width. Layouts ask at several widths while a page settles; the
    // heights are kept per width, and the lines are laid out again only to draw.
    int heightAt(int width) const {
        if (width == width_) return height_;
        if (auto it = heights_.find(width); it != heights_.end()) return it->second;
        layOut(width);
        // Keeps the map small while a window is dragged through many widths. Dropping an entry
        // costs only another layout.
        if (heights_.size() >= 8) heights_.clear();
        heights_[width] = height_;
        return height_;
    }

    void draw(QPainter& p, QPointF at, int width) const {
        // A height request for another width may have rearranged the lines since the last drawing.
        if (width != width_) layOut(width);
        p.setPen(color_);
        layout_.draw(&p, at);
    }
    const QString& text() const { return text_; }

private:
    void layOut(int width) const {
        width_ = width;
        double y = 0;
        layout_.beginLayout();
        for (QTextLine line = layout_.createLine(); line.isValid(); line = layout_.createLine()) {
            line.setLineWidth(std::max(1, width));
            // Centres the line in its fixed height: a natural height of 19 in a line of 25 is
            // moved down by 3.
            line.setPosition(QPointF(0, y + (lineHeight_ - line.height()) / 2));
            // A line with a taller run takes its own height, so it does not overlap the next one.
            y += std::max(lineHeight_, line.height());
        }
        layout_.endLayout();
        height_ = static_cast<int>(std::ceil(y));
    }

    QString text_;
    Role role_;
    bool inline_;
    // Mutable because measuring and drawing are const for callers but rearrange the lines.
    mutable QTextLayout layout_;
    double lineHeight_ = 20;
    QColor color_;
    // The width the lines in layout_ are arranged for, which a height found in heights_ does not
    // change.
    mutable int width_ = -1;
    mutable int height_ = 0;
    mutable std::map<int, int> heights_;
};

Role headingRole(int level) { return level <= 1 ? Role::heading1 : level == 2 ? Role::heading2 : Role::heading3; }

// The advances of a text's written lines, measured roughly by character class: enough to
// place a block that is far from the screen, never used to draw one.
std::vector<float> roughAdvances(const QString& text, Role role, const ThemeTokens& t, double scale) {
    const RoleStyles& s = cachedStyles(role, t, scale);
    std::vector<float> out;
    double line = 0;
    for (const QChar c : text) {
        if (c == QLatin1Char('\n')) {
            out.push_back(static_cast<float>(line));
            line = 0;
            continue;
        }
        // Characters from U+2E80 up, where the East Asian blocks begin, count as wide and the rest
        // as narrow.
        line += c.unicode() >= 0x2E80 ? s.widePx : s.narrowPx;
    }
    // The last line has no newline after it. An empty text therefore still yields one line of
    // advance 0.
    out.push_back(static_cast<float>(line));
    return out;
}

struct RoughText {
    Role role;
    std::vector<float> advances;

    int heightAt(int width, const ThemeTokens& t, double scale) const {
        const double room = std::max(1, width);
        int lines = 0;
        // An empty line still takes one line. With a width of 100, advances of 250 and 0 give 3 +
        // 1 = 4 lines, and at 24.975 each the height rounds up to 100.
        for (const float a : advances) lines += std::max(1, static_cast<int>(std::ceil(a / room)));
        return static_cast<int>(std::ceil(lines * cachedStyles(role, t, scale).linePx));
    }
};

// Splits an ordered item at its first space: "12. Text" gives the marker "12." and the content
// "Text". Without a space the whole item is the marker and the content is empty. Other lists get a
// dot and keep the item whole.
QString listMarker(LearningMarkdownBlockKind kind, const QString& item, QString* content) {
    if (kind != LearningMarkdownBlockKind::orderedList) {
        *content = item;
        return QStringLiteral("·");
    }
    const qsizetype space = item.indexOf(QLatin1Char(' '));
    *content = space < 0 ? QString() : item.mid(space + 1);
    return space < 0 ? item : item.left(space);
}

QString imageWord(QWidget* context) {
    // A view outside any language scope gets the Chinese wording.
    return (L10nScope::find(context) ? L10nScope::of(context) : AppLocalizations::zh()).learningImageLabel();
}

} // namespace

// One block: its texts placed by kind. Its text layouts are made only when it first comes
// near the screen; until then a rough measure of its texts places it.
struct LearningMarkdownView::Item {
    using K = LearningMarkdownBlockKind;

    Item(const LearningMarkdownBlock& block, const ThemeTokens& t, double scale) : kind(block.kind), level(block.level) {
        switch (kind) {
        case K::heading: rough.push_back({headingRole(level), roughAdvances(block.lines.value(0), headingRole(level), t, scale)}); break;
        case K::paragraph: rough.push_back({Role::paragraph, roughAdvances(block.lines.join(QLatin1Char('\n')), Role::paragraph, t, scale)}); break;
        case K::quote: rough.push_back({Role::quote, roughAdvances(block.lines.join(QLatin1Char('\n')), Role::quote, t, scale)}); break;
        case K::bulletList:
        case K::orderedList:
            for (const QString& line : block.lines) {
                QString content;
                listMarker(kind, line, &content);
                rough.push_back({Role::listItem, roughAdvances(content, Role::listItem, t, scale)});
            }
            break;
        case K::image: {
            const QString url = block.imageUrl.value_or(QString());
            // Neither alternative text nor address: the label will be the translated word, so
            // changeEvent has to rebuild it.
            genericLabel = block.alt.isEmpty() && url.isEmpty();
            // An image label is estimated as a single line, whatever its length.
            rough.push_back({Role::imageLabel, {0.0f}});
            break;
        }
        }
    }

    void build(const LearningMarkdownBlock& block, const ThemeTokens& t, double scale, QWidget* context) {
        // build can run again after a language change, so old pieces must go first.
        pieces.clear();
        switch (kind) {
        case K::heading: pieces.emplace_back(block.lines.value(0), headingRole(level), true); break;
        case K::paragraph: pieces.emplace_back(block.lines.join(QLatin1Char('\n')), Role::paragraph, true); break;
        case K::quote: pieces.emplace_back(block.lines.join(QLatin1Char('\n')), Role::quote, true); break;
        case K::bulletList:
        case K::orderedList:
            for (const QString& line : block.lines) {
                QString content;
                const QString marker = listMarker(kind, line, &content);
                // List pieces come in pairs, the marker at an even index and its content at the
                // next. The measuring and drawing loops step by two on that basis.
                pieces.emplace_back(marker, kind == K::orderedList ? Role::listMarker : Role::bulletMarker, false);
                pieces.emplace_back(content, Role::listItem, true);
            }
            break;
        case K::image: {
            const QString url = block.imageUrl.value_or(QString());
            const QString label = !block.alt.isEmpty() ? block.alt : !url.isEmpty() ? url : imageWord(context);
            pieces.emplace_back(label, Role::imageLabel, false);
            break;
        }
        }
        for (auto& piece : pieces) piece.restyle(t, scale);
        // A marker wider than the usual column ("3）", "12.") widens its list's column instead of wrapping.
        markerBox = kMarkerBox;
        if (kind == K::orderedList) {
            const QFontMetricsF metrics(cachedStyles(Role::listMarker, t, scale).base.font);
            for (std::size_t i = 0; i < pieces.size(); i += 2)
                markerBox = std::max(markerBox, static_cast<int>(std::ceil(metrics.horizontalAdvance(pieces[i].text()))) + 1);
        }
        built = true;
    }

    // Fitted inside the width, left-aligned, never scaled up.
    QSize shown(int w) const {
        if (image.width() <= w) return image.size();
        // The height limit is so large that the width decides: an 800 by 400 image in a width of
        // 400 becomes 400 by 200.
        return image.size().scaled(std::max(1, w), 1 << 20, Qt::KeepAspectRatio);
    }

    // Estimates with the same paddings and gaps as exactHeight, so that little moves when the
    // exact height replaces it. List markers are assumed to fit the usual column here.
    int roughHeight(int w, const ThemeTokens& t, double scale) const {
        switch (kind) {
        case K::heading:
        case K::paragraph: return rough[0].heightAt(w - kIndent, t, scale);
        // A quote has 24 pixels on its left, 10 on its right, and 6 each above and below.
        case K::quote: return rough[0].heightAt(w - 24 - 10, t, scale) + 12;
        case K::bulletList:
        case K::orderedList: {
            const RoleStyles& marker =
                cachedStyles(kind == K::orderedList ? Role::listMarker : Role::bulletMarker, t, scale);
            const int markerHeight = static_cast<int>(std::ceil(marker.linePx));
            int h = 0;
            for (std::size_t i = 0; i < rough.size(); ++i) {
                if (i > 0) h += kItemGap;
                h += std::max(markerHeight, rough[i].heightAt(w - kMarkerBox - kMarkerGap, t, scale));
            }
            return h;
        }
        case K::image: return image.isNull() ? rough[0].heightAt(w - kIndent, t, scale) : shown(w - kIndent).height();
        }
        return 0;
    }

    // Needs build to have run, since it reads the pieces. The widths used here must match those in
    // draw, or text would wrap differently from the height reserved for it.
    int exactHeight(int w) const {
        switch (kind) {
        case K::heading:
        case K::paragraph: return pieces[0].heightAt(w - kIndent);
        case K::quote: return pieces[0].heightAt(w - 24 - 10) + 12;
        case K::bulletList:
        case K::orderedList: {
            int h = 0;
            for (std::size_t i = 0; i + 1 < pieces.size(); i += 2) {
                if (i > 0) h += kItemGap;
                h += std::max(pieces[i].heightAt(markerBox), pieces[i + 1].heightAt(w - markerBox - kMarkerGap));
            }
            return h;
        }
        case K::image: return image.isNull() ? pieces[0].heightAt(w - kIndent) : shown(w - kIndent).height();
        }
        return 0;
    }

    // At the current height; h is the block's box.
    void draw(QPainter& p, int w, int h, const ThemeTokens& t) const {
        switch (kind) {
        case K::heading:
        case K::paragraph: pieces[0].draw(p, {double(kIndent), 0}, w - kIndent); break;
        case K::quote:
            p.fillRect(QRect(0, 0, w, h), t.card);
            p.fillRect(QRect(0, 0, 2, h), t.line);
            // The same text width as in exactHeight: 24 + 10 = 34.
            pieces[0].draw(p, {24, 6}, w - 34);
            break;
        case K::bulletList:
        case K::orderedList: {
            double y = 0;
            for (std::size_t i = 0; i + 1 < pieces.size(); i += 2) {
                pieces[i].draw(p, {0, y}, markerBox);
                pieces[i + 1].draw(p, {double(markerBox + kMarkerGap), y}, w - markerBox - kMarkerGap);
                // Advances by the taller of marker and content, as exactHeight does. Both heights
                // come from the pieces' caches here.
                y += std::max(pieces[i].heightAt(markerBox), pieces[i + 1].heightAt(w - markerBox - kMarkerGap)) +
                     kItemGap;
            }
            break;
        }
        case K::image:
            if (image.isNull()) {
                pieces[0].draw(p, {double(kIndent), 0}, w - kIndent);
            } else {
                p.setRenderHint(QPainter::SmoothPixmapTransform);
                p.drawImage(QRect(QPoint(kIndent, 0), shown(w - kIndent)), image);
            }
            break;
        }
    }

    K kind;
    int level;
    bool genericLabel = false; // "Image" in the current language
    bool built = false;
    // Set at the first attempt and not reset, so a failed or unsupported image is not requested
    // again at each layout.
    bool imageRequested = false;
    // The view's style generation these pieces were last styled for; a lower number means old
    // colours.
    std::uint64_t styledGeneration = 0;
    std::vector<RoughText> rough;
    std::deque<TextPiece> pieces; // QTextLayout does not move
    // Null until the download arrives; the label is shown meanwhile.
    QImage image;
    int markerBox = kMarkerBox;
    int exactWidth = -1; // the width exactHeight_ was laid out for
    int exactHeight_ = 0;
};

LearningMarkdownView::LearningMarkdownView(std::vector<LearningMarkdownBlock> blocks, LearningImageFetch fetch,
                                           QWidget* parent)
    : QWidget(parent), blocks_(std::move(blocks)), fetch_(std::move(fetch)), tokens_(ThemeTokens::of(parent)), scale_(textScaleOf(parent)) {
    // Never taller than its blocks: extra room in the page belongs to the page.
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    items_.reserve(blocks_.size());
    for (const auto& block : blocks_) items_.push_back(std::make_unique<Item>(block, tokens_, scale_));
    // One entry more than there are blocks: the last holds the total height.
    tops_.assign(blocks_.size() + 1, 0);
    heights_.assign(blocks_.size(), 0);
}

LearningMarkdownView::~LearningMarkdownView() = default;

QString LearningMarkdownView::blockKey(std::size_t index) { return QStringLiteral("md-block-") + QString::number(index); }

int LearningMarkdownView::blockIndexOf(const QString& key) const {
    if (!key.startsWith(QLatin1String("md-block-"))) return -1;
    bool ok = false;
    const int index = key.mid(9).toInt(&ok);
    // Building the key again rejects other spellings of a number: "md-block-07" parses as 7 but is
    // not a key this view hands out.
    return ok && index >= 0 && static_cast<std::size_t>(index) < items_.size() && blockKey(index) == key ? index : -1;
}

// A block counts only if its exact height belongs to the current width, so a resize can lower the
// number.
std::size_t LearningMarkdownView::laidOutBlocks() const {
    return static_cast<std::size_t>(std::count_if(items_.begin(), items_.end(),
                                                  [this](const auto& item) { return item->exactWidth == width_; }));
}

// The space above a block depends on both neighbours. A paragraph after a level 1 heading gets 12
// + 8 = 20; a level 2 heading after that same heading gets 12 + 8 + 20 = 40. The first block gets
// none.
int LearningMarkdownView::gapAbove(const std::vector<LearningMarkdownBlock>& blocks, std::size_t index) {
    if (index == 0 || index >= blocks.size()) return 0;
    int gap = 12;
    const auto& before = blocks[index - 1];
    if (before.kind == LearningMarkdownBlockKind::heading) gap += before.level == 1 ? 8 : before.level == 2 ? 6 : 4;
    const auto& self = blocks[index];
    if (self.kind == LearningMarkdownBlockKind::heading) gap += self.level == 1 ? 24 : self.level == 2 ? 20 : 16;
    return gap;
}

int LearningMarkdownView::heightForWidth(int width) const {
    if (width == width_) return tops_.back();
    // A width the view may never get (a layout trying sizes): known heights where there are
    // any, rough ones for the rest, nothing laid out for it.
    int h = 0;
    for (std::size_t i = 0; i < items_.size(); ++i) {
        const Item& item = *items_[i];
        h += gapAbove(blocks_, i) + (item.exactWidth == width ? item.exactHeight_ : item.roughHeight(width, tokens_, scale_));
    }
    return h;
}

QSize LearningMarkdownView::sizeHint() const {
    // Before the first resize there is no width yet, so a default one is assumed.
    const int w = width_ > 0 ? width_ : 640;
    return {w, heightForWidth(w)};
}

// Recomputes positions from index to the end; earlier ones do not depend on later heights. It must
// follow each change in heights_. A block at 0 with height 30 and a gap of 12 puts the next at 42.
void LearningMarkdownView::placeFrom(std::size_t index) {
    for (std::size_t i = index; i < items_.size(); ++i)
        tops_[i] = (i == 0 ? 0 : tops_[i - 1] + heights_[i - 1]) + gapAbove(blocks_, i);
    tops_.back() = items_.empty() ? 0 : tops_[items_.size() - 1] + heights_.back();
}

std::size_t LearningMarkdownView::blockAt(int y) const {
    if (items_.empty()) return 0;
    // The last block starting at or above y.
    const auto it = std::upper_bound(tops_.begin(), tops_.end() - 1, y);
    return it == tops_.begin() ? 0 : static_cast<std::size_t>(it - tops_.begin()) - 1;
}

// Gives one block its exact height for the current width and tells whether that height changed. It
// does not move the blocks below: a caller that gets true must call placeFrom. It returns at once
// for a block already exact, so repeated calls are cheap.
bool LearningMarkdownView::layOutBlock(std::size_t index) {
    Item& item = *items_[index];
    if (width_ <= 0 || item.exactWidth == width_) return false;
    if (!item.built) {
        item.build(blocks_[index], tokens_, scale_, this);
        item.styledGeneration = styleGeneration_;
    }
    if (item.styledGeneration != styleGeneration_) {
        for (auto& piece : item.pieces) piece.restyle(tokens_, scale_);
        item.styledGeneration = styleGeneration_;
    }
    if (item.kind == LearningMarkdownBlockKind::image && !item.imageRequested) {
        item.imageRequested = true;
        const QUrl address(blocks_[index].imageUrl.value_or(QString()));
        // Other schemes and empty addresses are not fetched; their block keeps showing the label.
        if (address.scheme() == QLatin1String("http") || address.scheme() == QLatin1String("https")) {
            // The download can finish after the view is gone. The continuation runs in the
            // application object's context, and the QPointer tells whether there is still a view
            // to update.
            QPointer<LearningMarkdownView> self(this);
            loadLearningImage(address, fetch_).then(qApp, [self, index](const std::optional<QImage>& image) {
                if (self && image) self->imageArrived(index, *image);
            });
        }
    }
    item.exactWidth = width_;
    item.exactHeight_ = item.exactHeight(width_);
    const bool changed = item.exactHeight_ != heights_[index];
    heights_[index] = item.exactHeight_;
    return changed;
}

// Lays out the blocks touching top up to, but not including, bottom, and tells whether a height
// changed.
bool LearningMarkdownView::layOutRange(int top, int bottom) {
    if (width_ <= 0 || items_.empty()) return false;
    bool changed = false;
    for (std::size_t i = blockAt(top); i < items_.size() && tops_[i] < bottom; ++i) {
        if (layOutBlock(i)) {
            // Done inside the loop because the loop condition reads the next top. If an estimate
            // was too tall, the blocks below move up and more of them fall into the range.
            placeFrom(i);
            changed = true;
        }
    }
    return changed;
}

// Clips the view by every ancestor up to its window, which includes the scroll area's viewport. In
// a viewport 500 high, a view at y = -300 gives an origin of 300 and a visible range of 300 to
// 799.
QRect LearningMarkdownView::visibleRect() const {
    if (!isVisible()) return {};
    QRect r = rect();
    QPoint origin; // of each ancestor in turn, in this view's coordinates
    for (const QWidget* w = this; !w->isWindow() && w->parentWidget(); w = w->parentWidget()) {
        origin -= w->pos();
        r &= QRect(origin, w->parentWidget()->size());
    }
    return r;
}

void LearningMarkdownView::watchScrollArea() {
    QAbstractScrollArea* area = nullptr;
    for (QWidget* w = parentWidget(); w && !area; w = w->parentWidget()) area = qobject_cast<QAbstractScrollArea*>(w);
    // Still the same area: connecting again would run settle twice for each scroll step.
    if (area == scrollArea_) return;
    if (scrollArea_) scrollArea_->verticalScrollBar()->disconnect(this);
    scrollArea_ = area;
    if (area) connect(area->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { settle(); });
}

void LearningMarkdownView::settle(bool wide) {
    // Moving the scroll bar below emits valueChanged, which calls settle again; the flag stops
    // that nested call.
    if (settling_ || width_ <= 0) return;
    settling_ = true;
    bool any = false;
    // A few rounds: keeping the block at the top in place scrolls, which can bring new blocks near.
    for (int round = 0; round < 4; ++round) {
        const QRect seen = visibleRect();
        if (seen.isEmpty()) break;
        // The block at the top of the screen is the fixed point. Its position is noted before the
        // layout, so that any shift can be measured.
        const std::size_t anchor = blockAt(seen.top());
        const int anchorTop = tops_[anchor];
        // The frame itself needs only what it shows; a screen ahead and behind follows after it,
        // so the next scroll step finds its blocks ready.
        const int margin = wide ? seen.height() : seen.height() / 4;
        // No height changed, so positions are stable and further rounds would do nothing.
        if (!layOutRange(seen.top() - margin, seen.bottom() + 1 + margin)) break;
        any = true;
        updateGeometry();
        update();
        // Blocks laid out above the anchor have moved it. If they grew by 40 in total, scrolling
        // 40 further leaves the visible text where it was.
        const int delta = tops_[anchor] - anchorTop;
        if (delta == 0 || !scrollArea_ || !scrollArea_->isAncestorOf(this)) continue;
        // The enclosing layouts take the new height first, so the scroll range has room for the move.
        QApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        QScrollBar* bar = scrollArea_->verticalScrollBar();
        bar->setValue(bar->value() + delta);
    }
    settling_ = false;
    // The narrow pass is followed by a wide one from the event loop. A wide pass schedules
    // nothing, so the chain ends there.
    if (!wide && (any || !visibleRect().isEmpty())) scheduleSettle();
}

void LearningMarkdownView::scheduleSettle() {
    // Many requests before the event loop runs share one pass.
    if (settlePending_) return;
    settlePending_ = true;
    QPointer<LearningMarkdownView> self(this);
    QMetaObject::invokeMethod(
        this,
        [self] {
            if (!self) return;
            // Cleared before the pass, so that a request made during it can be queued.
            self->settlePending_ = false;
            self->settle(true);
        },
        Qt::QueuedConnection);
}

void LearningMarkdownView::imageArrived(std::size_t index, const QImage& image) {
    if (index >= items_.size()) return;
    const QRect seen = visibleRect();
    const std::size_t anchor = seen.isEmpty() ? 0 : blockAt(seen.top());
    // Taken before the new height is applied, for the scroll correction at the end.
    const int anchorTop = tops_.empty() ? 0 : tops_[anchor];
    items_[index]->image = image;
    // The stored height was the label's. Resetting the width makes layOutBlock measure the image.
    items_[index]->exactWidth = -1;
    if (width_ > 0 && layOutBlock(index)) placeFrom(index);
    else if (width_ <= 0) heights_[index] = items_[index]->roughHeight(std::max(1, width()), tokens_, scale_);
    updateGeometry();
    update();
    // Only an image above the block being read shifts it, and the scroll position then follows by
    // the same amount.
    if (index < anchor && scrollArea_ && !seen.isEmpty()) {
        QApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        QScrollBar* bar = scrollArea_->verticalScrollBar();
        bar->setValue(bar->value() + tops_[anchor] - anchorTop);
    }
}

// Gives a block's exact rectangle, laying it out if needed, so it also works for blocks far off
// screen. Blocks above it may still have rough heights, so the top can change later.
QRect LearningMarkdownView::blockRect(std::size_t index) {
    if (index >= items_.size()) return {};
    // Asked before the first resize: takes the present width and fills in rough heights so there
    // are positions to return.
    if (width_ <= 0) {
        width_ = std::max(1, width());
        for (std::size_t i = 0; i < items_.size(); ++i) heights_[i] = items_[i]->roughHeight(width_, tokens_, scale_);
        placeFrom(0);
    }
    if (layOutBlock(index)) {
        placeFrom(index);
        updateGeometry();
        update();
    }
    return {0, tops_[index], width_, heights_[index]};
}

void LearningMarkdownView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // A change of height alone does not affect how lines wrap.
    if (width() == width_) return;
    width_ = width();
    for (std::size_t i = 0; i < items_.size(); ++i) {
        const Item& item = *items_[i];
        // An exact height survives when the view returns to the width it was measured for; the
        // rest fall back to estimates until they are needed.
        heights_[i] = item.exactWidth == width_ ? item.exactHeight_ : item.roughHeight(width_, tokens_, scale_);
    }
    placeFrom(0);
    updateGeometry();
    if (isVisible()) scheduleSettle();
}

void LearningMarkdownView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Comes before settle, which needs the scroll area to correct the position.
    watchScrollArea();
    settle();
}

bool LearningMarkdownView::event(QEvent* event) {
    // A hidden view needs no action here, as showEvent looks for the scroll area when it appears.
    if (event->type() == QEvent::ParentChange && isVisible()) watchScrollArea();
    return QWidget::event(event);
}

void LearningMarkdownView::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange) {
        // Only the generic image label depends on the language; built labels are made again.
        bool any = false;
        for (auto& item : items_) {
            if (!item->genericLabel || !item->built) continue;
            // Both flags are needed: without a reset width, layOutBlock would return before it saw
            // that the label must be built again.
            item->built = false;
            item->exactWidth = -1;
            any = true;
        }
        if (any) {
            update();
            if (isVisible()) scheduleSettle();
        }
    }
    if (event->type() == QEvent::PaletteChange) update();
    QWidget::changeEvent(event);
}

void LearningMarkdownView::paintEvent(QPaintEvent* event) {
    // Colours of the theme at paint time; only blocks drawn from now on take them again.
    const ThemeTokens& now = ThemeTokens::of(this);
    if (!(now == tokens_)) {
        tokens_ = now;
        // Counting generations avoids restyling the whole text at once; a block compares its
        // number when it is next laid out or drawn.
        ++styleGeneration_;
    }
    if (width_ <= 0) return;
    const QRect area = event->rect();
    // What is painted must be laid out; heights that turn out different settle afterwards.
    if (layOutRange(area.top(), area.bottom() + 1)) {
        updateGeometry();
        scheduleSettle();
    }
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    for (std::size_t i = blockAt(area.top()); i < items_.size() && tops_[i] <= area.bottom(); ++i) {
        Item& item = *items_[i];
        // The block found first may end above the area when the area begins in the gap after it.
        if (tops_[i] + heights_[i] < area.top()) continue;
        if (!item.built) continue;
        // Blocks already exact for this width were skipped by the layout above, so a theme change
        // reaches them here.
        if (item.styledGeneration != styleGeneration_) {
            for (auto& piece : item.pieces) piece.restyle(tokens_, scale_);
            item.styledGeneration = styleGeneration_;
        }
        // Each block draws from its own origin; restoring also undoes the render hint set for
        // images.
        p.save();
        p.translate(0, tops_[i]);
        item.draw(p, width_, heights_[i], tokens_);
        p.restore();
    }
}

} // namespace zp
