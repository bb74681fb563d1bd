#include "apps/desktop/src/phone/MobileCardList.h"
#include "apps/desktop/src/foundation/theme/AppTheme.h"
#include "apps/desktop/src/foundation/controls/ShellStyle.h"
#include "apps/desktop/tests/ShellTestSupport.h"

#include <QAccessible>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace zp::test {
namespace {

MobileCard card(const std::string& id, const QString& title, const QString& meta = {}) {
    MobileCard c;
    c.id = id;
    c.title = title;
    c.meta = meta;
    c.tappable = true;
    return c;
}

// A phone root with its text scale, holding one list.
struct ScaledList {
    QWidget root;
    MobileCardList* list;
    explicit ScaledList(double scale) {
        setTextScale(&root, scale);
        auto* column = new QVBoxLayout(&root);
        list = new MobileCardList(&root);
        column->addWidget(list);
        column->addStretch();
        root.resize(358, 800);
    }
};

// A plain card is its insets, the title's line, the gap and the meta line.
int plainCardHeight(double scale) {
    return 12 + QFontMetrics(fontOf(sansFamilies(), 14 * scale)).lineSpacing() + 2 +
           QFontMetrics(fontOf(sansFamilies(), 11 * scale)).lineSpacing() + 12;
}

TEST(MobileCardListScale, CardsFollowTheTextScaleLiveAndAreMeasuredAgain) {
    for (double scale : {1.0, 1.5}) {
        ScaledList phone(scale);
        phone.list->setCards({card("a", "Tea", "Today"), card("b", "Walk", "Tomorrow")});
        phone.root.show();
        settle();
        EXPECT_EQ(phone.list->textScale(), scale);
        EXPECT_EQ(phone.list->cardRect("a").height(), plainCardHeight(scale)) << scale;
        EXPECT_EQ(phone.list->height(), 2 * plainCardHeight(scale) + 8) << scale;
    }

    // The setting changes while the list is up: the cards are measured again at the new scale.
    ScaledList phone(1.0);
    const QString longTitle = "Write the letter to the garden club";
    phone.list->setCards({card("a", "Tea", "Today"), card("b", longTitle)});
    phone.root.show();
    settle();
    const int oneLine = phone.list->cardRect("b").height();
    const std::size_t measured = phone.list->measuredRows();
    setTextScale(&phone.root, 1.5);
    phone.list->update();
    settle();
    EXPECT_EQ(phone.list->textScale(), 1.5);
    EXPECT_EQ(phone.list->cardRect("a").height(), plainCardHeight(1.5));
    EXPECT_GT(phone.list->measuredRows(), measured);
    // At the larger scale the long title takes a second line.
    const int titleLine = QFontMetrics(fontOf(sansFamilies(), 14 * 1.5)).lineSpacing();
    EXPECT_GE(phone.list->cardRect("b").height(), oneLine + titleLine) << oneLine;
    EXPECT_EQ(phone.list->height(), phone.list->heightForWidth(phone.list->width()));
    // And back.
    setTextScale(&phone.root, 1.0);
    phone.list->update();
    settle();
    EXPECT_EQ(phone.list->cardRect("b").height(), oneLine);
}

// Each card in sight is an item a screen reader can walk, named as the card, and the keyboard's
// card is the selected and focused one.
TEST(MobileCardListAccess, EachCardInSightIsAnAccessibleItem) {
    QWidget window;
    auto* area = new QScrollArea(&window);
    area->setWidgetResizable(true);
    area->setFixedSize(358, 300);
    auto* list = new MobileCardList(nullptr);
    area->setWidget(list);
    std::vector<MobileCard> cards;
    MobileCard heading;
    heading.id = "h";
    heading.kind = MobileCard::Kind::heading;
    heading.title = "Habits";
    cards.push_back(heading);
    for (int i = 0; i < 40; ++i)
        cards.push_back(card("c" + std::to_string(i), QStringLiteral("Card %1").arg(i), QStringLiteral("Meta %1").arg(i)));
    list->setCards(std::move(cards));
    window.resize(358, 300);
    window.show();
    settle();

    QAccessibleInterface* a = QAccessible::queryAccessibleInterface(list);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->role(), QAccessible::List);
    const int shown = a->childCount();
    EXPECT_GT(shown, 2);
    EXPECT_LT(shown, 20);
    EXPECT_EQ(a->child(0)->role(), QAccessible::ListItem);
    EXPECT_EQ(a->child(0)->text(QAccessible::Name), "Habits");
    EXPECT_EQ(a->child(1)->text(QAccessible::Name), "Card 0, Meta 0");
    EXPECT_EQ(a->indexOfChild(a->child(1)), 1);
    const QRect second = list->cardRect("c0");
    EXPECT_EQ(a->child(1)->rect(), QRect(list->mapToGlobal(second.topLeft()), second.size()));

    // The heading is passed over: the keyboard starts on the first card.
    list->setFocus(Qt::TabFocusReason);
    settle();
    EXPECT_EQ(list->currentId(), "c0");
    EXPECT_TRUE(a->child(1)->state().focused);
    EXPECT_TRUE(a->child(1)->state().selected);
    EXPECT_FALSE(a->child(0)->state().selected);
    EXPECT_EQ(a->focusChild(), a->child(1));
    QTest::keyClick(list, Qt::Key_Down);
    EXPECT_TRUE(a->child(2)->state().focused);
    EXPECT_FALSE(a->child(1)->state().focused);
    // The list keeps its own name for readers that ask only the list.
    EXPECT_EQ(list->accessibleName(), "Card 1, Meta 1");

    // Scrolled to the end, the items are the last cards, numbered from the first in sight.
    area->verticalScrollBar()->setValue(area->verticalScrollBar()->maximum());
    settle();
    ASSERT_GT(a->childCount(), 0);
    EXPECT_EQ(a->child(a->childCount() - 1)->text(QAccessible::Name), "Card 39, Meta 39");
    EXPECT_EQ(a->indexOfChild(a->child(a->childCount() - 1)), a->childCount() - 1);
    EXPECT_EQ(a->focusChild(), nullptr) << "the keyboard's card is out of sight";
}

} // namespace
} // namespace zp::test
