#include "apps/desktop/tests/L10nMembers.h"

namespace zp::test {

const std::vector<L10nMember>& plainL10nMembers() {
#define ZP_MEMBER_ENTRY(name) {#name, [](const AppLocalizations& l) { return l.name(); }},
    static const std::vector<L10nMember> members{ZP_APP_L10N_TEXTS(ZP_MEMBER_ENTRY)};
#undef ZP_MEMBER_ENTRY
    return members;
}

} // namespace zp::test
