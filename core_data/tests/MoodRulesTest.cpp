#include "core_data/mood/MoodRules.h"
#include "core_domain/Errors.h"

#include <gtest/gtest.h>

using namespace zp;

namespace {

using Opt = std::optional<double>;

DayLogData logOf(const std::string& date, std::array<std::optional<std::int64_t>, 8> moods) {
    DayLogData d;
    d.date = date;
    d.mood1 = moods[0], d.mood2 = moods[1], d.mood3 = moods[2], d.mood4 = moods[3];
    d.mood5 = moods[4], d.mood6 = moods[5], d.mood7 = moods[6], d.mood8 = moods[7];
    return d;
}

Opt scoreOf(const std::vector<MoodDimensionScore>& scores, const std::string& key) {
    for (const auto& s : scores)
        if (s.def.key == key) return s.score;
    ADD_FAILURE() << "no dimension " << key;
    return std::nullopt;
}

} // namespace

TEST(MoodDimensions, ScoresComeFromThePrimaryElseTheMeanOfTheSupportingOnes) {
    struct Case {
        MoodColumns columns;
        Opt fulfillment;
        Opt efficiency;
    };
    const std::vector<Case> cases = {
        {{{"mood_3", 7}}, 7.0, std::nullopt},
        {{{"mood_4", 6}, {"mood_8", 9}}, 7.5, std::nullopt},
        {{{"mood_4", 6}}, 6.0, std::nullopt},
        {{{"mood_3", 11}, {"mood_4", 6}}, 6.0, std::nullopt},      // out-of-range primary counts as absent
        {{{"mood_3", std::nullopt}, {"mood_4", -1}}, std::nullopt, std::nullopt},
        {{{"mood_1", 0}, {"mood_2", 9}}, std::nullopt, 0.0},       // a zero is a score
        {{{"mood_1", 12}, {"mood_2", 9}}, std::nullopt, 9.0},
    };
    for (std::size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(i);
        auto scores = scoreMoodDimensions(cases[i].columns);
        EXPECT_EQ(scoreOf(scores, "fulfillment"), cases[i].fulfillment);
        EXPECT_EQ(scoreOf(scores, "efficiency"), cases[i].efficiency);
    }
}

TEST(MoodDimensions, EightStoredScoresBecomeFiveDimensions) {
    auto scores = scoreMoodDimensionsOfDayLog(logOf("2024-03-01", {1, 2, 3, 4, 5, 6, 7, 8}));
    std::vector<std::string> keys;
    std::vector<Opt> values;
    for (const auto& s : scores) keys.push_back(s.def.key), values.push_back(s.score);
    EXPECT_EQ(keys, (std::vector<std::string>{"fulfillment", "efficiency", "positiveMind", "selfEfficacy", "contribution"}));
    EXPECT_EQ(values, (std::vector<Opt>{3.0, 1.0, 5.0, 6.0, 7.0}));
    EXPECT_DOUBLE_EQ(*meanMoodScore(scores), 4.4);
    EXPECT_EQ(ratedMoodDimensionCount(scores), 5);
    EXPECT_EQ(ratedMoodDimensionCount(scores, MoodPeriod::day), 3);
    EXPECT_EQ(ratedMoodDimensionCount(scores, MoodPeriod::week), 2);

    auto none = scoreMoodDimensionsOfDayLog(logOf("2024-03-01", {}));
    EXPECT_EQ(meanMoodScore(none), std::nullopt);
    EXPECT_EQ(ratedMoodDimensionCount(none), 0);

    EXPECT_EQ(moodDimensionKeysOf(MoodPeriod::week), (std::vector<std::string>{"selfEfficacy", "contribution"}));
    EXPECT_EQ(MoodDimensionDef::all().front().supportingColumns(), (std::vector<std::string>{"mood_4", "mood_8"}));
    EXPECT_EQ(toString(MoodDimension::loveAndDedication), "MoodDimension.loveAndDedication");
    EXPECT_EQ(label(MoodDimension::noExcuses), "决不找借口");
    EXPECT_EQ(toString(MoodPeriod::week), "MoodPeriod.week");
    EXPECT_EQ(label(MoodPeriod::week), "周");
}

TEST(MoodRulesTest, ColumnsAndSummaries) {
    EXPECT_EQ(MoodRules::fromColumns({{"mood_1", 12}, {"mood_2", 4}, {"mood_5", std::nullopt}, {"other", 3}}),
              (MoodScores{{MoodDimension::fast, 4}}));

    MoodSummary summary = MoodRules::summarize("calm", false, {{MoodDimension::diligent, 0}, {MoodDimension::fast, 9}});
    EXPECT_TRUE(summary.failed); // a zero marks the day
    EXPECT_EQ(summary.moodNote, "calm");
    EXPECT_TRUE(MoodRules::summarize("", true, {}).failed);
    EXPECT_FALSE(MoodRules::summarize("", false, {{MoodDimension::fast, 10}}).failed);

    for (auto call : {+[] { MoodRules::summarize("", false, {{MoodDimension::fast, 11}}); },
                      +[] { MoodRules::toColumns({{MoodDimension::fast, -1}}); }}) {
        try {
            call();
            ADD_FAILURE() << "no error";
        } catch (const InvalidArgumentError& e) {
            EXPECT_EQ(e.name(), "score");
            EXPECT_EQ(e.message(), "心态得分必须在 0..10");
        }
    }
}

