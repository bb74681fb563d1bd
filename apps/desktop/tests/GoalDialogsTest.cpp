/*
 * Drives the goal form, period, split and delete dialogs as a user would, by clicks, keys and
 * picks, and checks the value each one hands back. The form, period and split tests go through a
 * harness that shows a window, opens the dialog over it and settles before the test touches
 * anything. Widgets are found by object name, so renaming one in a dialog breaks the tests here.
 * Where a dialog asks another dialog, ScriptedDialogs supplies answers queued by the test and
 * records what was asked. An empty result() means the dialog was cancelled or not yet accepted,
 * which is different from a cleared period, {0, nullopt}.
 */
#include "apps/desktop/src/foundation/controls/ConfirmDialog.h"
#include "apps/desktop/src/foundation/controls/DialogButton.h"
#include "apps/desktop/src/app/QtDialogs.h"
#include "apps/desktop/src/features/goals/QtGoalLauncher.h"
#include "apps/desktop/src/features/goals/GoalFormDialog.h"
#include "apps/desktop/src/features/goals/GoalPeriodDays.h"
#include "apps/desktop/src/features/goals/GoalPeriodDialog.h"
#include "apps/desktop/src/features/goals/GoalSplitDialog.h"
#include "apps/desktop/src/foundation/controls/GoalStyle.h"
#include "apps/desktop/src/foundation/controls/ChipRow.h"
#include "apps/desktop/src/foundation/controls/ScrimDialog.h"
#include "apps/desktop/tests/ControlsTestSupport.h"
#include "tests/support/LocalZone.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QTimeZone>
#include <QTimer>

#include <gtest/gtest.h>

using namespace zp;
using namespace zp::test;

namespace {

// Passed to the dialogs as today, so no expected date depends on the day the tests run.
const QDate kToday(2026, 12, 26);
// Midnight UTC on 2025-01-01 in milliseconds. Adding n * 86400000 gives the UTC midnight n days
// later, and taking 1 off that gives the last millisecond of the day before.
constexpr std::int64_t kJan1Utc = 1735689600000;

// Finds a descendant by object name and type. A miss records a failure and returns null but does
// not end the test, because ASSERT_TRUE cannot be used in a function that returns a value.
template <class T> T* child(QWidget* root, const QString& key) {
    T* found = root->findChild<T*>(key);
    EXPECT_TRUE(found) << key.toStdString();
    return found;
}

// Looks the target up as a plain QWidget, so one helper serves buttons, chips and custom controls
// alike. The click is delivered before the call returns, so its effects can be checked right after
// it.
void click(QWidget* root, const QString& key) {
    if (auto* w = child<QWidget>(root, key)) QTest::mouseClick(w, Qt::LeftButton);
}

// A missing label gives an empty string, on top of the failure that child() has already recorded.
QString labelOf(QWidget* root, const QString& key) {
    auto* label = child<ShellLabel>(root, key);
    return label ? label->text() : QString();
}

// The title is filled in so that Save works without typing; nullopt for the domain stands for a
// goal with none stored.
GoalRow existingGoal(std::optional<std::string> domain) {
    GoalRow g;
    g.id = "g1";
    g.kind = GoalKind::blueprint;
    g.title = "Be fit";
    g.domain = std::move(domain);
    return g;
}

// The form and the dialogs it asks, shown over a window.
struct FormHarness {
    ControlWindow w;
    ScriptedDialogs dialogs;
    // Declared last so that it is destroyed first, while the window body and the scripted dialogs
    // passed to its constructor still exist.
    std::unique_ptr<GoalFormDialog> form;

    explicit FormHarness(const GoalFormRequest& request, const AppLocalizations& l10n = AppLocalizations::en())
        : w(l10n) {
        // The window has to be on screen before the form opens: isVisible() is false for any
        // widget whose ancestors are hidden, and the tests rely on it.
        w.show();
        form = std::make_unique<GoalFormDialog>(dialogs, w.body, request, kToday);
        form->open();
        settle();
    }
    // Returns nullopt when the form refuses to save, for example because the button is disabled.
    // open() does not block, so the result can be read straight after the click.
    std::optional<GoalFormResult> save() {
        click(form.get(), "goal-blueprint-form-save");
        return form->result();
    }
    // Triggers the menu action directly, without popping the menu up. A key that matches no action
    // does nothing and records no failure, so check the label or the result afterwards.
    void chooseCategory(const QString& key) {
        auto* menu = child<QMenu>(form.get(), "goal-form-category-menu");
        for (QAction* a : menu->actions())
            if (a->objectName() == key) a->trigger();
    }
};

} // namespace

