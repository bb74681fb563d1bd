/*
 * Sends keys and clicks to the date picker, then reads its state, its widgets and the answer it
 * closes with. Most tests use a fixture that opens the dialog without blocking, so input can be
 * sent step by step; the last one runs the blocking call and answers it from a timer. The state
 * has a shown month, a selected date and a highlighted quick choice, which move separately: paging
 * changes the month but not the date, and a quick choice changes the date but not the month. Arrow
 * keys bring the two together again by clamping the date to the shown month.
 */
#include "apps/desktop/src/state/controls/DatePickerSheet.h"
#include "apps/desktop/src/app/QtDialogs.h"
#include "apps/desktop/src/foundation/controls/ScrimDialog.h"
#include "apps/desktop/tests/ControlsTestSupport.h"

#include <QApplication>
#include <QLabel>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

using namespace zp;
using namespace zp::test;

namespace {

struct PickerFixture {
    TodayFixture today;
    ControlWindow w;
    DatePickerDialog* dialog;

    // The default clock is Sunday 31 March 2024, so tomorrow falls in another month and the week
    // choice falls on today itself.
    explicit PickerFixture(const QString& initial, bool allowNoDeadline = false,
                           std::int64_t now = localMillis(2024, 3, 31, 10, 0),
                           const AppLocalizations& l10n = AppLocalizations::zh())
        : today(now), w(l10n) {
        w.show();
        dialog = new DatePickerDialog(today.container, w.body, initial, allowNoDeadline);
        dialog->open();
        settle();
    }
    // A destructor body runs before the members are destroyed, so the dialog goes while the window
    // and the container it was built with still exist.
    ~PickerFixture() { delete dialog; }
    DatePickerSheet* sheet() const { return dialog->sheet(); }
    const DatePickerState& state() const { return sheet()->state(); }
    // The event is built by hand so that a test can set the auto-repeat flag. It goes straight to
    // the grid, whichever widget has the focus, and is handled before the call returns.
    void key(Qt::Key k, bool autoRepeat = false, Qt::KeyboardModifiers mods = {}) {
        QKeyEvent press(QEvent::KeyPress, k, mods, QString(), autoRepeat);
        QApplication::sendEvent(sheet()->grid(), &press);
    }
    void tapQuick(const QString& value) {
        auto* chip = sheet()->findChild<QWidget*>("chip-" + value);
        // ASSERT returns from this helper only; the calling test carries on after it.
        ASSERT_TRUE(chip) << value.toStdString();
        QTest::mouseClick(chip, Qt::LeftButton);
    }
};

} // namespace

TEST(DatePickerTest, ArrowsStayInTheShownMonth) {
    struct Case {
        const char* start;
        std::vector<Qt::Key> keys;
        const char* selected;
    };
    // A step that would leave the month stops at its edge: Up from 3 March would be 25 February
    // and gives the 1st, Down from the 27th would be 3 April and gives the 31st. Inside the month
    // the steps add up: 10 + 7 + 1 = 18. February ends on the 29th in 2024 and on the 28th in
    // 2023.
    const Case cases[] = {
        {"2024-03-31", {Qt::Key_Right}, "2024-03-31"},
        {"2024-03-03", {Qt::Key_Up}, "2024-03-01"},
        {"2024-03-03", {Qt::Key_Left, Qt::Key_Left, Qt::Key_Left}, "2024-03-01"},
        {"2024-03-27", {Qt::Key_Down}, "2024-03-31"},
        {"2024-03-10", {Qt::Key_Down, Qt::Key_Right}, "2024-03-18"},
        {"2024-02-28", {Qt::Key_Right}, "2024-02-29"},
        {"2024-02-28", {Qt::Key_Right, Qt::Key_Right}, "2024-02-29"},
        {"2023-02-28", {Qt::Key_Right}, "2023-02-28"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.start);
        PickerFixture f(c.start);
        for (Qt::Key k : c.keys) f.key(k);
        EXPECT_EQ(f.state().selected(), c.selected);
        ASSERT_TRUE(f.sheet()->cell(c.selected));
        EXPECT_TRUE(f.sheet()->cell(c.selected)->isSelected());
    }
}

