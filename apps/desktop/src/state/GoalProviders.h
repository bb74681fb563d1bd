#pragma once

#include "apps/desktop/src/state/AppProviders.h"
#include "core_data/stores/GoalStore.h"
#include "core_domain/GoalPeriod.h"

#include <functional>
#include <memory>
#include <vector>

namespace zp {

// The ISO week that contains today; moves on with today.
extern const Provider<GoalPeriod> goalCurrentWeekProvider;

// The one goal store of the container.
extern const Provider<std::shared_ptr<GoalStore>> goalStoreProvider;
// The current week's goals with their statistics; read again when goals, links or plan items
// change, and when the week moves on.
extern const AsyncProvider<GoalWeekView> goalWeekViewProvider;
// Open goals of each kind (not done, not archived; drafts and cancelled ones stay), in list
// order; read again when goals change.
extern const AsyncProvider<std::vector<GoalRow>> yearOpenGoalsProvider;
extern const AsyncProvider<std::vector<GoalRow>> monthOpenGoalsProvider;
extern const AsyncProvider<std::vector<GoalRow>> weekOpenGoalsProvider;
// The first n of the same goals, ids and titles only, and whether more follow: the rail's
// list reads as far as it has been scrolled, a batch at a time.
extern const ProviderFamily<int, AsyncProvider<GoalStore::TitlePage>> weekOpenGoalTitlesProvider;
inline constexpr int weekOpenGoalTitlesBatch = 48;
// Saves drafts through the container's store; gives how many were saved.
extern const Provider<std::function<int(const std::vector<GoalDraft>&)>> goalDraftSaverProvider;

} // namespace zp
