#pragma once

#include "apps/desktop/src/state/AppProviders.h"
#include "core_domain/GoalPeriod.h"

namespace zp {

// The ISO week that contains today; moves on with today.
extern const Provider<GoalPeriod> goalCurrentWeekProvider;

} // namespace zp
