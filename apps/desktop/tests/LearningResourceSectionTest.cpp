// The learning page's resource section: its painted material cards and category tabs.
#include "apps/desktop/src/features/learning/LearningCategoryStrip.h"
#include "apps/desktop/src/features/learning/LearningMaterialCardView.h"
#include "apps/desktop/src/features/learning/LearningResourceSection.h"
#include "apps/desktop/src/state/LearningProviders.h"
#include "apps/desktop/src/foundation/theme/AppTheme.h"
#include "apps/desktop/src/app/QtDialogs.h"
#include "apps/desktop/tests/ControlsTestSupport.h"

#include <QAccessible>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>

using namespace zp;
using namespace zp::test;

namespace {

const QString kWords = QStringLiteral("lmat-seed-100words");
const QString kGuide = QStringLiteral("lmat-seed-wenpad-guide");

// Member order matters: `c` binds to the container inside `f`, so `f` has to be declared first.
// The scripted dialogs go into the container before a test body builds its section.
struct LearningResourceSectionTest : ::testing::Test {
    StateFixture f;
    ProviderContainer& c = *f.container;
    std::shared_ptr<ScriptedDialogs> dialogs = std::make_shared<ScriptedDialogs>();
    LearningResourceSectionTest() { installDialogs(c, dialogs); }
    LearningRepository& learning() { return c.read(repositoriesProvider)->learning; }
    // Reads the stored record and not the view, so a star that is only drawn does not pass. The id
    // has to exist, because the result is dereferenced unchecked.
    bool favorite(const QString& id) { return learning().findMaterial(id.toStdString())->favorite == 1; }
};

// Hits the centre of the part that the list reports under `key`. An ASSERT needs a void function
// and leaves only this helper, so after an unknown key the calling test still runs on.
template <class List> void click(List* list, const QString& key) {
    ASSERT_FALSE(list->rectOf(key).isEmpty()) << key.toStdString();
    QTest::mouseClick(list, Qt::LeftButton, {}, list->rectOf(key).center());
    settle();
}

void key(QWidget* w, Qt::Key k) {
    QTest::keyClick(w, k);
    settle();
}

// Renders a single pixel of the widget afresh, so the colour reflects its current state and not an
// earlier frame.
QColor pixel(QWidget* w, QPoint at) { return w->grab(QRect(at, QSize(1, 1))).toImage().pixelColor(0, 0); }

} // namespace

// The queue of scripted answers serves as the probe for the add dialog: one queued answer that is
// still there means no dialog took it, an empty queue means one did.
TEST_F(LearningResourceSectionTest, EachPartOfACardAndOfTheTabsAnswersItsOwnClick) {
    ControlWindow w;
    auto* section = w.add(new LearningResourceSection(c, w.body));
    w.show();
    LearningMaterialCardView* cards = section->cards();
    LearningCategoryStrip* tabs = section->categories();
    ASSERT_EQ(cards->cardCount(), 2);

    // The texts of a card are no buttons.
    dialogs->learningAddToPlanAnswers = {false};
    // The last prefix is the whole card, so its centre must be as inert as the texts.
    for (const QString part : {"learning-material-title-", "learning-material-meta-", "learning-category-chip-",
                               "learning-material-item-"})
        click(cards, part + kWords);
    EXPECT_FALSE(favorite(kWords));
    EXPECT_EQ(dialogs->learningAddToPlanAnswers.size(), 1u);
    // A material without a source: its arrow is drawn dimmed and does nothing.
    click(cards, "learning-material-download-" + kWords);
    EXPECT_FALSE(cards->downloading(kWords.toStdString()));

    // The queued answer is false, so this shows that the add button asks, not that a plan gets
    // created.
    click(cards, "learning-material-add-" + kGuide);
    EXPECT_TRUE(dialogs->learningAddToPlanAnswers.empty());
    click(cards, "learning-material-favorite-" + kGuide);
    EXPECT_TRUE(favorite(kGuide));
    EXPECT_FALSE(favorite(kWords));
    EXPECT_EQ(cards->textOf("learning-material-favorite-" + kGuide), "★");

    // The bar beside a tab is no button; the tab is.
    click(tabs, "learning-category-tab-indicator-lcat-seed-language");
    EXPECT_EQ(cards->cardCount(), 2);
    click(tabs, "learning-category-chip-lcat-seed-language");
    EXPECT_TRUE(tabs->isSelected("learning-category-chip-lcat-seed-language"));
    EXPECT_FALSE(tabs->isSelected("learning-category-all"));
    // Of the two seeded materials only kWords belongs to the language category, so the filter
    // leaves one card.
    EXPECT_EQ(cards->cardCount(), 1);
    EXPECT_TRUE(cards->hasKey("learning-material-item-" + kWords));
    click(tabs, "learning-category-all");
    EXPECT_EQ(cards->cardCount(), 2);
}

