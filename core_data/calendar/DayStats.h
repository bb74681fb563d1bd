#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace zp {

// What the day statistics need of one plan item.
struct PlanItemStat {
    std::string status;          // the plan item's status code
    bool hasResultNote = false;  // its trimmed result note is not empty

    bool operator==(const PlanItemStat&) const = default;
};

// The four channels on which a day counts as closed, in drawing order.
struct ChannelClosures {
    bool plan = false;
    bool backfill = false;
    bool review = false;
    bool mood = false;

    std::array<bool, 4> bits() const { return {plan, backfill, review, mood}; }
    bool sealed() const { return plan && backfill && review && mood; }
    // "ChannelClosures(plan: true, backfill: false, review: true, mood: false)"
    std::string toString() const;
    bool operator==(const ChannelClosures&) const = default;
};

struct DayStats {
    std::int64_t planned = 0;      // items not cancelled
    std::int64_t done = 0;         // of those, done
    std::int64_t doneWithNote = 0; // of the done ones, with a result note
    bool reviewed = false;
    bool moodRecorded = false;

    ChannelClosures channels() const;
    bool operator==(const DayStats&) const = default;
};

DayStats computeDayStats(const std::vector<PlanItemStat>& items, bool moodRecorded, bool reviewed);

} // namespace zp
