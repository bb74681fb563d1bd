/*
 * Turns one list of domain names into an interface and two language classes, so that a domain
 * added to the list becomes a member of all three and then needs a word in each language.
 */
#pragma once

#include "apps/desktop/src/foundation/l10n/parts/L10nPart.h"

namespace zp {

// Labels of the six life domains of goals and projects.
#define ZP_PROJECTS_L10N_TEXTS(X) \
    X(projectsDomainCareer)       \
    X(projectsDomainWealth)       \
    X(projectsDomainFamily)       \
    X(projectsDomainLearning)     \
    X(projectsDomainSocial)       \
    X(projectsDomainHealth)

class ProjectsL10n {
public:
    // Virtual, so deleting a language object through this interface runs the full destructor.
    virtual ~ProjectsL10n() = default;
    ZP_PROJECTS_L10N_TEXTS(ZP_L10N_DECLARE)
};

class ProjectsZhL10n : public virtual ProjectsL10n {
public:
    ZP_PROJECTS_L10N_TEXTS(ZP_L10N_OVERRIDE)
};

class ProjectsEnL10n : public virtual ProjectsL10n {
public:
    ZP_PROJECTS_L10N_TEXTS(ZP_L10N_OVERRIDE)
};

} // namespace zp