TEST(DatePickerTest, HeldArrowMovesOnceHeldPageDownKeepsPaging) {
    PickerFixture f("2024-03-10");
    EXPECT_TRUE(f.sheet()->grid()->hasFocus());
    f.key(Qt::Key_Right);
    // Repeats of a held arrow are ignored: one press and two repeats move from the 10th to the
    // 11th, not to the 13th.
    f.key(Qt::Key_Right, true);
    f.key(Qt::Key_Right, true);
    EXPECT_EQ(f.state().selected(), "2024-03-11");
    f.key(Qt::Key_PageDown);
    // Repeats do count for paging: one press and two repeats go three months on, from March to
    // June.
    f.key(Qt::Key_PageDown, true);
    f.key(Qt::Key_PageDown, true);
    EXPECT_EQ(f.state().month(), "2024-06");
    // Paging leaves the selection; the next arrow pulls it into the shown month.
    EXPECT_EQ(f.state().selected(), "2024-03-11");
    // One day after 11 March is still before June, so the date is clamped to the first day shown.
    f.key(Qt::Key_Right);
    EXPECT_EQ(f.state().selected(), "2024-06-01");
    f.key(Qt::Key_PageUp);
    f.key(Qt::Key_PageUp, true);
    f.key(Qt::Key_PageUp, true);
    f.key(Qt::Key_PageUp, true);
    // Four pages up lead from June to February. The day before 1 June lies after that month, so
    // this time the clamp gives its last day, the 29th.
    f.key(Qt::Key_Left);
    EXPECT_EQ(f.state().selected(), "2024-02-29");
    // 0 is also QDialog::Rejected, so this shows that no key so far has accepted the dialog.
    EXPECT_EQ(f.dialog->result(), 0);
    // A held Enter closes once, with the date.
    f.key(Qt::Key_Enter, false, Qt::KeypadModifier);
    // The keypad's Enter arrives as Key_Enter with KeypadModifier, and that modifier must not stop
    // it from accepting. The main Return key is covered by the quick choices test.
    EXPECT_EQ(f.dialog->result(), QDialog::Accepted);
    EXPECT_EQ(f.dialog->pick(), DatePick::of("2024-02-29"));
}

TEST(DatePickerTest, MonthShiftRollsOverYearEnds) {
    EXPECT_EQ(DatePickerState::shiftedMonth("2024-12", 1), "2025-01");
    EXPECT_EQ(DatePickerState::shiftedMonth("2025-01", -1), "2024-12");
    // Twelve months back is March 2023, three more is December 2022, so the shift may cross more
    // than one year end.
    EXPECT_EQ(DatePickerState::shiftedMonth("2024-03", -15), "2022-12");
    EXPECT_EQ(DatePickerState::monthLastDay("2024-02"), "2024-02-29");
    // 2100 divides by 100 but not by 400, so it is not a leap year.
    EXPECT_EQ(DatePickerState::monthLastDay("2100-02"), "2100-02-28");
    PickerFixture f("2024-12-15");
    QTest::mouseClick(f.sheet()->findChild<QWidget*>("date-picker-next-month"), Qt::LeftButton);
    EXPECT_EQ(f.state().month(), "2025-01");
    EXPECT_EQ(f.state().selected(), "2024-12-15");
    EXPECT_EQ(f.sheet()->findChild<QLabel*>("date-picker-month")->text(), "2025-01");
    QTest::mouseClick(f.sheet()->findChild<QWidget*>("date-picker-prev-month"), Qt::LeftButton);
    EXPECT_EQ(f.state().month(), "2024-12");
}

TEST(DatePickerTest, QuickChoicesCountFromToday) {
    struct Case {
        std::int64_t now;
        const char* quick;
        const char* selected;
    };
    // The week choice is the Sunday that ends the current week: Wednesday 27 March gives the 31st,
    // and a Sunday gives itself. Counting back from 1 March 2024 passes the leap day, so yesterday
    // is the 29th and the day before it the 28th.
    const Case cases[] = {
        {localMillis(2024, 3, 31, 10, 0), "tomorrow", "2024-04-01"},
        {localMillis(2024, 3, 31, 10, 0), "week", "2024-03-31"}, // a Sunday: itself
        {localMillis(2024, 3, 27, 10, 0), "week", "2024-03-31"},
        {localMillis(2024, 3, 1, 10, 0), "before", "2024-02-28"},
        {localMillis(2024, 3, 1, 10, 0), "yesterday", "2024-02-29"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.quick);
        // The initial date equals none of the expected ones, so a chip that did nothing, or that
        // counted from the selection instead of today, would fail.
        PickerFixture f("2024-03-15", false, c.now);
        f.tapQuick(c.quick);
        EXPECT_EQ(f.state().selected(), c.selected);
        EXPECT_EQ(f.state().quick(), c.quick);
        // The grid stays on the month it showed.
        EXPECT_EQ(f.state().month(), "2024-03");
        EXPECT_TRUE(f.sheet()->findChild<ChipButton*>(QString("chip-") + c.quick)->isSelected());
    }
    // Enter closes with the quick choice's date even outside the shown month; a day click
    // clears the highlight.
    PickerFixture f("2024-03-15");
    f.tapQuick("tomorrow");
    QTest::mouseClick(f.sheet()->cell("2024-03-20"), Qt::LeftButton);
    EXPECT_EQ(f.state().quick(), "");
    f.tapQuick("tomorrow");
    f.sheet()->grid()->setFocus();
    f.key(Qt::Key_Return);
    EXPECT_EQ(f.dialog->pick(), DatePick::of("2024-04-01"));
}

