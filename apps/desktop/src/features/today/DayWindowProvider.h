#pragma once

#include "apps/desktop/src/foundation/ProviderContainer.h"
#include "core_data/stores/SlotModel.h"

namespace zp {

// The hours the day grid shows, from the current preferences.
extern const Provider<DayWindow> dayWindowProvider;

} // namespace zp
