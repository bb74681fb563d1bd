/*
 * Checks the window frame around each page: navigation rail, paper with the page, tool rail and
 * the labels in them. The window's width picks one of three arrangements, and setConfig() puts a
 * page, its header and its rail panels into the current one. Much of the testing is about
 * identity: the same rails, cards and papers must survive changes of width, language and page, so
 * pointers and scroll positions are compared before and after. Most tests resize or configure the
 * frame, let events settle and then measure. The labels are tested for heights that follow text,
 * font, line height and wrapping.
 */
#include "apps/desktop/src/foundation/l10n/L10nScope.h"
#include "apps/desktop/src/app/PageRegistry.h"
#include "apps/desktop/src/foundation/theme/AppTheme.h"
#include "apps/desktop/src/shell/LedgerShell.h"
#include "apps/desktop/src/foundation/controls/ShellStyle.h"
#include "apps/desktop/tests/ShellTestSupport.h"

#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>
#include <limits>

using namespace zp;
using namespace zp::test;

namespace {

// A themed string scope holding one ledger shell, shown offscreen.
struct LedgerFrame {
    LedgerFrame() {
        // Installed before the scope and shell are made, so they are built with this theme's
        // tokens.
        AppTheme::install(&root, AppTheme::buildLight(DensityProfile::comfortable, AppAccent::ink));
        auto* layout = new QVBoxLayout(&root);
        // Without margins the shell is exactly as wide as the window, which the width thresholds
        // below rely on.
        layout->setContentsMargins(0, 0, 0, 0);
        scope = new L10nScope(AppLocalizations::zh(), &root);
        layout->addWidget(scope);
        shell = new LedgerShell(shellNavEntries(), scope);
        scope->setChild(shell);
        root.show();
    }
    void resize(int width) {
        root.resize(width, 900);
        // The arrangement and the geometry follow from layout events, so they are read only after
        // these have run.
        settle();
    }
    // The new page is handed to setConfig(). A height of 3000 is more than the 900 of the window
    // and makes the paper scroll.
    QWidget* page(int height = 300) {
        auto* p = new QWidget(shell);
        p->setObjectName("test-page");
        p->setMinimumHeight(height);
        return p;
    }
    // Returns null if no child has the name, so callers assert it or rely on its being there.
    template <class T = QWidget> T* find(const char* key) const { return root.findChild<T*>(key); }

    // Owns the scope and the shell as its descendants; the two pointers below are only shortcuts.
    QWidget root;
    L10nScope* scope;
    LedgerShell* shell;
};

} // namespace

TEST(LedgerShellTest, ArrangementSwitchesAtEachWidthThreshold) {
    struct Case {
        int width;
        LedgerShell::Arrangement arrangement;
        std::optional<int> paperMax;
        int bodyWidth;  // -1: not checked
    };
    using A = LedgerShell::Arrangement;
    // Body width is what the rails and insets leave, up to the paper's limit. At 959 that is 959 -
    // 32, as the rail is stacked. At 1280 it is 1280 - 196 - 290 - 52 = 742, below the limit of
    // 770, while 1919 would leave 1381 and is held at 770.
    const Case cases[] = {
        {20, A::narrow, std::nullopt, -1},
        {959, A::narrow, std::nullopt, 959 - 32},
        {960, A::medium, std::nullopt, 960 - 290 - 32},
        {1279, A::medium, std::nullopt, 1279 - 290 - 32},
        {1280, A::wide, 770, 1280 - 196 - 290 - 52},
        {1919, A::wide, 770, 770},
        {1920, A::wide, 860, 860},
    };
    // One frame goes through all the widths, so each case also tests the switch from the one
    // before.
    LedgerFrame frame;
    frame.shell->setConfig({.content = frame.page(), .nav = "today"});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.width);
        frame.resize(c.width);
        EXPECT_EQ(frame.shell->arrangement(), c.arrangement);
        auto* nav = frame.find<NavRail>("shell-nav");
        auto* rail = frame.find<ToolRail>("shell-rail");
        auto* paper = frame.find<LedgerPaper>("shell-ledger-paper");
        ASSERT_TRUE(nav && rail && paper);
        // The two rails change at different thresholds: navigation is a column only when wide, and
        // the tool rail is stacked only when narrow.
        EXPECT_EQ(nav->isBar(), c.arrangement != A::wide);
        EXPECT_EQ(rail->isStacked(), c.arrangement == A::narrow);
        // Below 960 the rail sits in the paper, under the page, and scrolls with it.
        EXPECT_EQ(paper->isAncestorOf(rail), c.arrangement == A::narrow);
        // The limit exists only in the wide arrangement; elsewhere the optional must be empty, not
        // zero.
        EXPECT_EQ(paper->maxWidth(), c.paperMax);
        EXPECT_EQ(paper->insets(), c.arrangement == A::wide ? QMargins(26, 20, 26, 30) : QMargins(16, 16, 16, 22));
        // Only the current chrome is in the tree.
        EXPECT_EQ(frame.root.findChildren<NavRail*>().size(), 1);
        auto* body = frame.find("shell-paper-body");
        ASSERT_TRUE(body);
        EXPECT_TRUE(body->isAncestorOf(frame.find("test-page")));
        if (c.bodyWidth >= 0) {
            EXPECT_EQ(body->width(), c.bodyWidth);
        }
    }
    // The wide paper is centred in the space between the rails.
    auto* body = frame.find("shell-paper-body");
    auto* paper = frame.find<LedgerPaper>("shell-ledger-paper");
    // The frame is still at 1920 from the last case, so the body is 860 wide. A tolerance of 1
    // covers an odd remainder.
    const int left = body->mapTo(paper, QPoint(0, 0)).x();
    EXPECT_NEAR(left, (paper->width() - 860) / 2, 1);
    // NaN compares false with every threshold, and the expected answer for it is the wide
    // arrangement.
    EXPECT_EQ(LedgerShell::arrangementFor(std::numeric_limits<double>::quiet_NaN()), A::wide);
}

