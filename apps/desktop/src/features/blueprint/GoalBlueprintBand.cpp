/*
 * Draws a header band, with texts above a wave strip, and a rail of ten numbered facets. The texts
 * are read from the localizations once, at construction. The label, row and dot classes defined
 * here read theme colours while painting; the wave strip instead stores its two colours, and the
 * band hands it new ones on a palette or style change. The band fills itself with the ink colour,
 * which is why its texts use the paper colour or blends of it. The rail's active facet is fixed
 * when it is built.
 */
#include "apps/desktop/src/features/blueprint/GoalBlueprintBand.h"

#include "apps/desktop/src/features/blueprint/BlueprintGeometry.h"
#include "apps/desktop/src/foundation/theme/AppTheme.h"
#include "apps/desktop/src/foundation/theme/ThemeTokens.h"
#include "apps/desktop/src/foundation/controls/GoalStyle.h"
#include "apps/desktop/src/foundation/controls/ShellStyle.h"

#include <QEvent>

#include <array>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace zp {

namespace {

// Mixes each channel linearly; t = 0 gives from and t = 1 gives to. A channel going from 1.0 to
// 0.0 with t = 0.24 becomes 0.76. Alpha is not carried over, so the result is opaque.
QColor blend(const QColor& from, const QColor& to, double t) {
    return QColor::fromRgbF(from.redF() + (to.redF() - from.redF()) * t, from.greenF() + (to.greenF() - from.greenF()) * t,
                            from.blueF() + (to.blueF() - from.blueF()) * t);
}

ShellLabel* bandLabel(const QString& key, const QString& text, QFont font, TokenRole colour, QWidget* parent) {
    auto* l = new ShellLabel(text, colour, parent);
    l->setObjectName(key);
    l->setFont(font);
    return l;
}

// A secondary text of the band: the paper colour blended towards the ink, read at paint time
// so a live theme switch repaints it in the new theme.
class BandBlendLabel : public ShellLabel {
public:
    // The paper role handed to the base class is not what gets drawn: paintEvent replaces the base
    // painting and uses the blend. Alignment and wrapping are also packed into flags_, since
    // drawText on a painter does not read the label's own settings.
    BandBlendLabel(const QString& key, const QString& text, QFont font, double towardsInk, QWidget* parent,
                   Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter, bool wrap = false)
        : ShellLabel(text, &ThemeTokens::paper, parent), towardsInk_(towardsInk),
          flags_(int(alignment) | (wrap ? int(Qt::TextWordWrap) : 0)) {
        setObjectName(key);
        setFont(font);
        setAlignment(alignment);
        setWordWrap(wrap);
    }
    QColor colour() const {
        const ThemeTokens& t = ThemeTokens::of(this);
        return blend(t.paper, t.ink, towardsInk_);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setFont(font());
        p.setPen(colour());
        p.drawText(rect(), flags_, text());
    }

private:
    double towardsInk_;
    int flags_;
};

// Shares of ink mixed into the paper colour; the higher one recedes further into the band's ink
// background.
constexpr double kLightBlend = 0.24;
constexpr double kDimBlend = 0.46;

} // namespace

GoalBlueprintWaveStrip::GoalBlueprintWaveStrip(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("goal-blueprint-band-wave"));
    setFixedHeight(26);
}

// Unchanged colours return early, so repeated palette or style events cause no repaint here and
// leave the request counter alone.
void GoalBlueprintWaveStrip::setColours(const QColor& wave, const QColor& tick) {
    if (wave == wave_ && tick == tick_) return;
    wave_ = wave;
    tick_ = tick;
    ++repaintRequests_;
    update();
}