// Save stays disabled while the title is blank or only spaces, yet an accepted title is returned
// untrimmed: "  Run " comes back with its spaces. Fields left alone come back as nullopt, except
// the keywords, which are an empty string.
TEST(GoalFormDialogTest, NewGoalPassesNothingThrough) {
    GoalFormRequest request;
    request.domainKey = "career";
    request.horizon = GoalHorizon::mid;
    FormHarness h(request);
    EXPECT_EQ(child<QLabel>(h.form.get(), "goal-form-dialog-title")->text(), "New goal");
    EXPECT_EQ(labelOf(h.form.get(), "goal-form-category-text"), "Not set");
    EXPECT_EQ(labelOf(h.form.get(), "goal-form-date-range-text"), "No dates set");
    auto* save = child<QWidget>(h.form.get(), "goal-blueprint-form-save");
    EXPECT_FALSE(save->isEnabled());
    QTest::keyClicks(child<QLineEdit>(h.form.get(), "goal-blueprint-form-title"), "   ");
    EXPECT_FALSE(save->isEnabled());
    // A disabled button ignores the click, so there is no result and the form stays open for the
    // second attempt below.
    EXPECT_FALSE(h.save());
    child<QLineEdit>(h.form.get(), "goal-blueprint-form-title")->setText("  Run ");
    EXPECT_TRUE(save->isEnabled());
    const auto r = h.save();
    ASSERT_TRUE(r);
    EXPECT_EQ(r->title, "  Run ");
    EXPECT_EQ(r->keywords, "");
    EXPECT_EQ(r->dueDate, std::nullopt);
    EXPECT_EQ(r->domain, "career");
    EXPECT_EQ(r->horizon, GoalHorizon::mid);
    EXPECT_EQ(r->category, std::nullopt);
    EXPECT_EQ(r->periodStart, std::nullopt);
    EXPECT_EQ(r->periodEnd, std::nullopt);
}

// One stored string feeds two fields. "career" is a domain alone, "wealth" is both a domain and a
// category, and a "custom:" value is a category with no domain.
TEST(GoalFormDialogTest, StoredDomainOpensAsDomainAndCategory) {
    struct Case {
        std::optional<std::string> stored;
        QString domain, choice, customName, categoryText;
        std::optional<QString> category;
    };
    // Spaces are trimmed around the whole value and after the prefix: " custom:  Reading " shows
    // as "Reading" and is saved as "custom:Reading". A custom value with nothing but spaces after
    // the prefix counts as no category.
    const std::vector<Case> cases{
        {"career", "career", "", "", "Not set", std::nullopt},
        {"wealth", "wealth", "wealth", "", "Financial", QString("wealth")},
        {"custom:Reading", "", "custom", "Reading", "Reading", QString("custom:Reading")},
        {" custom:  Reading ", "", "custom", "Reading", "Reading", QString("custom:Reading")},
        {"custom:   ", "", "", "", "Not set", std::nullopt},
        {std::nullopt, "", "", "", "Not set", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored.value_or("<none>"));
        GoalFormRequest request;
        request.existing = existingGoal(c.stored);
        FormHarness h(request);
        EXPECT_EQ(child<QLabel>(h.form.get(), "goal-form-dialog-title")->text(), "Edit goal");
        EXPECT_EQ(h.form->domain(), c.domain);
        EXPECT_EQ(h.form->categoryChoice(), c.choice);
        EXPECT_EQ(labelOf(h.form.get(), "goal-form-category-text"), c.categoryText);
        auto* custom = child<QLineEdit>(h.form.get(), "goal-form-category-custom-input");
        EXPECT_EQ(custom->text(), c.customName);
        // The name field is shown for the custom choice alone; for the others it exists but is
        // hidden.
        EXPECT_EQ(custom->isVisible(), c.choice == "custom");
        EXPECT_EQ(child<QComboBox>(h.form.get(), "goal-blueprint-form-domain")->currentData().toString(), c.domain);
        // Saving without touching anything shows that opening and saving a goal keeps its meaning,
        // even where the spelling is tidied.
        const auto r = h.save();
        ASSERT_TRUE(r);
        EXPECT_EQ(r->domain, c.domain);
        EXPECT_EQ(r->category, c.category);
    }
}

