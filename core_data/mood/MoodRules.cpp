#include "core_data/mood/MoodRules.h"

#include "core_domain/Errors.h"

#include <algorithm>

namespace zp {

namespace {

void requireScore(int score) {
    if (score < 0 || score > 10) throw InvalidArgumentError("score", "心态得分必须在 0..10", std::to_string(score), false);
}

} // namespace

std::vector<std::pair<std::string, int>> MoodRules::toColumns(const MoodScores& scores) {
    std::vector<std::pair<std::string, int>> out;
    for (const auto& [dimension, score] : scores) {
        requireScore(score);
        out.emplace_back(std::string(column(dimension)), score);
    }
    return out;
}

bool MoodRules::hasZero(const MoodScores& scores) {
    return std::any_of(scores.begin(), scores.end(), [](const auto& s) { return s.second == 0; });
}

} // namespace zp
