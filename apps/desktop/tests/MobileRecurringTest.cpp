/*
 * Checks the phone's recurring rules at three levels: the label functions, the create sheet, and
 * the section that lists rules with a switch on each. The Recurring helper puts the section in a
 * window at nine in the morning of a chosen day in March 2025. Tests press and type by object
 * name, then compare what the widgets say with the stored rules and the day's plan. Weekdays are a
 * bit mask with Monday in bit 0, so 31 is Monday to Friday, 96 the weekend and 127 every day.
 */
#include "apps/desktop/src/phone/MobileRecurring.h"
#include "apps/desktop/src/foundation/controls/TimeField.h"
#include "apps/desktop/tests/MobileTestSupport.h"

#include <QCheckBox>
#include <QDate>
#include <QToolButton>
#include <QPushButton>
#include <gtest/gtest.h>

using namespace zp;
using namespace zp::test;

namespace {

struct Recurring {
    // Declared before the section pointer, which is not owned here: that widget is made with the
    // fixture window's body as its parent.
    std::unique_ptr<MobileFixture> f;
    MobileRecurringSection* section = nullptr;
    std::string today;

    // The day picks the weekday, which decides the sheet's preselected mask. The default, 8 March
    // 2025, is a Saturday and so lies outside the Monday to Friday preset.
    explicit Recurring(int day = 8) : f(std::make_unique<MobileFixture>(localMillis(2025, 3, day, 9, 0))) {
        today = QDate(2025, 3, day).toString(Qt::ISODate).toStdString();
        section = f->window.add(new MobileRecurringSection(f->container, f->window.body));
        f->window.show();
        settle();
    }
    // Settles after the press, so a test can check the outcome on its next line.
    void press(const QString& key) {
        f->press(key);
        settle();
    }
    // Null when no sheet of that name and type is open, so callers assert the result before using
    // it.
    MobileRecurringCreateSheet* open() {
        press("mobile-recurring-new");
        return qobject_cast<MobileRecurringCreateSheet*>(f->sheet("mobile-recurring-create-sheet"));
    }
    std::vector<RecurringTaskData> rules() { return f->repos().recurring.listActive(); }
    // Writes the rule through the repository, past the sheet, so no plan item is made for today. A
    // start of 600 minutes reads as 10:00.
    std::string rule(const std::string& title, int mask = 127) {
        RecurringTaskFields fields;
        fields.title = title;
        fields.weekdayMask = mask;
        fields.startMinute = 600;
        return f->repos().recurring.create(fields);
    }
};

} // namespace

TEST(MobileRecurringLabels, WeekdaySummaryAndTimeLine) {
    const auto& en = AppLocalizations::en();
    // 5 is 1 + 4, the bits of Monday and Wednesday. Valid masks run from 0 to 127: a negative one
    // and 128, which is one bit too high, give the same empty text as no day at all.
    const std::pair<int, QString> masks[] = {
        {127, "Every day"}, {31, "Weekdays"}, {96, "Weekends"}, {5, "Monday · Wednesday"}, {0, ""}, {-3, ""}, {128, ""},
    };
    for (const auto& [mask, text] : masks) EXPECT_EQ(mobileWeekdaySummary(en, mask), text) << mask;
    EXPECT_EQ(mobileWeekdaySummary(AppLocalizations::zh(), 5), "周一 · 周三");
    EXPECT_EQ(mobileRecurringTimeLabel(en, 540, 30), "09:00 · 30 min");
    // Minutes of the day end at 1439 (23:59). A start outside that range shows as dashes, while
    // the duration is still printed.
    EXPECT_EQ(mobileRecurringTimeLabel(en, 1440, 45), "--:-- · 45 min");
    EXPECT_EQ(mobileRecurringTimeLabel(en, -1, 45), "--:-- · 45 min");
}

