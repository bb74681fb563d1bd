/*
 * Builds small controls in a throwaway window, drives them with synthetic clicks, keys and focus
 * changes, and checks what they report and show. The interactive ones are controlled from outside:
 * a tap hands the wanted value to a callback, while the control goes on showing the value its
 * caller set. The tests therefore look at the reported and the displayed value separately.
 * Controls without a callback, or switched off, must stay silent. The last two tests need no
 * window and run the hex colour reader and the estimate conversion through tables of inputs at
 * their limits.
 */
#include "apps/desktop/src/foundation/controls/ChipRow.h"
#include "apps/desktop/src/foundation/controls/EstMinutes.h"
#include "apps/desktop/src/foundation/controls/FocusRing.h"
#include "apps/desktop/src/foundation/controls/LedgerCheckbox.h"
#include "apps/desktop/src/foundation/controls/PriorityMarks.h"
#include "apps/desktop/src/foundation/controls/SectionCard.h"
#include "apps/desktop/tests/ControlsTestSupport.h"

#include <QLabel>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

using namespace zp;
using namespace zp::test;

namespace {

// The value "zz" used below is deliberately not among these, so it plays a selection that has no
// chip.
const std::vector<ChipOption> kOptions{{"a", "Alpha"}, {"b", "Beta"}, {"c", "Gamma"}};

} // namespace

