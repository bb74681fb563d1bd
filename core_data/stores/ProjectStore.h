#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zp {

class ZenPlotRepositories;

// The life domains that blueprint goals and the balance data use, in display order.
inline constexpr std::array<std::string_view, 6> projectDomainKeys{"career", "wealth", "family",
                                                                   "learning", "social", "health"};

// A task of a project, as the projects page shows it.
struct MilestoneRow {
    std::string id;
    std::string title;
    std::optional<std::string> targetDate;
    std::optional<std::string> startDate;
    std::optional<std::int64_t> achievedAt; // achieved while set

    bool operator==(const MilestoneRow&) const = default;
};

// One live project with its milestones in milestone order.
struct ProjectRow {
    std::string id;
    std::string name;
    std::optional<std::string> startDate;
    std::optional<std::string> endDate;
    std::string status; // "active", "paused", "done" or "cancelled"
    std::vector<MilestoneRow> milestones;
    // The milestones' span; the project's own dates only when no milestone gives one.
    std::optional<std::string> effectiveStartDate;
    std::optional<std::string> effectiveEndDate;

    bool operator==(const ProjectRow&) const = default;
};

// The reader and writer of projects, their milestones and their increments. Holds nothing
// but the aggregate, so it is made where it is needed.
class ProjectStore {
public:
    explicit ProjectStore(ZenPlotRepositories& repositories) : repos_(repositories) {}

    // Projects of every status, oldest first (ties by id).
    std::vector<ProjectRow> listProjects();
    // Files a dated progress note, tied to the project's earliest plan item of that day when
    // it has one. A bad date changes nothing. Returns the new increment's id.
    std::string appendIncrement(const std::string& projectId, const std::string& date, const std::string& progress,
                                const std::string& nextStep);

private:
    ZenPlotRepositories& repos_;
};

} // namespace zp
