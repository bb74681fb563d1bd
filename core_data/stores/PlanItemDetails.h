#pragma once

#include "core_db/tables/PlanItemTable.h"
#include "core_domain/Enums.h"

#include <optional>
#include <string>

namespace zp {

class ZenPlotRepositories;

// What the plan item detail dialog closed with: the edited fields, or a request to delete.
struct PlanItemDetailResult {
    std::optional<std::string> title; // as typed; none on delete
    std::string detail;
    std::string resultNote;
    std::optional<Quadrant> quadrant;
    std::optional<int> plannedStart; // none when the user cleared the time
    int plannedEnd = 0;
    bool notifyPc = false;
    bool notifyMobile = false;
    bool deleteRequested = false;

    bool operator==(const PlanItemDetailResult&) const = default;
};

// Writes what the result changes on the item as read before the dialog opened: the fields in
// one transaction (all or nothing), then the reminder. A note of a day after todayIso is never
// written; without todayIso it always may be. Never throws: a failure prints
// "b93.plan_detail.save.error=" and its text and answers false.
bool savePlanItemDetails(ZenPlotRepositories& repositories, const PlanItemData& item,
                         const PlanItemDetailResult& result,
                         const std::optional<std::string>& todayIso = std::nullopt);

} // namespace zp
