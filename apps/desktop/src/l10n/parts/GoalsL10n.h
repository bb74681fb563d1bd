#pragma once

#include "apps/desktop/src/l10n/parts/L10nPart.h"

namespace zp {

// The goal screens write their texts at the place of use; the area has no shared member yet.
#define ZP_GOALS_L10N_TEXTS(X)

class GoalsL10n {
public:
    virtual ~GoalsL10n() = default;
};

class GoalsZhL10n : public virtual GoalsL10n {};
class GoalsEnL10n : public virtual GoalsL10n {};

} // namespace zp
