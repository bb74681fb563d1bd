#pragma once

#include "core_domain/Errors.h"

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

// A plan item that belongs to a project, directly or through one of its increments.
struct ScheduledItem {
    std::string id;
    std::string date;
    std::optional<std::int64_t> plannedStart; // minute of the day

    bool operator==(const ScheduledItem&) const = default;
};

// An active project without a recent increment.
struct ProjectStall {
    std::string id;
    std::string name;
    std::int64_t days; // since the last increment, or since creation

    bool operator==(const ProjectStall&) const = default;
};

// A refused argument; `code` is the key the screens translate.
class ProjectValidationError : public InvalidArgumentError {
public:
    ProjectValidationError(std::string code, std::string argumentName, std::string value);
    const std::string& code() const { return code_; }
    const char* what() const noexcept override { return text_.c_str(); }

private:
    std::string code_;
    std::string text_;
};

// A project or milestone that is missing or deleted.
class MissingEntityException : public ZenPlotException {
public:
    MissingEntityException(std::string kind, std::string id);
    const std::string& kind() const { return kind_; }
    const std::string& id() const { return id_; }

private:
    std::string kind_;
    std::string id_;
};

// A stored date part that is not a whole number.
class FormatException : public ZenPlotException {
public:
    explicit FormatException(std::string message);
    const std::string& message() const { return message_; }

private:
    std::string message_;
};

// The reader and writer of projects, their milestones and their increments. Holds nothing
// but the aggregate, so it is made where it is needed.
class ProjectStore {
public:
    explicit ProjectStore(ZenPlotRepositories& repositories) : repos_(repositories) {}

    // Projects of every status, oldest first (ties by id).
    std::vector<ProjectRow> listProjects();
    // The live plan items of the project and of its increments, by date then planned start.
    std::vector<ScheduledItem> listByProject(const std::string& projectId);

    std::string createProject(const std::string& name);
    void renameProject(const std::string& name, const std::string& projectId);

    // Each milestone operation is one transaction with the todo writes that keep its todo in
    // step, so a failing todo write leaves nothing behind for a retry to duplicate.
    std::string createMilestone(const std::string& projectId, const std::string& title, const std::string& startDate,
                                const std::string& targetDate);
    void renameMilestone(const std::string& milestoneId, const std::string& title);
    void setMilestoneAchieved(const std::string& milestoneId, bool achieved);
    void setMilestoneRange(const std::string& milestoneId, const std::optional<std::string>& startDate,
                           const std::string& targetDate);
    // Files a dated progress note, tied to the project's earliest plan item of that day when
    // it has one. A bad date changes nothing. Returns the new increment's id.
    std::string appendIncrement(const std::string& projectId, const std::string& date, const std::string& progress,
                                const std::string& nextStep);

    // Active projects whose last increment (or creation) is 3 or more days before today,
    // longest first.
    std::vector<ProjectStall> stalledProjects(const std::string& todayIso);

private:
    void reconcileTodo(const std::string& projectId, const std::string& title, const std::string& dueDate,
                       std::int64_t now);

    ZenPlotRepositories& repos_;
};

} // namespace zp
