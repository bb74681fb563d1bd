/*
 * Turns the eight stored mood scores of a day log into five reported dimensions and builds daily
 * and weekly trend points from them. A log becomes a map from column name to value, and each entry
 * of the dimension table takes its score from that map. The trend functions first index the scored
 * logs by date text, then walk the calendar and emit a point for each day or week, rated or not.
 * Entered scores outside 0..10 are refused with an exception, while stored ones are treated as
 * missing. An absent optional means not rated, whereas 0 is a real score.
 */
#include "core_data/mood/MoodRules.h"

#include "core_domain/Dates.h"
#include "core_domain/Errors.h"

#include <algorithm>

namespace zp {

namespace {

void requireScore(std::int64_t score) {
    if (score < 0 || score > 10) throw InvalidArgumentError("score", "心态得分必须在 0..10", std::to_string(score), false);
}

bool inRange(const std::optional<std::int64_t>& v) { return v && *v >= 0 && *v <= 10; }

// A column absent from the map and a column present without a value give the same result, none.
std::optional<std::int64_t> valueAt(const MoodColumns& columns, std::string_view name) {
    auto it = columns.find(std::string(name));
    return it == columns.end() ? std::nullopt : it->second;
}

// Out-of-range stored values count as missing, both as primary and as supporting scores.
std::optional<double> scoreOf(const MoodDimensionDef& def, const MoodColumns& columns) {
    // A valid primary score settles the result, even when it is 0; supporting scores are read only
    // without one. For fulfillment with no valid mood_3, mood_4 = 8 and mood_8 = 5 give 6.5, while
    // mood_4 = 8 alone gives 8.
    if (auto primary = valueAt(columns, column(def.primary)); inRange(primary)) return static_cast<double>(*primary);
    double sum = 0;
    int count = 0;
    for (MoodDimension d : def.supporting)
        if (auto v = valueAt(columns, column(d)); inRange(v)) {
            sum += static_cast<double>(*v);
            ++count;
        }
    if (count == 0) return std::nullopt;
    return sum / count;
}

// Only the format is checked here. Whether the end precedes the start is left to the callers,
// which answer a reversed range with an empty list.
std::pair<QDate, QDate> requireRange(const std::string& startDate, const std::string& endDate) {
    auto start = parseIsoDate(startDate);
    auto end = parseIsoDate(endDate);
    if (!start || !end) throw InvalidArgumentError::withMessage("startDate / endDate 必须是 YYYY-MM-DD");
    return {*start, *end};
}

// ISO weekdays run from 1 for Monday to 7 for Sunday, so a Monday stays put and a Sunday goes back
// six days.
QDate mondayOf(const QDate& date) { return date.addDays(-(isoWeekday(date) - 1)); }

// Dimension scores per log date; a later log of the same date replaces an earlier one.
std::map<std::string, std::vector<MoodDimensionScore>> scoresByDate(const std::vector<DayLogData>& logs) {
    std::map<std::string, std::vector<MoodDimensionScore>> out;
    // Assignment, unlike emplace, lets the later log win. It replaces the whole score list, so
    // dimensions of two logs for one date are never mixed. The key is the log's date text, which
    // must have the form isoDate produces for the lookups below to find it.
    for (const auto& log : logs) out[log.date] = scoreMoodDimensionsOfDayLog(log);
    return out;
}

} // namespace

std::string_view label(MoodDimension d) {
    switch (d) {
    case MoodDimension::diligent: return "认真";
    case MoodDimension::fast: return "快";
    case MoodDimension::keepPromise: return "坚守承诺";
    case MoodDimension::finishTask: return "保证完成任务";
    case MoodDimension::optimistic: return "乐观";
    case MoodDimension::confident: return "自信";
    case MoodDimension::loveAndDedication: return "爱与奉献";
    case MoodDimension::noExcuses: return "决不找借口";
    }
    return "";
}

std::string_view label(MoodPeriod p) { return p == MoodPeriod::day ? "日" : "周"; }

std::vector<std::pair<std::string, int>> MoodRules::toColumns(const MoodScores& scores) {
    std::vector<std::pair<std::string, int>> out;
    for (const auto& [dimension, score] : scores) {
        // A bad score throws out of the loop, so the caller never receives a partial list.
        requireScore(score);
        out.emplace_back(std::string(column(dimension)), score);
    }
    return out;
}

MoodScores MoodRules::fromColumns(const MoodColumns& columns) {
    MoodScores out;
    // Walks the known dimensions rather than the map, so columns with other names are ignored.
    for (MoodDimension d : members<MoodDimension>())
        if (auto v = valueAt(columns, column(d)); inRange(v)) out[d] = static_cast<int>(*v);
    return out;
}

MoodSummary MoodRules::summarize(const std::string& moodNote, bool failed, const MoodScores& scores) {
    // Every score is validated before the summary is built, so the zero test below sees only
    // values within 0..10.
    for (const auto& entry : scores) requireScore(entry.second);
    return {.scores = scores, .failed = failed || hasZero(scores), .moodNote = moodNote};
}

bool MoodRules::hasZero(const MoodScores& scores) {
    return std::any_of(scores.begin(), scores.end(), [](const auto& s) { return s.second == 0; });
}

std::vector<std::string> MoodDimensionDef::supportingColumns() const {
    std::vector<std::string> out;
    for (MoodDimension d : supporting) out.emplace_back(column(d));
    return out;
}

const std::vector<MoodDimensionDef>& MoodDimensionDef::all() {
    using D = MoodDimension;
    // Fields in order: key, name, hint, period, primary score, supporting scores. Keys must stay
    // unique because the trend functions match scores by key; with a duplicate, the daily value
    // would come from the last match and the weekly mean would mix both.
    static const std::vector<MoodDimensionDef> defs{
        {"fulfillment", "履约负责", "说到就做到：先守住已经答应的交付。", MoodPeriod::day, D::keepPromise,
         {D::finishTask, D::noExcuses}},
        {"efficiency", "高效高质", "要事优先：先把可支配的时间给最重要的那件事。", MoodPeriod::day, D::diligent,
         {D::fast}},
        {"positiveMind", "积极思维", "积极主动：把注意力放在自己能影响的部分。", MoodPeriod::day, D::optimistic, {}},
        {"selfEfficacy", "自我效能", "以终为始：这周是否完成了自己认定的关键一步。", MoodPeriod::week, D::confident,
         {}},
        {"contribution", "利他贡献", "贡献而非努力：这一周为别人解决了什么具体问题。", MoodPeriod::week,
         D::loveAndDedication, {}},
    };
    return defs;
}

bool MoodDimensionPoint::rated() const {
    // Tests for presence, not size, so a point whose only score is 0 still counts as rated.
    return std::any_of(scores.begin(), scores.end(), [](const auto& s) { return s.second.has_value(); });
}

std::optional<double> MoodDimensionPoint::scoreOf(std::string_view key) const {
    // An unknown key and a known but unrated dimension both give none, so callers can't tell them
    // apart from the result.
    for (const auto& [k, v] : scores)
        if (k == key) return v;
    return std::nullopt;
}

std::vector<MoodDimensionScore> scoreMoodDimensions(const MoodColumns& columns) {
    std::vector<MoodDimensionScore> out;
    // Unrated dimensions are kept with an empty score, so the result has one entry per table row,
    // in table order.
    for (const auto& def : MoodDimensionDef::all()) out.push_back({def, scoreOf(def, columns)});
    return out;
}

MoodColumns moodColumnsOfDayLog(const DayLogData& log) {
    // These names must equal the codes of MoodDimension. A mismatch would raise no error: valueAt
    // would find nothing and the score would look unrated.
    return {{"mood_1", log.mood1}, {"mood_2", log.mood2}, {"mood_3", log.mood3}, {"mood_4", log.mood4},
            {"mood_5", log.mood5}, {"mood_6", log.mood6}, {"mood_7", log.mood7}, {"mood_8", log.mood8}};
}

std::vector<MoodDimensionScore> scoreMoodDimensionsOfDayLog(const DayLogData& log) {
    return scoreMoodDimensions(moodColumnsOfDayLog(log));
}

std::optional<double> meanMoodScore(const std::vector<MoodDimensionScore>& scores) {
    double sum = 0;
    int count = 0;
    // Unrated dimensions are left out of the divisor too, so they don't pull the mean down: 8,
    // none and 6 give 7. Daily and weekly dimensions weigh the same.
    for (const auto& s : scores)
        if (s.score) {
            sum += *s.score;
            ++count;
        }
    if (count == 0) return std::nullopt;
    return sum / count;
}

int ratedMoodDimensionCount(const std::vector<MoodDimensionScore>& scores, std::optional<MoodPeriod> period) {
    return static_cast<int>(std::count_if(scores.begin(), scores.end(), [&](const auto& s) {
        // Without a period, dimensions of both periods are counted. The score is tested for
        // presence, so 0 counts as rated.
        return s.score && (!period || s.def.period == *period);
    }));
}

std::vector<std::string> moodDimensionKeysOf(MoodPeriod period) {
    std::vector<std::string> out;
    for (const auto& def : MoodDimensionDef::all())
        if (def.period == period) out.push_back(def.key);
    return out;
}

std::string moodWeekStartOf(const std::string& date) {
    auto parsed = parseIsoDate(date);
    if (!parsed) throw InvalidArgumentError("date", "必须是 YYYY-MM-DD", date);
    return isoDate(mondayOf(*parsed));
}

std::vector<MoodDimensionPoint> moodDailyDimensionPoints(const std::string& startDate, const std::string& endDate,
                                                         const std::vector<DayLogData>& logs) {
    auto [start, end] = requireRange(startDate, endDate);
    std::vector<MoodDimensionPoint> out;
    if (end < start) return out;
    const auto byDate = scoresByDate(logs);
    for (QDate d = start; d <= end; d = d.addDays(1)) {
        MoodDimensionPoint point{.date = isoDate(d)};
        auto found = byDate.find(point.date);
        for (const auto& def : MoodDimensionDef::all()) {
            if (def.period != MoodPeriod::day) continue;
            // Stays empty when the day has no log. The point is still emitted, so the curve has an
            // entry for each date in the range.
            std::optional<double> value;
            if (found != byDate.end())
                for (const auto& s : found->second)
                    if (s.def.key == def.key) value = s.score;
            point.scores.emplace_back(def.key, value);
        }
        out.push_back(std::move(point));
    }
    return out;
}

std::vector<MoodDimensionPoint> moodWeeklyDimensionPoints(const std::string& startDate, const std::string& endDate,
                                                          const std::vector<DayLogData>& logs) {
    auto [start, end] = requireRange(startDate, endDate);
    std::vector<MoodDimensionPoint> out;
    if (end < start) return out;
    const auto byDate = scoresByDate(logs);
    // The range is widened to whole weeks, so logs before the start or after the end count if they
    // share a week with it. A range from Wednesday to the following Tuesday gives two points, each
    // read from seven full days.
    const QDate lastWeek = mondayOf(end);
    for (QDate week = mondayOf(start); week <= lastWeek; week = week.addDays(7)) {
        MoodDimensionPoint point{.date = isoDate(week)};
        for (const auto& def : MoodDimensionDef::all()) {
            if (def.period != MoodPeriod::week) continue;
            double sum = 0;
            int count = 0;
            for (int i = 0; i < 7; ++i) {
                auto found = byDate.find(isoDate(week.addDays(i)));
                if (found == byDate.end()) continue;
                for (const auto& s : found->second)
                    if (s.def.key == def.key && s.score) {
                        sum += *s.score;
                        ++count;
                    }
            }
            // The divisor is the number of rated days, not seven: 6 and 9 on two days give 7.5. A
            // week without a rated day gives none, which also avoids dividing by zero.
            point.scores.emplace_back(def.key, count ? std::optional<double>(sum / count) : std::nullopt);
        }
        out.push_back(std::move(point));
    }
    return out;
}

} // namespace zp
