/*
 * Checks that an action which throws does not let the exception out: run() returns false, prints a
 * line with the action's name and the error, and passes a worded message to the notice attached
 * nearest above the view. RecordingNotice and PrintedLines capture those two outputs so the tests
 * can compare them. Further tests cover steps that are kept across retries with once(), and the
 * notice a window shows when none is attached.
 */
#include "apps/desktop/src/foundation/GuardedAction.h"
#include "apps/desktop/src/foundation/ScopedFailureNotice.h"
#include "apps/desktop/src/foundation/l10n/L10nScope.h"

#include <QtGlobal>

#include <gtest/gtest.h>

#include <stdexcept>

using namespace zp;

namespace {

// Collects what the user would have been shown.
struct RecordingNotice : FailureNotice {
    // Context widget and message of each call, in order, so a test can check where a failure was
    // shown as well as its text.
    std::vector<std::pair<QWidget*, QString>> shown;
    void show(QWidget* context, const QString& message) override { shown.emplace_back(context, message); }
};

// Collects the printed diagnostic lines for the test's duration.
struct PrintedLines {
    // The list is static and outlives each object, so lines from an earlier test have to be
    // cleared first.
    PrintedLines() {
        lines().clear();
        previous = qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString& m) { lines() << m; });
    }
    // Puts the earlier handler back. Objects that overlap must end in reverse order, or a handler
    // that was already replaced would be installed again.
    ~PrintedLines() { qInstallMessageHandler(previous); }
    // Qt takes a plain function pointer as handler, so the lambda cannot capture an object and
    // reaches the list through this static function.
    static QStringList& lines() {
        static QStringList all;
        return all;
    }
    QtMessageHandler previous;
};

// A type of its own, so that a wording can tell it from other thrown things.
struct Failing : std::runtime_error {
    using std::runtime_error::runtime_error;
};

} // namespace

TEST(GuardedActionTest, FailureIsShownToTheUserInTheirLanguageAndPrinted) {
    L10nScope scope(AppLocalizations::en());
    auto* view = new QWidget(&scope);
    RecordingNotice notice;
    FailureNotice::attach(&scope, &notice);
    PrintedLines printed;

    GuardedAction save(QStringLiteral("test.save"));
    EXPECT_TRUE(save.run(view, [] {}));
    EXPECT_TRUE(notice.shown.empty());

    EXPECT_FALSE(save.run(view, [] { throw Failing("disk full"); }));
    ASSERT_EQ(notice.shown.size(), 1u);
    EXPECT_EQ(notice.shown[0].first, view);
    EXPECT_EQ(notice.shown[0].second, "Write failed: disk full");
    EXPECT_TRUE(printed.lines().contains("test.save FAIL disk full"));

    // A page that words its own message; any thrown thing is caught.
    GuardedAction tick(QStringLiteral("test.tick"),
                       [](const AppLocalizations& l, const QString& e) { return l.navToday() + ": " + e; });
    // The message is worded when the failure happens, so the new language applies to an action
    // built before the switch. An int carries no text, hence "unknown error".
    scope.setLocalizations(AppLocalizations::zh());
    EXPECT_FALSE(tick.run(view, [] { throw 42; }));
    EXPECT_EQ(notice.shown.back().second, "日志: unknown error");

    // The view went away while the action ran: printed, nobody to show it to.
    EXPECT_FALSE(save.run(view, [view] {
        delete view;
        throw Failing("late");
    }));
    // Still the two notices from "disk full" and the thrown 42; the late failure added none.
    EXPECT_EQ(notice.shown.size(), 2u);
    EXPECT_TRUE(printed.lines().contains("test.save FAIL late"));
}

TEST(GuardedActionTest, AWordingSeesWhatWasThrownAndADialogLineHoldsFailuresOnlyWhileItLives) {
    L10nScope scope(AppLocalizations::en());
    auto* dialog = new QWidget(&scope);
    RecordingNotice page;
    FailureNotice::attach(&scope, &page);
    PrintedLines printed;
    // This wording gets the exception itself instead of its text, so it can choose by type:
    // Failing("taken") gives "refused: taken", and a thrown 7 gives "other".
    const GuardedAction::Wording byKind = [](const AppLocalizations&, const std::exception_ptr& e) {
        return thrownAs<Failing>(e) ? QStringLiteral("refused: ") + thrownText(e) : QStringLiteral("other");
    };

    QStringList line;
    {
        // Sits on the dialog, nearer to the failing view than the page's notice on the scope, so
        // it takes the failures until the block ends.
        ScopedFailureNotice own(dialog, [&](const QString& message) { line << message; });
        EXPECT_FALSE(GuardedAction(QStringLiteral("test.dialog"), byKind).run(dialog, [] { throw Failing("taken"); }));
        EXPECT_FALSE(GuardedAction(QStringLiteral("test.dialog"), byKind).run(dialog, [] { throw 7; }));
    }
    EXPECT_EQ(line, QStringList({"refused: taken", "other"}));
    EXPECT_TRUE(page.shown.empty());
    // The printed line keeps the error's own text, whatever the screen says.
    EXPECT_TRUE(printed.lines().contains("test.dialog FAIL taken"));

    // Gone with its scope: the page's notice takes failures again.
    EXPECT_FALSE(runShownIn(dialog, QStringLiteral("test.dialog"), byKind, [&](const QString& m) { line << m; },
                            [] { throw Failing("again"); }));
    // runShownIn sent its failure to the line for that one run; the next action on the same dialog
    // reaches the page again.
    EXPECT_EQ(line.back(), "refused: again");
    EXPECT_FALSE(GuardedAction(QStringLiteral("test.dialog"), byKind).run(dialog, [] { throw Failing("later"); }));
    ASSERT_EQ(page.shown.size(), 1u);
    EXPECT_EQ(page.shown[0].second, "refused: later");
}