TEST(GoalFormDialogTest, ExistingGoalKeepsKeywordsDueAndItsPeriod) {
    GoalRow g = existingGoal("health");
    g.keywords = "fit, strong";
    g.dueDate = 1741305600000;
    g.note = "slowly";
    g.horizon = GoalHorizon::short_;
    // Midnight in the zone of the machine running the test, so the label reads 2025-03-07 wherever
    // it runs. No end is set, and the label shows a dash for it.
    g.periodStart = QDateTime(QDate(2025, 3, 7), QTime(0, 0)).toMSecsSinceEpoch();
    // The request's horizon differs from the goal's on purpose: the stored short_ must win over
    // long_.
    FormHarness h({.existing = g, .horizon = GoalHorizon::long_});
    EXPECT_EQ(labelOf(h.form.get(), "goal-form-date-range-text"), "2025-03-07 → —");
    const auto r = h.save();
    ASSERT_TRUE(r);
    EXPECT_EQ(r->title, "Be fit");
    EXPECT_EQ(r->note, "slowly");
    EXPECT_EQ(r->keywords, "fit, strong");
    EXPECT_EQ(r->dueDate, 1741305600000);
    EXPECT_EQ(r->horizon, GoalHorizon::short_);
    ASSERT_TRUE(r->periodStart);
    EXPECT_EQ(r->periodStart->toMSecsSinceEpoch(), g.periodStart);
    EXPECT_EQ(r->periodEnd, std::nullopt);
}

TEST(GoalFormDialogTest, ChoicesReachTheResult) {
    FormHarness h({}, AppLocalizations::zh());
    child<QLineEdit>(h.form.get(), "goal-blueprint-form-title")->setText("读书");
    h.chooseCategory("goal-form-category-custom");
    // Until a name is typed, the label shows the general text for a custom category.
    EXPECT_EQ(labelOf(h.form.get(), "goal-form-category-text"), "自定义类别");
    auto* custom = child<QLineEdit>(h.form.get(), "goal-form-category-custom-input");
    EXPECT_TRUE(custom->isVisible());
    // A blank custom name is no category.
    custom->setText("   ");
    {
        FormHarness blank({});
        child<QLineEdit>(blank.form.get(), "goal-blueprint-form-title")->setText("x");
        blank.chooseCategory("goal-form-category-custom");
        // Checked on a form of its own, because h is still needed open for the named category
        // below.
        EXPECT_EQ(blank.save()->category, std::nullopt);
    }
    custom->setText("  阅读 ");
    EXPECT_EQ(labelOf(h.form.get(), "goal-form-category-text"), "阅读");
    auto* domain = child<QComboBox>(h.form.get(), "goal-blueprint-form-domain");
    // Six domains plus the unset entry at index 0.
    ASSERT_EQ(domain->count(), 7);
    EXPECT_EQ(domain->itemText(0), "未设置");
    // Qt sends activated for a user's choice and not for setCurrentIndex, so the signal is emitted
    // by hand. Looking the index up by its data keeps the test independent of the translated item
    // text.
    Q_EMIT domain->activated(domain->findData("family"));
    auto* horizon = child<QComboBox>(h.form.get(), "goal-blueprint-form-horizon");
    ASSERT_EQ(horizon->count(), 5);
    EXPECT_EQ(horizon->itemText(4), "近期（1 年）");
    Q_EMIT horizon->activated(4);
    const auto r = h.save();
    ASSERT_TRUE(r);
    EXPECT_EQ(r->category, QString("custom:阅读"));
    EXPECT_EQ(r->domain, "family");
    EXPECT_EQ(r->horizon, GoalHorizon::near_);
}

