/*
 * Declares a few common texts once in a list macro, which the abstract class and its Chinese and
 * English subclasses expand, so their names cannot drift apart.
 */
#pragma once

#include "apps/desktop/src/foundation/l10n/parts/L10nPart.h"

namespace zp {

#define ZP_COMMON_L10N_TEXTS(X) \
    X(executablePath)           \
    X(open)                     \
    X(unscheduledStripTitle)

class CommonL10n {
public:
    virtual ~CommonL10n() = default;
    ZP_COMMON_L10N_TEXTS(ZP_L10N_DECLARE)
};

class CommonZhL10n : public virtual CommonL10n {
public:
    ZP_COMMON_L10N_TEXTS(ZP_L10N_OVERRIDE)
};

class CommonEnL10n : public virtual CommonL10n {
public:
    ZP_COMMON_L10N_TEXTS(ZP_L10N_OVERRIDE)
};

} // namespace zp