// A single choice reports just the tapped value, whatever was selected before. A multiple choice
// toggles the tapped value in the old set: {"a"} with a tap on "c" gives {"a", "c"}, and {"b"}
// with a tap on "b" gives the empty set. Values without a chip survive the toggle but not the
// replacement.
TEST(ChipRowTest, TapsReportTheNextSetBySingleOrMultipleChoice) {
    struct Case {
        const char* name;
        QSet<QString> selected;
        bool multiple;
        QString tap;
        QSet<QString> reported;
    };
    const Case cases[] = {
        {"single re-tap reports the same one-element set", {"b"}, false, "b", {"b"}},
        {"single tap replaces", {"a"}, false, "c", {"c"}},
        {"multiple re-tap of the only one empties", {"b"}, true, "b", {}},
        {"multiple tap adds", {"a"}, true, "c", {"a", "c"}},
        {"unknown value kept by a multiple tap", {"zz"}, true, "a", {"zz", "a"}},
        {"unknown value dropped by a single tap", {"zz"}, false, "a", {"a"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new window and row for each case, so that no report or selection carries over.
        ControlWindow w;
        std::vector<QSet<QString>> reports;
        auto* row = w.add(new ChipRow(kOptions, c.selected, c.multiple, [&](const QSet<QString>& s) { reports.push_back(s); }));
        w.show();
        // An unknown selected value shows no chip selected.
        if (c.selected.contains("zz")) {
            for (const auto& o : kOptions) EXPECT_FALSE(row->chip(o.value)->isSelected());
        }
        auto* chip = row->findChild<ChipButton*>("chip-" + c.tap);
        ASSERT_TRUE(chip);
        QTest::mouseClick(chip, Qt::LeftButton);
        // Must stop the test on failure, because the next line indexes into the list.
        ASSERT_EQ(reports.size(), 1u);
        EXPECT_EQ(reports[0], c.reported);
        // The row shows what its caller says, not what it reported.
        EXPECT_EQ(row->selected(), c.selected);
    }
}

TEST(ChipRowTest, ActivateKeysTapOncePerPress) {
    ControlWindow w;
    int taps = 0;
    auto* row = w.add(new ChipRow(kOptions, {}, false, [&](const QSet<QString>&) { ++taps; }));
    w.show();
    ChipButton* chip = row->chip("a");
    chip->setFocus();
    EXPECT_TRUE(row->findChild<FocusRing*>("focus-ring-border"));
    for (Qt::Key key : {Qt::Key_Space, Qt::Key_Return}) QTest::keyClick(chip, key);
    // The keypad's Enter is a different key from Return in Qt, so it is tested as a third way to
    // tap.
    QTest::keyClick(chip, Qt::Key_Enter, Qt::KeypadModifier);
    EXPECT_EQ(taps, 3);
    // The last argument marks the event as an auto-repeat, as sent while a key is held down. It
    // must not count, or holding Space would tap again and again.
    QKeyEvent repeat(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, " ", true);
    QCoreApplication::sendEvent(chip, &repeat);
    QTest::keyClick(chip, Qt::Key_A);
    EXPECT_EQ(taps, 3);
}

TEST(LedgerCheckboxTest, WithoutCallbackTakesNoFocusTapsOrKeys) {
    ControlWindow w;
    auto* box = w.add(new LedgerCheckbox(false, {}, "item", LedgerCheckboxShape::circle));
    auto* other = w.add(new QLineEdit);
    w.show();
    // Another widget takes the focus first, so that the click below can be shown to leave it
    // there.
    other->setFocus();
    EXPECT_EQ(box->focusPolicy(), Qt::NoFocus);
    QTest::mouseClick(box, Qt::LeftButton);
    EXPECT_FALSE(box->hasFocus());
    EXPECT_TRUE(other->hasFocus());
    // The key goes straight to the box although it has no focus, which shows that the box itself
    // ignores it.
    QTest::keyClick(box, Qt::Key_Space);
    EXPECT_FALSE(box->value());
    EXPECT_EQ(box->glyph(), "○");
    EXPECT_EQ(box->glyphColor(), ThemeTokens::of(box).faint);
    // Ticked looks the same enabled or not.
    box->setValue(true);
    const QColor disabledTicked = box->glyphColor();
    // Setting a callback is what enables the box, so the colour is read once before and once after
    // this call.
    box->setOnChanged([](bool) {});
    EXPECT_EQ(box->glyphColor(), disabledTicked);
}

TEST(LedgerCheckboxTest, AsksForTheNegationAndKeepsItsValueUntilTheCallerSetsIt) {
    ControlWindow w;
    std::vector<bool> asked;
    auto* box = w.add(new LedgerCheckbox(false, [&](bool v) { asked.push_back(v); }, "item", LedgerCheckboxShape::circle));
    w.show();
    EXPECT_EQ(box->focusPolicy(), Qt::StrongFocus);
    // The corner of an unticked circle, where nothing is drawn, still takes the tap.
    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(1, 1));
    box->setFocus();
    QTest::keyClick(box, Qt::Key_Return);
    // Both taps ask for true: the first one did not change the box, so the second negates the same
    // false. Only after setValue(true) does a tap ask for false.
    EXPECT_EQ(asked, (std::vector<bool>{true, true}));
    EXPECT_FALSE(box->value());
    box->setValue(true);
    QTest::keyClick(box, Qt::Key_Space);
    EXPECT_EQ(asked.back(), false);
}

// Two rings watch the same widget and differ in the last argument. With true the ring lights up
// only for the widget's own focus; with false the focus of a child such as the inner field is
// enough.
TEST(FocusRingTest, PrimaryOnlyStaysDarkWhileADescendantHasTheFocus) {
    ControlWindow w;
    auto* outer = w.add(new QWidget);
    outer->setFocusPolicy(Qt::StrongFocus);
    outer->setMinimumSize(200, 40);
    auto* inner = new QLineEdit(outer);
    auto* primary = new FocusRing(outer, outer, "focus-ring-border-plan-row", true);
    auto* any = new FocusRing(outer, outer, "focus-ring-border", false);
    w.show();
    inner->setFocus();
    EXPECT_FALSE(primary->isShown());
    EXPECT_TRUE(any->isShown());
    outer->setFocus();
    EXPECT_TRUE(primary->isShown());
    // Rebound to another node, the ring no longer follows the old one.
    auto* other = w.add(new QLineEdit);
    settle();
    primary->rebind(other, true);
    EXPECT_FALSE(primary->isShown());
    outer->setFocus();
    EXPECT_FALSE(primary->isShown());
    other->setFocus();
    EXPECT_TRUE(primary->isShown());
    // The ring lies over the control it marks and would otherwise catch the clicks meant for it.
    EXPECT_TRUE(primary->testAttribute(Qt::WA_TransparentForMouseEvents));
}

TEST(SectionCardTest, AnEmptySubtitleShowsTheTitleAlone) {
    ControlWindow w;
    auto* bare = w.add(new SectionCard("复盘", "", new QLabel("body")));
    auto* full = w.add(new SectionCard("心态", "每日 3 项", new QLabel("body")));
    w.show();
    EXPECT_TRUE(bare->titleLabel()->isVisible());
    EXPECT_FALSE(bare->subtitleLabel()->isVisible());
    EXPECT_TRUE(full->subtitleLabel()->isVisible());
    EXPECT_EQ(full->subtitleLabel()->text(), "每日 3 项");
}

// The two axes make up the quadrant: q1 is important and urgent, q2 only important, q3 only
// urgent, q4 neither. A tap sets one axis and keeps the other, and without a value the other
// counts as "not". So "important" gives q2 from nothing but q1 from q3, where urgent is already
// set. Tapping a mark that is already set reports the same quadrant again instead of clearing it.
TEST(PriorityMarkPickerTest, TapsReportTheQuadrantOfBothAxes) {
    using Q = std::optional<Quadrant>;
    struct Case {
        Q value;
        const char* chip;
        Q reported;
    };
    const Case cases[] = {
        {std::nullopt, "priority-mark-picker-important", Quadrant::q2},
        {std::nullopt, "priority-mark-picker-urgent", Quadrant::q3},
        {std::nullopt, "priority-mark-picker-not-important", Quadrant::q4},
        {std::nullopt, "priority-mark-picker-not-urgent", Quadrant::q4},
        {Quadrant::q3, "priority-mark-picker-important", Quadrant::q1},
        {Quadrant::q3, "priority-mark-picker-not-urgent", Quadrant::q4},
        {Quadrant::q3, "priority-mark-picker-urgent", Quadrant::q3},
        {Quadrant::q1, "priority-mark-picker-clear", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.chip);
        ControlWindow w;
        std::vector<Q> reports;
        auto* picker = w.add(new PriorityMarkPicker(c.value, [&](Q q) { reports.push_back(q); }, true));
        w.show();
        auto* clear = picker->findChild<QWidget*>("priority-mark-picker-clear");
        // Clearing is offered only when there is a value to clear.
        EXPECT_EQ(clear->isVisible(), c.value.has_value());
        QTest::mouseClick(picker->findChild<QWidget*>(c.chip), Qt::LeftButton);
        ASSERT_EQ(reports.size(), 1u);
        EXPECT_EQ(reports[0], c.reported);
    }
}

TEST(PriorityMarkPickerTest, DisabledIgnoresEveryChip) {
    ControlWindow w;
    int reports = 0;
    auto* picker = w.add(new PriorityMarkPicker(Quadrant::q2, [&](std::optional<Quadrant>) { ++reports; }, false));
    w.show();
    for (const char* key : {"priority-mark-picker-important", "priority-mark-picker-not-important",
                            "priority-mark-picker-urgent", "priority-mark-picker-not-urgent",
                            "priority-mark-picker-clear"}) {
        auto* chip = picker->findChild<QWidget*>(key);
        ASSERT_TRUE(chip) << key;
        QTest::mouseClick(chip, Qt::LeftButton);
        // Keys are tried as well as clicks, since a chip could ignore one and still answer the
        // other.
        QTest::keyClick(chip, Qt::Key_Space);
    }
    EXPECT_EQ(reports, 0);
    // The value's own colour, through the hex reader.
    EXPECT_EQ(picker->accentColor(), QColor(0x2E, 0x8B, 0x57));
}

TEST(PriorityMarksTest, FilledMarksInAccentOutlinesFaint) {
    ControlWindow w;
    auto* q1 = w.add(new PriorityMarks(Quadrant::q1));
    auto* q4 = w.add(new PriorityMarks(Quadrant::q4));
    auto* none = w.add(new PriorityMarks(std::nullopt));
    w.show();
    const ThemeTokens& t = ThemeTokens::of(q1);
    EXPECT_TRUE(q1->findChild<MarkIcon*>("priority-mark-important"));
    EXPECT_TRUE(q1->findChild<MarkIcon*>("priority-mark-urgent"));
    EXPECT_EQ(q1->importanceIcon()->color(), t.accentLine);
    EXPECT_TRUE(q4->findChild<MarkIcon*>("priority-mark-not-important"));
    EXPECT_TRUE(q4->findChild<MarkIcon*>("priority-mark-not-urgent"));
    EXPECT_EQ(q4->urgencyIcon()->color(), t.faint);
    EXPECT_EQ(q1->accessibleName(), "重要且紧急");
    // Without a quadrant the widget takes up no room at all.
    EXPECT_EQ(none->size(), QSize(0, 0));
    // The glyphs are drawn: some pixels in the mark's colour.
    const QImage star = markPixmap(PriorityMark::important, 10, Qt::black, 1).toImage();
    // Counts pixels that are more than half opaque, so faint edge smoothing alone cannot pass for
    // a drawn glyph.
    int inked = 0;
    for (int y = 0; y < star.height(); ++y)
        for (int x = 0; x < star.width(); ++x) inked += qAlpha(star.pixel(x, y)) > 128;
    EXPECT_GT(inked, 20);
}

// Surrounding blanks and one leading # are accepted. Six digits are an opaque colour; with eight
// the first pair is the alpha, so 80112233 has alpha 0x80 = 128. "0x1234" and "+1234567" have a
// fitting length of six and eight characters but hold a non-digit, so they catch a reader that
// lets a number parser accept prefixes or signs.
TEST(ColorFromHexTest, HexDigitsOnly) {
    const QColor fallback(1, 2, 3);
    struct Case {
        const char* text;
        QColor expected;
    };
    const Case cases[] = {
        {" #2E8B57 ", QColor(0x2E, 0x8B, 0x57, 255)},
        {"80112233", QColor(0x11, 0x22, 0x33, 128)},
        {"#80112233", QColor(0x11, 0x22, 0x33, 128)},
        {"abc", fallback},
        {"zzzzzz", fallback},
        {"0x1234", fallback},
        {"0x123456", fallback},
        {"+1234567", fallback},
        {"##2E8B57", fallback},
        {"", fallback},
    };
    for (const Case& c : cases) EXPECT_EQ(colorFromHex(c.text, fallback), c.expected) << c.text;
}

// A day counts 24 hours, so 0.25 gives 360; a week is 7 days and a month a flat 30, which makes
// 43200. Rounding comes before the lower limit: 0.5 becomes 1 and is kept, while 0.4 becomes 0 and
// yields no value, as do negative numbers.
TEST(EstMinutesTest, WholeMinutesHalvesAwayFromZeroNoneBelowOne) {
    struct Case {
        EstUnit unit;
        double number;
        std::optional<std::int64_t> minutes;
    };
    const Case cases[] = {
        {EstUnit::hour, 1.5, 90},        {EstUnit::day, 0.25, 360},     {EstUnit::minute, 0.4, std::nullopt},
        {EstUnit::minute, 0.5, 1},       {EstUnit::minute, 0.004, std::nullopt},
        {EstUnit::week, 1, 10080},       {EstUnit::month, 1, 43200},    {EstUnit::minute, -5, std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(estMinutesOf(c.unit, c.number), c.minutes) << c.number;
}
