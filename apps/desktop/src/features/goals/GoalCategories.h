#pragma once

#include "apps/desktop/src/foundation/l10n/AppLocalizations.h"
#include "core_domain/GoalEnums.h"

#include <QString>

#include <array>
#include <functional>
#include <map>
#include <optional>
#include <vector>

namespace zp {

// The five goal categories in menu order. "career" is a life domain but no category.
inline const std::array<QString, 5>& goalCategoryKeys() {
    static const std::array<QString, 5> keys{QStringLiteral("wealth"), QStringLiteral("family"),
                                             QStringLiteral("learning"), QStringLiteral("social"),
                                             QStringLiteral("health")};
    return keys;
}

inline const QString kGoalCustomCategoryPrefix = QStringLiteral("custom:");

// The stored category text normalised: one of the five keys (exact case), "custom:" + the
// trimmed name, or none.
std::optional<QString> goalCategoryKey(const std::optional<QString>& text);
// A key's label; "custom" is the menu entry; anything else reads as uncategorised.
QString goalCategoryLabel(const AppLocalizations& l10n, const QString& key);

// The horizons of the blueprint, nearest last, and their labels.
inline constexpr std::array<GoalHorizon, 5> goalBlueprintHorizons{GoalHorizon::ultimate, GoalHorizon::long_,
                                                                  GoalHorizon::mid, GoalHorizon::short_,
                                                                  GoalHorizon::near_};
QString goalHorizonLabel(const AppLocalizations& l10n, GoalHorizon horizon);

template <class T> struct GoalSectionGroup {
    QString key; // a category key, "custom:" + name, or "none"
    QString label;
    std::vector<T> items;
};

// Items grouped by their category: the five keys in order, then custom categories in order of
// first appearance, then "none". Items keep their input order within a section.
template <class T>
std::vector<GoalSectionGroup<T>> groupSectionsByCategory(const std::vector<T>& items,
                                                         const std::function<std::optional<QString>(const T&)>& categoryOf,
                                                         const AppLocalizations& l10n) {
    std::map<QString, std::vector<T>> byKey;
    std::vector<QString> customOrder;
    for (const T& item : items) {
        const QString key = goalCategoryKey(categoryOf(item)).value_or(QStringLiteral("none"));
        auto [it, added] = byKey.try_emplace(key);
        if (added && key.startsWith(kGoalCustomCategoryPrefix)) customOrder.push_back(key);
        it->second.push_back(item);
    }
    std::vector<QString> order(goalCategoryKeys().begin(), goalCategoryKeys().end());
    order.insert(order.end(), customOrder.begin(), customOrder.end());
    order.push_back(QStringLiteral("none"));

    std::vector<GoalSectionGroup<T>> sections;
    for (const QString& key : order) {
        auto it = byKey.find(key);
        if (it == byKey.end()) continue;
        QString label = key.startsWith(kGoalCustomCategoryPrefix) ? key.mid(kGoalCustomCategoryPrefix.size())
                                                                  : goalCategoryLabel(l10n, key);
        sections.push_back({key, std::move(label), std::move(it->second)});
    }
    return sections;
}

} // namespace zp
