#pragma once

#include "apps/desktop/src/state/DataProviders.h"

#include <compare>
#include <string>
#include <vector>

namespace zp {

// Which material's sections, counted against which plan's sessions.
struct LearningProgressKey {
    std::string materialId;
    std::string planId;

    bool operator==(const LearningProgressKey&) const = default;
    auto operator<=>(const LearningProgressKey&) const = default;
};

std::string toKeyText(const LearningProgressKey& key);

// The active learning plans, oldest start first; re-read whenever plans change.
extern const AsyncProvider<std::vector<LearningPlanData>> learningActivePlansProvider;
// Every section of the material in sort order, each marked done once the plan has a done
// session for it; re-read whenever sections or sessions change.
extern const ProviderFamily<LearningProgressKey, AsyncProvider<std::vector<LearningSectionProgress>>>
    learningSectionProgressProvider;

} // namespace zp