// A wrapped label is as tall as its drawn lines, whatever leading its font has.
TEST(LedgerShellTest, WrappedLabelIsAsTallAsItsDrawnLines) {
    for (const double size : {11.5, 12.5, 14.0}) {
        ShellLabel label(QString::fromUtf8("待办、日志、习惯与设置都写在本机的 SQLite 数据库里。只有在你操作时应用才联网：检查更新、"
                                           "通过局域网或你选定的 WebDAV 目录与自己的设备同步、下载学习讲义。"),
                         &ThemeTokens::ink);
        QFont font = label.font();
        font.setPointSizeF(size);
        label.setFont(font);
        label.setWordWrap(true);
        // The layout must be allowed to make the label taller than its hint, or wrapped lines
        // would be cut.
        EXPECT_TRUE(label.sizePolicy().verticalPolicy() & QSizePolicy::GrowFlag) << size;
        const int width = 320;
        // The rectangle is far higher than the text, so only the width shapes the measured lines.
        const QRect drawn = QFontMetrics(font).boundingRect(QRect(0, 0, width, 100000), Qt::TextWordWrap, label.text());
        EXPECT_GE(label.heightForWidth(width), drawn.height()) << size;
    }
}

TEST(LedgerShellTest, AWrappedWordWiderThanItsLabelBreaksInsideItInsteadOfRunningOut) {
    ShellLabel label(QStringLiteral("Check the first unchecked habit"), &ThemeTokens::ink);
    label.setWordWrap(true);
    // Two pixels less than the longest word needs, so wrapping between words cannot be enough.
    const int width = QFontMetrics(label.font()).horizontalAdvance(QStringLiteral("unchecked")) - 2;
    label.resize(width, label.heightForWidth(width));
    EXPECT_LE(label.textRect().width(), width);
    EXPECT_GE(label.height(), label.textRect().height());
    // Where every word fits, words stay whole.
    const int roomy = QFontMetrics(label.font()).horizontalAdvance(QStringLiteral("Check the first")) + 4;
    label.resize(roomy, label.heightForWidth(roomy));
    const QRect whole =
        QFontMetrics(label.font()).boundingRect(QRect(0, 0, roomy, 100000), Qt::TextWordWrap, label.text());
    EXPECT_EQ(label.textRect().size(), whole.size());
}

