#pragma once

#include "apps/desktop/src/foundation/l10n/AppLocalizations.h"

#include <QString>

#include <vector>

namespace zp::test {

// One plain text of the string table: its member's name and how to read it from a table.
struct L10nMember {
    const char* name;
    QString (*read)(const AppLocalizations&);
};

// Every plain text of the table, built in one place: a reader per text costs the compiler
// seconds in each file that spells the list out.
const std::vector<L10nMember>& plainL10nMembers();

} // namespace zp::test
