/*
 * Checks that what floats above the interface belongs to its window: overlays, menus and popups
 * follow the live theme, and dialogs cover the window from inside, hold the focus and block what
 * lies behind. Each dialog test queues its checks with a zero timer and then calls confirm(),
 * which blocks in its own event loop; the timer fires inside that loop, works on the open dialog
 * and closes it so that confirm() can return. Theme tests switch the stored preference, finish the
 * blend and only then compare exact colours.
 */
#include "apps/desktop/tests/HostedApp.h"
#include "apps/desktop/tests/MobileTestSupport.h"

#include "apps/desktop/src/app/MobileShellApp.h"
#include "apps/desktop/src/app/QtDialogs.h"

#include "apps/desktop/src/foundation/l10n/L10nScope.h"
#include "apps/desktop/src/foundation/theme/ThemeTokens.h"
#include "apps/desktop/src/foundation/controls/ConfirmDialog.h"
#include "apps/desktop/src/foundation/dialogs/Dialogs.h"
#include "apps/desktop/src/foundation/controls/OverlayHost.h"
#include "apps/desktop/src/foundation/controls/PriorityHoverBubble.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QMenu>
#include <QPushButton>
#include <QShortcut>
#include <QTimer>
#include <QToolTip>

#include <gtest/gtest.h>

using namespace zp;
using namespace zp::test;

namespace {

// Expected colours are built from the default accent, so this fits only tests that leave the
// accent as it is.
ThemeTokens tokensFor(ThemeMode mode) {
    const AppAccent accent = AppPreferences::defaults().accent;
    return mode == ThemeMode::dark ? ThemeTokens::darkFor(accent) : ThemeTokens::lightFor(accent);
}

// A widget counts as inside itself. A null widget gives false, so a lost focus fails the checks
// that pass focusWidget() straight in.
bool inside(const QWidget* w, const QWidget* ancestor) {
    for (; w; w = w->parentWidget())
        if (w == ancestor) return true;
    return false;
}

// Qt also lists hidden top-level widgets, such as closed menus; these are dropped so that the
// result can be compared with the one window expected.
std::vector<QWidget*> visibleWindows() {
    std::vector<QWidget*> out;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible()) out.push_back(w);
    return out;
}

} // namespace

// Overlays live on the window, above the interface root: they must still read the live theme,
// in both directions of a switch and on every step of the blend.
TEST(WindowTheme, OverlaysMenusAndPopupsReadTheLiveTheme) {
    HostedApp app;
    ASSERT_TRUE(app.app());
    QWidget* page = app.page("today");
    ASSERT_TRUE(page);

    auto* overlay = new QWidget;
    OverlayHost::of(page).anchor(overlay, page, [](const QRect& a, const QSize&) { return a.topLeft(); });
    // Anchoring moves the parentless overlay onto the window, above the page it is anchored to.
    // There it can no longer inherit anything from the interface root.
    ASSERT_EQ(overlay->parentWidget(), &app.window());
    auto* bubble = new PriorityHoverBubble(Quadrant::q1, "t", {}, 10, "test-");
    OverlayHost::of(page).anchor(bubble, page, [](const QRect& a, const QSize&) { return a.topLeft(); });
    auto* menu = new QMenu(page);
    menu->addAction("x");
    auto* combo = new QComboBox(page);
    combo->addItems({"a", "b"});

    // Three rounds cover the switch in both directions, and dark a second time after light.
    for (ThemeMode mode : {ThemeMode::dark, ThemeMode::light, ThemeMode::dark}) {
        SCOPED_TRACE(int(mode));
        // Mid-blend the window and the root show the same step.
        app.container().read(preferencesStoreProvider)->setThemeMode(mode);
        // Handles pending events just once, so that the blend has begun but need not be over;
        // window and root are compared with each other, not with a final colour.
        QCoreApplication::processEvents();
        EXPECT_EQ(ThemeTokens::of(&app.window()), ThemeTokens::of(app.app()));
        // Jumps to the end of the blend. An exact comparison with the target tokens makes sense
        // only from here on.
        app.finishBlends();

        const ThemeTokens want = tokensFor(mode);
        EXPECT_EQ(ThemeTokens::of(app.app()), want);
        for (QWidget* w : {static_cast<QWidget*>(&app.window()), overlay, static_cast<QWidget*>(bubble)}) {
            EXPECT_EQ(ThemeTokens::of(w), want) << w->metaObject()->className();
            EXPECT_EQ(w->palette().color(QPalette::Window), want.paper) << w->metaObject()->className();
        }
        // popup() returns at once, unlike exec(), so the test can look at the open menu and hide
        // it itself.
        menu->popup(page->mapToGlobal(QPoint(10, 10)));
        HostedApp::settle();
        EXPECT_EQ(menu->palette().color(QPalette::Window), want.paper);
        EXPECT_EQ(menu->palette().color(QPalette::WindowText), want.ink);
        menu->hide();
        combo->showPopup();
        HostedApp::settle();
        // The list opens in a popup window of its own. The assertion below makes sure that the
        // palette read is that window's and not the main window's.
        QWidget* list = combo->view()->window();
        ASSERT_NE(list, &app.window());
        EXPECT_EQ(list->palette().color(QPalette::Base), want.card);
        combo->hidePopup();
        // Tooltips are parentless windows: they take the tooltip palette.
        EXPECT_EQ(QToolTip::palette().color(QPalette::ToolTipBase), want.card);
        EXPECT_EQ(QToolTip::palette().color(QPalette::ToolTipText), want.ink);
    }
    // Deleted while the window that owns them still exists; each takes itself off its parent, so
    // nothing is deleted twice.
    delete bubble;
    delete overlay;
}