TEST(DatePickerTest, NoDeadlineSurvivesAMonthChangeAndIsWhatOkAnswers) {
    PickerFixture f("2024-03-15", true);
    f.tapQuick("none");
    QTest::mouseClick(f.sheet()->findChild<QWidget*>("date-picker-next-month"), Qt::LeftButton);
    // Having no deadline does not depend on the month shown, so this highlight stays where the
    // others are cleared.
    EXPECT_TRUE(f.sheet()->findChild<ChipButton*>("chip-none")->isSelected());
    QTest::mouseClick(f.sheet()->findChild<QWidget*>("date-picker-ok"), Qt::LeftButton);
    EXPECT_EQ(f.dialog->result(), QDialog::Accepted);
    // No deadline is an answer of its own: the dialog is accepted, and the pick is neither a
    // cancel nor the date selected before.
    EXPECT_EQ(f.dialog->pick(), DatePick::noDeadline());
    // Without the flag there is no such chip.
    PickerFixture plain("2024-03-15");
    EXPECT_FALSE(plain.sheet()->findChild<QWidget*>("chip-none"));
    // Another month clears any other highlight.
    plain.tapQuick("today");
    plain.key(Qt::Key_PageDown);
    EXPECT_EQ(plain.state().quick(), "");
    // Only the highlight is dropped on paging; the date that the chip chose stays selected.
    EXPECT_EQ(plain.state().selected(), "2024-03-31");
}

TEST(DatePickerTest, TodayMarkerMovesAtMidnight) {
    PickerFixture f("2024-03-15", false, localMillis(2024, 3, 20, 23, 59));
    EXPECT_TRUE(f.sheet()->cell("2024-03-20")->isToday());
    // The dialog stays open across midnight, so the marker has to follow the clock without the
    // sheet being reopened. The selection on the 15th keeps it apart from the selected day.
    f.today.moveTo(localMillis(2024, 3, 21, 0, 1));
    EXPECT_FALSE(f.sheet()->cell("2024-03-20")->isToday());
    EXPECT_TRUE(f.sheet()->cell("2024-03-21")->isToday());
}

TEST(DatePickerTest, EnglishMonthLabelAndWeekdayHeads) {
    PickerFixture f("2024-03-15", false, localMillis(2024, 3, 31, 10, 0), AppLocalizations::en());
    EXPECT_EQ(f.sheet()->findChild<QLabel*>("date-picker-month")->text(), "Mar 2024");
    EXPECT_EQ(f.sheet()->findChild<ChipButton*>("chip-before")->option().label, "Day before yesterday");
}

// The production seam: a modal dialog run to its answer; every way out but OK is a cancel.
TEST(DatePickerTest, CancelEscapeAndAPressOutsideAnswerCancelled) {
    TodayFixture today(localMillis(2024, 3, 31, 10, 0));
    ControlWindow w;
    w.show();
    QtDialogs dialogs(today.container);
    // The press at (3, 3) goes to the dialog itself, near its corner and outside the sheet. The
    // last way moves from the 15th to the 14th and presses OK, which shows that the loop can
    // return a date and does not report a cancel for everything.
    const std::function<void(DatePickerDialog*)> ways[] = {
        [](DatePickerDialog* d) { QTest::mouseClick(d->sheet()->findChild<QWidget*>("date-picker-cancel"), Qt::LeftButton); },
        [](DatePickerDialog* d) { QTest::keyClick(d->sheet()->grid(), Qt::Key_Escape); },
        [](DatePickerDialog* d) { QTest::mouseClick(d, Qt::LeftButton, {}, QPoint(3, 3)); },
        [](DatePickerDialog* d) {
            QTest::keyClick(d->sheet()->grid(), Qt::Key_Left);
            QTest::mouseClick(d->sheet()->findChild<QWidget*>("date-picker-ok"), Qt::LeftButton);
        },
    };
    std::vector<DatePick> picks;
    for (const auto& way : ways) {
        // The timer has to be queued before the call below, which returns only once the dialog has
        // closed. It fires in the event loop that runs meanwhile and finds the open dialog through
        // ScrimDialog::active().
        QTimer::singleShot(0, [&] {
            auto* d = qobject_cast<DatePickerDialog*>(ScrimDialog::active());
            ASSERT_TRUE(d);
            way(d);
        });
        picks.push_back(dialogs.datePickerSheet(w.body, "2024-03-15", false));
    }
    EXPECT_EQ(picks, (std::vector<DatePick>{DatePick::cancelled(), DatePick::cancelled(), DatePick::cancelled(),
                                            DatePick::of("2024-03-14")}));
}
