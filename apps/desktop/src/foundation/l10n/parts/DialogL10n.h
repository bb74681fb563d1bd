/*
 * Declares the to-do plan and reminder texts once in a list macro, which the abstract class and
 * its two language classes expand to keep the same set of names.
 */
#pragma once

#include "apps/desktop/src/foundation/l10n/parts/L10nPart.h"

namespace zp {

#define ZP_DIALOG_L10N_TEXTS(X) \
    X(dialogTodoPlanTitle)      \
    X(reminderPcLabel)          \
    X(reminderMobileLabel)      \
    X(reminderDisabledHint)

class DialogL10n {
public:
    virtual ~DialogL10n() = default;
    ZP_DIALOG_L10N_TEXTS(ZP_L10N_DECLARE)
};

class DialogZhL10n : public virtual DialogL10n {
public:
    ZP_DIALOG_L10N_TEXTS(ZP_L10N_OVERRIDE)
};

class DialogEnL10n : public virtual DialogL10n {
public:
    ZP_DIALOG_L10N_TEXTS(ZP_L10N_OVERRIDE)
};

} // namespace zp
