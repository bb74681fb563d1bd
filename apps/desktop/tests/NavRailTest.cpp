/*
 * Drives the navigation rail with made-up entries, so that its rows, texts and clicks are checked
 * apart from the application's real sections. A frame builds a themed root, a string scope inside
 * it and the rail inside that, and records each id the rail reports. The tests then click rows,
 * move the current row, change the language and switch the rail to its bar form.
 */
#include "apps/desktop/src/foundation/l10n/L10nScope.h"
#include "apps/desktop/src/foundation/theme/AppTheme.h"
#include "apps/desktop/src/shell/NavRail.h"
#include "apps/desktop/tests/ShellTestSupport.h"

#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

using namespace zp;
using namespace zp::test;

namespace {

QString alphaText(const AppLocalizations& l) { return l.isEnglish() ? QStringLiteral("Alpha") : QStringLiteral("甲"); }
QString betaText(const AppLocalizations& l) { return l.isEnglish() ? QStringLiteral("Beta") : QStringLiteral("乙"); }

// A rail over two made-up entries and one without a text, in a themed string scope.
struct RailFrame {
    // The order matters: the theme is on the root and the scope exists before the rail is built as
    // the scope's child. The callback holds this, so the frame must stay where it was made.
    explicit RailFrame(bool bar) {
        AppTheme::install(&root, AppTheme::buildLight(DensityProfile::comfortable, AppAccent::ink));
        auto* layout = new QVBoxLayout(&root);
        layout->setContentsMargins(0, 0, 0, 0);
        scope = new L10nScope(AppLocalizations::zh(), &root);
        layout->addWidget(scope);
        const std::vector<NavEntry> entries = {
            {"alpha", ShellNavIcon::flag, alphaText, 1},
            {"beta", ShellNavIcon::folder, betaText, 2},
            {"bare", ShellNavIcon::circle, nullptr, 0},
        };
        // "beta" starts as the current row, so a click on another row can show whether the mark
        // moves by itself.
        rail = new NavRail(entries, "beta", [this](const QString& id) { selected << id; }, bar, scope);
        scope->setChild(rail);
        root.resize(1200, 700);
        root.show();
        settle();
    }
    // Ids come in child order, so comparing the list checks order and count together.
    QStringList rowIds() const {
        QStringList ids;
        for (NavRow* row : rail->findChildren<NavRow*>()) ids << row->navId();
        return ids;
    }
    NavRow* row(const char* id) const { return rail->findChild<NavRow*>(QStringLiteral("shell-nav-") + id); }

    // root is held by value and owns the scope and the rail through Qt's parent chain; the
    // pointers below are only for access.
    QWidget root;
    L10nScope* scope;
    NavRail* rail;
    QStringList selected;
};

} // namespace

TEST(NavRailTest, BuildsItsRowsFromTheEntriesItIsGiven) {
    for (const bool bar : {false, true}) {
        SCOPED_TRACE(bar);
        RailFrame frame(bar);
        // "settings" is not among the entries: the rail adds that row itself, at the end.
        EXPECT_EQ(frame.rowIds(), (QStringList{"alpha", "beta", "bare", "settings"}));
        EXPECT_EQ(frame.row("alpha")->text(), "甲");
        // An entry whose text function is null shows its id instead.
        EXPECT_EQ(frame.row("bare")->text(), "bare");
        EXPECT_TRUE(frame.row("beta")->isChecked());
        EXPECT_FALSE(frame.row("alpha")->isChecked());

        QTest::mouseClick(frame.row("alpha"), Qt::LeftButton);
        QTest::mouseClick(frame.row("settings"), Qt::LeftButton);
        EXPECT_EQ(frame.selected, (QStringList{"alpha", "settings"}));
        // The rail only reports the choice; the current row moves when it is told.
        EXPECT_TRUE(frame.row("beta")->isChecked());
        frame.rail->setCurrent("alpha");
        EXPECT_TRUE(frame.row("alpha")->isChecked());
        EXPECT_FALSE(frame.row("beta")->isChecked());
    }
}

TEST(NavRailTest, LanguageAndModeChangesKeepTheEntries) {
    RailFrame frame(false);
    // As the shell does on a language change: the scope's table, then the rail relabelled from it.
    frame.scope->setLocalizations(AppLocalizations::en());
    frame.rail->relabel(AppLocalizations::en());
    EXPECT_EQ(frame.row("alpha")->text(), "Alpha");
    EXPECT_EQ(frame.row("beta")->text(), "Beta");
    EXPECT_EQ(frame.row("settings")->text(), AppLocalizations::en().navSettings());

    // Rebuilt rows take their texts from the scope's table.
    frame.rail->setCurrent("beta");
    frame.rail->setBar(true);
    settle();
    EXPECT_TRUE(frame.rail->isBar());
    // The exact list also shows that the rebuild left no old rows behind beside the new ones.
    EXPECT_EQ(frame.rowIds(), (QStringList{"alpha", "beta", "bare", "settings"}));
    EXPECT_EQ(frame.row("alpha")->text(), "Alpha");
    EXPECT_TRUE(frame.row("beta")->isChecked());
}
