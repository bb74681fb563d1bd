/*
 * Covers what a window shows above its content: timed messages, failure notices, anchored
 * overlays, and the confirm, picker and form dialogs. Most tests build a small window, open
 * something from a widget in it and look the result up by object name. Message times run on fake
 * timers that the test fires, while blocking questions are answered by a callback queued before
 * the call. The provider test swaps the Qt dialogs and launchers for one scripted object, and the
 * last test reads colours from a picture of the window.
 */
#include "apps/desktop/src/foundation/GuardedAction.h"
#include "apps/desktop/src/features/learning/QtLearningLauncher.h"
#include "apps/desktop/src/foundation/theme/ThemeTokens.h"
#include "apps/desktop/src/foundation/controls/ConfirmDialog.h"
#include "apps/desktop/src/foundation/controls/DialogChrome.h"
#include "apps/desktop/src/foundation/controls/DialogButton.h"
#include "apps/desktop/src/foundation/controls/OverlayHost.h"
#include "apps/desktop/src/app/QtDialogs.h"
#include "apps/desktop/src/foundation/controls/StandardPickers.h"
#include "apps/desktop/src/foundation/controls/ScrimDialog.h"
#include "apps/desktop/src/features/goals/QtGoalLauncher.h"
#include "apps/desktop/src/features/habits/QtHabitLauncher.h"
#include "apps/desktop/src/features/projects/QtProjectLauncher.h"
#include "apps/desktop/src/features/recurring/QtRecurringLauncher.h"
#include "apps/desktop/src/features/sync/QtSyncLauncher.h"
#include "apps/desktop/src/features/today/QtTimelineLauncher.h"
#include "apps/desktop/src/features/todos/QtTodoLauncher.h"
#include "apps/desktop/tests/ControlsTestSupport.h"
#include "apps/desktop/tests/DesktopWalkSupport.h"

#include <QCalendarWidget>
#include <QFontMetricsF>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QTimeEdit>
#include <QTextCharFormat>
#include <QTimer>

#include <gtest/gtest.h>

using namespace zp;
using namespace zp::test;
using namespace std::chrono_literals;

TEST(OverlayHostTest, MessagesUnderTheCallersKeyGoAfterTheirTime) {
    // The fake timers are set up before anything can start a timer, and being declared first they
    // also outlive the window.
    FakeUiTimers timers;
    ControlWindow w;
    w.show();
    OverlayHost& host = OverlayHost::of(w.body);
    // A widget inside the window and the window itself lead to the same host, so callers can pass
    // whatever widget they have.
    EXPECT_EQ(&OverlayHost::of(&w.window), &host);
    host.showMessage("todo-deleted", "已删除", OverlayHost::deletedShownFor);
    auto* line = w.window.findChild<QWidget*>("todo-deleted");
    ASSERT_TRUE(line);
    EXPECT_TRUE(line->isVisible());
    // The line belongs to the window, not to the view that asked for it, so it does not go when
    // that view does.
    EXPECT_EQ(line->parentWidget(), &w.window);
    ASSERT_EQ(timers.armed().size(), 1u);
    EXPECT_EQ(*timers.armed()[0]->armed, 3000ms);
    // A new message replaces the old one, with the usual time.
    host.showMessage("save-failed", "写入失败");
    settle();
    EXPECT_FALSE(w.window.findChild<QWidget*>("todo-deleted"));
    // Still the first armed timer, now with the default 4000 ms: the replaced message's 3000 ms
    // must not cut the new one short.
    EXPECT_EQ(*timers.armed()[0]->armed, 4000ms);
    timers.armed()[0]->fire();
    // The look-up waits for settle(), so the line may also be removed by a deferred delete.
    settle();
    EXPECT_FALSE(w.window.findChild<QWidget*>("save-failed"));
}

TEST(OverlayHostTest, IsTheWindowsFailureNotice) {
    FakeUiTimers timers;
    ControlWindow w;
    w.show();
    OverlayHost& host = OverlayHost::of(w.body);
    // The host is cast to its FailureNotice base so that both sides are addresses of the same type
    // of object.
    EXPECT_EQ(&FailureNotice::of(w.body), static_cast<FailureNotice*>(&host));
    GuardedAction action("test.action");
    // The exception does not leave run(): it comes back as false, and its text ends up in the
    // notice.
    EXPECT_FALSE(action.run(w.body, [] { throw std::runtime_error("disk full"); }));
    auto* line = w.window.findChild<QWidget*>("failure-notice");
    ASSERT_TRUE(line);
    EXPECT_TRUE(line->accessibleName().contains("disk full"));
}

