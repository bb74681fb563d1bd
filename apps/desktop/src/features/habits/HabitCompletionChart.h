#pragma once

#include "core_db/tables/HabitTables.h"

#include <QColor>
#include <QWidget>

#include <string>
#include <vector>

namespace zp {

class AppLocalizations;

// One habit's points: bucket sums in time order, each bucket's centre as a fraction of the
// plot width and whether it reached the target.
struct HabitChartSeries {
    std::string habitId;
    QString name;
    QColor color;
    bool alternate = false;
    std::vector<double> values;
    std::vector<double> positions;
    std::vector<bool> reached;
    int bucketDays = 1;
};

// Only "done" check-ins count; weekly habits are bucketed by the Monday of their week.
std::vector<HabitChartSeries> buildHabitChartSeries(const std::vector<HabitCheckinData>& checkins,
                                                    const std::string& lastDate, const std::string& habitId,
                                                    const std::vector<HabitData>& habits,
                                                    const std::vector<QColor>& palette, int days);

// Paints the series into a rectangle: grid, baseline, lines and markers.
void paintHabitLines(QPainter& painter, const QSizeF& size, const std::vector<HabitChartSeries>& series,
                     double maxValue, const QColor& grid, const QColor& baseline, const QColor& reached,
                     const QColor& notReached);

// Legend, plot and the two end dates of the range.
class HabitCompletionChart : public QWidget {
    Q_OBJECT
public:
    HabitCompletionChart(std::vector<HabitChartSeries> series, const QString& firstDate, const QString& lastDate,
                         const AppLocalizations& l10n, QWidget* parent = nullptr);
    const std::vector<HabitChartSeries>& series() const { return series_; }
    double maxValue() const { return maxValue_; }

private:
    std::vector<HabitChartSeries> series_;
    double maxValue_ = 1;
};

// "YYYY-MM-DD" shows as "MM-DD".
QString habitAxisLabel(const QString& date);

} // namespace zp
