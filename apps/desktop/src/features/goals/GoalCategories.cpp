/*
 * Checks stored category texts against the known keys and turns keys and horizons into labels of
 * the given language. goalCategoryKey comes first: its result is what the grouping in the header
 * sorts by and labels.
 */
#include "apps/desktop/src/features/goals/GoalCategories.h"

#include <algorithm>

namespace zp {

std::optional<QString> goalCategoryKey(const std::optional<QString>& text) {
    const QString trimmed = text.value_or(QString()).trimmed();
    if (trimmed.isEmpty()) return std::nullopt;
    const auto& keys = goalCategoryKeys();
    if (std::find(keys.begin(), keys.end(), trimmed) != keys.end()) return trimmed;
    // " custom: Garden " becomes "custom:Garden", so spacing does not split a category in two; a
    // bare "custom:" has no name and gives none.
    if (trimmed.startsWith(kGoalCustomCategoryPrefix)) {
        const QString name = trimmed.mid(kGoalCustomCategoryPrefix.size()).trimmed();
        if (name.isEmpty()) return std::nullopt;
        return kGoalCustomCategoryPrefix + name;
    }
    return std::nullopt;
}

QString goalCategoryLabel(const AppLocalizations& l10n, const QString& key) {
    if (key == QLatin1String("wealth")) return l10n.goalsFinancial();
    if (key == QLatin1String("family")) return l10n.goalsFamilyLife();
    if (key == QLatin1String("learning"))
        return l10n.goalsLearningGrowth();
    if (key == QLatin1String("social")) return l10n.goalsRelationships();
    if (key == QLatin1String("health"))
        return l10n.goalsHealthLeisure();
    // A key such as "custom:Garden" does not match here; its label is the text after the prefix,
    // which the grouping cuts out itself.
    if (key == QLatin1String("custom"))
        return l10n.goalsCustomCategory();
    return l10n.goalsUncategorized();
}

QString goalHorizonLabel(const AppLocalizations& l10n, GoalHorizon horizon) {
    switch (horizon) {
    case GoalHorizon::ultimate: return l10n.goalsUltimate();
    case GoalHorizon::long_: return l10n.goalsLongTerm();
    case GoalHorizon::mid: return l10n.goalsMidTerm();
    case GoalHorizon::short_: return l10n.goalsShortTerm();
    case GoalHorizon::near_: return l10n.goalsNearTerm1Year();
    }
    return {};
}

} // namespace zp