// A message line is as wide as its text while the window has room: whole pixels rounded to the
// nearest were up to half a pixel short, and the line cut its last letters off.
TEST(OverlayHostTest, MessageAndNoticeLinesHoldTheirWholeText) {
    FakeUiTimers timers;
    ControlWindow w;
    w.show();
    const QStringList texts = {"已保存：Morning stretch", "Saved: Evening walk", "Saved: Stretch", "已删除",
                               "Could not save the settings — try again.", "写入失败：disk full", "Saved: Poems",
                               "Saved: Read 20 pages", "Deleted: Water the plants"};
    // 32 pixels of the line's width are not available to the text, and the advance is kept as a
    // fraction. A text 100.4 wide therefore needs a line of 133, as 132 would leave only 100.
    auto holdsAll = [](QWidget* line, const QString& text) {
        return line->width() - 32 >= QFontMetricsF(line->font()).horizontalAdvance(text);
    };
    for (const QString& text : texts) {
        SCOPED_TRACE(text.toStdString());
        OverlayHost::of(w.body).showMessage("message", text);
        auto* line = w.window.findChild<QWidget*>("message");
        ASSERT_TRUE(line);
        EXPECT_TRUE(holdsAll(line, text)) << line->width();
        // The notice is also shown by this second route, and its line must be wide enough by the
        // same measure.
        WindowFailureNotice::instance().show(&w.window, text);
        auto* notice = w.window.findChild<QWidget*>("failure-notice");
        ASSERT_TRUE(notice);
        EXPECT_TRUE(holdsAll(notice, text)) << notice->width();
    }
}

TEST(OverlayHostTest, AnchoredOverlayFollowsScrollsAndHidesWithItsAnchor) {
    ControlWindow w;
    auto* area = w.add(new QScrollArea);
    area->setFixedSize(300, 200);
    auto* content = new QWidget;
    content->setFixedSize(280, 1000);
    // The anchor sits 100 pixels down a content 1000 high in an area 200 high, so scrolling can
    // both shift it and take it out of view.
    auto* anchor = new QWidget(content);
    anchor->setGeometry(20, 100, 30, 10);
    area->setWidget(content);
    w.show();
    auto* overlay = new QLabel("card");
    overlay->setObjectName("test-overlay");
    overlay->setFixedSize(120, 40);
    OverlayHost& host = OverlayHost::of(area);
    // The overlay has no parent yet; anchor() only ties it to the widget and the placing rule, and
    // it stays hidden until open().
    host.anchor(overlay, anchor, [](const QRect& a, const QSize&) { return a.topRight() + QPoint(8, -10); });
    EXPECT_FALSE(overlay->isVisible());
    host.open(overlay);
    EXPECT_EQ(overlay->parentWidget(), &w.window);
    EXPECT_TRUE(overlay->isVisible());
    const QPoint at = overlay->pos();
    // QRect::topRight() is the last pixel inside the rectangle, at left + width - 1, hence the
    // same - 1 here.
    EXPECT_EQ(at, anchor->mapTo(&w.window, QPoint(anchor->width() - 1, 0)) + QPoint(8, -10));
    area->verticalScrollBar()->setValue(40);
    settle();
    EXPECT_EQ(overlay->pos(), at - QPoint(0, 40));
    // At 600 the anchor lies 500 pixels above the visible part, so the overlay hides; scrolling
    // back to 40 must bring it back without another open().
    area->verticalScrollBar()->setValue(600);
    settle();
    EXPECT_FALSE(overlay->isVisible());
    area->verticalScrollBar()->setValue(40);
    settle();
    EXPECT_TRUE(overlay->isVisible());
    // There is no settle() here: the overlay has to follow its anchor's hiding and showing at
    // once.
    anchor->hide();
    EXPECT_FALSE(overlay->isVisible());
    anchor->show();
    EXPECT_TRUE(overlay->isVisible());
    // close() hides the overlay but leaves it alive: it is still read on the next line, and the
    // test deletes it.
    host.close(overlay);
    EXPECT_FALSE(overlay->isVisible());
    delete overlay;
}

