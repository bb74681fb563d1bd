/*
 * Turns mood history into coloured series and draws them as a line chart. moodSeriesFor() makes
 * one series per dimension of a period, and the painter maps each value to a pixel through
 * pointOf(). dots(), segments() and paint() share that mapping, so the reported geometry matches
 * what is drawn.
 */
#include "apps/desktop/src/features/mood/MoodCurvesPainter.h"

#include "apps/desktop/src/foundation/l10n/AppLocalizations.h"
#include "apps/desktop/src/foundation/controls/MoodDimensionRows.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace zp {

// Each channel is made linear before weighting. The weights add up to 1, so black gives 0 and
// white gives 1.
double relativeLuminance(const QColor& colour) {
    auto channel = [](double c) { return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); };
    const QColor rgb = colour.toRgb();
    return 0.2126 * channel(rgb.redF()) + 0.7152 * channel(rgb.greenF()) + 0.0722 * channel(rgb.blueF());
}

std::map<std::string, QColor> moodCurvePalette(const ThemeTokens& tokens) {
    // Luminance is not brightness: a grey with channels at 0.5 comes out near 0.21 and so counts
    // as dark paper.
    const bool light = relativeLuminance(tokens.paper) >= 0.5;
    struct Row {
        const char* key;
        const char* light;
        const char* dark;
    };
    static const Row rows[] = {
        {"fulfillment", "#A9691F", "#D79B54"},  {"efficiency", "#3F6B5B", "#74A895"},
        {"positiveMind", "#7A4FA3", "#B78FE0"}, {"selfEfficacy", "#9C5A46", "#D08F79"},
        {"contribution", "#6B6A2F", "#B3B168"},
    };
    std::map<std::string, QColor> out;
    for (const Row& r : rows) out[r.key] = QColor(QLatin1String(light ? r.light : r.dark));
    return out;
}

std::vector<MoodCurveSeries> moodSeriesFor(MoodPeriod period, const std::vector<MoodDimensionPoint>& points,
                                           const AppLocalizations& l10n, const ThemeTokens& tokens) {
    const auto palette = moodCurvePalette(tokens);
    std::vector<MoodCurveSeries> out;
    for (const MoodDimensionDef& def : MoodDimensionDef::all()) {
        if (def.period != period) continue;
        MoodCurveSeries s;
        s.key = def.key;
        s.label = moodDimensionLabel(def, l10n);
        auto it = palette.find(def.key);
        // A dimension without a palette row still gets a visible line.
        s.colour = it == palette.end() ? tokens.accentLine : it->second;
        for (const MoodDimensionPoint& p : points) s.values.push_back(p.scoreOf(def.key));
        out.push_back(std::move(s));
    }
    return out;
}

// Maps value j of n to the canvas. On 108 by 58 px the plot is 100 by 50, so index 2 of 5 with
// value 5 on a 0 to 10 scale lands at x 54, y 29. max_ must be greater than min_, as their
// difference is a divisor.
std::optional<QPointF> MoodCurvesPainter::pointOf(QSize size, std::size_t j, std::size_t n, double value) const {
    const double w = size.width(), h = size.height();
    const double plotW = w - 8, plotH = h - 8;
    if (plotW <= 0 || plotH <= 0) return std::nullopt;
    // A single point has no span to spread over and sits in the middle.
    const double x = n < 2 ? w / 2 : 4 + double(j) * plotW / double(n - 1);
    const double v = std::clamp(value, min_, max_);
    const double y = (plotH + 4) - (v - min_) / (max_ - min_) * plotH;
    return QPointF(x, y);
}

std::vector<std::vector<QPointF>> MoodCurvesPainter::dots(QSize size) const {
    std::vector<std::vector<QPointF>> out;
    if (size.width() - 8 <= 0 || size.height() - 8 <= 0) return out;
    for (const MoodCurveSeries& s : series_) {
        std::vector<QPointF> points;
        // j counts absent values too, so a gap keeps its width on the x axis.
        for (std::size_t j = 0; j < s.values.size(); ++j)
            if (s.values[j])
                if (auto p = pointOf(size, j, s.values.size(), *s.values[j])) points.push_back(*p);
        // Added even when empty, so the outer index still matches the series.
        out.push_back(std::move(points));
    }
    return out;
}

std::vector<std::vector<QLineF>> MoodCurvesPainter::segments(QSize size) const {
    std::vector<std::vector<QLineF>> out;
    // This check is what allows the pointOf() results below to be dereferenced.
    if (size.width() - 8 <= 0 || size.height() - 8 <= 0) return out;
    for (const MoodCurveSeries& s : series_) {
        std::vector<QLineF> lines;
        // An absent value breaks the line.
        for (std::size_t j = 1; j < s.values.size(); ++j)
            if (s.values[j] && s.values[j - 1])
                lines.emplace_back(*pointOf(size, j - 1, s.values.size(), *s.values[j - 1]),
                                   *pointOf(size, j, s.values.size(), *s.values[j]));
        out.push_back(std::move(lines));
    }
    return out;
}

void MoodCurvesPainter::paint(QPainter& p, QSize size) const {
    const double w = size.width(), h = size.height();
    const double plotH = h - 8;
    if (w - 8 <= 0 || plotH <= 0) return;
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(grid_, 1));
    for (double y : {4.0, 4 + plotH / 2, 4 + plotH}) p.drawLine(QPointF(4, y), QPointF(w - 4, y));
    p.setPen(QPen(baseline_, 1));
    // Lies exactly on the lowest grid line and is drawn after it, so it covers that line.
    p.drawLine(QPointF(4, h - 4), QPointF(w - 4, h - 4));
    for (const MoodCurveSeries& s : series_) {
        QPen pen(s.colour, 1.6);
        pen.setCapStyle(Qt::RoundCap);
        for (std::size_t j = 0; j < s.values.size(); ++j) {
            if (!s.values[j]) continue;
            const QPointF at = *pointOf(size, j, s.values.size(), *s.values[j]);
            if (j > 0 && s.values[j - 1]) {
                // Set again for every segment, because drawing the previous dot left the painter
                // without a pen.
                p.setPen(pen);
                p.drawLine(*pointOf(size, j - 1, s.values.size(), *s.values[j - 1]), at);
            }
            p.setPen(Qt::NoPen);
            p.setBrush(s.colour);
            p.drawEllipse(at, 2, 2);
        }
    }
    p.restore();
}

} // namespace zp
