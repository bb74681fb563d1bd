/*
 * Counts a day's plan items and derives from the counts which channels are closed. Cancelled items
 * drop out first, so they cannot hold a day open. Review and mood pass through as given.
 */
#include "core_data/calendar/DayStats.h"

namespace zp {

namespace {
const char* text(bool b) { return b ? "true" : "false"; }
} // namespace

std::string ChannelClosures::toString() const {
    return std::string("ChannelClosures(plan: ") + text(plan) + ", backfill: " + text(backfill) +
           ", review: " + text(review) + ", mood: " + text(mood) + ")";
}

ChannelClosures DayStats::channels() const {
    // An empty day closes neither the plan nor the backfill channel.
    return {.plan = planned > 0 && done == planned,
            .backfill = done >= 1 && doneWithNote == done,
            .review = reviewed,
            .mood = moodRecorded};
}

// With one item done with a note, one done without and one cancelled, planned is 2, done 2 and
// doneWithNote 1: plan closes, backfill stays open.
DayStats computeDayStats(const std::vector<PlanItemStat>& items, bool moodRecorded, bool reviewed) {
    DayStats stats{.reviewed = reviewed, .moodRecorded = moodRecorded};
    for (const auto& item : items) {
        if (item.status == "cancelled") continue;
        ++stats.planned;
        if (item.status != "done") continue;
        ++stats.done;
        if (item.hasResultNote) ++stats.doneWithNote;
    }
    return stats;
}

} // namespace zp
