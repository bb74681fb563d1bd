#pragma once

#include "apps/desktop/src/foundation/ProviderContainer.h"

#include <QString>

#include <optional>

namespace zp {

// The Today page's one-line notice; each writer replaces it, "Got it" clears it. Kept for the
// whole run, across dates and page switches.
extern const StateProvider<std::optional<QString>> todayNoticeProvider;

// True while the focus is in (or inside) a text field, a spin box or an editable combo box,
// so plain arrow keys belong to it.
bool isTextInputFocused();

} // namespace zp
