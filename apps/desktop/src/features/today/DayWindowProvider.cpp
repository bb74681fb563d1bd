/*
 * Passes the watched current preferences to dayWindowOf, whose result is the provider's value.
 */
#include "apps/desktop/src/features/today/DayWindowProvider.h"

#include "apps/desktop/src/state/AppProviders.h"

namespace zp {

const Provider<DayWindow> dayWindowProvider{
    "dayWindowProvider", [](Ref& ref) { return dayWindowOf(ref.watch(currentPreferencesProvider)); }};

} // namespace zp
