/*
 * Tells whether animations should be off: an override set by a ScopedReducedMotion wins, otherwise
 * the platform is asked anew at each call.
 */
#include "apps/desktop/src/foundation/controls/ReducedMotion.h"

#ifdef _WIN32
#include <windows.h>
#endif

namespace zp {

namespace {

std::optional<bool>& forced() {
    static std::optional<bool> value;
    return value;
}

bool platformReducedMotion() {
#ifdef _WIN32
    BOOL animate = TRUE;
    if (SystemParametersInfoW(SPI_GETCLIENTAREAANIMATION, 0, &animate, 0)) return !animate;
    return false;
#else
    return false;
#endif
}

} // namespace

bool reducedMotion() { return forced() ? *forced() : platformReducedMotion(); }

// Each scope restores the override it found, so nested scopes must end in reverse order.
ScopedReducedMotion::ScopedReducedMotion(bool reduced) : previous_(forced()) { forced() = reduced; }
ScopedReducedMotion::~ScopedReducedMotion() { forced() = previous_; }

} // namespace zp
