#include "apps/desktop/src/foundation/controls/ShellStyle.h"

#include "apps/desktop/src/foundation/theme/AppTheme.h"

#include <QApplication>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QProxyStyle>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyleOptionSlider>

#include <QHash>

#include <algorithm>
#include <cmath>
#include <vector>

namespace zp {

namespace {

class ThemedScrollBarStyle : public QProxyStyle {
public:
    void drawComplexControl(ComplexControl control, const QStyleOptionComplex* option, QPainter* painter,
                            const QWidget* widget) const override {
        const auto* bar = qstyleoption_cast<const QStyleOptionSlider*>(option);
        if (control != CC_ScrollBar || !bar) {
            QProxyStyle::drawComplexControl(control, option, painter, widget);
            return;
        }
        const ThemeTokens& t = ThemeTokens::of(widget);
        QRect handle = subControlRect(CC_ScrollBar, option, SC_ScrollBarSlider, widget);
        if (handle.isEmpty()) return;
        handle = bar->orientation == Qt::Vertical ? handle.adjusted(3, 2, -3, -2) : handle.adjusted(2, 3, -2, -3);
        const bool active = bar->activeSubControls & SC_ScrollBarSlider &&
                            bar->state & (State_MouseOver | State_Sunken);
        const double radius = std::min(handle.width(), handle.height()) / 2.0;
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        QPainterPath path;
        path.addRoundedRect(QRectF(handle), radius, radius);
        painter->fillPath(path, active ? t.lineStrong : t.line);
        painter->restore();
    }
};

QStyle* themedScrollBarStyle() {
    // One for the process, gone with the application object.
    static QPointer<ThemedScrollBarStyle> style;
    if (!style) {
        style = new ThemedScrollBarStyle;
        style->setParent(qApp);
    }
    return style;
}

} // namespace

namespace {

// The roots that set a scale, innermost found first by walking up. A handful at most (the app
// and the phone shell), so a walk compares pointers instead of reading a property per level.
struct ScaleRoot {
    const QWidget* root;
    double scale;
};

std::vector<ScaleRoot>& scaleRoots() {
    static std::vector<ScaleRoot> roots;
    return roots;
}

// A made font per face, scaled size, weight and spacing: built once, copied (shared) after.
struct FontKey {
    ShellFace face;
    double size;
    int weight;
    double spacing;
    bool operator==(const FontKey&) const = default;
};

size_t qHash(const FontKey& key, size_t seed = 0) {
    return qHashMulti(seed, int(key.face), key.size, key.weight, key.spacing);
}

QHash<FontKey, QFont>& madeFonts() {
    static QHash<FontKey, QFont> fonts;
    return fonts;
}

} // namespace

double textScaleOf(const QWidget* context) {
    const std::vector<ScaleRoot>& roots = scaleRoots();
    if (roots.empty()) return 1.0;
    for (const QWidget* w = context; w; w = w->parentWidget())
        for (const ScaleRoot& r : roots)
            if (r.root == w) return r.scale;
    return 1.0;
}

void setTextScale(QWidget* root, double scale) {
    std::vector<ScaleRoot>& roots = scaleRoots();
    for (ScaleRoot& r : roots)
        if (r.root == root) {
            r.scale = scale;
            return;
        }
    roots.push_back({root, scale});
    QObject::connect(root, &QObject::destroyed, [root] {
        std::vector<ScaleRoot>& all = scaleRoots();
        all.erase(std::remove_if(all.begin(), all.end(), [root](const ScaleRoot& r) { return r.root == root; }),
                  all.end());
    });
}

QFont shellFont(const QWidget* context, ShellFace face, double size, int weight, double letterSpacing) {
    const double scale = textScaleOf(context);
    const FontKey key{face, size * scale, weight, letterSpacing * scale};
    QHash<FontKey, QFont>& fonts = madeFonts();
    if (auto it = fonts.constFind(key); it != fonts.constEnd()) return *it;
    QFont font = face == ShellFace::mono ? monoFont(size * scale)
                                         : fontOf(face == ShellFace::display ? serifFamilies() : sansFamilies(),
                                                  size * scale, static_cast<QFont::Weight>(weight));
    if (face == ShellFace::mono) font.setWeight(static_cast<QFont::Weight>(weight));
    if (letterSpacing != 0) font.setLetterSpacing(QFont::AbsoluteSpacing, letterSpacing * scale);
    fonts.insert(key, font);
    return font;
}

ShellLabel::ShellLabel(const QString& text, TokenRole colour, QWidget* parent)
    : QWidget(parent), text_(text), colour_(colour) {
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    // Painted, so a screen reader learns the text only from here.
    setAccessibleName(text);
}

void ShellLabel::setText(const QString& text) {
    if (text == text_) return;
    text_ = text;
    forgetHeights();
    setAccessibleName(text);
    updateGeometry();
    update();
}

void ShellLabel::setWordWrap(bool wrap) {
    wrap_ = wrap;
    forgetHeights();
    QSizePolicy policy = sizePolicy();
    policy.setHeightForWidth(wrap);
    // A fixed height is one line's: a wrapped label must be free to take the lines its width needs.
    if (wrap && policy.verticalPolicy() == QSizePolicy::Fixed) policy.setVerticalPolicy(QSizePolicy::Minimum);
    setSizePolicy(policy);
    updateGeometry();
}

void ShellLabel::setLineHeight(double factor) {
    lineHeightFactor_ = factor;
    forgetHeights();
    updateGeometry();
}

void ShellLabel::setAlignment(Qt::Alignment alignment) {
    alignment_ = alignment;
    update();
}

void ShellLabel::setColour(TokenRole colour) {
    colour_ = colour;
    update();
}

int ShellLabel::lineHeight() const {
    const QFontMetrics fm(font());
    if (lineHeightFactor_ <= 0) return fm.height();
    const double px = font().pixelSize() > 0 ? font().pixelSize() : font().pointSizeF() * 96.0 / 72.0;
    return std::max(fm.height(), static_cast<int>(std::ceil(px * lineHeightFactor_)));
}

int ShellLabel::textFlags() const { return int(alignment_) | (wrap_ ? int(Qt::TextWordWrap) : 0); }

namespace {
// A wrapped text breaks between words; only a word wider than the whole width (large text in a
// narrow rail) is broken inside, rather than run out of the label.
int wrapFlagsAt(int flags, const QFontMetrics& fm, const QString& text, int width, int advance) {
    if (!(flags & Qt::TextWordWrap) || width <= 0 || advance <= width) return flags;
    if (fm.boundingRect(QRect(0, 0, width, 100000), flags, text).width() <= width) return flags;
    return (flags & ~int(Qt::TextWordWrap)) | Qt::TextWrapAnywhere;
}

bool oneLineText(const QString& text) {
    return !text.contains(QLatin1Char('\n')) && !text.contains(QChar::LineSeparator) &&
           !text.contains(QChar::ParagraphSeparator);
}
} // namespace

void ShellLabel::syncMeasures() const {
    const QFont current = font();
    if (current == measuresFont_) return;
    measuresFont_ = current;
    forgetHeights();
}

int ShellLabel::advance() const {
    syncMeasures();
    if (advance_ < 0) advance_ = QFontMetrics(measuresFont_).horizontalAdvance(text_);
    return advance_;
}

QSize ShellLabel::sizeHint() const { return {advance() + 1, lineHeight()}; }

QSize ShellLabel::minimumSizeHint() const {
    if (!wrap_) return sizeHint();
    return {0, lineHeight()};
}

void ShellLabel::forgetHeights() const {
    heights_.clear();
    advance_ = oneLineHeight_ = -1;
}

int ShellLabel::measureAt(int width) const {
    const QFontMetrics fm(measuresFont_);
    const QRect box = fm.boundingRect(QRect(0, 0, std::max(1, width), 100000),
                                      wrapFlagsAt(textFlags(), fm, text_, std::max(1, width), advance()), text_);
    const int lines = std::max(1, (box.height() + fm.height() / 2) / std::max(1, fm.height()));
    // Lines are drawn a line spacing apart, which a font's leading makes taller than its height.
    return std::max(lines * lineHeight(), box.height());
}

int ShellLabel::heightForWidth(int width) const {
    if (!wrap_) return sizeHint().height();
    // A layout asks with the room it has, but gives a label no more than its maximum width.
    width = std::min(width, maximumWidth());
    syncMeasures();
    if (const auto kept = heights_.find(width)) return *kept;
    // Where the whole text fits on one line (a size hint's width, say), every width gives that
    // line's height: laid out once, not again at each such width a layout asks.
    if (width > advance() && oneLineText(text_)) {
        if (oneLineHeight_ < 0) oneLineHeight_ = measureAt(advance() + 1);
        return oneLineHeight_;
    }
    const int height = measureAt(width);
    heights_.keep(width, height);
    return height;
}

QRect ShellLabel::textRect() const {
    const QFontMetrics fm = fontMetrics();
    return fm.boundingRect(rect(), wrapFlagsAt(textFlags(), fm, text_, width(), advance()), text_);
}

void ShellLabel::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setFont(font());
    p.setPen(ThemeTokens::of(this).*colour_);
    p.drawText(rect(), wrapFlagsAt(textFlags(), QFontMetrics(font()), text_, width(), advance()), text_);
}

