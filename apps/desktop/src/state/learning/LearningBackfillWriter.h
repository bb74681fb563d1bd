#pragma once

#include <QDateTime>
#include <QFuture>

#include <cstdint>
#include <optional>
#include <string>

namespace zp {

class ProviderContainer;

struct LearningBackfillMinutes {
    std::string date;
    std::int64_t start = 0;
    std::int64_t end = 0;

    bool operator==(const LearningBackfillMinutes&) const = default;
};

// The item a session becomes: from the earlier of the two instants, at least the section's
// length, up to the present minute when it ran longer, never past 23:59. It is filed on the
// date the session began, so a session that crosses midnight stays on its evening.
LearningBackfillMinutes learningBackfillMinutes(const QDateTime& now, const QDateTime& startedAt,
                                                std::int64_t sectionMinutes);

// Turns a study session into a done plan item through the plan-item repository, read from
// the container at the moment of each write.
class LearningBackfillWriter {
public:
    explicit LearningBackfillWriter(ProviderContainer& container) : container_(container) {}

    // The id of the item written or widened, or none (blank title, already recorded). A
    // repository error makes the future fail.
    QFuture<std::optional<std::string>> write(const QDateTime& now, const std::string& materialId,
                                              const std::string& sectionId, std::int64_t sectionMinutes,
                                              const QDateTime& startedAt, const std::string& title) const;
    // For callers that do not wait: a failure prints
    // "learning.backfill.error=<material>:<section> <error>" and goes no further.
    void writeInBackground(const QDateTime& now, const std::string& materialId, const std::string& sectionId,
                           std::int64_t sectionMinutes, const QDateTime& startedAt, const std::string& title) const;

private:
    std::optional<std::string> writeNow(const QDateTime& now, const std::string& materialId,
                                        const std::string& sectionId, std::int64_t sectionMinutes,
                                        const QDateTime& startedAt, const std::string& title) const;

    ProviderContainer& container_;
};

} // namespace zp