TEST(GoalFormDialogTest, PeriodComesFromThePeriodDialog) {
    // Shanghai is eight hours ahead of UTC, so the last millisecond of 2025 in UTC is already
    // 07:59:59.999 on 2026-01-01 there. Reading the bounds as local days would show the wrong end
    // date.
    ShanghaiTime shanghai;
    // A new yearly goal gets the year's UTC bounds and shows them as UTC days.
    GoalFormRequest request;
    // toLocalTime() keeps the instant and changes how it is expressed. The form has to go by
    // newGoalZone and hand UTC times back, as the timeSpec check below confirms.
    request.initialPeriodStart = QDateTime::fromMSecsSinceEpoch(kJan1Utc).toLocalTime();
    request.initialPeriodEnd = QDateTime::fromMSecsSinceEpoch(1767225599999).toLocalTime();
    request.newGoalZone = GoalDayZone::utc;
    FormHarness h(request);
    EXPECT_EQ(labelOf(h.form.get(), "goal-form-date-range-text"), "2025-01-01 → 2025-12-31");
    child<QLineEdit>(h.form.get(), "goal-blueprint-form-title")->setText("Year");
    {
        // Saves the initial period untouched on a second form, so that h stays open for the period
        // dialog steps.
        FormHarness same(request);
        child<QLineEdit>(same.form.get(), "goal-blueprint-form-title")->setText("Year");
        const auto r = same.save();
        ASSERT_TRUE(r && r->periodStart && r->periodEnd);
        EXPECT_EQ(r->periodStart->toMSecsSinceEpoch(), kJan1Utc);
        EXPECT_EQ(r->periodEnd->toMSecsSinceEpoch(), 1767225599999);
        EXPECT_EQ(r->periodStart->timeSpec(), Qt::UTC);
    }

    // Cancelling the period dialog keeps the dates; clearing them leaves none.
    h.dialogs.goalPeriods = {std::nullopt, GoalPeriodResult{0, std::nullopt}};
    click(h.form.get(), "goal-form-date-range");
    // The request carries the exact milliseconds and the zone, not the days shown in the label.
    ASSERT_EQ(h.dialogs.goalPeriodRequests.size(), 1u);
    EXPECT_EQ(h.dialogs.goalPeriodRequests[0].startMillis, kJan1Utc);
    EXPECT_EQ(h.dialogs.goalPeriodRequests[0].endMillis, 1767225599999);
    EXPECT_EQ(h.dialogs.goalPeriodRequests[0].zone, GoalDayZone::utc);
    EXPECT_EQ(labelOf(h.form.get(), "goal-form-date-range-text"), "2025-01-01 → 2025-12-31");
    // The second click takes the second queued answer, where a start of 0 means no start.
    click(h.form.get(), "goal-form-date-range");
    EXPECT_EQ(labelOf(h.form.get(), "goal-form-date-range-text"), "No dates set");
    const auto r = h.save();
    ASSERT_TRUE(r);
    EXPECT_EQ(r->periodStart, std::nullopt);
    EXPECT_EQ(r->periodEnd, std::nullopt);
}

TEST(GoalFormDialogTest, EscapeAndCancelGiveNothing) {
    // Both ways out are tried with a title filled in, so the missing result comes from cancelling
    // and not from a blank form.
    for (bool escape : {true, false}) {
        FormHarness h({});
        child<QLineEdit>(h.form.get(), "goal-blueprint-form-title")->setText("x");
        if (escape) QTest::keyClick(h.form.get(), Qt::Key_Escape);
        else click(h.form.get(), "goal-blueprint-form-cancel");
        EXPECT_EQ(h.form->result(), std::nullopt);
        // Qualified because the form's own result() hides the accepted-or-rejected code of
        // QDialog.
        EXPECT_EQ(h.form->QDialog::result(), QDialog::Rejected);
    }
    // The compact editor folds the note away and focuses the title of a new goal.
    FormHarness compact({.compact = true});
    EXPECT_FALSE(child<QWidget>(compact.form.get(), "goal-blueprint-form-note")->isVisible());
    EXPECT_TRUE(child<QWidget>(compact.form.get(), "goal-blueprint-form-title")->hasFocus());
    click(compact.form.get(), "goal-blueprint-form-more");
    EXPECT_TRUE(child<QWidget>(compact.form.get(), "goal-blueprint-form-note")->isVisible());
}