TEST(LedgerShellTest, StackedGridColumnsFollowTheInnerWidth) {
    // A column takes at least 210 and the gap between two is 14, so the count is (width + 14) /
    // 224 rounded down: 433 gives 1, 434 gives 2 and 658 gives 3. The result is never below 1, and
    // infinity or NaN also gives 1.
    const std::pair<double, int> cases[] = {
        {0, 1},   {210, 1}, {211, 1}, {433, 1}, {434, 2}, {657, 2}, {658, 3}, {882, 4},
        {std::numeric_limits<double>::infinity(), 1}, {std::numeric_limits<double>::quiet_NaN(), 1},
    };
    for (const auto& [width, columns] : cases) EXPECT_EQ(panelGridColumns(width), columns) << width;
}

TEST(LedgerShellTest, ShortLastRowKeepsTheCellWidthAndRowsTakeTheTallestHeight) {
    LedgerFrame frame;
    std::vector<ShellRailPanel> panels;
    // Seven panels in three columns make rows of 3, 3 and 1. Only panel 1 is tall, so the first
    // row shows the shared height and the last one the unfilled row.
    for (int i = 0; i < 7; ++i) {
        auto* body = new QWidget(&frame.root);
        body->setFixedHeight(i == 1 ? 120 : 40);
        panels.push_back({QString("panel %1").arg(i), body, std::nullopt});
    }
    PanelGrid grid(panels, &frame.root);
    grid.show();
    // Given exactly the height it asks for, the grid has no spare room that could stretch the
    // rows.
    grid.resize(658, grid.heightForWidth(658));
    ASSERT_EQ(grid.columns(), 3);
    const auto cells = grid.findChildren<RailPanelChrome*>(QString(), Qt::FindDirectChildrenOnly);
    ASSERT_EQ(cells.size(), 7);
    // (658 - 28) / 3 = 210. The lone cell in the last row keeps this width and does not spread
    // over the row.
    EXPECT_EQ(cells[0]->width(), (658 - 2 * 14) / 3);
    EXPECT_EQ(cells[6]->width(), cells[0]->width());
    EXPECT_EQ(cells[6]->x(), 0);
    // Cell 3 opens the second row, one gap below the first.
    EXPECT_EQ(cells[3]->y(), cells[0]->height() + 14);
    EXPECT_EQ(cells[0]->height(), cells[1]->height());
    EXPECT_EQ(cells[2]->height(), cells[1]->height());
    // Rows are measured separately: the tall panel raises its own row and leaves the next one
    // alone.
    EXPECT_GT(cells[1]->height(), cells[3]->height());
    // The height ends with the last cell; no gap is added below it.
    EXPECT_EQ(grid.heightForWidth(658), cells[6]->y() + cells[6]->height());
}

TEST(LedgerShellTest, ShortcutsPanelComesLastUnlessThePageSaysNone) {
    struct Case {
        int pagePanels;
        // Three meanings: no value asks for the default hints, an empty list for no shortcuts
        // panel, and a filled list replaces the defaults.
        std::optional<std::vector<ShellKeyHint>> hints;
        int railPanels;
        int keyCaps;
    };
    // The rail holds the page's panels plus one for shortcuts, unless the hints are an empty list.
    // The last case has one hint with two keys, hence two caps.
    const Case cases[] = {
        {2, std::nullopt, 3, 10},
        {2, std::vector<ShellKeyHint>{}, 2, 0},
        {0, std::nullopt, 1, 10},
        {0, std::vector<ShellKeyHint>{{{"Ctrl+K", "Alt+K"}, "both"}}, 1, 2},
    };
    LedgerFrame frame;
    frame.resize(1440);
    for (const Case& c : cases) {
        std::vector<ShellRailPanel> panels;
        for (int i = 0; i < c.pagePanels; ++i) panels.push_back({QString("p%1").arg(i), new QWidget(frame.shell), std::nullopt});
        frame.shell->setConfig({.content = frame.page(), .nav = "goals", .railPanels = panels, .keyHints = c.hints});
        auto* rail = frame.find<ToolRail>("shell-rail");
        ASSERT_TRUE(rail);
        EXPECT_EQ(rail->panelCount(), c.railPanels);
        // Counted without a settle() since setConfig(), so the caps of the previous case must
        // already have left the rail.
        EXPECT_EQ(rail->findChildren<KeyCap*>().size(), c.keyCaps);
        const auto titles = rail->findChildren<ShellLabel*>("shell-rail-panel-title");
        if (c.keyCaps > 0) {
            ASSERT_FALSE(titles.isEmpty());
            EXPECT_EQ(titles.last()->text(), "快捷键");
        }
    }
    // The default hints, in order, one key each.
    const auto hints = shellKeyHintsFor(AppLocalizations::en());
    ASSERT_EQ(hints.size(), 10u);
    EXPECT_EQ(hints.front(), (ShellKeyHint{{"Ctrl+N"}, "+ Add an entry"}));
    // The range of digits is one key text with an ellipsis, so it takes a single cap.
    EXPECT_EQ(hints[6], (ShellKeyHint{{"Ctrl+1\u20269"}, "Switch tab"}));
    EXPECT_EQ(shellKeyHintsFor(AppLocalizations::zh()).front().description, "\uFF0B 手写一条");
}

