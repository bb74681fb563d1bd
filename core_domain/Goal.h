#pragma once

#include "core_domain/Entities.h"
#include "core_domain/Enums.h"
#include "core_domain/GoalEnums.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace zp {

// A goal; only create() builds one, so every goal in hand has passed the checks.
class Goal {
public:
    // The named arguments of create(), one per field. Instants are ms since the epoch.
    struct Fields {
        std::string id{};
        GoalKind kind{};
        std::string title{};
        std::optional<std::string> note{};
        std::optional<std::string> keywords{};
        std::optional<std::string> parentId{};
        std::optional<std::string> domain{};
        std::optional<GoalHorizon> horizon{};
        std::optional<GoalFacet> facet{};
        std::int64_t periodStart = 0;
        std::optional<std::int64_t> periodEnd{};
        std::optional<std::int64_t> dueDate{};
        std::optional<Quadrant> quadrant{};
        std::optional<PriorityAbc> priorityAbc{};
        GoalStatus status{};
        std::optional<int> selfScore{};  // 0..10
        std::optional<std::string> reviewNote{};
        std::optional<std::string> improveNote{};
        std::optional<std::int64_t> archivedAt{};  // only for done goals

        bool operator==(const Fields&) const = default;
    };

    // Throws DomainValidationException; the stored title is trimmed.
    static Goal create(Fields fields);

    // To change a goal, edit a copy of its fields and create() again, so the checks rerun.
    const Fields& fields() const { return f_; }

    const std::string& id() const { return f_.id; }
    GoalKind kind() const { return f_.kind; }
    const std::string& title() const { return f_.title; }
    const std::optional<std::string>& note() const { return f_.note; }
    const std::optional<std::string>& keywords() const { return f_.keywords; }
    const std::optional<std::string>& parentId() const { return f_.parentId; }
    const std::optional<std::string>& domain() const { return f_.domain; }
    std::optional<GoalHorizon> horizon() const { return f_.horizon; }
    std::optional<GoalFacet> facet() const { return f_.facet; }
    std::int64_t periodStart() const { return f_.periodStart; }
    std::optional<std::int64_t> periodEnd() const { return f_.periodEnd; }
    std::optional<std::int64_t> dueDate() const { return f_.dueDate; }
    std::optional<Quadrant> quadrant() const { return f_.quadrant; }
    std::optional<PriorityAbc> priorityAbc() const { return f_.priorityAbc; }
    GoalStatus status() const { return f_.status; }
    std::optional<int> selfScore() const { return f_.selfScore; }
    const std::optional<std::string>& reviewNote() const { return f_.reviewNote; }
    const std::optional<std::string>& improveNote() const { return f_.improveNote; }
    std::optional<std::int64_t> archivedAt() const { return f_.archivedAt; }

    bool operator==(const Goal&) const = default;
    std::size_t hash() const;
    // "Goal(id: <id>, kind: <kind code>, title: <title>)"
    std::string toString() const;

private:
    explicit Goal(Fields fields) : f_(std::move(fields)) {}
    Fields f_;
};

// A link from a goal to something that serves it; only create() builds one.
class GoalLink {
public:
    struct Fields {
        std::string id{};
        std::string goalId{};
        GoalTargetType targetType{};
        std::string targetId{};
        GoalRelation relation{};

        bool operator==(const Fields&) const = default;
    };

    // Throws DomainValidationException for a goal linked to itself.
    static GoalLink create(Fields fields);

    const Fields& fields() const { return f_; }
    const std::string& id() const { return f_.id; }
    const std::string& goalId() const { return f_.goalId; }
    GoalTargetType targetType() const { return f_.targetType; }
    const std::string& targetId() const { return f_.targetId; }
    GoalRelation relation() const { return f_.relation; }

    bool operator==(const GoalLink&) const = default;
    std::size_t hash() const;
    // "GoalLink(goal: <goalId>, <target type code>: <targetId>, <relation code>)"
    std::string toString() const;

private:
    explicit GoalLink(Fields fields) : f_(std::move(fields)) {}
    Fields f_;
};

template <>
inline constexpr bool isSyncEntity<Goal> = true;
template <>
inline constexpr bool isSyncEntity<GoalLink> = true;

} // namespace zp
