#pragma once

#include "core_db/tables/DayLogTable.h"
#include "core_domain/EnumTraits.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace zp {

// The eight stored mood scores; the code is the day-log column that holds each.
enum class MoodDimension { diligent, fast, keepPromise, finishTask, optimistic, confident, loveAndDedication, noExcuses };

template <>
struct EnumTraits<MoodDimension> {
    static constexpr std::string_view typeName = "MoodDimension";
    static constexpr bool hasCodes = true, missingAllowed = false, storedAsValue = false;
    static constexpr std::array<EnumMember<MoodDimension>, 8> entries{{
        {MoodDimension::diligent, "diligent", "mood_1"},
        {MoodDimension::fast, "fast", "mood_2"},
        {MoodDimension::keepPromise, "keepPromise", "mood_3"},
        {MoodDimension::finishTask, "finishTask", "mood_4"},
        {MoodDimension::optimistic, "optimistic", "mood_5"},
        {MoodDimension::confident, "confident", "mood_6"},
        {MoodDimension::loveAndDedication, "loveAndDedication", "mood_7"},
        {MoodDimension::noExcuses, "noExcuses", "mood_8"},
    }};
};

constexpr std::string_view column(MoodDimension d) { return code(d); }
std::string_view label(MoodDimension d);

// How often a reported dimension is rated.
enum class MoodPeriod { day, week };

template <>
struct EnumTraits<MoodPeriod> {
    static constexpr std::string_view typeName = "MoodPeriod";
    static constexpr bool hasCodes = false, missingAllowed = false, storedAsValue = false;
    static constexpr std::array<EnumMember<MoodPeriod>, 2> entries{{
        {MoodPeriod::day, "day", {}},
        {MoodPeriod::week, "week", {}},
    }};
};

std::string_view label(MoodPeriod p);

using MoodScores = std::map<MoodDimension, int>;
// Day-log column name ("mood_1".."mood_8") -> stored value, none when empty.
using MoodColumns = std::map<std::string, std::optional<std::int64_t>>;

// One day's mood entry: only the rated dimensions have a score.
struct MoodSummary {
    MoodScores scores{};
    bool failed = false;
    std::string moodNote{};

    bool operator==(const MoodSummary&) const = default;
};

class MoodRules {
public:
    MoodRules() = delete;

    // Column name -> score, one entry per score in dimension order; a score outside 0..10 is refused.
    static std::vector<std::pair<std::string, int>> toColumns(const MoodScores& scores);
    // Stored values outside 0..10 and empty columns are dropped, not refused.
    static MoodScores fromColumns(const MoodColumns& columns);
    // A zero score marks the day failed whatever the flag says.
    static MoodSummary summarize(const std::string& moodNote, bool failed, const MoodScores& scores);
    static bool hasZero(const MoodScores& scores);
};

// One of the five reported dimensions, derived from a primary stored score and, when that is
// missing, the mean of its supporting scores.
struct MoodDimensionDef {
    std::string key;
    std::string name;
    std::string hint;
    MoodPeriod period;
    MoodDimension primary;
    std::vector<MoodDimension> supporting;

    std::vector<std::string> supportingColumns() const;
    bool operator==(const MoodDimensionDef&) const = default;

    // The five, in the order every list of dimensions follows.
    static const std::vector<MoodDimensionDef>& all();
};

struct MoodDimensionScore {
    MoodDimensionDef def;
    std::optional<double> score; // none: not rated
};

// One point of a trend curve: a day, or a week dated by its Monday.
struct MoodDimensionPoint {
    std::string date;
    // The keys of one period, in table order.
    std::vector<std::pair<std::string, std::optional<double>>> scores;

    bool rated() const;
    std::optional<double> scoreOf(std::string_view key) const;
    bool operator==(const MoodDimensionPoint&) const = default;
};

struct MoodDimensionHistory {
    std::vector<MoodDimensionPoint> dailyPoints;
    std::vector<MoodDimensionPoint> weeklyPoints;
};

std::vector<MoodDimensionScore> scoreMoodDimensions(const MoodColumns& columns);
MoodColumns moodColumnsOfDayLog(const DayLogData& log);
std::vector<MoodDimensionScore> scoreMoodDimensionsOfDayLog(const DayLogData& log);
std::optional<double> meanMoodScore(const std::vector<MoodDimensionScore>& scores);
int ratedMoodDimensionCount(const std::vector<MoodDimensionScore>& scores,
                            std::optional<MoodPeriod> period = std::nullopt);
std::vector<std::string> moodDimensionKeysOf(MoodPeriod period);
// The Monday on or before the date.
std::string moodWeekStartOf(const std::string& date);
// One point per day from start to end, both included; logs in any order, a later log of a date wins.
std::vector<MoodDimensionPoint> moodDailyDimensionPoints(const std::string& startDate, const std::string& endDate,
                                                         const std::vector<DayLogData>& logs);
// One point per Monday-start week touching the range; a week's value is the mean over its days.
std::vector<MoodDimensionPoint> moodWeeklyDimensionPoints(const std::string& startDate, const std::string& endDate,
                                                          const std::vector<DayLogData>& logs);

} // namespace zp
