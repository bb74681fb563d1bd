// The phone walk: every tab, sheet and full page of the phone layout in its 390 × 844 window,
// in both languages and themes and after a live switch, checked for what the user would see:
// nothing outside the phone, sheets' feet in view, readable text, no text of the other
// language, no "&" eaten by a button and no second window.
#include "apps/desktop/src/app/MobileShellApp.h"
#include "apps/desktop/src/foundation/l10n/L10nScope.h"
#include "apps/desktop/src/phone/MobileBottomBar.h"
#include "apps/desktop/src/phone/MobileCardList.h"
#include "apps/desktop/src/phone/MobileLearningTab.h"
#include "apps/desktop/src/state/PreferencesStore.h"
#include "apps/desktop/src/state/AppProviders.h"
#include "apps/desktop/src/foundation/controls/ReducedMotion.h"
#include "apps/desktop/src/features/sync/SyncWebDavHelpDialog.h"
#include "apps/desktop/tests/MobileTestSupport.h"
#include "apps/desktop/tests/PhoneWalkSupport.h"

#include <QAbstractButton>
#include <QDialog>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <QVariantAnimation>

#include <gtest/gtest.h>

using namespace zp;
using namespace zp::test;
using namespace zp::test::phone_walk;

namespace {

// The real help dialog (the scripted seam only records it).
class WalkDialogs : public MobileDialogs {
public:
    // Does not return until the dialog is closed, so whatever closes it has to be queued before
    // the help button is clicked.
    void webDavHelp(QWidget* context, ProviderContainer& container) override {
        showSyncWebDavHelpDialog(context, container);
    }
};

// A database with something on the tabs: a habit, a scheduled entry and a done one, a to-do, and a
// course with a plan. The texts are in the language of the run, and each is noted in userData so
// the walk can tell what the user wrote from what the program says.
struct WalkFixture : MobileFixture {
    std::shared_ptr<WalkDialogs> walkDialogs = std::make_shared<WalkDialogs>();
    // The folder the shell is given as its data path. It belongs to the fixture, so it is still
    // there when the shell is destroyed.
    TempDir data;
    std::string course;
    QStringList userData;

    // The clock stands at 10:20 on the seeded day, after the morning run and before the review in
    // the afternoon.
    explicit WalkFixture(const AppLocalizations& l10n) : MobileFixture(localMillis(2025, 3, 4, 10, 20), l10n) {
        installDialogs(container, walkDialogs);
        const bool en = l10n.isEnglish();
        // Returns the text for the language and notes it in userData in the same step, so a seeded
        // text is not forgotten there.
        auto pick = [&](const char* e, const char* z) {
            const std::string s = en ? e : z;
            userData << QString::fromStdString(s);
            return s;
        };
        repos().habit.create(pick("Stretch", "拉伸"), "2025-03-01");
        // Times are minutes from midnight: 14 * 60 = 840 to 15 * 60 = 900 is 14:00 to 15:00.
        repos().planItem.createScheduled({.date = "2025-03-04", .plannedEnd = 15 * 60, .plannedStart = 14 * 60,
                                          .title = pick("Review the pull request", "评审合并请求")});
        const std::string done = repos().planItem.createScheduled(
            {.date = "2025-03-04", .plannedEnd = 8 * 60, .plannedStart = 7 * 60, .title = pick("Morning run", "晨跑")});
        repos().planItem.setStatus(done, PlanStatus::done);
        repos().todo.create(pick("Renew the car insurance", "续保车险"), std::string("2025-03-10"), 45);
        // A course of a hundred sections: its sheet is many times the phone's height.
        LearningRepository& learning = repos().learning;
        const std::string category = learning.upsertCategory(pick("Walk course", "走查课程"));
        course = learning.upsertMaterial(category, pick("Spanish verbs", "西语动词"));
        std::vector<LearningSectionDraft> sections;
        for (int i = 1; i <= 100; ++i) {
            // Titles run from "Lesson 1" to "Lesson 100", or "第 1 课" to "第 100 课", and are noted
            // one by one.
            sections.push_back({(en ? "Lesson " : "第 ") + std::to_string(i) + (en ? "" : " 课"), 10});
            userData << QString::fromStdString(sections.back().title);
        }
        learning.replaceSections(course, sections);
        // The mask 127 has all seven weekday bits set, and the plan starts a day before the
        // fixture's date, so today falls within it.
        learning.createPlan({.dailyMinutes = 30, .materialId = course, .startDay = "2025-03-03", .weekdayMask = 127});
    }
};

// Runs the real shell over a WalkFixture and goes through its screens by object name. What goes
// wrong is collected as text in walk_.problems and not asserted on the spot, so one run reports
// everything it meets; expectClean() has to come last to turn the list into a test result. The
// fixture must outlive this object, which keeps a reference to it and lends its container to the
// shell.
class PhoneRun {
public:
    PhoneRun(WalkFixture& f, bool english, bool dark)
        : f_(f), theme_(setTheme(f, dark)),
          app_(&f.container, english ? AppLanguage::en : AppLanguage::zh, 1.0,
               QString::fromStdString(f.data.path().string())),
          walk_(&app_, english ? AppLocalizations::en() : AppLocalizations::zh()) {
        walk_.userData = f.userData;
        // What the database holds is shown as written: the seeded course and categories too.
        {
            // Refers to the walk's own list, so the two callbacks add their names straight to it.
            // The results of the watch calls are held to the end of this block.
            QStringList& data = walk_.userData;
            auto materials = f.repos().learning.watchMaterials(std::nullopt, [&data](const auto& rows) {
                for (const auto& m : rows) data << QString::fromStdString(m.title);
            });
            auto categories = f.repos().learning.watchCategories([&data](const auto& rows) {
                for (const auto& c : rows) data << QString::fromStdString(c.name);
            });
        }
        // A new material's two draft sections are named as the Part gives them, in Chinese.
        walk_.userData << QStringLiteral("第 1 节") << QStringLiteral("第 2 节");
        app_.resize(390, 844);
        app_.show();
        // Without an active window QApplication::focusWidget() is null, and sheet() sends its
        // Escape to the focused widget.
        QApplication::setActiveWindow(&app_);
        settle();
    }