// A dialog lies inside the window it belongs to: a child covering the interface, modal through
// its own loop, the focus kept in its card, the window behind deaf while it is open.
TEST(ScrimInWindow, CoversTheWindowKeepsTheFocusAndFollowsMovesAndResizes) {
    HostedApp app;
    ASSERT_TRUE(app.app());
    QWidget* page = app.page("today");
    auto* behind = new QPushButton("behind", page);
    behind->show();
    int behindClicks = 0, shortcutHits = 0;
    QObject::connect(behind, &QPushButton::clicked, [&] { ++behindClicks; });
    auto* shortcut = new QShortcut(QKeySequence("Ctrl+K"), page);
    shortcut->setContext(Qt::WindowShortcut);
    QObject::connect(shortcut, &QShortcut::activated, [&] { ++shortcutHits; });
    // Shows that the shortcut works before the dialog opens. Without this, a count that stays at 1
    // later on would prove nothing.
    QTest::keyClick(&app.window(), Qt::Key_K, Qt::ControlModifier);
    ASSERT_EQ(shortcutHits, 1);
    // Away from the screen's corner, so that window and global coordinates differ and a mix-up
    // shows in the position checks.
    app.window().move(160, 80);
    HostedApp::settle();

    // A failed ASSERT inside the timer's lambda leaves only the lambda. This flag, set near its
    // end, tells the test whether the checks ran through.
    bool checked = false;
    int finishedWith = -1;
    QTimer::singleShot(0, [&] {
        auto* d = qobject_cast<ConfirmDialog*>(HostedApp::openDialog());
        ASSERT_TRUE(d);
        QObject::connect(d, &QDialog::finished, [&](int code) { finishedWith = code; });
        QWidget* cover = d->parentWidget();
        EXPECT_FALSE(d->isWindow());
        EXPECT_EQ(d->window(), &app.window());
        EXPECT_EQ(cover, L10nScope::find(page));
        // The dialog must not open a second top-level window; the main window stays the only
        // visible one.
        EXPECT_EQ(visibleWindows(), std::vector<QWidget*>{&app.window()});
        EXPECT_EQ(d->geometry(), cover->rect());
        EXPECT_EQ(d->mapToGlobal(QPoint(0, 0)), cover->mapToGlobal(QPoint(0, 0)));
        // Allows one pixel for rounding when the space around the card is odd.
        EXPECT_LE((d->card()->geometry().center() - d->rect().center()).manhattanLength(), 1);

        // Tab goes round the card's buttons and never leaves it.
        ASSERT_TRUE(inside(QApplication::focusWidget(), d));
        EXPECT_EQ(QApplication::focusWidget()->objectName(), "confirm-dialog-cancel");
        std::set<QString> stops;
        // Five presses over two buttons go round more than twice, so a focus that slipped out at
        // the wrap would be caught.
        for (int i = 0; i < 5; ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            EXPECT_TRUE(inside(QApplication::focusWidget(), d)) << i;
            stops.insert(QApplication::focusWidget()->objectName());
        }
        EXPECT_EQ(stops, (std::set<QString>{"confirm-dialog-cancel", "confirm-dialog-confirm"}));

        // Nothing behind hears a press or a window shortcut.
        QTest::mouseClick(behind, Qt::LeftButton);
        EXPECT_TRUE(inside(QApplication::focusWidget(), d));
        QTest::keyClick(behind, Qt::Key_Space);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_K, Qt::ControlModifier);
        EXPECT_EQ(behindClicks, 0);
        EXPECT_EQ(shortcutHits, 1);

        // A moved or resized window carries the dialog along, still covering it, card centred.
        app.window().move(420, 260);
        app.window().resize(1000, 700);
        HostedApp::settle();
        EXPECT_EQ(d->geometry(), cover->rect());
        EXPECT_EQ(d->size(), app.app()->size());
        EXPECT_EQ(d->mapToGlobal(QPoint(0, 0)), cover->mapToGlobal(QPoint(0, 0)));
        EXPECT_LE((d->card()->geometry().center() - d->rect().center()).manhattanLength(), 1);
        checked = true;
        // Escape rejects the dialog, which ends its loop and makes confirm() below return false.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    });
    // Blocks here until the lambda above has closed the dialog, so the timer has to be queued
    // before this call.
    const bool yes = app.container().read(dialogsProvider)->confirm(page, {"m", "t", std::nullopt, std::nullopt});
    EXPECT_TRUE(checked);
    EXPECT_FALSE(yes);
    EXPECT_EQ(finishedWith, QDialog::Rejected);
    EXPECT_EQ(HostedApp::openDialog(), nullptr);

    // Closed, the window hears again.
    QTest::mouseClick(behind, Qt::LeftButton);
    EXPECT_EQ(behindClicks, 1);
}

// A dialog opened from a dialog takes the input from the one below; closing it hands the focus
// back to the one below, and closing that gives it back to the page.
TEST(ScrimInWindow, ADialogOverADialogHandsTheFocusBackDown) {
    HostedApp app;
    ASSERT_TRUE(app.app());
    QWidget* page = app.page("today");
    auto* field = new QPushButton("field", page);
    field->show();
    field->setFocus();
    HostedApp::settle();
    ASSERT_EQ(QApplication::focusWidget(), field);
    std::shared_ptr<Dialogs> dialogs = app.container().read(dialogsProvider);

    std::vector<bool> answers;
    QTimer::singleShot(0, [&] {
        auto* outer = qobject_cast<ConfirmDialog*>(HostedApp::openDialog());
        ASSERT_TRUE(outer);
        // Queued from inside the outer dialog's loop, but it runs only in the inner one's, once
        // the confirm() call below has opened it.
        QTimer::singleShot(0, [&, outer] {
            auto* inner = qobject_cast<ConfirmDialog*>(HostedApp::openDialog());
            ASSERT_TRUE(inner && inner != outer);
            // The inner dialog is opened from the outer one's card, yet the two are siblings: both
            // cover the same parent.
            EXPECT_EQ(inner->parentWidget(), outer->parentWidget());
            EXPECT_TRUE(inside(QApplication::focusWidget(), inner));
            // The dialog below is covered like the page.
            QTest::mouseClick(outer->findChild<QWidget*>("confirm-dialog-confirm"), Qt::LeftButton);
            EXPECT_EQ(HostedApp::openDialog(), inner);
            QTest::mouseClick(inner->findChild<QWidget*>("confirm-dialog-confirm"), Qt::LeftButton);
        });
        // The inner call returns first, so its answer is stored first: true here, then false for
        // the outer dialog, as the final comparison expects.
        answers.push_back(dialogs->confirm(outer->card(), {"inner", "t", std::nullopt, std::nullopt}));
        EXPECT_EQ(HostedApp::openDialog(), outer);
        EXPECT_TRUE(inside(QApplication::focusWidget(), outer));
        // A click near the corner lands on the cover outside the card, which closes the dialog as
        // a refusal.
        QTest::mouseClick(outer, Qt::LeftButton, {}, QPoint(2, 2));
    });
    answers.push_back(dialogs->confirm(page, {"outer", "t", std::nullopt, std::nullopt}));
    EXPECT_EQ(answers, (std::vector<bool>{true, false}));
    EXPECT_EQ(QApplication::focusWidget(), field);
}

// The language switch of the settings path reaches an open dialog's card.
TEST(ScrimInWindow, AnOpenDialogRelabelsOnALiveLanguageSwitch) {
    HostedApp app;
    ASSERT_TRUE(app.app());
    QWidget* page = app.page("today");
    QTimer::singleShot(0, [&] {
        QDialog* d = qobject_cast<QDialog*>(HostedApp::openDialog());
        ASSERT_TRUE(d);
        // Dialog and page share one localization scope, which is why a switch made while the
        // dialog is open reaches it.
        EXPECT_EQ(L10nScope::find(d), L10nScope::find(page));
        app.setLanguage(AppLanguage::en);
        // Compares addresses: the dialog must use the very same English instance, not an equal
        // copy.
        EXPECT_EQ(&L10nScope::of(d), &AppLocalizations::en());
        app.setTheme(ThemeMode::dark);
        EXPECT_EQ(ThemeTokens::of(d), tokensFor(ThemeMode::dark));
        d->reject();
    });
    EXPECT_FALSE(app.container().read(dialogsProvider)->confirm(page, {"m", "t", std::nullopt, std::nullopt}));
}

// The phone window gets the same: its theme on the window, its dialogs inside it.
TEST(WindowTheme, ThePhoneWindowCarriesItsThemeAndItsDialogs) {
    MobileFixture f;
    TempDir data;
    // Starts from light explicitly, so that the change to dark further down is a real switch
    // whatever the default is.
    f.container.read(preferencesStoreProvider)->setThemeMode(ThemeMode::light);
    QMainWindow window;
    auto* phone = new MobileShellApp(&f.container, AppLanguage::zh, 1.0, QString::fromStdString(data.path().string()),
                                     &window);
    window.setCentralWidget(phone);
    window.resize(390, 844);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    f.container.read(preferencesStoreProvider)->setThemeMode(ThemeMode::dark);
    QCoreApplication::processEvents();
    // The blend has begun by now; ending it on each theme root under the window makes the exact
    // comparison possible.
    for (RootTheme* theme : window.findChildren<RootTheme*>()) theme->finish();
    HostedApp::settle();
    EXPECT_EQ(ThemeTokens::of(&window), tokensFor(ThemeMode::dark));

    QtDialogs dialogs(f.container);
    QTimer::singleShot(0, [&] {
        QWidget* d = HostedApp::openDialog();
        ASSERT_TRUE(d);
        EXPECT_FALSE(d->isWindow());
        EXPECT_EQ(d->window(), &window);
        // On the phone too the dialog fills the localization scope's area, inside the one window.
        EXPECT_EQ(d->geometry(), phone->scope()->rect());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    });
    EXPECT_FALSE(dialogs.confirm(phone->screen(), {"m", "t", std::nullopt, std::nullopt}));
}

// The hosted program starts in the theme and language it is asked for, as a user who set them
// before would see it.
TEST(HostedAppTest, StartsInTheAskedThemeAndLanguage) {
    HostedApp app({.language = AppLanguage::en, .theme = ThemeMode::dark});
    ASSERT_TRUE(app.app());
    QWidget* page = app.page("settings");
    ASSERT_TRUE(page);
    EXPECT_EQ(app.host().nav(), "settings");
    EXPECT_EQ(&L10nScope::of(page), &AppLocalizations::en());
    EXPECT_EQ(ThemeTokens::of(page), tokensFor(ThemeMode::dark));
    // The stored preference has to agree with the widgets, so a language applied to the screen
    // alone would fail here.
    EXPECT_EQ(app.container().read(currentPreferencesProvider).language, AppLanguage::en);
}
