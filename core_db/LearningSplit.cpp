/*
 * Cuts a section's minutes into quarter-hour pieces with numbered ids and titles, both for seeding
 * and for the upgrade that splits stored sections.
 */
#include "core_db/LearningSplit.h"

#include <algorithm>

namespace zp {

std::string LearningSectionPiece::toString() const {
    return "LearningSectionPiece(" + id + ", " + title + ", " + std::to_string(minutes) + ")";
}

std::vector<LearningSectionPiece> splitLearningSection(const std::string& id, const std::string& title,
                                                       std::int64_t minutes) {
    if (id.find('#') != std::string::npos || minutes < 1) return {{id, title, minutes}};
    minutes = std::min(minutes, kMaxSplitSectionMinutes);
    // Rounds up: 40 minutes give three pieces of 15, 15 and 10. A 15-minute section gives one
    // piece, whose id gains "#1" while its title stays unnumbered.
    std::int64_t n = minutes / 15 + (minutes % 15 != 0 ? 1 : 0);
    std::vector<LearningSectionPiece> pieces;
    for (std::int64_t k = 1; k <= n; ++k) {
        std::string pieceTitle = n == 1 ? title : title + "（" + std::to_string(k) + "/" + std::to_string(n) + "）";
        pieces.push_back({id + "#" + std::to_string(k), pieceTitle, k < n ? 15 : minutes - 15 * (n - 1)});
    }
    return pieces;
}

} // namespace zp