    Walk& walk() { return walk_; }
    // With ZENPLOT_PHONE_WALK_SHOT_DIR set, a picture of the whole phone for a person to look at.
    void shoot(const QString& name) {
        const QString dir = qEnvironmentVariable("ZENPLOT_PHONE_WALK_SHOT_DIR");
        // The name gets a prefix and a suffix: "en-dark-reader" is saved as
        // phone-en-dark-reader.png.
        if (!dir.isEmpty()) app_.grab().save(dir + QStringLiteral("/phone-") + name + QStringLiteral(".png"));
    }
    MobileShellApp& app() { return app_; }

    // Start light in Chinese, then dark in English while running.
    void switchLive() {
        f_.container.read(preferencesStoreProvider)->setThemeMode(ThemeMode::dark);
        // The drawn colours blend over 200 ms: run the blend to its end rather than wait for it.
        for (auto* blend : app_.findChildren<QVariantAnimation*>()) blend->setCurrentTime(blend->duration());
        app_.scope()->setLocalizations(AppLocalizations::en());
        // The walk must learn of the new language together with the shell, or it would go on
        // judging the English screens as Chinese ones.
        walk_.setLanguage(AppLocalizations::en());
        settle();
    }

    // Several widgets can bear the same name, some of them hidden, so the first match is not
    // enough. Null when none is visible.
    QWidget* visible(const QString& key) {
        for (QWidget* w : app_.findChildren<QWidget*>(key))
            if (w->isVisible()) return w;
        return nullptr;
    }
    bool press(const QString& key) {
        auto* b = qobject_cast<QAbstractButton*>(visible(key));
        if (!b) {
            // Noted, and the caller gets false to skip what would have opened; the walk itself
            // goes on.
            walk_.problems << QStringLiteral("no visible button ") + key;
            return false;
        }
        // click() does nothing on a disabled button, yet this function still returns true. The
        // sheet() call that follows then reports the missing sheet.
        b->click();
        settle();
        return true;
    }
    void tap(QWidget* w) {
        // The middle across, but at most 20 pixels down: a row 30 high is hit at 15, a tile 200
        // high at 20, near its top.
        QTest::mouseClick(w, Qt::LeftButton, {}, QPoint(w->width() / 2, std::min(w->height() / 2, 20)));
        // Off whatever opened under the pointer: the walk reads the resting look, not a hover.
        QTest::mouseMove(&app_, QPoint(2, 2));
        settle();
    }
    // Checks the open sheet, then closes it with Escape, which must close it.
    void sheet(const QString& key, const QString& where) {
        auto* d = qobject_cast<QDialog*>(visible(key));
        if (!d) {
            walk_.problems << where + QStringLiteral(": no sheet ") + key;
            return;
        }
        // Looked at before the key is sent, as closing may delete the sheet.
        walk_.check(where);
        // Spaces become hyphens in the file name: "en-dark habit create" gives
        // phone-en-dark-habit-create.png.
        shoot(QString(where).replace(QLatin1Char(' '), QLatin1Char('-')));
        // A dialog may delete itself on closing. The guard turns null then, where d would be left
        // pointing at freed memory.
        QPointer<QDialog> guard(d);
        // The key goes where a real one would, to the focused widget, and the sheet gets it if
        // nothing has the focus.
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : d, Qt::Key_Escape);
        settle();
        if (guard && guard->isVisible()) {
            walk_.problems << where + QStringLiteral(": Escape leaves the sheet open");
            // Closed by force after the problem is noted, so that it does not cover the screens
            // still to come.
            guard->reject();
            settle();
        }
    }

