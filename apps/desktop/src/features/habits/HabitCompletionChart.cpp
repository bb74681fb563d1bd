/*
 * Sums a habit's check-ins into buckets of a day or a week and draws them as a line chart with a
 * legend and the range's two end dates. buildHabitChartSeries makes the series, and the widget
 * takes them over, finds the largest value and builds its child widgets once, in the constructor.
 * On every repaint the plot reads the series and that maximum back from the chart and passes them
 * to paintHabitLines, which keeps no state of its own.
 */
#include "apps/desktop/src/features/habits/HabitCompletionChart.h"

#include "apps/desktop/src/features/habits/TokenLabel.h"

#include "apps/desktop/src/foundation/l10n/AppLocalizations.h"
#include "apps/desktop/src/state/HabitProviders.h"
#include "apps/desktop/src/foundation/theme/AppTheme.h"
#include "apps/desktop/src/foundation/theme/ThemeTokens.h"
#include "apps/desktop/src/foundation/controls/FlowLayout.h"
#include "core_domain/EnumTraits.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include <algorithm>
#include <map>

namespace zp {

namespace {

// Both the marker radius and the inset of the plot area, so a marker centred on an extreme point
// still fits inside the widget.
constexpr double margin = 2.6;

class Swatch : public QWidget {
public:
    Swatch(QColor color, QSize size, bool round, QWidget* parent)
        : QWidget(parent), color_(color), round_(round) {
        setFixedSize(size);
    }
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(color_);
        if (round_) p.drawEllipse(rect());
        else p.drawRect(rect());
    }

private:
    QColor color_;
    bool round_;
};

// The chart is also this widget's parent, so the raw pointer needs no ownership. Theme colours are
// looked up on each paint, not stored.
class Plot : public QWidget {
public:
    explicit Plot(const HabitCompletionChart* chart, QWidget* parent) : QWidget(parent), chart_(chart) {
        setFixedHeight(132);
    }
    void paintEvent(QPaintEvent*) override {
        const ThemeTokens& t = ThemeTokens::of(this);
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        paintHabitLines(p, size(), chart_->series(), chart_->maxValue(), t.lineSoft, t.line, t.accentLine, t.faint);
    }

private:
    const HabitCompletionChart* chart_;
};

// Takes a colour role instead of a fixed colour. The parent may be null, in which case the caller
// must put the label into a widget that will own it.
QLabel* text(const QString& s, const QFont& font, TokenLabel::Role colour, QWidget* parent) {
    auto* label = new TokenLabel(s, colour, parent);
    label->setFont(font);
    return label;
}

} // namespace

// Gives an empty result when the habit is not in the list, the palette is empty or days is below
// 1. The later modulo by the palette size and the date window rely on this early exit.
std::vector<HabitChartSeries> buildHabitChartSeries(const std::vector<HabitCheckinData>& checkins,
                                                    const std::string& lastDate, const std::string& habitId,
                                                    const std::vector<HabitData>& habits,
                                                    const std::vector<QColor>& palette, int days) {
    std::vector<const HabitData*> chosen;
    for (const HabitData& h : habits)
        if (h.id == habitId) chosen.push_back(&h);
    if (chosen.empty() || palette.empty() || days < 1) return {};

    // Oldest day first, with lastDate included: for 7 days, index 0 is shifted by -6 and index 6
    // by 0.
    std::vector<std::string> dates(days);
    for (int i = 0; i < days; ++i) dates[i] = habit_dates::shiftIsoDate(lastDate, i - days + 1);

    // Totals by habit, then by date, so several check-ins on one day add up.
    std::map<std::string, std::map<std::string, double>> sums;
    for (const HabitCheckinData& c : checkins) {
        if (c.status != "done") continue;
        if (std::none_of(chosen.begin(), chosen.end(), [&](const HabitData* h) { return h->id == c.habitId; }))
            continue;
        sums[c.habitId][c.date] += c.value;
    }

    std::vector<HabitChartSeries> out;
    for (std::size_t p = 0; p < chosen.size(); ++p) {
        const HabitData& habit = *chosen[p];
        // Any unit other than week, or no unit at all, gets one bucket per day.
        const bool weekly = fromCode<HabitFrequencyUnit>(habit.frequencyUnit ? std::optional<std::string_view>(
                                                                                   *habit.frequencyUnit)
                                                                             : std::nullopt) ==
                            HabitFrequencyUnit::week;
        // A missing, zero or negative count falls back to a target of 1.
        const double target = habit.frequencyTimes && *habit.frequencyTimes > 0 ? double(*habit.frequencyTimes) : 1.0;
        struct Bucket {
            double sum = 0;
            int low = 0, high = 0;
        };
        std::map<std::string, Bucket> buckets;
        const auto& mine = sums[habit.id];
        // Walks the days of the window, not the check-ins: a day without any still adds 0 and the
        // line has no gaps, while check-ins outside the window are never looked up. A week cut by
        // the window's edge holds just the days inside it.
        for (int i = 0; i < days; ++i) {
            const std::string key = weekly ? habit_dates::mondayOf(dates[i]) : dates[i];
            auto found = mine.find(dates[i]);
            const double v = found == mine.end() ? 0.0 : found->second;
            // Only the first day of a bucket inserts it; later days find it and widen its low and
            // high day indexes.
            auto [it, fresh] = buckets.try_emplace(key, Bucket{0, i, i});
            it->second.sum += v;
            it->second.low = std::min(it->second.low, i);
            it->second.high = std::max(it->second.high, i);
        }
        std::vector<Bucket> ordered;
        for (const auto& [key, b] : buckets) ordered.push_back(b);
        // Sorting by first day index gives time order whatever the text order of the map keys.
        std::sort(ordered.begin(), ordered.end(), [](const Bucket& a, const Bucket& b) { return a.low < b.low; });
        HabitChartSeries s;
        s.habitId = habit.id;
        s.name = QString::fromStdString(habit.name);
        // Colours repeat once the palette runs out, and every second series is marked alternate to
        // be drawn in another style.
        s.color = palette[p % palette.size()];
        s.alternate = p % 2 == 1;
        s.bucketDays = weekly ? 7 : 1;
        for (const Bucket& b : ordered) {
            s.values.push_back(b.sum);
            s.reached.push_back(b.sum >= target);
            // The middle of the bucket's days as a fraction of the window. With 14 days, a week on
            // indexes 7 to 13 sits at 10 / 13, about 0.77. A window of one day would divide by
            // zero, so its point is centred.
            s.positions.push_back(days < 2 ? 0.5 : (b.low + b.high) / 2.0 / (days - 1));
        }
        out.push_back(std::move(s));
    }
    return out;
}

