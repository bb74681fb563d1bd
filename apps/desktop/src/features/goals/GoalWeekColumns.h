#pragma once

#include "apps/desktop/src/foundation/l10n/AppLocalizations.h"
#include "core_data/stores/GoalStore.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <vector>

namespace zp {

// Column widths of the week goal table in pixels. A goal or serves width of none shares the
// free width 3 : 2.
struct WeekColumns {
    double order = 44;
    std::optional<double> goal;
    double quadrant = 56;
    double due = 92;
    double done = 64;
    std::optional<double> serves;
    bool operator==(const WeekColumns&) const = default;
};

inline constexpr double kWeekActionsWidth = 80;

enum class WeekCellStyle { head, meta };
// The laid-out width of one unbreakable unit in a style.
using WeekMeasure = std::function<double(const QString& unit, WeekCellStyle style)>;

// The texts that decide the measured columns: the headers and, per item in view order, its
// order number, quadrant label, due label and done percentage.
struct WeekColumnTexts {
    QString orderHeader, quadrantHeader, dueHeader, doneHeader, servesHeader;
    QStringList orders, quadrants, dues, dones;
};

// Units a line break may not cut: blanks separate, every ideograph stands alone.
QStringList weekBreakUnits(const QString& text);
// The widest unit of the text; 0 for an empty text.
double weekMaxUnitWidth(const QString& text, WeekCellStyle style, const WeekMeasure& measure);
// Fits the columns to the width the table is given.
WeekColumns resolveWeekColumns(double maxWidth, const WeekColumnTexts& texts, const WeekMeasure& measure);

// done / planned as a whole percentage, halves away from zero; 0 planned gives 0.
int weekDonePercent(const GoalExecutionStats& stats);
// The quadrant's label, else the A/B/C class's, else "Unclassified".
QString weekPriorityLabel(const AppLocalizations& l10n, const GoalRow& goal);
// The due instant's local date as "YYYY-MM-DD", or "—".
QString weekDueLabel(const GoalRow& goal);

} // namespace zp