TEST(ConfirmDialogTest, DefaultButtonsAndEveryWayOutButConfirmIsNo) {
    ControlWindow w;
    w.show();
    {
        ConfirmDialog dialog(w.body, {"删除这条计划？", "删除", std::nullopt, std::nullopt});
        auto* cancel = dialog.findChild<DialogButton*>("confirm-dialog-cancel");
        auto* confirm = dialog.findChild<DialogButton*>("confirm-dialog-confirm");
        ASSERT_TRUE(cancel && confirm);
        EXPECT_EQ(cancel->text(), "取消");
        EXPECT_EQ(confirm->text(), "删除");
        EXPECT_EQ(confirm->labelColor(), ThemeTokens::of(w.body).accentInk);
    }
    QtDialogs dialogs(*new ProviderContainer(&w.window));
    // In order: a click near the corner, outside the card, then Escape, the cancel button and the
    // confirm button. Only the last may answer yes.
    const std::function<void(ConfirmDialog*)> ways[] = {
        [](ConfirmDialog* d) { QTest::mouseClick(d, Qt::LeftButton, {}, QPoint(2, 2)); },
        [](ConfirmDialog* d) { QTest::keyClick(d, Qt::Key_Escape); },
        [](ConfirmDialog* d) { QTest::mouseClick(d->findChild<QWidget*>("confirm-dialog-cancel"), Qt::LeftButton); },
        [](ConfirmDialog* d) { QTest::mouseClick(d->findChild<QWidget*>("confirm-dialog-confirm"), Qt::LeftButton); },
    };
    std::vector<bool> answers;
    for (const auto& way : ways) {
        // confirm() does not return until the question is answered, so the answer is queued first
        // and runs from the dialog's own event loop.
        QTimer::singleShot(0, [&] {
            auto* d = qobject_cast<ConfirmDialog*>(ScrimDialog::active());
            ASSERT_TRUE(d);
            way(d);
        });
        answers.push_back(dialogs.confirm(w.body, {"m", "t", QString("Remove"), std::nullopt}));
    }
    EXPECT_EQ(answers, (std::vector<bool>{false, false, false, true}));
}

TEST(ConfirmDialogTest, EnglishLabelsAndTheStrictTableLookup) {
    ControlWindow w(AppLocalizations::en());
    w.show();
    ConfirmDialog dialog(w.body, {"Delete?", "Delete", std::nullopt, std::nullopt});
    EXPECT_EQ(dialog.findChild<DialogButton*>("confirm-dialog-cancel")->text(), "Cancel");
    EXPECT_EQ(dialog.findChild<DialogButton*>("confirm-dialog-confirm")->text(), "Delete");
    EXPECT_EQ(dialog.objectName(), "confirm-dialog");
    // A dialogKey takes the place of the default object name, so a caller can give its question a
    // name of its own.
    ConfirmDialog keyed(w.body, {.message = "Pair?", .title = "Pair", .dialogKey = QString("pair-confirm")});
    EXPECT_EQ(keyed.objectName(), "pair-confirm");
    // A bare widget has no string table above it. The constructor throws rather than falling back
    // to some default language.
    QWidget outside;
    EXPECT_THROW(ConfirmDialog(&outside, {"m", "t", std::nullopt, std::nullopt}), ProgrammingError);
}

TEST(StandardPickersTest, CalendarKeepsItsRangeAndTimeIsTwentyFourHour) {
    ControlWindow w;
    w.show();
    // Dates outside 2000-01-01 to 2100-01-01 are pulled to the nearer end: 1990-05-01 becomes
    // 2000-01-01, and 2200-01-01 becomes 2100-01-01.
    CalendarDateDialog early(w.body, QDate(1990, 5, 1), "截止日期");
    EXPECT_EQ(early.date(), QDate(2000, 1, 1));
    EXPECT_EQ(early.calendar()->maximumDate(), QDate(2100, 1, 1));
    CalendarDateDialog late(w.body, QDate(2200, 1, 1), "截止日期");
    EXPECT_EQ(late.date(), QDate(2100, 1, 1));
    TimeOfDayDialog time(w.body, QTime(21, 5), "选择开始时刻");
    EXPECT_EQ(time.editor()->displayFormat(), "HH:mm");
    EXPECT_EQ(time.findChild<QLabel*>("time-of-day-help")->text(), "选择开始时刻");
    EXPECT_EQ(time.time(), QTime(21, 5));
}

