#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace zp {

struct LearningSectionPiece {
    std::string id;
    std::string title;
    std::int64_t minutes = 0;

    bool operator==(const LearningSectionPiece&) const = default;
    std::string toString() const;
};

// One week: no section is cut as longer than this, so a stray stored value cannot ask for
// billions of pieces.
constexpr std::int64_t kMaxSplitSectionMinutes = 7 * 24 * 60;

// Cuts a section into pieces of at most 15 minutes: ids "<id>#k", titles "<title>（k/n）".
// A section already cut (its id holds "#") or without minutes comes back as it is. Minutes
// beyond kMaxSplitSectionMinutes are cut as that bound.
std::vector<LearningSectionPiece> splitLearningSection(const std::string& id, const std::string& title,
                                                       std::int64_t minutes);

} // namespace zp