// maxValue is a divisor and must be above zero; the chart widget passes at least 1. A size with no
// room inside the margins paints nothing.
void paintHabitLines(QPainter& painter, const QSizeF& size, const std::vector<HabitChartSeries>& series,
                     double maxValue, const QColor& grid, const QColor& baseline, const QColor& reached,
                     const QColor& notReached) {
    const double w = size.width() - 2 * margin;
    const double h = size.height() - 2 * margin;
    if (w <= 0 || h <= 0) return;
    painter.setPen(QPen(grid, 1));
    // Five lines split the height into quarters. The last falls on the bottom edge, where the
    // baseline is then painted over it.
    for (int k = 0; k <= 4; ++k) {
        const double y = margin + k * h / 4;
        painter.drawLine(QPointF(margin, y), QPointF(size.width() - margin, y));
    }
    painter.setPen(QPen(baseline, 1));
    painter.drawLine(QPointF(margin, size.height() - margin), QPointF(size.width() - margin, size.height() - margin));
    for (const HabitChartSeries& s : series) {
        const std::size_t n = s.values.size();
        if (n == 0) continue;
        std::vector<QPointF> points;
        for (std::size_t j = 0; j < n; ++j) {
            // Given positions count only if there is one per value; otherwise the points are
            // spread evenly, and a single point is centred.
            double f = s.positions.size() == n ? s.positions[j] : (n == 1 ? 0.5 : double(j) / double(n - 1));
            // Y grows downwards, so the value is subtracted from the bottom. At a height of 132, h
            // is 126.8, and a value of 3 with a maximum of 4 lands at 129.4 - 95.1 = 34.3.
            points.emplace_back(margin + f * w, margin + h - s.values[j] / maxValue * h);
        }
        QPen pen(s.color, 1.6);
        pen.setCapStyle(Qt::RoundCap);
        painter.setPen(pen);
        // The previous series leaves its marker brush set, and drawPath would fill the shape under
        // the line with it.
        painter.setBrush(Qt::NoBrush);
        // Alternate series are stroked segment by segment, the others as one joined path. A single
        // point gets no line in either case, just its marker.
        if (s.alternate) {
            for (std::size_t j = 1; j < n; ++j) painter.drawLine(points[j - 1], points[j]);
        } else if (n >= 2) {
            QPainterPath path(points[0]);
            for (std::size_t j = 1; j < n; ++j) path.lineTo(points[j]);
            painter.drawPath(path);
        }
        painter.setPen(Qt::NoPen);
        // Markers come after the line so that they cover it. A point without a reached flag counts
        // as not reached.
        for (std::size_t j = 0; j < n; ++j) {
            painter.setBrush(j < s.reached.size() && s.reached[j] ? reached : notReached);
            // The square's side is twice the margin, which centres it on the point and makes it as
            // wide as the round marker.
            if (s.alternate) painter.drawRect(QRectF(points[j].x() - margin, points[j].y() - margin, 5.2, 5.2));
            else painter.drawEllipse(points[j], margin, margin);
        }
    }
}

