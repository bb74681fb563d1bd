/*
 * Checks how learning sections are cut into pieces and which built-in learning rows a database
 * file holds once it has been opened. The cutting tests call splitLearningSection alone. The seed
 * tests open a file in a temporary directory, read or alter its rows, let the database close at
 * the end of its scope and open the same file again, since opening is what puts the built-in rows
 * in place and mends them.
 */
#include "core_db/LearningSeed.h"
#include "core_db/LearningSplit.h"
#include "core_db/ZenPlotDatabase.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <limits>

using namespace zp;

// Full 15-minute pieces come first and the last one takes the rest: 40 gives 15, 15, 10 and 31
// gives 15, 15, 1. A single piece still gets "#1" on its id, but titles are numbered only from two
// pieces on. An id that already carries a piece number comes back whole, even with 40 minutes, so
// pieces are not cut again. Zero and negative minutes pass through with the id unchanged.
TEST(SplitLearningSection, CutsIntoPiecesOfAtMostFifteenMinutes) {
    using P = LearningSectionPiece;
    struct Case { std::string id; std::string title; int minutes; std::vector<P> want; };
    const std::vector<Case> cases = {
        {"a", "T", 30, {{"a#1", "T（1/2）", 15}, {"a#2", "T（2/2）", 15}}},
        {"a", "T", 40, {{"a#1", "T（1/3）", 15}, {"a#2", "T（2/3）", 15}, {"a#3", "T（3/3）", 10}}},
        {"a", "T", 31, {{"a#1", "T（1/3）", 15}, {"a#2", "T（2/3）", 15}, {"a#3", "T（3/3）", 1}}},
        {"a", "T", 15, {{"a#1", "T", 15}}},
        {"a", "T", 1, {{"a#1", "T", 1}}},
        {"a#1", "T", 40, {{"a#1", "T", 40}}},
        {"a", "T", 0, {{"a", "T", 0}}},
        {"a", "T", -5, {{"a", "T", -5}}},
    };
    for (const auto& c : cases) EXPECT_EQ(splitLearningSection(c.id, c.title, c.minutes), c.want) << c.id << " " << c.minutes;
    EXPECT_EQ(P({"a#1", "T", 15}).toString(), "LearningSectionPiece(a#1, T, 15)");
}

// A week is 7 * 24 * 60 = 10080 minutes, or 672 pieces of 15. Larger values stop there, which
// keeps one absurd number from producing a flood of rows. One minute less still needs 672 pieces,
// as 671 * 15 = 10065 leaves 14 for the last.
TEST(SplitLearningSection, MinutesBeyondOneWeekAreCutAsOneWeek) {
    for (std::int64_t minutes : {std::int64_t{10081}, std::int64_t{1000000000000}, std::numeric_limits<std::int64_t>::max()}) {
        SCOPED_TRACE(minutes);
        auto pieces = splitLearningSection("a", "T", minutes);
        ASSERT_EQ(pieces.size(), 672u);
        EXPECT_EQ(pieces.back(), (LearningSectionPiece{"a#672", "T（672/672）", 15}));
    }
    EXPECT_EQ(splitLearningSection("a", "T", 10080).size(), 672u);
    EXPECT_EQ(splitLearningSection("a", "T", 10079).back().minutes, 14);
}

namespace {

// Filled by position, so an expected {4, 2, 105, 1} reads categories, materials, sections, plans.
struct Counts {
    std::int64_t categories, materials, sections, plans;
    bool operator==(const Counts&) const = default;
};

Counts countsOf(ZenPlotDatabase& db) {
    return {db.learningCategory().count(), db.learningMaterial().count(), db.learningSection().count(),
            db.learningPlan().count()};
}

// Puts every column of the four tables into one string, ordered by id, so a changed value or an
// added row makes two dumps differ.
std::string dumpSeed(ZenPlotDatabase& db) {
    std::string out;
    for (const char* sql : {"SELECT * FROM learning_category ORDER BY id", "SELECT * FROM learning_material ORDER BY id",
                            "SELECT * FROM learning_section ORDER BY id", "SELECT * FROM learning_plan ORDER BY id"})
        for (const auto& row : db.select(sql)) {
            for (std::size_t i = 0; i < row.size(); ++i) out += describe(row.at(i)) + "|";
            out += "\n";
        }
    return out;
}

} // namespace