namespace {

// Opens the period dialog with a start, where 0 means none, an optional end, and the zone in which
// days are counted. Date pickers are answered from dialogs.dates, one entry for each picker
// opened, with nullopt for a cancelled one.
struct PeriodHarness {
    ControlWindow w{AppLocalizations::en()};
    ScriptedDialogs dialogs;
    std::unique_ptr<GoalPeriodDialog> dialog;

    PeriodHarness(std::int64_t start, std::optional<std::int64_t> end, GoalDayZone zone) {
        w.show();
        dialog = std::make_unique<GoalPeriodDialog>(dialogs, w.body, start, end, zone, kToday);
        dialog->open();
        settle();
    }
    QString startText() { return child<QPushButton>(dialog.get(), "goal-period-start")->text(); }
    QString endText() { return child<QPushButton>(dialog.get(), "goal-period-end")->text(); }
    // Clicks a button and returns what the dialog then holds: nullopt after a cancel, a period
    // after OK or Clear.
    std::optional<GoalPeriodResult> press(const QString& key) {
        click(dialog.get(), key);
        return dialog->result();
    }
};

} // namespace

// With no dates set, OK and Clear give the same answer, {0, nullopt}. Cancel and Escape give no
// answer at all, which lets the caller keep the old dates.
TEST(GoalPeriodDialogTest, NoDatesOkIsClear) {
    for (const char* key : {"goal-period-confirm", "goal-period-clear"}) {
        PeriodHarness h(0, std::nullopt, GoalDayZone::utc);
        EXPECT_EQ(h.startText(), "—");
        EXPECT_EQ(h.endText(), "—");
        EXPECT_EQ(h.press(key), (GoalPeriodResult{0, std::nullopt}));
    }
    // The end is one second after the start, so both fall on the same day; Clear must drop the two
    // of them.
    PeriodHarness cleared(kJan1Utc, kJan1Utc + 1000, GoalDayZone::utc);
    EXPECT_EQ(cleared.startText(), "2025-01-01");
    EXPECT_EQ(cleared.press("goal-period-clear"), (GoalPeriodResult{0, std::nullopt}));
    for (bool escape : {true, false}) {
        PeriodHarness h(kJan1Utc, std::nullopt, GoalDayZone::utc);
        if (escape) QTest::keyClick(h.dialog.get(), Qt::Key_Escape);
        else click(h.dialog.get(), "goal-period-cancel");
        EXPECT_EQ(h.dialog->result(), std::nullopt);
    }
}

// One zone is ahead of UTC and the other behind it, so a day shifted in either direction would
// show up.
TEST(GoalPeriodDialogTest, PickedDaysInBothZones) {
    for (const char* zone : {"Asia/Shanghai", "America/Los_Angeles"}) {
        SCOPED_TRACE(zone);
        LocalZone tz(zone);
        PeriodHarness utc(0, std::nullopt, GoalDayZone::utc);
        utc.dialogs.dates = {QDate(2025, 1, 1), QDate(2025, 1, 31)};
        click(utc.dialog.get(), "goal-period-start");
        // The end picker opens on today as well, even though 2025-01-01 has been picked as the
        // start by then.
        click(utc.dialog.get(), "goal-period-end");
        // No start opens the picker on today.
        EXPECT_EQ(utc.dialogs.calendarDateRequests, (std::vector<QDate>{kToday, kToday}));
        EXPECT_EQ(utc.startText(), "2025-01-01");
        // A UTC end is the last millisecond of the picked day: January 1 plus 31 days minus 1 ms
        // is 2025-01-31 23:59:59.999.
        EXPECT_EQ(utc.press("goal-period-confirm"), (GoalPeriodResult{kJan1Utc, kJan1Utc + 31LL * 86400000 - 1}));

        PeriodHarness local(0, std::nullopt, GoalDayZone::local);
        local.dialogs.dates = {QDate(2025, 1, 1)};
        // In the local zone the picked day becomes that zone's own midnight, so the expected value
        // differs between the two passes.
        click(local.dialog.get(), "goal-period-start");
        EXPECT_EQ(local.press("goal-period-confirm"),
                  (GoalPeriodResult{QDate(2025, 1, 1).startOfDay().toMSecsSinceEpoch(), std::nullopt}));
    }
}