TEST(LedgerShellTest, PinnedHeaderStaysOutsideTheScrollingPaper) {
    LedgerFrame frame;
    frame.resize(1440);
    auto* header = new QWidget(frame.shell);
    header->setObjectName("test-header");
    header->setFixedHeight(40);
    frame.shell->setConfig({.content = frame.page(3000), .nav = "today", .pinnedHeader = header});
    auto* scroll = frame.find<LedgerPaper>("shell-ledger-paper")->scrollArea();
    // The header sits in the paper but beside its scroll area, so it stays in place while the 3000
    // high page moves.
    EXPECT_FALSE(scroll->isAncestorOf(header));
    EXPECT_TRUE(frame.find<LedgerPaper>("shell-ledger-paper")->isAncestorOf(header));
    EXPECT_TRUE(scroll->isAncestorOf(frame.find("test-page")));
    EXPECT_TRUE(header->isVisible());

    // Another page: the first one and its header stay, out of sight, and come back as they were.
    LedgerPaper* todayPaper = frame.shell->currentPaper();
    // A QPointer turns null when its widget is deleted, so the same variable can later show both
    // survival and removal.
    QPointer<QWidget> todayPage(frame.find("test-page"));
    auto* goals = frame.page();
    goals->setObjectName("goals-page");
    frame.shell->setConfig({.content = goals, .nav = "goals"});
    settle();
    // Each place has its own paper. Changing `nav` swaps the papers and only hides the one left
    // behind.
    EXPECT_NE(frame.shell->currentPaper(), todayPaper);
    EXPECT_FALSE(header->isVisible());
    EXPECT_FALSE(todayPage->isVisible());
    EXPECT_TRUE(goals->isVisible());
    // Handing in the same page and header for "today" must find the old paper, not build another.
    frame.shell->setConfig({.content = todayPage, .nav = "today", .pinnedHeader = header});
    EXPECT_EQ(frame.shell->currentPaper(), todayPaper);
    EXPECT_TRUE(header->isVisible());
    EXPECT_TRUE(todayPage->isVisible());

    // The same place with another page: the old page and its header go.
    QPointer<QWidget> oldHeader(header);
    frame.shell->setConfig({.content = frame.page(), .nav = "today"});
    // Replaced widgets may be deleted through the event loop, so events must run before the
    // pointers are checked.
    settle();
    EXPECT_TRUE(oldHeader.isNull());
    EXPECT_TRUE(todayPage.isNull());
    EXPECT_EQ(frame.shell->currentPaper()->findChildren<QWidget*>("test-header").size(), 0);
    // One paper for "today" and one for "goals"; replacing a page inside a place adds none.
    EXPECT_EQ(frame.root.findChildren<LedgerPaper*>().size(), 2);
}

