#pragma once

#include "apps/desktop/src/foundation/theme/ThemeTokens.h"
#include "core_data/mood/MoodRules.h"

#include <QColor>
#include <QLineF>
#include <QPointF>
#include <QSize>
#include <QString>

#include <map>
#include <optional>
#include <string>
#include <vector>

class QPainter;

namespace zp {

class AppLocalizations;

// One line of a trend chart: a value per history point, absent where the dimension has none.
struct MoodCurveSeries {
    std::string key;
    QString label;
    QColor colour;
    std::vector<std::optional<double>> values;
};

// Line colour per dimension key: the light column when the paper is light (relative
// luminance at least 0.5), else the dark one.
std::map<std::string, QColor> moodCurvePalette(const ThemeTokens& tokens);
// The relative luminance of an sRGB colour, 0..1.
double relativeLuminance(const QColor& colour);

// The series of a period's dimensions in table order over the points.
std::vector<MoodCurveSeries> moodSeriesFor(MoodPeriod period, const std::vector<MoodDimensionPoint>& points,
                                           const AppLocalizations& l10n, const ThemeTokens& tokens);

// Draws the trend lines over a 0..10 scale inset 4 px on every side.
class MoodCurvesPainter {
public:
    MoodCurvesPainter(std::vector<MoodCurveSeries> series, QColor grid, QColor baseline, double minValue = 0,
                      double maxValue = 10)
        : series_(std::move(series)), grid_(grid), baseline_(baseline), min_(minValue), max_(maxValue) {}

    // Where each series' dots and segments go in a canvas of the size; nothing when the plot
    // area is empty.
    std::vector<std::vector<QPointF>> dots(QSize size) const;
    std::vector<std::vector<QLineF>> segments(QSize size) const;
    void paint(QPainter& painter, QSize size) const;

private:
    std::optional<QPointF> pointOf(QSize size, std::size_t j, std::size_t n, double value) const;

    std::vector<MoodCurveSeries> series_;
    QColor grid_, baseline_;
    double min_, max_;
};

} // namespace zp
