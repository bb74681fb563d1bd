// Beside the providers rather than the scope: the string tables know nothing of the state.
#include "apps/desktop/src/foundation/l10n/L10nScope.h"
#include "apps/desktop/src/state/AppProviders.h"

namespace zp {

void L10nScope::bindTo(ProviderContainer& container) {
    setLocalizations(*container.read(appLocalizationsProvider));
    container.listen(appLocalizationsProvider, this,
                     [this, c = &container] { setLocalizations(*c->read(appLocalizationsProvider)); });
}

} // namespace zp