TEST(LedgerShellTest, RailGradientShowsThroughAndScrollBarsTakeTheThemesColours) {
    LedgerFrame frame;
    frame.resize(1440);
    std::vector<ShellRailPanel> panels;
    for (int i = 0; i < 2; ++i) {
        auto* body = new QWidget(frame.shell);
        body->setFixedHeight(40);
        panels.push_back({QString("p%1").arg(i), body, std::nullopt});
    }
    frame.shell->setConfig({.content = frame.page(3000), .nav = "goals", .railPanels = panels});
    settle();
    for (QScrollArea* area : frame.root.findChildren<QScrollArea*>()) {
        SCOPED_TRACE(area->objectName().toStdString());
        // QScrollArea::setWidget() turns this flag on, so it has to be cleared afterwards or the
        // area would paint over the gradient.
        EXPECT_FALSE(area->widget()->autoFillBackground());
        EXPECT_FALSE(area->viewport()->autoFillBackground());
    }
    // Between the first two cards, high up, the rail's gradient is not yet paper.
    const ThemeTokens light = ThemeTokens::of(frame.shell);
    auto* rail = frame.find<ToolRail>("shell-rail");
    const auto cards = rail->findChildren<RailPanelChrome*>();
    ASSERT_GE(cards.size(), 2);
    // The middle of the first card across, and half a gap below its bottom edge, where nothing but
    // the rail itself is drawn.
    const QPoint gap = cards[0]->mapTo(rail, QPoint(cards[0]->width() / 2, cards[0]->height() + shell_metrics::panelGap / 2));
    EXPECT_NE(rail->grab().toImage().pixelColor(gap), light.paper);

    QScrollBar* bar = frame.shell->currentPaper()->scrollArea()->verticalScrollBar();
    ASSERT_TRUE(bar->isVisible());
    // The bar is still at the top, so a point 40 down its middle lies in the handle, not in the
    // empty track.
    const QPoint inHandle(bar->width() / 2, 40);
    EXPECT_EQ(bar->grab().toImage().pixelColor(inHandle), light.line);
    // The theme changes under a live bar. The same widget must paint the new colour without being
    // built again.
    AppTheme::install(&frame.root, AppTheme::buildDark(DensityProfile::comfortable, AppAccent::ink));
    EXPECT_EQ(bar->grab().toImage().pixelColor(inHandle), ThemeTokens::darkFor(AppAccent::ink).line);
}

TEST(LedgerShellTest, WidthsAndLanguagesMoveAndRelabelTheSameRailsAndPaper) {
    LedgerFrame frame;
    frame.resize(1440);
    auto* body = new QWidget(frame.shell);
    body->setFixedHeight(40);
    frame.shell->setConfig({.content = frame.page(3000), .nav = "goals", .railPanels = {{"一", body, std::nullopt}}});
    settle();
    auto* nav = frame.find<NavRail>("shell-nav");
    auto* rail = frame.find<ToolRail>("shell-rail");
    LedgerPaper* paper = frame.shell->currentPaper();
    // The value lies well inside the range of a 3000 high page, so a bar rebuilt or reset along
    // the way would show as a changed number.
    paper->scrollArea()->verticalScrollBar()->setValue(1200);

    // Starting from wide, these steps cross both thresholds downwards, 1280 and 960, and then
    // upwards again.
    for (int width : {1920, 1279, 959, 960, 1280}) {
        SCOPED_TRACE(width);
        frame.resize(width);
        EXPECT_EQ(frame.find<NavRail>("shell-nav"), nav);
        EXPECT_EQ(frame.find<ToolRail>("shell-rail"), rail);
        EXPECT_EQ(frame.shell->currentPaper(), paper);
        // In the narrow arrangement the rail itself moves into the paper, and the panel body must
        // travel with it.
        EXPECT_TRUE(rail->isAncestorOf(body));
        EXPECT_EQ(paper->scrollArea()->verticalScrollBar()->value(), 1200);
    }

    // Rows are laid out anew only when the rail changes between bar and column.
    auto* goalsRow = frame.find<NavRow>("shell-nav-goals");
    auto* card = rail->findChild<RailPanelChrome*>();
    frame.scope->setLocalizations(AppLocalizations::en());
    // The same body under a new title: the card is relabelled and not replaced, which the pointer
    // check below proves.
    frame.shell->setRailPanels({{"one", body, std::nullopt}});
    settle();
    EXPECT_EQ(frame.find<NavRow>("shell-nav-goals"), goalsRow);
    EXPECT_EQ(goalsRow->text(), "Goals");
    // The selected row must keep its mark when its text changes.
    EXPECT_TRUE(goalsRow->isChecked());
    EXPECT_EQ(rail->findChild<RailPanelChrome*>(), card);
    const auto titles = rail->findChildren<ShellLabel*>("shell-rail-panel-title");
    ASSERT_EQ(titles.size(), 2);
    EXPECT_EQ(titles[0]->text(), "one");
    EXPECT_EQ(titles[1]->text(), "Shortcuts");
    EXPECT_EQ(rail->findChildren<ShellLabel*>("key-hint-description").first()->text(), "+ Add an entry");
    EXPECT_EQ(paper->scrollArea()->verticalScrollBar()->value(), 1200);
}