// An end before the start is accepted and shown as picked, then raised when OK is pressed. How far
// depends on the zone: a UTC end covers the whole start day, while a local end becomes equal to
// the start.
TEST(GoalPeriodDialogTest, EndBeforeStartAndEndWithoutStart) {
    ShanghaiTime shanghai;
    PeriodHarness utc(kJan1Utc + 10 * 86400000LL, std::nullopt, GoalDayZone::utc);
    utc.dialogs.dates = {QDate(2025, 1, 3)};
    click(utc.dialog.get(), "goal-period-end");
    EXPECT_EQ(utc.endText(), "2025-01-03");
    // The start is January 11 and the picked end January 3. The result ends at January 1 plus 11
    // days minus 1 ms, the last millisecond of January 11.
    EXPECT_EQ(utc.press("goal-period-confirm"),
              (GoalPeriodResult{kJan1Utc + 10 * 86400000LL, kJan1Utc + 11 * 86400000LL - 1}));

    const std::int64_t localStart = QDate(2025, 1, 11).startOfDay().toMSecsSinceEpoch();
    PeriodHarness local(localStart, std::nullopt, GoalDayZone::local);
    local.dialogs.dates = {QDate(2025, 1, 3)};
    click(local.dialog.get(), "goal-period-end");
    EXPECT_EQ(local.press("goal-period-confirm"), (GoalPeriodResult{localStart, localStart}));

    PeriodHarness endOnly(0, std::nullopt, GoalDayZone::utc);
    endOnly.dialogs.dates = {QDate(2025, 1, 3), std::nullopt};
    click(endOnly.dialog.get(), "goal-period-end");
    click(endOnly.dialog.get(), "goal-period-start"); // cancelled picker: nothing changes
    EXPECT_EQ(endOnly.startText(), "—");
    // An end without a start is allowed: the start stays 0 and the end is the last millisecond of
    // January 3.
    EXPECT_EQ(endOnly.press("goal-period-confirm"), (GoalPeriodResult{0, kJan1Utc + 3 * 86400000LL - 1}));

    // A start outside the picker's range opens it clamped.
    PeriodHarness early(QDate(1990, 6, 1).startOfDay(Qt::UTC).toMSecsSinceEpoch(), std::nullopt,
                        GoalDayZone::utc);
    early.dialogs.dates = {std::nullopt};
    click(early.dialog.get(), "goal-period-start");
    // The date offered to the picker is recorded even though the picker is cancelled.
    EXPECT_EQ(early.dialogs.calendarDateRequests, std::vector<QDate>{QDate(2000, 1, 1)});
}

namespace {

// Needs no ScriptedDialogs, since the split dialog's constructor takes none.
struct SplitHarness {
    ControlWindow w;
    std::unique_ptr<GoalSplitDialog> dialog;
    SplitHarness(GoalHorizon horizon, const AppLocalizations& l10n = AppLocalizations::en()) : w(l10n) {
        w.show();
        dialog = std::make_unique<GoalSplitDialog>(w.body, horizon, "Become a writer");
        dialog->open();
        settle();
    }
    // Takes the id of a row, not its position; the two differ once a row has been removed.
    QLineEdit* row(int id) { return child<QLineEdit>(dialog.get(), "goal-split-title-" + QString::number(id)); }
};

} // namespace

