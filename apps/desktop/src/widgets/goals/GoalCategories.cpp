#include "apps/desktop/src/widgets/goals/GoalCategories.h"

#include <algorithm>

namespace zp {

std::optional<QString> goalCategoryKey(const std::optional<QString>& text) {
    const QString trimmed = text.value_or(QString()).trimmed();
    if (trimmed.isEmpty()) return std::nullopt;
    const auto& keys = goalCategoryKeys();
    if (std::find(keys.begin(), keys.end(), trimmed) != keys.end()) return trimmed;
    if (trimmed.startsWith(kGoalCustomCategoryPrefix)) {
        const QString name = trimmed.mid(kGoalCustomCategoryPrefix.size()).trimmed();
        if (name.isEmpty()) return std::nullopt;
        return kGoalCustomCategoryPrefix + name;
    }
    return std::nullopt;
}

QString goalCategoryLabel(const AppLocalizations& l10n, const QString& key) {
    if (key == QLatin1String("wealth")) return l10n.pick(QStringLiteral("财务目标"), QStringLiteral("Financial"));
    if (key == QLatin1String("family")) return l10n.pick(QStringLiteral("家庭生活"), QStringLiteral("Family & Life"));
    if (key == QLatin1String("learning"))
        return l10n.pick(QStringLiteral("学习成长"), QStringLiteral("Learning & Growth"));
    if (key == QLatin1String("social")) return l10n.pick(QStringLiteral("人际关系"), QStringLiteral("Relationships"));
    if (key == QLatin1String("health"))
        return l10n.pick(QStringLiteral("健康休闲"), QStringLiteral("Health & Leisure"));
    if (key == QLatin1String("custom"))
        return l10n.pick(QStringLiteral("自定义类别"), QStringLiteral("Custom category"));
    return l10n.pick(QStringLiteral("未分类"), QStringLiteral("Uncategorized"));
}

QString goalHorizonLabel(const AppLocalizations& l10n, GoalHorizon horizon) {
    switch (horizon) {
    case GoalHorizon::ultimate: return l10n.pick(QStringLiteral("终极目标"), QStringLiteral("Ultimate"));
    case GoalHorizon::long_: return l10n.pick(QStringLiteral("远期目标"), QStringLiteral("Long-term"));
    case GoalHorizon::mid: return l10n.pick(QStringLiteral("中期目标"), QStringLiteral("Mid-term"));
    case GoalHorizon::short_: return l10n.pick(QStringLiteral("短期目标"), QStringLiteral("Short-term"));
    case GoalHorizon::near_: return l10n.pick(QStringLiteral("近期（1 年）"), QStringLiteral("Near-term (1 year)"));
    }
    return {};
}

} // namespace zp