// A page shown again finds its rail cards as it left them, without their being moved out of
// the window and back; the shared shortcuts panel moves into them.
TEST(LedgerShellTest, APageShownAgainGetsItsOwnRailCardsBack) {
    LedgerFrame frame;
    frame.resize(1440);
    QWidget* today = frame.page();
    QWidget* goals = frame.page();
    auto* body = new QWidget(frame.shell);
    frame.shell->setConfig({.content = today, .nav = "today", .railPanels = {{"一", body, std::nullopt}}});
    settle();
    auto* rail = frame.find<ToolRail>("shell-rail");
    auto shownCards = [rail] {
        QList<RailPanelChrome*> out;
        for (auto* card : rail->findChildren<RailPanelChrome*>())
            if (card->isVisibleTo(rail)) out << card;
        return out;
    };
    // One card for the page's own panel and one for the shared shortcuts.
    ASSERT_EQ(shownCards().size(), 2);
    RailPanelChrome* card = shownCards()[0];
    ASSERT_TRUE(card->isAncestorOf(body));
    int parentChanges = 0;
    // Counts changes of parent on the widgets it watches. It returns false so that each event
    // still reaches its target.
    struct Watch : QObject {
        int* count;
        explicit Watch(int* c) : count(c) {}
        bool eventFilter(QObject*, QEvent* e) override {
            if (e->type() == QEvent::ParentChange) ++*count;
            return false;
        }
    } watch(&parentChanges);
    card->installEventFilter(&watch);
    body->installEventFilter(&watch);

    frame.shell->setConfig({.content = goals, .nav = "goals", .railPanels = {}});
    settle();
    EXPECT_FALSE(body->isVisible());
    // The goals page brings no panels, so only the shortcuts card is left on show.
    EXPECT_EQ(shownCards().size(), 1);
    frame.shell->setConfig({.content = today, .nav = "today", .railPanels = {{"一", body, std::nullopt}}});
    settle();
    const auto cards = shownCards();
    ASSERT_EQ(cards.size(), 2);
    EXPECT_EQ(cards[0], card);
    EXPECT_TRUE(body->isVisible());
    // Zero means that hiding and showing were enough: neither the card nor its body was taken out
    // of its parent in between.
    EXPECT_EQ(parentChanges, 0);
    // The shortcuts came along into Today's second card.
    EXPECT_TRUE(cards[1]->isAncestorOf(rail->findChild<KeyCap*>()));
    EXPECT_TRUE(rail->findChild<KeyCap*>()->isVisible());
}

// The narrow layout's navigation bar keeps every row whole inside its scroll area, with the
// scroll bar's room below them while the row is wider than the window: after a language
// switch that lands between two resizes, and after the rows' fonts grow once the bar was
// measured.
TEST(LedgerShellTest, NavBarRowsStayWholeWhateverOrderTextsFontsAndRoomChangeIn) {
    LedgerFrame frame;
    frame.resize(960);
    frame.shell->setConfig({.content = frame.page(3000), .nav = "today", .railPanels = {}});
    settle();
    auto* nav = frame.find<NavRail>("shell-nav");
    ASSERT_TRUE(nav->isBar());
    // Checks rows and brand against the scroll area's viewport, the part that is really seen, and
    // can be repeated after each change.
    const auto whole = [&](const char* step) {
        SCOPED_TRACE(step);
        auto* scroll = nav->findChild<QScrollArea*>("shell-nav-scroll");
        ASSERT_NE(scroll, nullptr);
        QWidget* port = scroll->viewport();
        const QScrollBar* bar = scroll->horizontalScrollBar();
        std::vector<QWidget*> parts;
        for (auto* row : nav->findChildren<NavRow*>()) parts.push_back(row);
        for (auto* brand : nav->findChildren<ShellBrand*>()) parts.push_back(brand);
        // A fixed count keeps the loop below from passing on rows that were never found.
        ASSERT_EQ(parts.size(), 11u);
        for (QWidget* part : parts) {
            // Positions are mapped into the viewport, because the parts lie in a widget that is
            // scrolled inside it.
            const QRect r(part->mapTo(port, QPoint(0, 0)), part->size());
            EXPECT_GE(r.top(), 0) << part->objectName().toStdString();
            // QRect::bottom() is the last row inside the part, so it may equal the viewport's
            // height less 1.
            EXPECT_LE(r.bottom(), port->height() - 1) << part->objectName().toStdString() << " in " << port->height();
        }
        // A bar that is shown has a range to scroll, and the area grows by its height.
        EXPECT_EQ(bar->isVisible(), bar->maximum() > bar->minimum());
        // The bar's height is added only while it shows. Leaving it out would cut the rows, and
        // adding it without a bar would leave an empty strip.
        EXPECT_EQ(scroll->height(), scroll->widget()->sizeHint().height() + (bar->isVisible() ? bar->height() : 0));
    };
    whole("Chinese at 960");

    // The new texts arrive between a resize and the one after it, before any layout ran.
    frame.root.resize(1440, 900);
    frame.scope->setLocalizations(AppLocalizations::en());
    frame.root.resize(960, 900);
    settle();
    whole("English at 960");
    // Makes sure that the English texts really overflow at 960, so the case with a visible bar has
    // been checked.
    EXPECT_TRUE(nav->findChild<QScrollArea*>("shell-nav-scroll")->horizontalScrollBar()->isVisible());

    // Taller texts than the bar was measured with.
    for (auto* row : nav->findChildren<NavRow*>()) row->setFont(fontOf(sansFamilies(), 22));
    settle();
    whole("taller rows");

    // Passing through the wide arrangement turns the bar into a column and back, and the heights
    // must come out right again.
    frame.resize(1920);
    frame.resize(960);
    whole("back at 960");
}

