/*
 * Checks the fields of a goal or a link before the private constructor takes them over, so a
 * broken rule throws and no object comes into being. create() works on its own copy, which lets it
 * replace the title and then move the whole set into the result.
 */
#include "core_domain/Goal.h"

#include "core_domain/Errors.h"
#include "core_domain/Hash.h"
#include "core_domain/Validate.h"

namespace zp {

Goal Goal::create(Fields fields) {
    fields.title = Validate::nonEmpty(fields.title);
    // Both ends count and an absent score passes: 0 and 10 are accepted, -1 and 11 throw.
    if (fields.selfScore && (*fields.selfScore < 0 || *fields.selfScore > 10))
        throw DomainValidationException("self_score 必须在 0..10 之间");
    if (fields.periodEnd && *fields.periodEnd < fields.periodStart)
        throw DomainValidationException("period_end 不能早于 period_start");
    // The rule runs one way: a done goal may lack archivedAt, but setting an archived goal back to
    // active must also empty it.
    if (fields.archivedAt && fields.status != GoalStatus::done)
        throw DomainValidationException("只有完成的目标才能进归档");
    return Goal(std::move(fields));
}

std::size_t Goal::hash() const {
    return hashOf(f_.id, f_.kind, f_.title, f_.note, f_.keywords, f_.parentId, f_.domain, f_.horizon, f_.facet,
                  f_.periodStart, f_.periodEnd, f_.dueDate, f_.quadrant, f_.priorityAbc, f_.status, f_.selfScore,
                  f_.reviewNote, f_.improveNote, f_.archivedAt);
}

std::string Goal::toString() const {
    return "Goal(id: " + f_.id + ", kind: " + std::string(code(f_.kind)) + ", title: " + f_.title + ")";
}

GoalLink GoalLink::create(Fields fields) {
    // Ids are compared only when the target is a goal; an equal id of another target type passes.
    if (fields.targetType == GoalTargetType::goal && fields.targetId == fields.goalId)
        throw DomainValidationException("目标不能关联自己");
    return GoalLink(std::move(fields));
}

std::size_t GoalLink::hash() const { return hashOf(f_.id, f_.goalId, f_.targetType, f_.targetId, f_.relation); }

std::string GoalLink::toString() const {
    return "GoalLink(goal: " + f_.goalId + ", " + std::string(code(f_.targetType)) + ": " + f_.targetId + ", " +
           std::string(code(f_.relation)) + ")";
}

} // namespace zp
