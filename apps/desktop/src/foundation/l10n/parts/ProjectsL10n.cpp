/*
 * Gives the six domain labels their Chinese and English words, one block per language class;
 * entries are matched by name, so both blocks must cover the same names but may order them freely.
 */
#include "apps/desktop/src/foundation/l10n/parts/ProjectsL10n.h"

namespace zp {

// Binds the class name once for the block; the #undef after it keeps this short name from leaking
// further.
#define ZH(name, text) ZP_L10N_TEXT(ProjectsZhL10n, name, text)
ZH(projectsDomainCareer, "事业")
ZH(projectsDomainWealth, "财富")
ZH(projectsDomainFamily, "家庭")
ZH(projectsDomainLearning, "学习")
ZH(projectsDomainSocial, "人际")
ZH(projectsDomainHealth, "健康")
#undef ZH

#define EN(name, text) ZP_L10N_TEXT(ProjectsEnL10n, name, text)
EN(projectsDomainCareer, "Career")
EN(projectsDomainWealth, "Wealth")
EN(projectsDomainFamily, "Family")
EN(projectsDomainLearning, "Learning")
EN(projectsDomainSocial, "Social")
EN(projectsDomainHealth, "Health")
#undef EN

} // namespace zp
