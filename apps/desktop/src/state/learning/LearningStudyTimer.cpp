/*
 * Remembers when study of a section began, one start for each combination of plan, material and
 * section. The methods build the same key, so a start is found again only with the same three ids.
 */
#include "apps/desktop/src/state/learning/LearningStudyTimer.h"

namespace zp {

std::string LearningStudyTimer::keyOf(const std::string& planId, const std::string& materialId,
                                      const std::string& sectionId) {
    // The bar keeps "ab" with "c" apart from "a" with "bc".
    return planId + "|" + materialId + "|" + sectionId;
}

void LearningStudyTimer::start(const LearningStudyInstant& startedAt, const std::string& planId,
                               const std::string& materialId, const std::string& sectionId) {
    // A start already stored wins, so repeated calls don't shorten the measured time.
    starts_.try_emplace(keyOf(planId, materialId, sectionId), startedAt);
}

void LearningStudyTimer::restart(const LearningStudyInstant& startedAt, const std::string& planId,
                                 const std::string& materialId, const std::string& sectionId) {
    // Replaces a stored start, or adds one when there is none.
    starts_.insert_or_assign(keyOf(planId, materialId, sectionId), startedAt);
}

std::optional<LearningStudyInstant> LearningStudyTimer::startOf(const std::string& planId,
                                                                const std::string& materialId,
                                                                const std::string& sectionId) const {
    auto it = starts_.find(keyOf(planId, materialId, sectionId));
    if (it == starts_.end()) return std::nullopt;
    return it->second;
}

void LearningStudyTimer::forget(const std::string& planId, const std::string& materialId,
                                const std::string& sectionId) {
    // Erasing an unknown key does nothing.
    starts_.erase(keyOf(planId, materialId, sectionId));
}

} // namespace zp