    void everything(const QString& pass) {
        // First each tab as it stands, then the tabs again one after another for what opens from
        // them. The pass name leads each place in the report, as in "zh-light tab today".
        for (const MobileTabSpec& tab : mobileTabs()) {
            press(QStringLiteral("mobile-tab-") + tab.id);
            walk_.check(pass + QStringLiteral(" tab ") + tab.id);
        }
        press(QStringLiteral("mobile-tab-today"));
        // sheet() follows only a press that found its button, so a missing button is one problem
        // in the list and not two. The other sheets are opened the same way.
        if (press(QStringLiteral("mobile-timeline-slot-960")))
            sheet(QStringLiteral("mobile-timeline-create-sheet"), pass + QStringLiteral(" timeline create"));
        // value(0) is null for an empty list, and then this step is left out without a problem
        // being noted.
        if (QWidget* tile = app_.findChildren<QWidget*>(QRegularExpression(QStringLiteral("^mobile-timeline-entry-")))
                                .value(0)) {
            tap(tile);
            sheet(QStringLiteral("mobile-entry-sheet"), pass + QStringLiteral(" entry detail"));
        }
        if (press(QStringLiteral("mobile-habit-manage")))
            sheet(QStringLiteral("mobile-habit-sheet"), pass + QStringLiteral(" habit manager"));

        press(QStringLiteral("mobile-tab-habits"));
        if (press(QStringLiteral("mobile-habits-fab-new")))
            sheet(QStringLiteral("mobile-habit-create-sheet"), pass + QStringLiteral(" habit create"));

        press(QStringLiteral("mobile-tab-learning"));
        if (press(QStringLiteral("mobile-learning-new-material")))
            sheet(QStringLiteral("mobile-learning-material-sheet"), pass + QStringLiteral(" material"));
        // The cards are drawn by one widget and have no child widgets of their own, so the plan is
        // found by its row id and clicked in the middle of its rectangle.
        auto* cards = app_.findChild<MobileCardList*>(QStringLiteral("mobile-learning-cards"));
        QString plan;
        for (std::size_t i = 0; cards && i < cards->rowCount() && plan.isEmpty(); ++i)
            if (cards->idAt(i).startsWith(QStringLiteral("mobile-learning-plan-"))) plan = cards->idAt(i);
        if (!plan.isEmpty()) {
            QTest::mouseClick(cards, Qt::LeftButton, {}, cards->cardRect(plan).center());
            // Takes the pointer off the card, as tap() does.
            QTest::mouseMove(&app_, QPoint(2, 2));
            settle();
            if (auto* sections = qobject_cast<MobileSheet*>(visible(QStringLiteral("mobile-learning-sections-sheet")))) {
                walk_.check(pass + QStringLiteral(" sections"));
                QScrollBar* bar = sections->bodyScroll()->verticalScrollBar();
                // A maximum of 0 means that everything fits, which a hundred sections cannot do on
                // this screen.
                if (bar->maximum() == 0) walk_.problems << pass + QStringLiteral(": the sections do not scroll");
                bar->setValue(bar->maximum());
                settle();
                walk_.check(pass + QStringLiteral(" sections at the end"));
                shoot(pass + QStringLiteral("-sections-end"));
                // Back to the top, so that the first section is in view for the tap below.
                bar->setValue(0);
                settle();
                if (QWidget* row = sections->findChildren<QWidget*>(
                        QRegularExpression(QStringLiteral("^mobile-learning-section-"))).value(0)) {
                    tap(row);
                    // Going back deletes the reader: it is watched, not held.
                    if (QPointer<QWidget> reader = visible(QStringLiteral("mobile-learning-reader"))) {
                        walk_.check(pass + QStringLiteral(" reader"));
                        shoot(pass + QStringLiteral("-reader"));
                        press(QStringLiteral("mobile-learning-reader-back"));
                        // Gone or merely hidden are both fine; a reader still visible is the
                        // problem.
                        if (reader && reader->isVisible()) walk_.problems << pass + QStringLiteral(": the reader stays open");
                    } else {
                        walk_.problems << pass + QStringLiteral(": no reader");
                    }
                }
                // The sheet is expected to be open again after the reader: it is checked once more
                // and then closed with Escape.
                sheet(QStringLiteral("mobile-learning-sections-sheet"), pass + QStringLiteral(" sections"));
            } else {
                walk_.problems << pass + QStringLiteral(": no sections sheet");
            }
        }

        press(QStringLiteral("mobile-tab-todo"));
        if (press(QStringLiteral("mobile-todo-new")))
            sheet(QStringLiteral("mobile-todo-create-sheet"), pass + QStringLiteral(" to-do create"));

        press(QStringLiteral("mobile-tab-sync"));
        if (QWidget* help = visible(QStringLiteral("sync-webdav-help"))) {
            // The dialog waits in its own loop: checked and closed from inside it.
            QTimer::singleShot(0, &app_, [this, pass] {
                walk_.check(pass + QStringLiteral(" webdav help"));
                // Looks among the shell's own children first; the loop after it closes any other
                // dialog window still visible. One left open would keep its loop running, and the
                // click below would not return.
                if (auto* d = qobject_cast<QDialog*>(visible(QStringLiteral("sync-webdav-help-dialog")))) d->reject();
                for (QWidget* top : QApplication::topLevelWidgets())
                    if (auto* d = qobject_cast<QDialog*>(top); d && d->isVisible()) d->reject();
            });
            // Blocks in the dialog's loop, which is why the timer was started before it.
            qobject_cast<QAbstractButton*>(help)->click();
            settle();
        }

        press(QStringLiteral("mobile-tab-more"));
        if (press(QStringLiteral("mobile-recurring-new")))
            sheet(QStringLiteral("mobile-recurring-create-sheet"), pass + QStringLiteral(" recurring create"));
        if (press(QStringLiteral("mobile-more-review-entry")))
            sheet(QStringLiteral("mobile-review-sheet"), pass + QStringLiteral(" review"));
        // These two are full pages and not sheets, so they are left by their back button instead
        // of Escape.
        for (const char* page : {"contacts", "festival"}) {
            if (!press(QStringLiteral("mobile-more-%1-entry").arg(QLatin1String(page)))) continue;
            walk_.check(pass + QStringLiteral(" page ") + QLatin1String(page));
            press(QStringLiteral("mobile-page-back"));
        }
    }