// Made inside a window that already has its width, the shell builds its rails for that width
// once: the layout that follows keeps the same cards and rows.
TEST(LedgerShellTest, AShellMadeInAWideWindowBuildsItsRailsOnce) {
    QWidget root;
    AppTheme::install(&root, AppTheme::buildLight(DensityProfile::comfortable, AppAccent::ink));
    root.resize(1440, 900);
    auto* layout = new QVBoxLayout(&root);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* scope = new L10nScope(AppLocalizations::zh(), &root);
    layout->addWidget(scope);
    root.show();
    // The scope must have its real width before the shell is made inside it; this is the situation
    // under test.
    settle();
    auto* shell = new LedgerShell(shellNavEntries(), scope);
    scope->setChild(shell);
    auto* body = new QWidget(shell);
    body->setFixedHeight(40);
    shell->setConfig({.content = new QWidget(shell), .nav = "today", .railPanels = {{"一", body, std::nullopt}}});
    // Read before any layout has run, so the arrangement must come from the width around the
    // shell, not from a first resize.
    EXPECT_EQ(shell->arrangement(), LedgerShell::Arrangement::wide);
    // QPointer guards the later comparison: a deleted card reads as null, so a new one at the same
    // address could not pass for it.
    QPointer<RailPanelChrome> card = root.findChild<ToolRail*>("shell-rail")->findChild<RailPanelChrome*>();
    QPointer<NavRow> row = root.findChild<NavRow*>("shell-nav-today");
    ASSERT_TRUE(card && row);
    settle();
    EXPECT_EQ(shell->arrangement(), LedgerShell::Arrangement::wide);
    EXPECT_EQ(root.findChild<ToolRail*>("shell-rail")->findChild<RailPanelChrome*>(), card.data());
    EXPECT_EQ(root.findChild<NavRow*>("shell-nav-today"), row.data());
    EXPECT_TRUE(card && card->isAncestorOf(body));
}

