#pragma once

#include "apps/desktop/src/state/learning/LearningStudyClock.h"

#include <map>
#include <optional>
#include <string>

namespace zp {

// When each study session of this run began, keyed by plan, material and section.
class LearningStudyTimer {
public:
    // "plan|material|section", the ids as they are.
    static std::string keyOf(const std::string& planId, const std::string& materialId, const std::string& sectionId);

    // Keeps an earlier start of the same key.
    void start(const LearningStudyInstant& startedAt, const std::string& planId, const std::string& materialId,
               const std::string& sectionId);
    // Replaces the start: a session that was cut by a gap in the clock begins again.
    void restart(const LearningStudyInstant& startedAt, const std::string& planId, const std::string& materialId,
                 const std::string& sectionId);
    std::optional<LearningStudyInstant> startOf(const std::string& planId, const std::string& materialId,
                                                const std::string& sectionId) const;
    void forget(const std::string& planId, const std::string& materialId, const std::string& sectionId);

private:
    std::map<std::string, LearningStudyInstant> starts_;
};

} // namespace zp
