/*
 * Checks how the stored category text of a goal becomes a key, a label and a section. Stored texts
 * are first normalised; whatever is not a known or custom category has no key and ends up among
 * the uncategorised. Grouping then builds on those keys, so different spellings of one category
 * meet in one section.
 */
#include "apps/desktop/src/features/goals/GoalCategories.h"

#include <gtest/gtest.h>

using namespace zp;

namespace {

// Grouping is a template over the item type, so a bare id with a stored text is enough to follow
// where each item goes.
struct Item {
    int id;
    std::optional<QString> stored;
};

std::vector<GoalSectionGroup<Item>> group(const std::vector<Item>& items, const AppLocalizations& l10n) {
    return groupSectionsByCategory<Item>(items, [](const Item& i) { return i.stored; }, l10n);
}

} // namespace

// Outer spaces are dropped, and so are those after "custom:", but case matters: "Wealth" and
// "Custom:Reading" are both refused. A custom prefix with only blanks behind it names nothing and
// has no key either.
TEST(GoalCategoriesTest, NormalisesStoredTexts) {
    const std::vector<std::pair<std::optional<QString>, std::optional<QString>>> cases{
        {QString("  wealth "), QString("wealth")},
        {QString("health"), QString("health")},
        {QString("Wealth"), std::nullopt},
        {QString("career"), std::nullopt},
        {QString(""), std::nullopt},
        {std::nullopt, std::nullopt},
        {QString("custom:   "), std::nullopt},
        {QString("custom:Reading"), QString("custom:Reading")},
        {QString(" custom:  Reading "), QString("custom:Reading")},
        {QString("Custom:Reading"), std::nullopt},
    };
    for (const auto& [in, want] : cases) EXPECT_EQ(goalCategoryKey(in), want) << in.value_or("<none>").toStdString();
}

TEST(GoalCategoriesTest, LabelsInBothLanguages) {
    EXPECT_EQ(goalCategoryLabel(AppLocalizations::en(), "wealth"), "Financial");
    EXPECT_EQ(goalCategoryLabel(AppLocalizations::zh(), "health"), "健康休闲");
    EXPECT_EQ(goalCategoryLabel(AppLocalizations::en(), "custom"), "Custom category");
    EXPECT_EQ(goalCategoryLabel(AppLocalizations::en(), "none"), "Uncategorized");
    // An unknown key falls back to the uncategorised label rather than showing the raw key.
    EXPECT_EQ(goalCategoryLabel(AppLocalizations::zh(), "career"), "未分类");
}

TEST(GoalCategoriesTest, SectionsFollowCatalogThenCustomThenNone) {
    const auto sections = group({{1, "health"}, {2, "custom:B"}, {3, std::nullopt}, {4, "wealth"}, {5, "custom:A"},
                                 {6, "career"}},
                                AppLocalizations::en());
    ASSERT_EQ(sections.size(), 5u);
    const QStringList keys{sections[0].key, sections[1].key, sections[2].key, sections[3].key, sections[4].key};
    // Catalog categories come in catalog order whatever the input order. Custom ones keep the
    // order in which they first appear, so B stays ahead of A.
    EXPECT_EQ(keys, QStringList({"wealth", "health", "custom:B", "custom:A", "none"}));
    EXPECT_EQ(sections[2].label, "B");
    EXPECT_EQ(sections[4].label, "Uncategorized");
    ASSERT_EQ(sections[4].items.size(), 2u);
    // The item without a category and the one with the unknown "career" share the last section, in
    // input order.
    EXPECT_EQ(sections[4].items[0].id, 3);
    EXPECT_EQ(sections[4].items[1].id, 6);
    EXPECT_EQ(group({{1, std::nullopt}}, AppLocalizations::zh())[0].label, "未分类");
}

TEST(GoalCategoriesTest, SpellingsOfOneCustomCategoryShareASection) {
    const auto sections = group({{1, "custom:Reading"}, {2, "wealth"}, {3, "custom:  Reading"}}, AppLocalizations::en());
    ASSERT_EQ(sections.size(), 2u);
    EXPECT_EQ(sections[1].key, "custom:Reading");
    // The label is the key without its "custom:" prefix.
    EXPECT_EQ(sections[1].label, "Reading");
    ASSERT_EQ(sections[1].items.size(), 2u);
    EXPECT_EQ(sections[1].items[0].id, 1);
    EXPECT_EQ(sections[1].items[1].id, 3);
    EXPECT_TRUE(group({}, AppLocalizations::en()).empty());
}