// Any width the whole text fits gives one line, whatever else was asked before; the one-line
// width follows the text and the font.
TEST(LedgerShellTest, AWrappedLabelFittingOnOneLineIsOneLineHighAtEveryWidth) {
    ShellLabel label(QStringLiteral("Plan the week"), &ThemeTokens::ink);
    label.setWordWrap(true);
    label.setLineHeight(1.45);
    label.setMaximumWidth(10000);
    // The size hint of this text is its one-line form; its height is the measure for all the
    // widths below.
    const int one = label.sizeHint().height();
    // Starts at the exact one-line width, where a rounding error would push the last word onto a
    // second line.
    for (int w : {label.sizeHint().width(), label.sizeHint().width() + 40, 5000}) EXPECT_EQ(label.heightForWidth(w), one) << w;

    struct Case {
        const char* what;
        std::function<void(ShellLabel&)> change;
    };
    const std::vector<Case> cases{
        {"longer text", [](ShellLabel& l) { l.setText(QStringLiteral("Plan the week, then the day, then the hour")); }},
        {"larger font",
         [](ShellLabel& l) {
             QFont f = l.font();
             f.setPointSizeF(f.pointSizeF() * 2);
             l.setFont(f);
         }},
    };
    for (const Case& c : cases) {
        ShellLabel l(QStringLiteral("Plan the week"), &ThemeTokens::ink);
        l.setWordWrap(true);
        l.setMaximumWidth(10000);
        const int oldWidth = l.sizeHint().width();
        // Asked before the change on purpose: it leaves an answer behind that would be wrong
        // afterwards if the label failed to drop it.
        EXPECT_EQ(l.heightForWidth(oldWidth + 20), l.sizeHint().height()) << c.what;
        c.change(l);
        // Both changes make the one-line form wider, so the hint itself must be measured anew, not
        // just the height.
        EXPECT_GT(l.sizeHint().width(), oldWidth) << c.what;
        EXPECT_EQ(l.heightForWidth(l.sizeHint().width()), l.sizeHint().height()) << c.what;
        // The old one-line width no longer holds the text.
        if (std::string(c.what) == "longer text") EXPECT_GT(l.heightForWidth(oldWidth + 20), l.sizeHint().height());
    }

    // A line break is two lines at any width.
    label.setText(QStringLiteral("Plan\nthe week"));
    // At 5000 there is room for the whole text, so only the line break can cause the second line.
    EXPECT_GE(label.heightForWidth(5000), 2 * one);
}

// Heights are kept by width; each change that moves the lines asks again at the same width.
TEST(LedgerShellTest, AWrappedLabelMeasuresAgainAfterEachChangeThatMovesItsLines) {
    const QString shortText = QStringLiteral("Plan the week");
    const QString longText = QStringLiteral("Plan the week, then the day, then the hour, and write down what came of it");
    // The short text fits with 8 pixels to spare, so a longer text or a larger font must wrap at
    // this same width.
    const int width = QFontMetrics(QFont()).horizontalAdvance(shortText) + 8;
    struct Case {
        const char* what;
        std::function<void(ShellLabel&)> change;
        // False only for the case without wrapping, whose height is compared with the one-line
        // hint instead. It also sets the wrapping of the fresh label below.
        bool taller;
    };
    const std::vector<Case> cases{
        {"longer text", [&](ShellLabel& l) { l.setText(longText); }, true},
        {"larger font",
         [](ShellLabel& l) {
             QFont f = l.font();
             f.setPointSizeF(f.pointSizeF() * 2);
             l.setFont(f);
         },
         true},
        {"taller lines", [](ShellLabel& l) { l.setLineHeight(3.0); }, true},
        {"no wrap", [&](ShellLabel& l) {
             // The long text would need several lines here, so a single line proves that switching
             // wrapping off was noticed.
             l.setText(longText);
             l.setWordWrap(false);
         },
         false},
    };
    for (const Case& c : cases) {
        ShellLabel label(shortText, &ThemeTokens::ink);
        label.setWordWrap(true);
        label.setMaximumWidth(10000);
        const int before = label.heightForWidth(width);
        // Asks for several other widths and then the first again, so its answer must hold up
        // whether it was kept or measured anew.
        for (int w : {width / 2, width * 2, width * 3, width * 4, width}) label.heightForWidth(w);
        EXPECT_EQ(label.heightForWidth(width), before) << c.what;
        c.change(label);
        // The width is the same as before the change, so a kept height that was not dropped would
        // come back here.
        const int after = label.heightForWidth(width);
        if (c.taller) EXPECT_GT(after, before) << c.what;
        else EXPECT_EQ(after, label.sizeHint().height()) << c.what;
        // And the same answer as a label made that way from the start.
        ShellLabel fresh(label.text(), &ThemeTokens::ink);
        // Text and font are copied from the changed label. The line height is set by hand for the
        // one case that alters it.
        fresh.setFont(label.font());
        fresh.setWordWrap(c.taller);
        if (std::string(c.what) == "taller lines") fresh.setLineHeight(3.0);
        // Catches an answer that changed but is still wrong, which the comparison with the earlier
        // height alone would let through.
        EXPECT_EQ(fresh.heightForWidth(width), after) << c.what;
    }
}