TEST(LearningSeed, FreshFileHoldsTheBuiltInContentAndReopeningChangesNothing) {
    test::TempDir dir;
    std::string first;
    {
        ZenPlotDatabase db(dir.file("zenplot.db"));
        EXPECT_EQ(countsOf(db), (Counts{4, 2, 105, 1}));
        first = dumpSeed(db);
        auto day50 = db.learningSection().findById(std::string("lsec-seed-50#2"));
        ASSERT_TRUE(day50);
        EXPECT_EQ(day50->title, "Day 50｜小词 happy（2/2）");
        // The order counts pieces, not days: with two pieces a day, the second one of day 50 is
        // number 50 * 2 = 100.
        EXPECT_EQ(day50->sortOrder, 100);
        EXPECT_EQ(day50->minutes, 15);
        auto plan = db.learningPlan().findById(std::string("lplan-seed-zenplot"));
        EXPECT_EQ(plan->weekdayMask, 21);
        EXPECT_EQ(plan->startDay, "2026-01-05");
        auto words = db.learningMaterial().findById(std::string("lmat-seed-100words"));
        EXPECT_EQ(words->createdAt, 1764288000000LL);
        EXPECT_TRUE(std::filesystem::path(words->source.value_or("")).is_absolute());
    }
    ZenPlotDatabase again(dir.file("zenplot.db"));
    EXPECT_EQ(dumpSeed(again), first);
}

TEST(LearningSeed, RepairsOldSeedValuesButKeepsTheUsersEdits) {
    test::TempDir dir;
    {
        ZenPlotDatabase db(dir.file("zenplot.db"));
        // This section gets an old seed title, which the next open replaces; the one after it gets
        // a user's title, which is kept. Minutes are judged apart from the title, so 12 becomes 15
        // in both.
        db.execute("UPDATE learning_section SET minutes = 12, title = '二、日志页：把今天摊开来看' WHERE id = 'lsec-seed-zenplot-2'");
        db.execute("UPDATE learning_section SET minutes = 12, title = 'my own title' WHERE id = 'lsec-seed-zenplot-3'");
        db.execute("UPDATE learning_material SET total_minutes = 60, title = '用日志帮助精进 —— wenpad必读', "
                   "source_url = NULL WHERE id IN ('lmat-seed-wenpad-guide', 'lmat-seed-100words')");
        db.execute("UPDATE learning_plan SET daily_minutes = 12");
        db.execute("DELETE FROM learning_section WHERE id = 'lsec-seed-07#1'");
    }
    ZenPlotDatabase db(dir.file("zenplot.db"));
    auto s2 = db.learningSection().findById(std::string("lsec-seed-zenplot-2"));
    EXPECT_EQ(s2->title, "二、蓝图与目标：先想清楚要成为什么");
    EXPECT_EQ(s2->minutes, 15);
    auto s3 = db.learningSection().findById(std::string("lsec-seed-zenplot-3"));
    EXPECT_EQ(s3->title, "my own title");
    EXPECT_EQ(s3->minutes, 15);
    auto guide = db.learningMaterial().findById(std::string("lmat-seed-wenpad-guide"));
    EXPECT_EQ(guide->title, "用日志帮助精进 —— ZenPlot必读");
    EXPECT_EQ(guide->totalMinutes, 75);
    EXPECT_EQ(db.learningMaterial().findById(std::string("lmat-seed-100words"))->sourceUrl,
              std::string(kHundredWordsSourceUrl));
    EXPECT_EQ(db.learningPlan().findById(std::string("lplan-seed-zenplot"))->dailyMinutes, 15);
    EXPECT_TRUE(db.learningSection().findById(std::string("lsec-seed-07#1"))) << "a deleted seeded row comes back";
}
