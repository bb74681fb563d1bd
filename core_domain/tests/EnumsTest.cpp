/*
 * Pins the codes, member order and text forms of the domain enums. expectCodes carries most of the
 * work: it compares an enum with a list written out by hand, so a renamed code or a moved member
 * fails here. GoalHorizon is stored as a number and has its own test for values.
 */
#include "core_domain/Enums.h"
#include "core_domain/GoalEnums.h"
#include "core_domain/ResultNote.h"

#include <gtest/gtest.h>

#include <cctype>
#include <vector>

using namespace zp;

namespace {

// The casts matter because the character functions are undefined for negative char values, which
// UTF-8 bytes can be. A code that does not start with a letter is returned unchanged.
std::string flipFirstLetterCase(std::string_view code) {
    std::string out(code);
    if (!out.empty() && std::isalpha(static_cast<unsigned char>(out[0])))
        out[0] = std::isupper(static_cast<unsigned char>(out[0])) ? std::tolower(out[0]) : std::toupper(out[0]);
    return out;
}

// The stored codes in member order; each must come back from fromCode, and near misses must not.
template <class E>
void expectCodes(const std::vector<std::string_view>& codes) {
    SCOPED_TRACE(std::string(EnumTraits<E>::typeName));
    const auto all = members<E>();
    // ASSERT leaves the helper at once, because the loop below would index past the end of a
    // shorter list.
    ASSERT_EQ(all.size(), codes.size());
    for (std::size_t i = 0; i < all.size(); ++i) {
        EXPECT_EQ(code(all[i]), codes[i]);
        // Rank has to equal the position: ResultNote uses it as an array index.
        EXPECT_EQ(rank(all[i]), i);
        EXPECT_EQ(fromCode<E>(codes[i]), all[i]) << codes[i];
        const std::string flipped = flipFirstLetterCase(codes[i]);
        // The Chinese labels have no case to flip, so the result equals the code itself and must
        // not be expected to fail.
        if (flipped != codes[i]) {
            EXPECT_EQ(fromCode<E>(flipped), std::nullopt) << flipped;
        }
        // A trailing space must not match: fromCode is expected not to trim.
        EXPECT_EQ(fromCode<E>(std::string(codes[i]) + " "), std::nullopt);
    }
    EXPECT_EQ(fromCode<E>(""), std::nullopt);
    EXPECT_EQ(fromCode<E>("unknown"), std::nullopt);
    // The call with nullopt is compiled only for enums whose traits allow a missing value;
    // ResultNoteLabel, for one, does not.
    if constexpr (EnumTraits<E>::missingAllowed) {
        EXPECT_EQ(fromCode<E>(std::nullopt), std::nullopt);
    }
}

} // namespace

// The order inside each list is part of the check, so a new member needs its code at the matching
// place.
TEST(EnumCodes, RoundTripInMemberOrderAndRefuseNearMisses) {
    expectCodes<Quadrant>({"Q1", "Q2", "Q3", "Q4"});
    expectCodes<PriorityAbc>({"A", "B", "C"});
    expectCodes<TodoStatus>({"open", "done", "cancelled", "archived"});
    expectCodes<PlanStatus>({"pending", "done", "cancelled", "deferred"});
    expectCodes<CheckinStatus>({"done", "skip", "failed"});
    expectCodes<HabitFrequencyUnit>({"day", "week", "month"});
    expectCodes<RepeatRule>({"none", "daily", "weekly", "monthly", "yearly"});
    expectCodes<ReminderTargetType>({"plan_item", "todo", "habit", "project"});
    expectCodes<PriorityDisplayMode>({"quadrant", "abc"});
    expectCodes<GoalKind>({"blueprint", "brand", "yearly", "monthly", "weekly"});
    expectCodes<GoalStatus>({"draft", "active", "done", "cancelled"});
    expectCodes<GoalFacet>({"statement", "word", "audience", "promise", "cost", "evidence", "contrast", "strength",
                            "errc", "identity"});
    expectCodes<GoalTargetType>({"todo", "plan_item", "project", "increment", "habit", "goal"});
    expectCodes<GoalRelation>({"serves", "derives", "tracks", "references"});
    expectCodes<ResultNoteLabel>({"结论", "原因", "下一步"});
}

// An empty optional and an unknown code both give nullopt, so a caller cannot tell them apart from
// the result alone.
TEST(EnumCodes, NullableColumnsReadThroughOptionalText) {
    const std::optional<std::string> stored = "Q3";
    EXPECT_EQ(fromCode<Quadrant>(stored), Quadrant::q3);
    EXPECT_EQ(fromCode<Quadrant>(std::optional<std::string>()), std::nullopt);
    EXPECT_EQ(fromCode<Quadrant>("q1"), std::nullopt);
    EXPECT_EQ(fromCode<TodoStatus>("Open"), std::nullopt);
}

// Values start at 1 while ranks start at 0, so the member at index i is stored as i + 1. 0 and 6
// are the nearest values outside the range.
TEST(GoalHorizonValues, AreStoredAsOneToFive) {
    const auto all = members<GoalHorizon>();
    for (std::size_t i = 0; i < all.size(); ++i) {
        EXPECT_EQ(value(all[i]), static_cast<std::int64_t>(i + 1));
        EXPECT_EQ(fromValue<GoalHorizon>(static_cast<std::int64_t>(i + 1)), all[i]);
    }
    for (std::optional<std::int64_t> outside : {std::optional<std::int64_t>(0), std::optional<std::int64_t>(6),
                                                std::optional<std::int64_t>(-1), std::optional<std::int64_t>()})
        EXPECT_EQ(fromValue<GoalHorizon>(outside), std::nullopt);
}

// `long` is a C++ keyword, hence the underscore in long_; the text form must not show it.
TEST(EnumTextForm, IsTypeDotMemberName) {
    EXPECT_EQ(toString(Quadrant::q1), "Quadrant.q1");
    EXPECT_EQ(toString(ReminderTargetType::planItem), "ReminderTargetType.planItem");
    EXPECT_EQ(toString(GoalHorizon::long_), "GoalHorizon.long");
    EXPECT_EQ(toString(GoalHorizon::near_), "GoalHorizon.near");
    EXPECT_EQ(toString(GoalField::improveNote), "GoalField.improveNote");
    // These two enums have no code list above, so their sizes are pinned here.
    EXPECT_EQ(members<GoalField>().size(), 13u);
    EXPECT_EQ(members<GoalPeriodUnit>().size(), 3u);
}