TEST(MobileRecurringSheet, PreselectsWeekdaysPlusToday) {
    // Today's bit is added to the weekday preset 31. The 8th is a Saturday, 31 + 32 = 63; the 5th
    // is a Wednesday, already inside, so it stays 31; the 9th is a Sunday, 31 + 64 = 95.
    for (const auto& [day, mask] : {std::pair{8, 63}, std::pair{5, 31}, std::pair{9, 95}}) {
        Recurring r(day);
        auto* sheet = r.open();
        ASSERT_TRUE(sheet);
        EXPECT_EQ(sheet->mask(), mask) << day;
    }
}

TEST(MobileRecurringSheet, MergesTodayAndClampsAnEarlyStartWithBothNotices) {
    Recurring r; // a Saturday
    auto* sheet = r.open();
    ASSERT_TRUE(sheet);
    // The blanks around the title are there to be trimmed: the stored rule and its plan item both
    // read "Stretch".
    r.f->type("mobile-recurring-title", " Stretch ");
    // Takes the preselected Saturday out again, 63 - 32 = 31. Saving has to put it back, because
    // the rule starts today.
    r.press("mobile-recurring-weekday-6");
    EXPECT_EQ(sheet->mask(), 31);
    // 330 minutes is 05:30. Saving lifts it to 360, the 06:00 named in the notice.
    r.f->find<TimeField>("mobile-recurring-time")->setValue(330);
    r.press("mobile-recurring-save");
    EXPECT_FALSE(r.f->sheet("mobile-recurring-create-sheet"));
    EXPECT_EQ(r.f->message(), "Rule saved · Added Saturday so the rule starts today · Start clamped to 06:00");
    ASSERT_EQ(r.rules().size(), 1u);
    EXPECT_EQ(r.rules()[0].title, "Stretch");
    EXPECT_EQ(r.rules()[0].weekdayMask, 63);
    EXPECT_EQ(r.rules()[0].startMinute, 360);
    EXPECT_EQ(r.rules()[0].startDate, r.today);
    // Saving materialises today at once.
    ASSERT_EQ(r.f->planOf(r.today).size(), 1u);
    EXPECT_EQ(r.f->planOf(r.today)[0].title, "Stretch");
    EXPECT_TRUE(r.f->find<QWidget>(QString::fromStdString("mobile-recurring-card-" + r.rules()[0].id)));
}

// Each step puts the previous field right before spoiling the next, so the message belongs to one
// field at a time. A refused save leaves the sheet open and stores no rule.
TEST(MobileRecurringSheet, ChecksTitleStartDurationAndWeekdays) {
    Recurring r;
    auto* sheet = r.open();
    ASSERT_TRUE(sheet);
    r.press("mobile-recurring-save");
    EXPECT_EQ(textOf(sheet, "mobile-recurring-error"), "Title is required");
    r.f->type("mobile-recurring-title", "Walk");
    auto* time = r.f->find<TimeField>("mobile-recurring-time");
    time->clearButton()->click();
    r.press("mobile-recurring-save");
    EXPECT_EQ(textOf(sheet, "mobile-recurring-error"), "Start must be HH:mm (00:00-23:59)");
    time->setValue(480);
    // 0 and 1441 lie just outside the accepted range; its two ends, 1 and 1440, are saved further
    // down.
    for (const char* bad : {"0", "1441", "", "x"}) {
        r.f->type("mobile-recurring-duration", bad);
        r.press("mobile-recurring-save");
        EXPECT_EQ(textOf(sheet, "mobile-recurring-error"), "Duration must be 1-1440 minutes") << bad;
    }
    r.f->type("mobile-recurring-duration", "1");
    // On a Saturday the sheet opens with Monday to Saturday chosen, so these six presses clear the
    // mask. Sunday was not on and must not be pressed.
    for (int day = 1; day <= 6; ++day) r.press(QStringLiteral("mobile-recurring-weekday-%1").arg(day));
    EXPECT_EQ(sheet->mask(), 0);
    r.press("mobile-recurring-save");
    EXPECT_EQ(textOf(sheet, "mobile-recurring-error"), "Pick at least one weekday");
    EXPECT_TRUE(r.rules().empty());
    r.press("mobile-recurring-weekday-1");
    // Without a start date the rule starts today. Only Monday is chosen, so Saturday is added and
    // the notice says so.
    r.press("mobile-recurring-start-date-clear");
    r.press("mobile-recurring-save");
    ASSERT_EQ(r.rules().size(), 1u);
    EXPECT_EQ(r.rules()[0].durationMinutes, 1);
    EXPECT_EQ(r.rules()[0].startDate, r.today);
    EXPECT_EQ(r.f->message(), "Rule saved · Added Saturday so the rule starts today");
    // This time the preselection is left alone and already holds Saturday, so the message carries
    // no extra notice.
    r.open();
    r.f->type("mobile-recurring-title", "Long");
    r.f->type("mobile-recurring-duration", "1440");
    r.press("mobile-recurring-save");
    EXPECT_EQ(r.rules().size(), 2u);
    EXPECT_EQ(r.f->message(), "Rule saved");
}