// Text shorter than ten characters is returned whole.
QString habitAxisLabel(const QString& date) { return date.size() >= 10 ? date.mid(5) : date; }

HabitCompletionChart::HabitCompletionChart(std::vector<HabitChartSeries> series, const QString& firstDate,
                                           const QString& lastDate, const AppLocalizations& l10n, QWidget* parent)
    : QWidget(parent), series_(std::move(series)) {
    const ThemeTokens& t = ThemeTokens::of(parent);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    // With no series the message is the sole content: the legend, plot and dates are not built,
    // and the widget does not get the chart's object name.
    if (series_.empty()) {
        auto* empty = text(l10n.habitChartEmpty(), fontOf(sansFamilies(), 12), &ThemeTokens::meta, this);
        empty->setObjectName(QStringLiteral("habit-chart-empty"));
        column->addWidget(empty);
        return;
    }
    setObjectName(QStringLiteral("habit-chart"));
    // The maximum starts at 1, so a chart of zeros lies flat on the baseline instead of dividing
    // by zero.
    for (const auto& s : series_)
        for (double v : s.values) maxValue_ = std::max(maxValue_, v);

    auto* legend = new QWidget(this);
    legend->setObjectName(QStringLiteral("habit-chart-legend"));
    auto* flow = new FlowLayout(legend, 14, 6);
    // Marks and labels arrive without a parent and are adopted by the entry's box, which belongs
    // to the legend. The box is returned so the caller can name it; tag may be null.
    auto entry = [&](QWidget* mark, QLabel* label, QLabel* tag) {
        auto* box = new QWidget(legend);
        auto* row = new QHBoxLayout(box);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(6);
        mark->setParent(box);
        row->addWidget(mark, 0, Qt::AlignVCenter);
        label->setParent(box);
        row->addWidget(label);
        if (tag) {
            tag->setParent(box);
            row->addWidget(tag);
        }
        flow->addWidget(box);
        return box;
    };
    for (const auto& s : series_) {
        auto* tag = text(s.bucketDays == 7 ? l10n.habitChartWeekly() : l10n.habitChartDaily(),
                         fontOf(monoFamilies(), 10), &ThemeTokens::faint, nullptr);
        tag->setObjectName(QStringLiteral("habit-chart-legend-unit-") + QString::fromStdString(s.habitId));
        // A flat 14 by 2 swatch stands for the line, while the 5 by 5 round ones below stand for
        // the markers.
        entry(new Swatch(s.color, {14, 2}, false, nullptr), text(s.name, fontOf(sansFamilies(), 11), &ThemeTokens::ink2, nullptr),
              tag);
    }
    // These two entries use the same tokens that the plot passes for reached and unreached points,
    // so the key matches the markers.
    entry(new Swatch(t.accentLine, {5, 5}, true, nullptr),
          text(l10n.habitChartReached(), fontOf(sansFamilies(), 11), &ThemeTokens::ink2, nullptr), nullptr)
        ->setObjectName(QStringLiteral("habit-chart-legend-met"));
    entry(new Swatch(t.faint, {5, 5}, true, nullptr),
          text(l10n.habitChartNotReached(), fontOf(sansFamilies(), 11), &ThemeTokens::ink2, nullptr), nullptr)
        ->setObjectName(QStringLiteral("habit-chart-legend-unmet"));
    column->addWidget(legend);
    column->addSpacing(8);
    auto* plot = new Plot(this, this);
    plot->setObjectName(QStringLiteral("habit-chart-plot"));
    column->addWidget(plot);
    column->addSpacing(6);
    auto* axis = new QHBoxLayout;
    auto* first = text(habitAxisLabel(firstDate), fontOf(monoFamilies(), 10), &ThemeTokens::faint, this);
    first->setObjectName(QStringLiteral("habit-chart-first-date"));
    auto* last = text(habitAxisLabel(lastDate), fontOf(monoFamilies(), 10), &ThemeTokens::faint, this);
    last->setObjectName(QStringLiteral("habit-chart-last-date"));
    // The stretch between the labels pushes the dates to the two ends of the plot.
    axis->addWidget(first);
    axis->addStretch();
    axis->addWidget(last);
    column->addLayout(axis);
}

} // namespace zp