TEST_F(LearningResourceSectionTest, TheKeyboardReachesEveryGlyphAndTab) {
    ControlWindow w;
    auto* section = w.add(new LearningResourceSection(c, w.body));
    w.show();
    LearningMaterialCardView* cards = section->cards();
    cards->setFocus();
    settle();
    EXPECT_EQ(cards->currentCard(), 0);
    // Down goes from card 0 to card 1, kGuide. The Right presses then move the glyph 0 to 1 to 2,
    // and the third has nowhere to go. Glyph 2 is the star, as the favourite set by Return
    // confirms.
    key(cards, Qt::Key_Down);
    key(cards, Qt::Key_Right);
    key(cards, Qt::Key_Right);
    key(cards, Qt::Key_Right); // stays on the last glyph
    EXPECT_EQ(cards->currentButton(), 2);
    key(cards, Qt::Key_Return);
    EXPECT_TRUE(favorite(kGuide));
    key(cards, Qt::Key_Home);
    // Two steps left lead from glyph 2 back to glyph 0, the add button, where Space must take the
    // queued answer.
    key(cards, Qt::Key_Left);
    key(cards, Qt::Key_Left);
    dialogs->learningAddToPlanAnswers = {false};
    key(cards, Qt::Key_Space);
    EXPECT_TRUE(dialogs->learningAddToPlanAnswers.empty());

    LearningCategoryStrip* tabs = section->categories();
    tabs->setFocus();
    settle();
    EXPECT_EQ(tabs->currentTab(), 0); // on the chosen tab
    // Two steps from tab 0 reach the poetry tab. The card count stays at 2 until Return makes the
    // choice.
    key(tabs, Qt::Key_Down);
    key(tabs, Qt::Key_Down);
    EXPECT_EQ(cards->cardCount(), 2); // moving chooses nothing
    key(tabs, Qt::Key_Return);
    EXPECT_TRUE(tabs->isSelected("learning-category-chip-lcat-seed-poetry"));
    // Poetry holds no material, so the label for an empty category has to be present under this
    // object name.
    EXPECT_EQ(section->findChild<QLabel*>("learning-category-empty")->text(), "该分类下还没有资料");
}

TEST_F(LearningResourceSectionTest, HoverNamesAndTheLiveSwitch) {
    ControlWindow w;
    auto* section = w.add(new LearningResourceSection(c, w.body));
    w.show();
    LearningMaterialCardView* cards = section->cards();
    const QRect guide = cards->rectOf("learning-material-item-" + kGuide);
    // Lies 8 px in from the card's left edge and 6 px above its bottom, so a card 100 px high is
    // sampled at y offset 94. The colour checks need bare background here; text or a glyph at this
    // spot would break them.
    const QPoint inside = guide.topLeft() + QPoint(8, guide.height() - 6);
    // Held by value, so the light colours remain available for comparison after the theme is
    // switched.
    const ThemeTokens light = ThemeTokens::of(cards);
    EXPECT_EQ(pixel(cards, inside), light.card);
    QTest::mouseMove(cards, guide.center());
    settle();
    EXPECT_EQ(pixel(cards, inside), light.sunken);
    // Entering the other card must clear the first highlight. It also leaves kGuide without hover,
    // which the dark colour check at the end relies on.
    QTest::mouseMove(cards, cards->rectOf("learning-material-item-" + kWords).center());
    settle();
    EXPECT_EQ(pixel(cards, inside), light.card);

    // One accessible item per card, named by its texts.
    QAccessibleInterface* list = QAccessible::queryAccessibleInterface(cards);
    ASSERT_TRUE(list);
    ASSERT_EQ(list->childCount(), 2);
    // Children follow card order, so index 1 is kGuide. The expected text is Chinese because the
    // window has not been switched to English yet.
    EXPECT_EQ(list->child(1)->text(QAccessible::Name),
              cards->textOf("learning-material-title-" + kGuide) + " · 青禾札记 · 共 5 节 · 总时长 75 分钟 · 已学 0/5 节 · 已加入计划");
    EXPECT_EQ(QAccessible::queryAccessibleInterface(section->categories())->child(0)->text(QAccessible::Name), "全部");

    // The same views take the other language and theme.
    w.scope->setLocalizations(AppLocalizations::en());
    settle();
    AppTheme::install(&w.window, AppTheme::buildDark(DensityProfile::comfortable, AppAccent::ink));
    settle();
    // The same pointer shows that the view was updated in place and not rebuilt.
    EXPECT_EQ(section->cards(), cards);
    EXPECT_EQ(cards->textOf("learning-material-meta-" + kGuide), "5 sections · 75 min total");
    EXPECT_EQ(cards->toolTipOf("learning-material-add-" + kGuide), "Add to plan");
    EXPECT_EQ(section->categories()->textOf("learning-category-all"), "All");
    const ThemeTokens dark = ThemeTokens::of(cards);
    // Without this difference the pixel check below would also pass for a card still painted
    // light.
    EXPECT_NE(dark.card, light.card);
    EXPECT_EQ(pixel(cards, inside), dark.card);
}