// Depends only on its arguments and the fixed seed, so the same size and colours give the same
// picture. An empty size draws nothing.
void GoalBlueprintWaveStrip::paintWave(QPainter& p, QSizeF size, const QColor& wave, const QColor& tick) {
    if (size.width() <= 0 || size.height() <= 0) return;
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(tick, 1));
    // 21 marks split the width into 20 equal parts, from edge to edge; at a width of 400 they
    // stand 20 apart.
    for (int i = 0; i <= 20; ++i) {
        const double x = i * size.width() / 20;
        p.drawLine(QPointF(x, size.height()), QPointF(x, size.height() - 5));
    }
    auto stroke = [&](const QColor& colour, int seed, double amplitude) {
        const auto points = blueprintWavePolyline(seed, amplitude, size);
        QPainterPath path(points.front());
        for (std::size_t i = 1; i < points.size(); ++i) path.lineTo(points[i]);
        p.setPen(QPen(colour, 1.2));
        p.setBrush(Qt::NoBrush);
        p.drawPath(path);
    };
    // The flatter line goes first, so the taller wave lies on top; the other seed gives it its own
    // shape. The amplitudes keep both inside the strip: the highest level, 0.92, lands at 0.42 *
    // 1.04 + 0.5 = 0.937 of the height.
    stroke(tick, kSeed, 0.3);
    stroke(wave, kSeed + 7, 0.52);
}

void GoalBlueprintWaveStrip::paintEvent(QPaintEvent*) {
    QPainter p(this);
    paintWave(p, size(), wave_, tick_);
}

// Puts the title texts on the left, mark and date on the right, and the strip across the full
// width below. applyColours writes to the strip, so it can only be called once the strip exists.
GoalBlueprintBand::GoalBlueprintBand(const AppLocalizations& l10n, const QString& todayText, QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("goal-blueprint-band"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* top = new QHBoxLayout;
    top->setContentsMargins(20, 16, 20, 8);
    top->setSpacing(16);
    auto* left = new QVBoxLayout;
    left->setSpacing(6);
    left->addWidget(new BandBlendLabel(QStringLiteral("goal-blueprint-band-kicker"),
                                       l10n.goalsBlueprintEyebrow(),
                                       shellFont(this, ShellFace::mono, 11, QFont::DemiBold, 1.8), kDimBlend, this));
    left->addWidget(bandLabel(QStringLiteral("blueprint-title"), l10n.goalsBlueprint(),
                              shellFont(this, ShellFace::display, 24, QFont::DemiBold), &ThemeTokens::paper, this));
    auto* subtitle = new BandBlendLabel(
        QStringLiteral("goal-blueprint-band-subtitle"),
        l10n.goalsBandSubtitle(),
        shellFont(this, ShellFace::ui, 14), kLightBlend, this, Qt::AlignLeft | Qt::AlignVCenter, true);
    subtitle->setLineHeight(1.5);
    subtitle->setMaximumWidth(660);
    left->addWidget(subtitle);
    top->addLayout(left, 1);
    auto* right = new QVBoxLayout;
    right->setSpacing(2);
    auto* brand = bandLabel(QStringLiteral("goal-blueprint-band-brand"), l10n.goalsBlueprintMark(),
                            shellFont(this, ShellFace::ui, 11, QFont::DemiBold, 0.6), &ThemeTokens::paper, this);
    brand->setAlignment(Qt::AlignRight);
    right->addWidget(brand, 0, Qt::AlignRight);
    auto* today = new BandBlendLabel(QStringLiteral("goal-blueprint-band-today"), todayText,
                                     shellFont(this, ShellFace::mono, 11), kDimBlend, this, Qt::AlignRight | Qt::AlignVCenter);
    right->addWidget(today, 0, Qt::AlignRight);
    right->addStretch(1);
    top->addLayout(right);
    column->addLayout(top);
    strip_ = new GoalBlueprintWaveStrip(this);
    column->addWidget(strip_);
    applyColours();
}

// The strip lies on the ink background, so the wave stays near paper and the ticks near ink: 24
// percent away from paper for one, 22 percent away from ink for the other.
void GoalBlueprintBand::applyColours() {
    const ThemeTokens& t = ThemeTokens::of(this);
    strip_->setColours(blend(t.paper, t.ink, 0.24), blend(t.ink, t.paper, 0.22));
}

void GoalBlueprintBand::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange) applyColours();
}

// Painted before the children, so texts and strip lie on top of this background.
void GoalBlueprintBand::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(ThemeTokens::of(this).ink);
    p.drawRoundedRect(rect(), 4, 4);
}

} // namespace zp