// OK with every row blank shows the error and keeps the dialog open without a result. Otherwise
// blank rows are skipped and the rest are trimmed, so "  A ", "" and "B" give {"A", "B"}.
TEST(GoalSplitDialogTest, BlankRowsAreRefusedAndSkipped) {
    SplitHarness h(GoalHorizon::mid);
    auto* error = child<QWidget>(h.dialog.get(), "goal-split-error");
    EXPECT_FALSE(error->isVisible());
    click(h.dialog.get(), "goal-split-confirm");
    EXPECT_TRUE(error->isVisible());
    EXPECT_EQ(labelOf(h.dialog.get(), "goal-split-error"), "Fill in at least one row");
    EXPECT_EQ(h.dialog->result(), std::nullopt);
    EXPECT_TRUE(h.dialog->isVisible());
    // Any edit hides the error, even a single space that would still be refused.
    QTest::keyClicks(h.row(1), " ");
    EXPECT_FALSE(error->isVisible());

    h.row(0)->setText("  A ");
    h.row(1)->setText("");
    h.row(2)->setText("B");
    EXPECT_FALSE(h.dialog->showsTargetSelector());
    // Uses findChild directly because the button is expected to be absent, which child() would
    // record as a failure.
    EXPECT_EQ(h.dialog->findChild<QWidget*>("goal-split-kind-yearly"), nullptr);
    click(h.dialog.get(), "goal-split-confirm");
    EXPECT_EQ(h.dialog->result(), (GoalSplitResult{{"A", "B"}, GoalSplitTarget::blueprint}));

    SplitHarness zh(GoalHorizon::ultimate, AppLocalizations::zh());
    click(zh.dialog.get(), "goal-split-confirm");
    EXPECT_EQ(labelOf(zh.dialog.get(), "goal-split-error"), "至少填写一行子目标");
}

TEST(GoalSplitDialogTest, NearHorizonsChooseWhatThePiecesBecome) {
    struct Case {
        GoalHorizon horizon;
        std::vector<QString> taps;
        GoalSplitTarget want;
    };
    const std::vector<Case> cases{
        {GoalHorizon::short_, {}, GoalSplitTarget::yearly},
        {GoalHorizon::near_, {"goal-split-kind-todo"}, GoalSplitTarget::todo},
        {GoalHorizon::near_, {"goal-split-kind-todo", "goal-split-kind-todo"}, GoalSplitTarget::todo},
        {GoalHorizon::short_, {"goal-split-kind-todo", "goal-split-kind-yearly", "goal-split-kind-yearly"},
         GoalSplitTarget::yearly},
        {GoalHorizon::long_, {}, GoalSplitTarget::blueprint},
    };
    for (const Case& c : cases) {
        SplitHarness h(c.horizon);
        for (const QString& tap : c.taps) click(h.dialog.get(), tap);
        // Chips are looked up only for cases that tap them, since child() would record a failure
        // for a horizon without the selector.
        if (!c.taps.empty()) {
            auto* todo = child<ChipButton>(h.dialog.get(), "goal-split-kind-todo");
            auto* yearly = child<ChipButton>(h.dialog.get(), "goal-split-kind-yearly");
            EXPECT_EQ(todo->isSelected(), c.want == GoalSplitTarget::todo);
            EXPECT_EQ(yearly->isSelected(), c.want == GoalSplitTarget::yearly);
        }
        h.row(0)->setText("piece");
        click(h.dialog.get(), "goal-split-confirm");
        ASSERT_TRUE(h.dialog->result());
        EXPECT_EQ(h.dialog->result()->target, c.want);
    }
}

// Row ids are handed out in rising order and not reused: removing 1 from {0, 1, 2} and adding a
// row gives {0, 2, 3}. Widget names are built from the ids, so they stay valid for the remaining
// rows.
TEST(GoalSplitDialogTest, RowsKeepTheirIds) {
    SplitHarness h(GoalHorizon::mid);
    EXPECT_EQ(h.dialog->rowIds(), (std::vector<int>{0, 1, 2}));
    click(h.dialog.get(), "goal-split-remove-1");
    settle();
    EXPECT_EQ(h.dialog->findChild<QWidget*>("goal-split-title-1"), nullptr);
    click(h.dialog.get(), "goal-split-add-row");
    EXPECT_EQ(h.dialog->rowIds(), (std::vector<int>{0, 2, 3}));
    EXPECT_TRUE(h.dialog->findChild<QLineEdit*>("goal-split-title-3"));

    h.dialog->removeRow(0);
    h.dialog->removeRow(3);
    h.dialog->removeRow(42); // unknown: nothing
    settle();
    EXPECT_EQ(h.dialog->rowIds(), std::vector<int>{2});
    // With one row left its remove button is hidden, and removeRow() refuses as well, so there is
    // always a row to type in.
    EXPECT_FALSE(child<QWidget>(h.dialog.get(), "goal-split-remove-2")->isVisible());
    h.dialog->removeRow(2); // the last row stays
    EXPECT_EQ(h.dialog->rowIds(), std::vector<int>{2});
    click(h.dialog.get(), "goal-split-add-row");
    settle();
    EXPECT_TRUE(child<QWidget>(h.dialog.get(), "goal-split-remove-2")->isVisible());
    // The new row gets id 4 although 3 was removed earlier, and with two rows both remove buttons
    // are back.
    EXPECT_TRUE(child<QWidget>(h.dialog.get(), "goal-split-remove-4")->isVisible());
}

