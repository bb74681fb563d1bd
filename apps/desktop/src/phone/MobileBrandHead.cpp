/*
 * Draws a small tile with one or two lines of text beside it, and shrinks the two together when
 * the widget is too small. lines() picks the text by language, naturalSize() measures the unshrunk
 * mark at the current text scale, and fitScale() compares that with the widget's size.
 * paintEvent() scales the painter once and then works in natural coordinates, so its line heights
 * and gap must stay equal to those in naturalSize(). No measurement is kept between calls.
 */
#include "apps/desktop/src/phone/MobileBrandHead.h"

#include "apps/desktop/src/shell/ShellAssets.h"
#include "apps/desktop/src/foundation/l10n/L10nScope.h"
#include "apps/desktop/src/foundation/theme/AppTheme.h"
#include "apps/desktop/src/foundation/theme/ThemeTokens.h"
#include "apps/desktop/src/foundation/controls/ShellStyle.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QPainter>

#include <cmath>

namespace zp {

namespace {
constexpr double kTitleLineHeight = 1.2;
constexpr double kMonoLineHeight = 1.3;
constexpr double kLineGap = 2;
} // namespace

MobileBrandHead::MobileBrandHead(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("mobile-brand-head"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

// With no theme found, the answer is the same as for a light theme.
QString MobileBrandHead::tileAsset() const {
    const AppTheme* theme = AppTheme::of(this);
    const bool dark = theme && theme->brightness == Brightness::dark;
    return dark ? QStringLiteral("assets/brand_tile.png") : QStringLiteral("assets/brand_tile_dark.png");
}

QStringList MobileBrandHead::lines() const {
    const AppLocalizations& l = l10nOf(const_cast<MobileBrandHead*>(this));
    if (l.isEnglish()) return {l.shellBrandTitle()};
    return {l.shellBrandTitle(), QStringLiteral("ZenPlot")};
}

QFont MobileBrandHead::titleFont() const {
    QFont f = fontOf(serifFamilies(), 18 * textScaleOf(this), QFont::DemiBold);
    f.setLetterSpacing(QFont::AbsoluteSpacing, 0.38);
    return f;
}

QFont MobileBrandHead::monoLineFont() const {
    QFont f = fontOf(monoFamilies(), 11 * textScaleOf(this));
    f.setStyleHint(QFont::Monospace);
    f.setLetterSpacing(QFont::AbsoluteSpacing, 0.77);
    return f;
}

// At text scale 1 two lines take 18 * 1.2 + 2 + 11 * 1.3 = 37.9, so the height is 38; one line
// takes 21.6 and the tile's 28 wins.
QSize MobileBrandHead::naturalSize() const {
    const QStringList name = lines();
    const QFont title = titleFont();
    double textWidth = QFontMetricsF(title).horizontalAdvance(name.first());
    double textHeight = 18 * textScaleOf(this) * kTitleLineHeight;
    if (name.size() > 1) {
        const QFont mono = monoLineFont();
        textWidth = std::max(textWidth, QFontMetricsF(mono).horizontalAdvance(name.at(1)));
        textHeight += kLineGap + 11 * textScaleOf(this) * kMonoLineHeight;
    }
    return {tileSize + gap + static_cast<int>(std::ceil(textWidth)),
            std::max(tileSize, static_cast<int>(std::ceil(textHeight)))};
}

QSize MobileBrandHead::sizeHint() const { return naturalSize(); }

double MobileBrandHead::fitScale() const {
    const QSize natural = naturalSize();
    if (natural.width() <= 0 || natural.height() <= 0) return 1.0;
    // The 1.0 caps the factor, so a roomy bar does not enlarge the mark. A mark 38 high in a bar
    // of 28 is drawn at about 0.74.
    return std::min({1.0, double(width()) / natural.width(), double(height()) / natural.height()});
}

bool MobileBrandHead::event(QEvent* event) {
    // The new language can change both the text and the number of lines, so the layout must ask
    // for the size again as well as repaint.
    if (event->type() == QEvent::LanguageChange) updateGeometry(), update();
    return QWidget::event(event);
}

void MobileBrandHead::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    const QSize natural = naturalSize();
    const double scale = fitScale();
    // Left-aligned, centred on the bar's height.
    p.translate(0, (height() - natural.height() * scale) / 2.0);
    p.scale(scale, scale);

    // The tile is requested in the device pixels it will really cover, shrinking included. Giving
    // the pixmap the same ratio brings it back to tileSize in the scaled painter's coordinates.
    const qreal ratio = devicePixelRatioF() * scale;
    QPixmap tile = assetPixmap(tileAsset(), QSize(tileSize, tileSize) * ratio);
    tile.setDevicePixelRatio(ratio);
    p.drawPixmap(QPointF(0, (natural.height() - tileSize) / 2.0), tile);

    const ThemeTokens& t = ThemeTokens::of(this);
    const QStringList name = lines();
    const QFont title = titleFont();
    const double titleLine = 18 * textScaleOf(this) * kTitleLineHeight;
    double textHeight = titleLine;
    QFont mono;
    if (name.size() > 1) {
        mono = monoLineFont();
        textHeight += kLineGap + 11 * textScaleOf(this) * kMonoLineHeight;
    }
    const double x = tileSize + gap;
    // The text block is centred on its own, apart from the tile: one line of 21.6 in a height of
    // 28 starts at 3.2.
    double y = (natural.height() - textHeight) / 2.0;
    const double room = natural.width() - x;
    p.setFont(title);
    p.setPen(t.ink);
    p.drawText(QRectF(x, y, room, titleLine), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, name.first());
    if (name.size() > 1) {
        y += titleLine + kLineGap;
        p.setFont(mono);
        p.setPen(t.meta);
        p.drawText(QRectF(x, y, room, 11 * textScaleOf(this) * kMonoLineHeight),
                   Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, name.at(1));
    }
}

} // namespace zp