void paintRailBackground(QWidget* widget, double paperFrom, Qt::Edge ruleEdge) {
    const ThemeTokens& t = ThemeTokens::of(widget);
    QPainter p(widget);
    QLinearGradient gradient(0, 0, 0, widget->height());
    gradient.setColorAt(0, t.sunken);
    gradient.setColorAt(paperFrom, t.paper);
    gradient.setColorAt(1, t.paper);
    p.fillRect(widget->rect(), gradient);
    const QRect r = widget->rect();
    switch (ruleEdge) {
    case Qt::LeftEdge: p.fillRect(QRect(0, 0, 1, r.height()), t.line); break;
    case Qt::RightEdge: p.fillRect(QRect(r.width() - 1, 0, 1, r.height()), t.line); break;
    case Qt::TopEdge: p.fillRect(QRect(0, 0, r.width(), 1), t.line); break;
    case Qt::BottomEdge: p.fillRect(QRect(0, r.height() - 1, r.width(), 1), t.line); break;
    }
}

void useThemedScrollBars(QAbstractScrollArea* area) {
    for (QScrollBar* bar : {area->verticalScrollBar(), area->horizontalScrollBar()}) {
        bar->setStyle(themedScrollBarStyle());
        bar->setAttribute(Qt::WA_Hover);
        bar->setAutoFillBackground(false);
    }
}

void setBareScrollContent(QScrollArea* area, QWidget* content) {
    area->setWidget(content);
    content->setAutoFillBackground(false);
    area->viewport()->setAutoFillBackground(false);
    area->setAutoFillBackground(false);
    useThemedScrollBars(area);
}

} // namespace zp