TEST(MobileRecurringSheet, AFailedMaterialisingIsRepeatedWithoutASecondRule) {
    Recurring r;
    // Lets the rule be stored but refuses each new plan item, so the save fails halfway.
    r.f->db->executeScript("CREATE TRIGGER no_plan BEFORE INSERT ON plan_item BEGIN SELECT RAISE(ABORT, 'disk full'); END;");
    auto* sheet = r.open();
    ASSERT_TRUE(sheet);
    r.f->type("mobile-recurring-title", "Read");
    r.press("mobile-recurring-save");
    ASSERT_TRUE(r.f->sheet("mobile-recurring-create-sheet"));
    EXPECT_TRUE(textOf(sheet, "mobile-recurring-error").startsWith("Save failed: "));
    EXPECT_TRUE(textOf(sheet, "mobile-recurring-error").contains("disk full"));
    // The rule is kept although the sheet reports a failure. The open sheet must remember that, or
    // the next save would store it twice.
    EXPECT_EQ(r.rules().size(), 1u);
    r.f->db->executeScript("DROP TRIGGER no_plan;");
    // Only the plan item is still to be made: one rule and one item remain at the end.
    r.press("mobile-recurring-save");
    EXPECT_FALSE(r.f->sheet("mobile-recurring-create-sheet"));
    EXPECT_EQ(r.rules().size(), 1u);
    EXPECT_EQ(r.f->planOf(r.today).size(), 1u);
}

TEST(MobileRecurringSection, PausingKeepsMadeItemsAndResumingMakesNone) {
    Recurring r;
    EXPECT_EQ(textOf(r.section, "mobile-recurring-empty"), "No recurring rules yet.");
    const auto made = r.rule("Made");
    // Run before "Later" exists, so only "Made" gets an item. "Later" is due on this Saturday as
    // well, which makes the unchanged plan count below meaningful.
    r.f->repos().recurring.materializeDate(r.today);
    const auto later = r.rule("Later", 96);
    settle();
    const auto key = [](const char* prefix, const std::string& id) { return QString::fromLatin1(prefix) + QString::fromStdString(id); };
    EXPECT_EQ(textOf(r.section, key("mobile-recurring-state-", made)), "Active");
    EXPECT_EQ(textOf(r.section, key("mobile-recurring-days-", later)), "Weekends");
    EXPECT_EQ(textOf(r.section, key("mobile-recurring-time-", later)), "10:00 · 30 min");
    // Pausing changes the rule alone; the item already made for today stays in the plan.
    r.press(key("mobile-recurring-switch-", made));
    EXPECT_EQ(textOf(r.section, key("mobile-recurring-state-", made)), "Paused");
    EXPECT_FALSE(r.f->find<QCheckBox>(key("mobile-recurring-switch-", made))->isChecked());
    EXPECT_EQ(r.f->planOf(r.today).size(), 1u);
    // Paused and resumed. Were resuming to fill in today, the plan would hold two items instead of
    // one.
    r.press(key("mobile-recurring-switch-", later));
    r.press(key("mobile-recurring-switch-", later));
    EXPECT_EQ(textOf(r.section, key("mobile-recurring-state-", later)), "Active");
    EXPECT_EQ(r.f->planOf(r.today).size(), 1u);
}