TEST(StandardPickersTest, CalendarNamesFollowTheWindowsLanguage) {
    // The application itself keeps American formats, so the calendar has to be told.
    for (const AppLocalizations* l10n : {&AppLocalizations::zh(), &AppLocalizations::en()}) {
        ControlWindow w(*l10n);
        w.show();
        CalendarDateDialog dialog(w.body, QDate(2025, 3, 1), QString());
        // Month names are read through the calendar's own locale, as the application's would give
        // English in both passes.
        const QLocale locale = dialog.calendar()->locale();
        EXPECT_EQ(locale.language(), l10n->isEnglish() ? QLocale::English : QLocale::Chinese);
        EXPECT_EQ(locale.standaloneMonthName(3), l10n->isEnglish() ? "March" : "三月");
        // Sundays take the accent ink of the calendar's theme in place of Qt's own weekend colour.
        EXPECT_EQ(dialog.calendar()->weekdayTextFormat(Qt::Sunday).foreground().color(),
                  ThemeTokens::of(dialog.calendar()).accentInk);
    }
}

TEST(DialogsProviderTest, ProductionByDefaultScriptedInTests) {
    ProviderContainer c;
    // The casts check the concrete type behind each interface; a provider wired to anything but
    // its Qt class gives null here.
    EXPECT_TRUE(std::dynamic_pointer_cast<QtDialogs>(c.read(dialogsProvider)));
    EXPECT_TRUE(std::dynamic_pointer_cast<QtTimelineLauncher>(c.read(timelineLauncherProvider)));
    EXPECT_TRUE(std::dynamic_pointer_cast<QtGoalLauncher>(c.read(goalLauncherProvider)));
    EXPECT_TRUE(std::dynamic_pointer_cast<QtHabitLauncher>(c.read(habitLauncherProvider)));
    EXPECT_TRUE(std::dynamic_pointer_cast<QtTodoLauncher>(c.read(todoLauncherProvider)));
    EXPECT_TRUE(std::dynamic_pointer_cast<QtRecurringLauncher>(c.read(recurringLauncherProvider)));
    EXPECT_TRUE(std::dynamic_pointer_cast<QtLearningLauncher>(c.read(learningLauncherProvider)));
    EXPECT_TRUE(std::dynamic_pointer_cast<QtSyncLauncher>(c.read(syncLauncherProvider)));
    EXPECT_TRUE(std::dynamic_pointer_cast<QtProjectLauncher>(c.read(projectLauncherProvider)));
    EXPECT_TRUE(c.read(mobileSheetLauncherProvider));
    auto scripted = std::make_shared<ScriptedDialogs>();
    // Answers are set per kind of question, yes for the plain confirm and no for the goal
    // deletion, so a mix-up between the two would show.
    scripted->confirms = {true};
    scripted->goalDeleteConfirms = {false};
    // The Qt versions have already been read from this container, so the calls below also show
    // that later reads get the replacement.
    installDialogs(c, scripted);
    EXPECT_TRUE(c.read(dialogsProvider)->confirm(nullptr, {"m", "t", std::nullopt, std::nullopt}));
    // One log across the features, in the order the forms opened.
    EXPECT_FALSE(c.read(goalLauncherProvider)->confirmDeleteGoal(nullptr));
    // The null parents are fine here because the scripted object records the call and opens no
    // window.
    c.read(todoLauncherProvider)->quickTodo(nullptr);
    c.read(habitLauncherProvider)->habitQuick(nullptr);
    c.read(recurringLauncherProvider)->recurringTask(nullptr, std::nullopt);
    c.read(syncLauncherProvider)->webDavHelp(nullptr, c);
    EXPECT_EQ(scripted->calls, (std::vector<QString>{"confirm", "confirmDeleteGoal", "quickTodo", "habitQuick",
                                                     "recurringTask", "webDavHelp"}));
}

TEST(ConfirmDialogTest, AViewThatGoesWhileAskingGetsNoAndNothingCrashes) {
    ControlWindow w;
    auto* view = w.add(new QWidget);
    w.show();
    QtDialogs dialogs(*new ProviderContainer(&w.window));
    // The delete runs inside confirm(), while the question is still open. Deleting the view also
    // takes it off its parent, so the window does not delete it again.
    QTimer::singleShot(0, [view] { delete view; });
    QPointer<QWidget> guard(view);
    EXPECT_FALSE(dialogs.confirm(view, {"m", "t", std::nullopt, std::nullopt}));
    // The cleared pointer proves that the view really went during the call, so the no above was
    // given under that condition.
    EXPECT_FALSE(guard);
}

