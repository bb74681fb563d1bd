/*
 * One list of text names generates both the interface's declarations and the two languages'
 * overrides, so a name is added in one place.
 */
#pragma once

#include "apps/desktop/src/foundation/l10n/parts/L10nPart.h"

namespace zp {

#define ZP_ABOUT_L10N_TEXTS(X) X(aboutTitle)

class AboutL10n {
public:
    virtual ~AboutL10n() = default;
    ZP_ABOUT_L10N_TEXTS(ZP_L10N_DECLARE)
};

class AboutZhL10n : public virtual AboutL10n {
public:
    ZP_ABOUT_L10N_TEXTS(ZP_L10N_OVERRIDE)
};

class AboutEnL10n : public virtual AboutL10n {
public:
    ZP_ABOUT_L10N_TEXTS(ZP_L10N_OVERRIDE)
};

} // namespace zp
