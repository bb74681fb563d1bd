/*
 * Works out the column widths of the week table and the texts of its quadrant, due and done cells.
 * Texts are cut into unbreakable units, the widest unit of a column gives the least width it
 * needs, and resolveWeekColumns divides the table's width from those needs. Font measuring comes
 * in through the measure callback, so the functions here keep no state.
 */
#include "apps/desktop/src/features/goals/GoalWeekColumns.h"

#include <QDateTime>

#include <algorithm>
#include <cmath>

namespace zp {

namespace {

bool isSeparator(char32_t c) {
    return c == U'\t' || c == U' ' || c == 0x00A0 || (c >= 0x2000 && c <= 0x200A) || c == 0x3000;
}

// The ranges are wider than ideographs proper: they also take in kana, CJK punctuation and the
// full-width forms, which therefore stand alone as well.
bool isIdeograph(char32_t c) {
    return (c >= 0x2E80 && c <= 0x9FFF) || (c >= 0xF900 && c <= 0xFAFF) || (c >= 0xFF00 && c <= 0xFFEF) ||
           (c >= 0x20000 && c <= 0x2FA1F);
}

// The header is measured in the head style and the values in the meta style, so the same text can
// need different widths in the two.
double columnMeasure(const QString& header, const QStringList& values, const WeekMeasure& measure) {
    double widest = weekMaxUnitWidth(header, WeekCellStyle::head, measure);
    for (const QString& value : values) widest = std::max(widest, weekMaxUnitWidth(value, WeekCellStyle::meta, measure));
    return widest;
}

} // namespace

QStringList weekBreakUnits(const QString& text) {
    QStringList units;
    QString current;
    // Skipping an empty unit means that leading, trailing or repeated blanks add nothing to the
    // result.
    auto flush = [&] {
        if (!current.isEmpty()) units.push_back(current);
        current.clear();
    };
    // Whole code points are needed here: characters from 0x20000 up take two UTF-16 units and
    // would be split if read one QChar at a time.
    const QList<uint> codePoints = text.toUcs4();
    for (uint cp : codePoints) {
        const char32_t c = static_cast<char32_t>(cp);
        // Must be tested before isIdeograph, whose first range also contains the blank 0x3000. A
        // text such as "Q1 目标" gives "Q1", "目" and "标".
        if (isSeparator(c)) {
            flush();
        } else if (isIdeograph(c)) {
            flush();
            units.push_back(QString::fromUcs4(&c, 1));
        } else {
            current += QString::fromUcs4(&c, 1);
        }
    }
    flush();
    return units;
}

double weekMaxUnitWidth(const QString& text, WeekCellStyle style, const WeekMeasure& measure) {
    double widest = 0;
    for (const QString& unit : weekBreakUnits(text)) widest = std::max(widest, measure(unit, style));
    return widest;
}

WeekColumns resolveWeekColumns(double maxWidth, const WeekColumnTexts& texts, const WeekMeasure& measure) {
    const WeekColumns defaults;
    // An unbounded width cannot be divided, so goal and serves stay unset and the caller shares
    // out the space.
    if (!std::isfinite(maxWidth)) return defaults;
    // 256 is the sum of the default fixed widths, 44 + 56 + 92 + 64. A table 436 px wide has a
    // base of 100; below 337 px the defaults are returned.
    const double base = maxWidth - 256 - kWeekActionsWidth;
    if (base < 1) return defaults;

    // The needs are lower limits: the 4 px is the gap at the end of a column, and the shrinking
    // below never goes under them.
    const double orderNeed = columnMeasure(texts.orderHeader, texts.orders, measure) + 4;
    const double quadrantNeed = columnMeasure(texts.quadrantHeader, texts.quadrants, measure) + 4;
    const double dueNeed = columnMeasure(texts.dueHeader, texts.dues, measure) + 4;
    const double doneNeed = columnMeasure(texts.doneHeader, texts.dones, measure) + 4;
    WeekColumns c;
    c.order = std::max(orderNeed, defaults.order);
    c.quadrant = std::max(quadrantNeed, defaults.quadrant);
    c.due = std::max(dueNeed, defaults.due);
    c.done = std::max(doneNeed, defaults.done);

    double room = maxWidth - c.order - c.quadrant - c.due - c.done - kWeekActionsWidth;
    const double target = base * 3 / 5;
    // The goal column aims at 3/5 of base. At 436 px with a quadrant of 106 px, room is 50 against
    // a target of 60, so an order column that needs only 30 goes from 44 to 34 and room becomes
    // 60.
    if (room < target) {
        const double shrink = std::min(target - room, std::max(c.order - orderNeed, 0.0));
        c.order -= shrink;
        room += shrink;
    }

    double servesNeed = weekMaxUnitWidth(texts.servesHeader, WeekCellStyle::head, measure) + 4 -
                        std::max(room - target, 0.0);
    // What the serves header still lacks is taken from done, then due, then quadrant, each only
    // down to its need. Going on from the 60 px above, a lack of 40 with needs of 40 for done and
    // 80 for due takes 24 and 12, so room becomes 96.
    for (auto [width, need] : {std::pair{&c.done, doneNeed}, {&c.due, dueNeed}, {&c.quadrant, quadrantNeed}}) {
        if (servesNeed <= 0) break;
        const double take = std::min(servesNeed, std::max(*width - need, 0.0));
        *width -= take;
        room += take;
        servesNeed -= take;
    }
    // Nothing would be left for the goal, so the measured widths are dropped as a whole.
    if (room <= 0) return defaults;

    // Goal gets room up to the target and serves the rest, so together they always fill room: 96
    // gives 60 and 36.
    c.serves = std::max(room - target, 0.0);
    c.goal = room - *c.serves;
    return c;
}

int weekDonePercent(const GoalExecutionStats& stats) {
    if (stats.planned <= 0) return 0;
    // Integer arithmetic, so 62.5 is exactly a half and rounds up.
    const std::int64_t done = std::max<std::int64_t>(stats.done, 0);
    // Adding half the divisor before dividing rounds to the nearest: 5 of 8 gives 1008 / 16 = 63,
    // and 1 of 3 gives 203 / 6 = 33. More done than planned gives over 100.
    return static_cast<int>((done * 200 + stats.planned) / (stats.planned * 2));
}

// The quadrant wins when both are set; the A/B/C class is looked at only if no quadrant label was
// returned.
QString weekPriorityLabel(const AppLocalizations& l10n, const GoalRow& goal) {
    if (goal.quadrant) {
        switch (*goal.quadrant) {
        case Quadrant::q1: return l10n.goalsDoNow();
        case Quadrant::q2: return l10n.goalsScheduleIt();
        case Quadrant::q3: return l10n.goalsDelegateIt();
        case Quadrant::q4: return l10n.goalsDoLess();
        }
    }
    if (goal.priorityAbc) {
        switch (*goal.priorityAbc) {
        case PriorityAbc::a: return l10n.goalsClassAMustDo();
        case PriorityAbc::b: return l10n.goalsClassBSecondary();
        case PriorityAbc::c: return l10n.goalsClassCOptional();
        }
    }
    return l10n.goalsUnclassified();
}

QString weekDueLabel(const GoalRow& goal) {
    if (!goal.dueDate) return QStringLiteral("—");
    // The conversion uses the local time zone, so the same instant can show another day on a
    // machine elsewhere.
    const QDate d = QDateTime::fromMSecsSinceEpoch(*goal.dueDate).date();
    return QStringLiteral("%1-%2-%3")
        .arg(d.year())
        .arg(d.month(), 2, 10, QLatin1Char('0'))
        .arg(d.day(), 2, 10, QLatin1Char('0'));
}

} // namespace zp
