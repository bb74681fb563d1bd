#pragma once

#include "core_data/mood/MoodRules.h"
#include "core_db/OplogWriter.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace zp {

// The five review texts of a day, stored exactly as given.
struct ReviewDraft {
    std::string learning;
    std::string good;
    std::string improve;
    std::string controllable;
    std::string uncontrollable;
};

// The three texts a phone review edits; controllable and uncontrollable are left to whoever wrote them.
struct ReviewTexts {
    std::string learning;
    std::string good;
    std::string improve;
    bool operator==(const ReviewTexts&) const = default;
};

// At most one day log per date: the review, the mood and the next action.
class DayLogRepository {
public:
    DayLogRepository(ZenPlotDatabase& db, OplogWriter& writer) : db_(db), writer_(writer) {}

    std::optional<DayLogData> findByDate(const std::string& date);
    [[nodiscard]] WatchHandle watchByDate(const std::string& date,
                                          std::function<void(const std::optional<DayLogData>&)> onRow);
    // Ordered by date.
    std::vector<DayLogData> listRange(const std::string& startDate, const std::string& endDate);

    // The live row of the date; created when missing, revived when soft-deleted.
    DayLogData ensureByDate(const std::string& date, const std::string& mode = "full");

    // Both take the id of the row that ensureByDate gave.
    void saveReview(const std::string& id, const ReviewDraft& draft);
    // Writes and logs only the three texts, so a newer edit of the other two from another
    // device is not overwritten with stale values. False when nothing changed.
    bool saveReviewTexts(const std::string& id, const ReviewTexts& texts);
    void saveMood(const std::string& id, const MoodSummary& summary, const std::string& nextAction);

private:
    bool patch(const std::string& id, const DayLogCompanion& change, const std::vector<std::string>& logged);

    ZenPlotDatabase& db_;
    OplogWriter& writer_;
};

} // namespace zp