    void expectClean() {
        // Prints the number of problems and one per line, so a failed run can be read without
        // repeating it.
        EXPECT_TRUE(walk_.problems.isEmpty()) << walk_.problems.size() << " problems:\n"
                                              << walk_.problems.join(QLatin1Char('\n')).toStdString();
    }

private:
    // Static, as it runs while the members are still being set up. It hands its argument back to
    // have a value for theme_.
    static bool setTheme(WalkFixture& f, bool dark) {
        f.container.read(preferencesStoreProvider)->setThemeMode(dark ? ThemeMode::dark : ThemeMode::light);
        return dark;
    }
    WalkFixture& f_;
    // Its place matters more than its value: members are set up in the order they are declared, so
    // the theme is stored before app_ is built and the shell starts with it.
    bool theme_;
    MobileShellApp app_;
    // Declared after app_, whose address it takes, and so destroyed before it.
    Walk walk_;
};

struct Look {
    bool english, dark;
};

class MobileWalk : public ::testing::TestWithParam<Look> {};

} // namespace

TEST_P(MobileWalk, EveryScreenFitsThePhoneAndReads) {
    // Declared first and so destroyed last: motion stays reduced for the whole life of the shell.
    ScopedReducedMotion still(true);
    const Look look = GetParam();
    // The fixture is made in the language of the run, so the seeded texts match the screens around
    // them.
    WalkFixture f(look.english ? AppLocalizations::en() : AppLocalizations::zh());
    PhoneRun run(f, look.english, look.dark);
    run.everything(QString::fromLatin1(look.english ? "en" : "zh") + (look.dark ? "-dark" : "-light"));
    run.expectClean();
}

INSTANTIATE_TEST_SUITE_P(LanguagesAndThemes, MobileWalk,
                         ::testing::Values(Look{false, false}, Look{false, true}, Look{true, false}, Look{true, true}),
                         [](const auto& info) {
                             // Gives names such as zhLight and enDark. GoogleTest allows letters,
                             // digits and underscores in them, so the hyphen used in the pass name
                             // would not do.
                             return std::string(info.param.english ? "en" : "zh") + (info.param.dark ? "Dark" : "Light");
                         });

TEST(MobileWalkLive, AfterSwitchingToDarkAndEnglishWhileRunning) {
    ScopedReducedMotion still(true);
    WalkFixture f(AppLocalizations::zh());
    PhoneRun run(f, false, false);
    // One look at the Chinese start, so that a fault already there is not put down to the switch.
    run.walk().check(QStringLiteral("start"));
    run.switchLive();
    // The seeded texts are still Chinese on the English screens; they are in the walk's userData
    // from the start.
    run.everything(QStringLiteral("switched"));
    run.expectClean();
}