TEST_F(LearningResourceSectionTest, AHugeLibraryReadsOnlyTheCardsOnScreen) {
    std::vector<std::string> categories;
    for (int i = 0; i < 120; ++i) categories.push_back(learning().upsertCategory("Shelf " + std::to_string(i)));
    std::vector<std::string> materials;
    // Materials are dealt out round robin: 400 over 120 shelves gives shelves 0 to 39 four each
    // and shelves 40 to 119 three each.
    for (int i = 0; i < 400; ++i)
        materials.push_back(learning().upsertMaterial(categories[std::size_t(i) % categories.size()],
                                                      "Material " + std::to_string(i)));
    ControlWindow w(AppLocalizations::en(), false, {1000, 700});
    auto* area = w.add(new QScrollArea);
    area->setWidgetResizable(true);
    auto* section = new LearningResourceSection(c, area);
    area->setWidget(section);
    w.show();
    LearningMaterialCardView* cards = section->cards();
    // The 400 new materials plus the 2 seeded ones. The 125 tabs are the 120 shelves, the "all"
    // tab and 4 seeded categories.
    ASSERT_EQ(cards->cardCount(), 402);
    EXPECT_EQ(section->categories()->tabCount(), 125);
    // No widget per card or per tab.
    EXPECT_TRUE(cards->findChildren<QWidget*>().isEmpty());
    EXPECT_LT(section->findChildren<QWidget*>().size(), 12);
    // Asks only whether a value is present. Reading the provider here would load it and spoil the
    // count.
    const auto read = [&](const std::string& id) { return c.hasValue(learningSectionsProvider(id)); };
    int seen = 0;
    for (const std::string& id : materials) seen += read(id);
    // The lower bound matters too: if nothing were drawn, the upper bound alone would still pass.
    EXPECT_GT(seen, 0);
    EXPECT_LT(seen, 15);

    // A screen reader walks the cards and tabs in sight, not the whole library.
    LearningCategoryStrip* tabs = section->categories();
    for (PaintedRowList* list : std::initializer_list<PaintedRowList*>{cards, tabs}) {
        const int inSight = QAccessible::queryAccessibleInterface(list)->childCount();
        EXPECT_GT(inSight, 0) << list->objectName().toStdString();
        EXPECT_LT(inSight, list->paintedRowCount() / 4) << list->objectName().toStdString();
    }

    // The lowest card of the library is drawn, and read, once scrolled to.
    std::string last;
    // Starts below zero so that a card at top 0 qualifies. The lowest card is found by position,
    // not by insertion order, and the first one wins among cards with an equal top.
    int lastTop = -1;
    for (const std::string& id : materials) {
        const int top = cards->rectOf("learning-material-item-" + QString::fromStdString(id)).top();
        if (top > lastTop) {
            lastTop = top;
            last = id;
        }
    }
    // Has to come before the scroll; only then does the later true prove that scrolling caused the
    // read.
    EXPECT_FALSE(read(last));
    area->verticalScrollBar()->setValue(area->verticalScrollBar()->maximum());
    settle();
    EXPECT_TRUE(read(last));
    // These materials were created without sections, hence the zero.
    EXPECT_TRUE(cards->textOf("learning-material-meta-" + QString::fromStdString(last)).startsWith("0 sections · "));
    // A click on a card far down still lands on it.
    click(cards, "learning-material-favorite-" + QString::fromStdString(last));
    EXPECT_EQ(learning().findMaterial(last)->favorite, 1);

    // The last tab, scrolled to, is hit by its button only.
    const QString lastTab = "learning-category-chip-" + QString::fromStdString(categories.back());
    // ensureVisible expects coordinates of the scrolled widget, which is the section, so the tab's
    // centre is mapped from the strip first.
    area->ensureVisible(0, tabs->mapTo(section, tabs->rectOf(lastTab).center()).y());
    settle();
    const QRect button = tabs->rectOf(lastTab);
    // Same height as the button but 2 px from the strip's right edge, so only the horizontal
    // position makes it miss.
    QTest::mouseClick(tabs, Qt::LeftButton, {}, QPoint(tabs->width() - 2, button.center().y()));
    settle();
    EXPECT_FALSE(tabs->isSelected(lastTab));
    click(tabs, lastTab);
    EXPECT_TRUE(tabs->isSelected(lastTab));
    // The last shelf, 119, received materials 119, 239 and 359.
    EXPECT_EQ(cards->cardCount(), 3);
}
