#pragma once

#include "core_db/tables/PlanItemTable.h"
#include "core_domain/Enums.h"

#include <optional>
#include <string>
#include <vector>

namespace zp {

// Where a line of the brief comes from.
enum class StandupSource { yesterdayDone, yesterdayGoodText, todayPlanned, carriedOver };

template <>
struct EnumTraits<StandupSource> {
    static constexpr std::string_view typeName = "StandupSource";
    static constexpr bool hasCodes = true, missingAllowed = false, storedAsValue = false;
    static constexpr std::array<EnumMember<StandupSource>, 4> entries{{
        {StandupSource::yesterdayDone, "yesterdayDone", "yesterday_done"},
        {StandupSource::yesterdayGoodText, "yesterdayGoodText", "yesterday_good_text"},
        {StandupSource::todayPlanned, "todayPlanned", "today_planned"},
        {StandupSource::carriedOver, "carriedOver", "carried_over"},
    }};
};

// One plan item as the builder sees it.
struct StandupPlanRow {
    std::string id{};
    std::string title{};
    PlanStatus status = PlanStatus::pending;
    std::optional<Quadrant> quadrant{};
    std::optional<PriorityAbc> priorityAbc{};
    std::string note{}; // the item's result note

    // Unknown stored codes read as pending / no quadrant / no priority.
    static StandupPlanRow fromPlanItem(const PlanItemData& item);
};

struct StandupInput {
    std::vector<StandupPlanRow> today{};
    std::vector<StandupPlanRow> yesterday{};
    std::string yesterdayGoodText{}; // the "good" review text of yesterday's day log
};

struct StandupEntry {
    std::string title{};
    StandupSource source = StandupSource::yesterdayDone;
    std::optional<Quadrant> quadrant{};
    std::optional<PriorityAbc> priorityAbc{};
    std::string detail{};

    // "StandupEntry(todayPlanned: Write the report)"
    std::string toString() const;
    bool operator==(const StandupEntry&) const = default;
};

struct StandupBrief {
    std::vector<StandupEntry> highlights{}; // at most 3
    std::vector<StandupEntry> priorities{}; // at most 3
    std::vector<StandupEntry> blockers{};   // at most 5

    bool isEmpty() const { return highlights.empty() && priorities.empty() && blockers.empty(); }
};

// The morning brief of a day from plain rows; touches no database.
class StandupBuilder {
public:
    StandupBuilder() = delete;
    static StandupBrief build(const StandupInput& input);
};

} // namespace zp
