/*
 * Takes the language from a string table and picks its list separator, so joinList gives "a, b" or
 * "a、b".
 */
#include "apps/desktop/src/foundation/l10n/L10nFormat.h"

#include "apps/desktop/src/foundation/l10n/AppLocalizations.h"

namespace zp {

L10nFormat L10nFormat::of(const AppLocalizations& l10n) { return L10nFormat(l10n.language()); }

QString L10nFormat::listSeparator() const {
    return language_ == AppLanguage::en ? QStringLiteral(", ") : QStringLiteral("、");
}

} // namespace zp