TEST(MoodDimensions, WeekStartIsTheMondayOnOrBefore) {
    EXPECT_EQ(moodWeekStartOf("2024-03-03"), "2024-02-26"); // a Sunday
    EXPECT_EQ(moodWeekStartOf("2024-03-04"), "2024-03-04");
    EXPECT_EQ(moodWeekStartOf("2025-1-1"), "2024-12-30");
    try {
        moodWeekStartOf("2024-02-30");
        ADD_FAILURE() << "no error";
    } catch (const InvalidArgumentError& e) {
        EXPECT_STREQ(e.what(), "Invalid argument (date): 必须是 YYYY-MM-DD: \"2024-02-30\"");
    }
}

TEST(MoodDimensions, DailyPointsCoverEveryDayOfTheRange) {
    std::vector<DayLogData> logs = {
        logOf("2024-03-02", {9, 9, 9, 9, 9, 9, 9, 9}),
        logOf("2024-03-01", {std::nullopt, 4, 2}),
        logOf("2024-03-02", {std::nullopt, std::nullopt, std::nullopt, 6, 8}), // later log of a date wins
    };
    auto points = moodDailyDimensionPoints("2024-03-01", "2024-03-03", logs);
    using Scores = std::vector<std::pair<std::string, Opt>>;
    ASSERT_EQ(points.size(), 3u);
    EXPECT_EQ(points[0], (MoodDimensionPoint{"2024-03-01", Scores{{"fulfillment", 2.0}, {"efficiency", 4.0}, {"positiveMind", std::nullopt}}}));
    EXPECT_EQ(points[1], (MoodDimensionPoint{"2024-03-02", Scores{{"fulfillment", 6.0}, {"efficiency", std::nullopt}, {"positiveMind", 8.0}}}));
    EXPECT_EQ(points[2].date, "2024-03-03");
    EXPECT_FALSE(points[2].rated());
    EXPECT_TRUE(points[0].rated());

    EXPECT_EQ(moodDailyDimensionPoints("2024-03-01", "2024-03-01", logs).size(), 1u);
    EXPECT_TRUE(moodDailyDimensionPoints("2024-03-02", "2024-03-01", logs).empty());
    EXPECT_EQ(moodDailyDimensionPoints("2024-02-28", "2024-03-01", {}).size(), 3u); // across the month end
    try {
        moodWeeklyDimensionPoints("2024-03-01", "nope", logs);
        ADD_FAILURE() << "no error";
    } catch (const InvalidArgumentError& e) {
        EXPECT_STREQ(e.what(), "Invalid argument(s): startDate / endDate 必须是 YYYY-MM-DD");
    }
    EXPECT_THROW(moodDailyDimensionPoints("2024-3-32", "2024-03-01", logs), InvalidArgumentError);
}

TEST(MoodDimensions, WeeklyPointsAverageTheWeeksDays) {
    std::vector<DayLogData> logs = {
        logOf("2024-02-26", {1, 1, 1, 1, 1, 4}),    // before the range, inside its first week
        logOf("2024-02-28", {1, 1, 1, 1, 1, 8, 6}),
        logOf("2024-03-01", {5}),                    // no week scores
        logOf("2024-03-05", {5, 5, 5}),              // only day scores
    };
    auto points = moodWeeklyDimensionPoints("2024-02-28", "2024-03-05", logs);
    using Scores = std::vector<std::pair<std::string, Opt>>;
    ASSERT_EQ(points.size(), 2u);
    EXPECT_EQ(points[0], (MoodDimensionPoint{"2024-02-26", Scores{{"selfEfficacy", 6.0}, {"contribution", 6.0}}}));
    EXPECT_EQ(points[1], (MoodDimensionPoint{"2024-03-04", Scores{{"selfEfficacy", std::nullopt}, {"contribution", std::nullopt}}}));
    EXPECT_FALSE(points[1].rated());

    auto sunday = moodWeeklyDimensionPoints("2024-03-03", "2024-03-03", logs);
    ASSERT_EQ(sunday.size(), 1u);
    EXPECT_EQ(sunday[0].date, "2024-02-26");
    EXPECT_TRUE(moodWeeklyDimensionPoints("2024-03-05", "2024-03-04", logs).empty());
}
