#pragma once

#include "core_db/ZenPlotDatabase.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace zp {

class PlanItemRepository;
class ReminderRepository;

// One section handed to replaceSections.
struct LearningSectionDraft {
    std::string title;
    std::int64_t minutes = 0;
};

struct NewLearningPlan {
    std::int64_t dailyMinutes = 0;
    std::string materialId;
    bool notifyMobile = false;
    bool notifyPc = false;
    std::optional<std::int64_t> remindMinute; // none: no plan items and no reminders
    std::string startDay;
    std::int64_t weekdayMask = 0;
};

// One section of a material as seen from one plan.
struct LearningSectionProgress {
    std::string sectionId;
    std::string title;
    std::int64_t minutes = 0;
    std::int64_t sortOrder = 0;
    bool done = false;

    bool operator==(const LearningSectionProgress&) const = default;
};

struct LearningPlanProgress {
    std::int64_t totalSections = 0;
    std::int64_t doneSections = 0; // done sessions, not distinct sections

    bool operator==(const LearningPlanProgress&) const = default;
};

// The learning catalogue, study plans with their weekly sessions, and progress. The learning
// tables are local to this device: plain writes, never through the operation log.
class LearningRepository {
public:
    // Without the plan item and reminder repositories every operation works except laying
    // the sessions of plans with reminders into the day plan.
    explicit LearningRepository(ZenPlotDatabase& db, PlanItemRepository* planItems = nullptr,
                                ReminderRepository* reminders = nullptr)
        : db_(db), planItems_(planItems), reminders_(reminders) {}

    // Catalogue. The two "upsert" calls only create.
    [[nodiscard]] WatchHandle watchCategories(std::function<void(const std::vector<LearningCategoryData>&)> onRows);
    std::string upsertCategory(const std::string& name);
    std::string upsertMaterial(const std::string& categoryId, const std::string& title,
                               const std::optional<std::string>& source = std::nullopt);
    std::optional<LearningMaterialData> findMaterial(const std::string& id);
    [[nodiscard]] WatchHandle watchMaterials(const std::optional<std::string>& categoryId,
                                             std::function<void(const std::vector<LearningMaterialData>&)> onRows);
    [[nodiscard]] WatchHandle watchSections(const std::string& materialId,
                                            std::function<void(const std::vector<LearningSectionData>&)> onRows);
    // Replaces the whole section list; every section gets a new id.
    void replaceSections(const std::string& materialId, const std::vector<LearningSectionDraft>& drafts);
    LearningMaterialData setFavorite(const std::string& materialId, bool favorite);
    LearningMaterialData markDownloaded(const std::string& materialId, const std::string& localPath);
    void clearDownload(const std::string& materialId);
    // Archived materials included.
    std::vector<LearningMaterialData> listFavorites();
    std::vector<LearningMaterialData> listDownloaded();

    // Plans and the weekly schedule.
    std::string createPlan(const NewLearningPlan& plan);
    void setPlanStatus(const std::string& planId, const std::string& status);
    std::vector<LearningPlanData> listActivePlans();
    [[nodiscard]] WatchHandle watchActivePlans(std::function<void(const std::vector<LearningPlanData>&)> onRows);
    // Places the pending sections of every active plan on the week starting at that day;
    // returns the number of sessions placed.
    int ensureWeek(const std::string& weekStartDay);
    [[nodiscard]] WatchHandle watchWeek(const std::string& weekStartDay,
                                        std::function<void(const std::vector<LearningSessionData>&)> onRows);

    // Sessions and progress. Without a day, today.
    void markSectionDone(const std::string& planId, const std::string& sectionId,
                         const std::optional<std::string>& day = std::nullopt);
    int unmarkSectionDone(const std::string& day, const std::string& materialId, const std::string& sectionId);
    [[nodiscard]] WatchHandle watchSectionProgress(const std::string& planId, const std::string& materialId,
                                                   std::function<void(const std::vector<LearningSectionProgress>&)> onRows);
    [[nodiscard]] WatchHandle watchPlanProgress(const std::string& planId,
                                                std::function<void(const LearningPlanProgress&)> onProgress);

private:
    LearningMaterialData readBackMaterial(const std::string& id);
    std::vector<LearningMaterialData> listMaterials(const std::string& where);
    // The day-plan items and reminders of a plan with reminders, for the sessions of one week.
    void syncLearningPlanItems(const std::vector<std::string>& weekDays, const LearningPlanData& plan,
                               const std::vector<LearningSectionData>& sections);

    ZenPlotDatabase& db_;
    PlanItemRepository* planItems_;
    ReminderRepository* reminders_;
};

} // namespace zp