TEST(GoalDeleteConfirmTest, OnlyDeleteSaysYes) {
    for (const AppLocalizations* l10n : {&AppLocalizations::en(), &AppLocalizations::zh()}) {
        ControlWindow w(*l10n);
        w.show();
        QtGoalLauncher dialogs(*new ProviderContainer(&w.window));
        // Ways to answer, in order: a click near the corner, outside the dialog's buttons, then
        // Escape, Cancel and Delete. The expected answers below follow this order.
        const std::function<void(ConfirmDialog*)> ways[] = {
            [](ConfirmDialog* d) { QTest::mouseClick(d, Qt::LeftButton, {}, QPoint(2, 2)); },
            [](ConfirmDialog* d) { QTest::keyClick(d, Qt::Key_Escape); },
            [](ConfirmDialog* d) { QTest::mouseClick(d->findChild<QWidget*>("goal-blueprint-delete-cancel"), Qt::LeftButton); },
            [](ConfirmDialog* d) { QTest::mouseClick(d->findChild<QWidget*>("goal-blueprint-delete-confirm"), Qt::LeftButton); },
        };
        std::vector<bool> answers;
        QStringList titles;
        for (const auto& way : ways) {
            // confirmDeleteGoal() does not return until the dialog is answered, so the answer has
            // to be queued first. The zero timer fires inside the event loop that runs while the
            // dialog waits; set after the call, it would come too late.
            QTimer::singleShot(0, [&] {
                // The launcher creates the dialog itself, so the test reaches it as the active
                // scrim dialog.
                auto* d = qobject_cast<ConfirmDialog*>(ScrimDialog::active());
                ASSERT_TRUE(d);
                titles << d->windowTitle();
                way(d);
            });
            answers.push_back(dialogs.confirmDeleteGoal(w.body));
        }
        EXPECT_EQ(answers, (std::vector<bool>{false, false, false, true}));
        EXPECT_EQ(titles.value(0), l10n->pick("删除目标", "Delete goal"));
        const ConfirmRequest r = goalDeleteConfirmRequest(*l10n);
        EXPECT_EQ(r.message, "");
        EXPECT_EQ(r.confirmLabel, l10n->pick("删除", "Delete"));
    }
}

// In a window 420 high, the scrolling part of each dialog may take at most 420 - 220 = 200, so
// that the rest of the dialog still fits.
TEST(GoalDialogsLayoutTest, TallContentScrollsInsideASmallWindow) {
    ControlWindow w(AppLocalizations::en(), false, {900, 420});
    w.show();
    ScriptedDialogs dialogs;
    GoalFormDialog form(dialogs, w.body, {}, kToday);
    form.open();
    settle();
    GoalSplitDialog split(w.body, GoalHorizon::near_, "Parent");
    split.open();
    // Eight more rows than the dialog opens with make its content taller than the space allowed.
    for (int i = 0; i < 8; ++i) split.addRow();
    settle();
    for (QDialog* dialog : {static_cast<QDialog*>(&form), static_cast<QDialog*>(&split)}) {
        auto* body = dialog->findChild<GoalScrollBody*>();
        ASSERT_TRUE(body);
        EXPECT_LE(body->height(), 420 - 220);
        // A maximum above 0 means the content overflows and can be scrolled; at 0 it would all fit
        // and the limit would not be tested.
        EXPECT_GT(body->verticalScrollBar()->maximum(), 0);
        // The actions stay outside the scrolling part.
        auto* actions = dialog->findChild<QWidget*>(dialog == &form ? "goal-blueprint-form-save" : "goal-split-confirm");
        EXPECT_FALSE(body->isAncestorOf(actions));
    }
}