namespace zp {

namespace {

// One line of the rail. Only the active one paints a background, in ink, so the rail gives that
// row's texts the paper colour to keep them readable.
class FacetRow : public QWidget {
public:
    FacetRow(bool active, QWidget* parent) : QWidget(parent), active_(active) {}
    bool active() const { return active_; }

protected:
    void paintEvent(QPaintEvent*) override {
        if (!active_) return;
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(ThemeTokens::of(this).ink);
        p.drawRoundedRect(rect(), 4, 4);
    }

private:
    bool active_;
};

class FacetDot : public QWidget {
public:
    FacetDot(TokenRole colour, QWidget* parent) : QWidget(parent), colour_(colour) { setFixedSize(4, 4); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(ThemeTokens::of(this).*colour_);
        p.drawEllipse(rect());
    }

private:
    TokenRole colour_;
};

} // namespace

// activeFacet counts from 1; a value outside 1 to 10 leaves no row highlighted.
GoalBlueprintFacetRail::GoalBlueprintFacetRail(const AppLocalizations& l10n, int activeFacet, QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("goal-blueprint-facet-rail"));
    // The order fixes the numbering: the entry at index 0 is facet 01. Pointers to members let the
    // loop below call each facet's text function on l10n.
    static const std::array<QString (GoalsL10n::*)() const, 10> names{
        &GoalsL10n::goalsFacetStatement,
        &GoalsL10n::goalsFacetOneWord,
        &GoalsL10n::goalsFacetAudience,
        &GoalsL10n::goalsFacetPromise,
        &GoalsL10n::goalsFacetCostYouAvoid,
        &GoalsL10n::goalsFacetProof,
        &GoalsL10n::goalsFacetOpposite,
        &GoalsL10n::goalsFacetThreeCircleOverlap,
        &GoalsL10n::goalsFacetEliminateReduceRaise,
        &GoalsL10n::goalsFacetIdentity,
    };
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    column->addWidget(new ShellLabel(l10n.goalsFacets(), &ThemeTokens::faint, this));
    // The heading is the only item so far, so it is at index 0; the cast is needed because the
    // layout returns a plain QWidget.
    static_cast<ShellLabel*>(column->itemAt(0)->widget())->setFont(shellFont(this, ShellFace::ui, 11, QFont::DemiBold, 1.6));
    column->addSpacing(8);
    for (int n = 1; n <= 10; ++n) {
        // Two digits with a leading zero, so 3 becomes 03; the same string ends the object names
        // below.
        const QString number = QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0'));
        const bool active = n == activeFacet;
        // True for 4, 6, 8 and 10; these rows get a heavier label and a dot.
        const bool marked = n % 2 == 0 && n >= 4;
        auto* row = new FacetRow(active, this);
        row->setObjectName(QStringLiteral("goal-blueprint-facet-") + number);
        row->setProperty("highlighted", active);
        auto* h = new QHBoxLayout(row);
        h->setContentsMargins(6, 4, 6, 4);
        h->setSpacing(8);
        auto* num = new ShellLabel(number, active ? &ThemeTokens::paper : &ThemeTokens::faint, row);
        num->setFont(shellFont(this, ShellFace::mono, 11));
        h->addWidget(num);
        // The active colour wins over the marked one, while the font weight depends on marked
        // alone.
        auto* label = new ShellLabel((l10n.*names[std::size_t(n - 1)])(),
                                     active ? &ThemeTokens::paper : (marked ? &ThemeTokens::ink : &ThemeTokens::meta), row);
        label->setObjectName(QStringLiteral("goal-blueprint-facet-label-") + number);
        label->setFont(shellFont(this, ShellFace::ui, 12, marked ? QFont::DemiBold : QFont::Normal));
        label->setWordWrap(true);
        h->addWidget(label, 1);
        if (marked) {
            auto* dot = new FacetDot(active ? &ThemeTokens::paper : &ThemeTokens::ink, row);
            dot->setObjectName(QStringLiteral("goal-blueprint-facet-question-") + number);
            h->addWidget(dot, 0, Qt::AlignVCenter);
        }
        column->addWidget(row);
    }
    column->addStretch(1);
}

} // namespace zp
