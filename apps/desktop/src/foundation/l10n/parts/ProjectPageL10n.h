/*
 * Expands one list of text names three times, once into an interface and once into each of two
 * language classes, so the three always agree on their members. Code that shows the page can hold
 * a ProjectPageL10n reference and not know which language answers. A new text starts as a new X
 * line here and then needs a definition in both language classes.
 */
#pragma once

#include "apps/desktop/src/foundation/l10n/parts/L10nPart.h"

namespace zp {

// The projects page: chart, cards, task forms and the store's refusals.
#define ZP_PROJECT_PAGE_L10N_TEXTS(X) \
    X(projectsPageTitle) \
    X(projectsPageSubtitle) \
    X(projectsGanttEmpty) \
    X(projectsGanttUnscheduled) \
    X(projectsGanttStartHandle) \
    X(projectsGanttEndHandle) \
    X(projectsEmptyHint) \
    X(projectsNewProject) \
    X(projectsNameHint) \
    X(projectsNoDates) \
    X(projectsPlannedOn) \
    X(projectsNoTask) \
    X(projectsAddTask) \
    X(projectsMarkDone) \
    X(projectsMarkNotDone) \
    X(projectsOverdue) \
    X(projectsDone) \
    X(projectsReschedule) \
    X(projectsTaskTitleHint) \
    X(projectsPickRange) \
    X(projectsRangeRequired) \
    X(projectsTaskMissing) \
    X(projectsProjectMissing) \
    X(projectsNameRequired) \
    X(projectsTaskTitleRequired) \
    X(projectsSourceTypeInvalid) \
    X(projectsDateFormatInvalid) \
    X(projectsDateRangeInvalid)

class ProjectPageL10n {
public:
    virtual ~ProjectPageL10n() = default;
    ZP_PROJECT_PAGE_L10N_TEXTS(ZP_L10N_DECLARE)
};

// Virtual inheritance keeps a single ProjectPageL10n subobject when a larger class reaches it by
// several paths.
class ProjectPageZhL10n : public virtual ProjectPageL10n {
public:
    ZP_PROJECT_PAGE_L10N_TEXTS(ZP_L10N_OVERRIDE)
};

class ProjectPageEnL10n : public virtual ProjectPageL10n {
public:
    ZP_PROJECT_PAGE_L10N_TEXTS(ZP_L10N_OVERRIDE)
};

} // namespace zp