TEST(GuardedActionTest, ACreateThatWentThroughIsNotRepeatedWhenALaterStepFailed) {
    L10nScope scope;
    RecordingNotice notice;
    FailureNotice::attach(&scope, &notice);
    PrintedLines printed;

    int creates = 0;
    bool reminderFails = true;
    std::vector<QString> remindersFor;
    GuardedAction save(QStringLiteral("test.save"));
    auto press = [&] {
        return save.run(&scope, [&] {
            // The first press creates item-1 and then fails at the reminder. Later presses get the
            // stored "item-1" back without calling the lambda, so creates stays 1 and the reminder
            // is finally made for the right item.
            const QString id = save.once<QString>("item", [&] { return QStringLiteral("item-%1").arg(++creates); });
            if (reminderFails) throw Failing("reminder");
            remindersFor.push_back(id);
        });
    };

    EXPECT_FALSE(press());
    EXPECT_TRUE(save.made("item"));
    EXPECT_FALSE(press());
    reminderFails = false;
    EXPECT_TRUE(press());
    EXPECT_EQ(creates, 1);
    EXPECT_EQ(remindersFor, std::vector<QString>{"item-1"});
    // One notice for each of the two failed presses.
    EXPECT_EQ(notice.shown.size(), 2u);

    // A create that failed is tried again on the next press.
    GuardedAction add(QStringLiteral("test.add"));
    int tries = 0;
    auto addOnce = [&] {
        return add.run(&scope, [&] {
            add.once<int>("row", [&] {
                // The first try throws, so nothing is stored under "row". The second returns 2 and
                // is kept, and the third press does not get here.
                if (++tries == 1) throw Failing("busy");
                return tries;
            });
        });
    };
    EXPECT_FALSE(addOnce());
    EXPECT_FALSE(add.made("row"));
    EXPECT_TRUE(addOnce());
    EXPECT_TRUE(addOnce());
    EXPECT_EQ(tries, 2);
    // A successful run does not forget its stored steps; only after reset() does the next press
    // create again, bringing tries to 3.
    add.reset();
    EXPECT_TRUE(addOnce());
    EXPECT_EQ(tries, 3);
}

TEST(GuardedActionTest, WithoutAnAttachedHostTheWindowShowsAShortNotice) {
    QWidget window;
    window.resize(800, 600);
    // Two levels below the window, so the notice has to find its way up to the top-level widget.
    auto* view = new QWidget(new QWidget(&window));
    window.show();
    EXPECT_FALSE(GuardedAction("test.save").run(view, [] { throw Failing("locked"); }));
    auto* line = window.findChild<QWidget*>("failure-notice");
    ASSERT_TRUE(line);
    EXPECT_TRUE(line->isVisible());
    // With no L10nScope above the view, the text is the Chinese one.
    EXPECT_EQ(line->accessibleName(), "写入失败：locked");
    EXPECT_LE(line->geometry().bottom(), window.height());

    // The next failure reuses the line; a logged-only step shows nothing.
    PrintedLines printed;
    EXPECT_FALSE(GuardedAction("test.save").run(view, [] { throw Failing("again"); }));
    EXPECT_EQ(window.findChildren<QWidget*>("failure-notice").size(), 1);
    EXPECT_EQ(line->accessibleName(), "写入失败：again");
    // runLogged reports the failure by its return value and the printed line, and leaves the
    // window's notice as it was.
    EXPECT_FALSE(runLogged("shell.hide", [] { throw Failing("gone"); }));
    EXPECT_TRUE(runLogged("shell.show", [] {}));
    EXPECT_TRUE(printed.lines().contains("shell.hide FAIL gone"));
    EXPECT_EQ(line->accessibleName(), "写入失败：again");
}