// An open dialog's body takes the new theme's colours on a live switch, both ways, as read from
// the window's picture: its own palette, the colours its labels set for themselves and the
// colours of its style sheets.
TEST(ScrimDialogTest, AnOpenDialogsBodyFollowsALiveThemeSwitch) {
    ControlWindow w;
    w.show();
    const AppTheme light = AppTheme::buildLight(DensityProfile::comfortable, AppAccent::ink);
    const AppTheme dark = AppTheme::buildDark(DensityProfile::comfortable, AppAccent::ink);
    // The colours are pointers to token members, not values, so one row serves both themes: the
    // expected colour is read from whichever theme is installed at the time.
    struct Text {
        const char* key;
        QColor ThemeTokens::*ink;
        QColor ThemeTokens::*background;
    };
    // A form dialog with a plain label, a decorated field and an error box, and a question.
    const auto form = [&w]() -> ScrimDialog* {
        auto* d = new LedgerDialog(w.body, "test-form", "标题", "说明文字", 420);
        auto* plain = new QLabel("普通文字", d->card());
        plain->setObjectName("test-plain");
        d->cardLayout()->addWidget(plain);
        auto* field = new QLineEdit(d->card());
        field->setObjectName("test-field");
        applyFieldDecoration(field, "提示");
        field->setText("输入的文字");
        d->cardLayout()->addWidget(field);
        auto* error = new DialogError(d->card());
        error->setError("写入失败");
        d->cardLayout()->addWidget(error);
        return d;
    };
    const auto question = [&w]() -> ScrimDialog* {
        return new ConfirmDialog(w.body, {"删除这条计划？这条计划的记录会一并删除。", "删除这条计划？", std::nullopt,
                                          std::nullopt});
    };
    const std::pair<std::function<ScrimDialog*()>, std::vector<Text>> dialogs[] = {
        {form,
         {{"test-form-title", &ThemeTokens::ink, &ThemeTokens::card},
          {"test-form-subtitle", &ThemeTokens::faint, &ThemeTokens::card},
          {"test-plain", &ThemeTokens::ink, &ThemeTokens::card},
          {"test-field", &ThemeTokens::ink, &ThemeTokens::sunken},
          {"dialog-error", &ThemeTokens::accentInk, &ThemeTokens::alertFill}}},
        {question,
         {{"confirm-dialog-title", &ThemeTokens::ink, &ThemeTokens::card},
          {"confirm-dialog-message", &ThemeTokens::ink2, &ThemeTokens::card}}},
    };
    // Each dialog is built once, under the light theme, and stays open through the switch to dark
    // and back. Rebuilding it for each theme would hide colours that are set only at construction.
    for (const auto& [make, texts] : dialogs) {
        AppTheme::install(&w.window, light);
        // The unique_ptr deletes the dialog at the end of the pass, ahead of the window that holds
        // it, so the next dialog is pictured alone.
        std::unique_ptr<ScrimDialog> dialog(make());
        dialog->show();
        settle();
        // The dialog must live inside the window and not be a window of its own, or the grab below
        // would not contain it.
        ASSERT_EQ(dialog->parentWidget()->window(), &w.window);
        for (const AppTheme* theme : {&dark, &light}) {
            AppTheme::install(&w.window, *theme);
            settle();
            const QImage picture = w.window.grab().toImage().convertToFormat(QImage::Format_RGB32);
            for (const Text& text : texts) {
                SCOPED_TRACE(std::string(text.key) + (theme == &dark ? " in dark" : " in light"));
                auto* widget = dialog->findChild<QWidget*>(text.key);
                ASSERT_TRUE(widget && widget->isVisible());
                // The widget's place is mapped to window coordinates, since the picture is of the
                // whole window.
                const QRect r(widget->mapTo(&w.window, QPoint(0, 0)), widget->size());
                // Two pixels are cut off each side to keep borders and rounded corners out of the
                // reading.
                const auto ink = walk::readInk(picture, r.adjusted(2, 2, -2, -2));
                ASSERT_TRUE(ink);
                const QColor wantInk = theme->tokens.*text.ink, wantBackground = theme->tokens.*text.background;
                // A ratio of 1 means equal luminance. The background is a flat fill and is held to
                // 1.1; the ink gets 1.35, because smoothed letter edges mix it with the
                // background.
                EXPECT_LT(walk::contrastRatio(ink->background, wantBackground), 1.1)
                    << ink->background.name().toStdString() << " for " << wantBackground.name().toStdString();
                EXPECT_LT(walk::contrastRatio(ink->ink, wantInk), 1.35)
                    << ink->ink.name().toStdString() << " for " << wantInk.name().toStdString();
            }
        }
    }
}
