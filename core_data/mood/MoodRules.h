#pragma once

#include "core_domain/EnumTraits.h"

#include <map>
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

using MoodScores = std::map<MoodDimension, int>;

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
    static bool hasZero(const MoodScores& scores);
};

} // namespace zp
