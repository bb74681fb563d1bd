/*
 * Drives the date bar the way a user would: the tests click children found by object name, then
 * compare the title, the badge and the selected date held in the provider container. The clock is
 * set by the fixture and can be moved, so the test decides which day is today. Dialog answers are
 * queued before the click that consumes them, and the recorded requests are checked afterwards.
 * The last two tests cover the bar as the Today page builds it and the painted pixels of its
 * caret.
 */
#include "apps/desktop/src/app/ShellPages.h"
#include "apps/desktop/src/state/controls/DateBar.h"
#include "apps/desktop/tests/ControlsTestSupport.h"

#include <QImage>
#include <QLabel>
#include <QTest>

#include <gtest/gtest.h>

using namespace zp;
using namespace zp::test;

namespace {

// Member order matters: the initialiser of bar uses both w and today.container, so they must be
// declared above it. On the way out w is destroyed before today, so the window is gone while the
// container still exists.
struct BarFixture {
    TodayFixture today;
    ControlWindow w;
    DateBar* bar;

    explicit BarFixture(std::int64_t now, const AppLocalizations& l10n = AppLocalizations::zh(),
                        DateBar::PickDate pick = {})
        : today(now), w(l10n), bar(w.add(new DateBar(today.container, std::move(pick)))) {
        w.show();
    }
    // The title is looked up as a plain QWidget, so its text is read through the accessible name.
    QString title() const { return bar->findChild<QWidget*>("date-bar-title")->accessibleName(); }
    QLabel* badge() const { return bar->findChild<QLabel*>("date-bar-badge"); }
    std::string selected() { return today.container.read(selectedDateProvider); }
    void click(const char* key) { QTest::mouseClick(bar->findChild<QWidget*>(key), Qt::LeftButton); }
};

} // namespace

TEST(DateBarTest, TitleInBothLanguages) {
    EXPECT_EQ(DateBar::titleOf("2024-03-05", false), "2024-03-05 周二");
    EXPECT_EQ(DateBar::titleOf("2024-03-05", true), "2024-03-05 Tue");
    // There is no month 13, so the input comes back unchanged and without a weekday.
    EXPECT_EQ(DateBar::titleOf("2024-13-05", true), "2024-13-05");
    BarFixture en(localMillis(2024, 3, 5, 9, 0), AppLocalizations::en());
    EXPECT_EQ(en.title(), "2024-03-05 Tue");
}

TEST(DateBarTest, BadgeMarksPastAndFutureDays) {
    struct Case {
        const AppLocalizations* l10n;
        const char* click;
        const char* badge;
    };
    const Case cases[] = {
        {&AppLocalizations::zh(), "date-bar-prev", "补录模式"},
        {&AppLocalizations::zh(), "date-bar-next", "预排"},
        {&AppLocalizations::en(), "date-bar-prev", "Backfill"},
        {&AppLocalizations::en(), "date-bar-next", "Scheduled"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.badge);
        // A fresh bar per case starts on today, 5 March, so one click lands on the 4th (past) or
        // the 6th (future).
        BarFixture f(localMillis(2024, 3, 5, 9, 0), *c.l10n);
        // isVisible() also needs every ancestor shown, which is why the fixture shows its window
        // first.
        EXPECT_FALSE(f.badge()->isVisible());
        f.click(c.click);
        EXPECT_TRUE(f.badge()->isVisible());
        EXPECT_EQ(f.badge()->text(), c.badge);
    }
}

TEST(DateBarTest, PreviousDayCrossesMonthEndsAndMidnightMovesTheBadge) {
    BarFixture f(localMillis(2024, 3, 1, 23, 59));
    f.click("date-bar-next");
    EXPECT_EQ(f.selected(), "2024-03-02");
    EXPECT_EQ(f.badge()->text(), "预排");
    f.click("date-bar-prev");
    // Two steps back from 2 March: 1 March, then 29 February, as 2024 is a leap year.
    f.click("date-bar-prev");
    EXPECT_EQ(f.selected(), "2024-02-29");
    EXPECT_EQ(f.title(), "2024-02-29 周四");
    // Past midnight 03-02 becomes today: the badge follows today, not the bar.
    f.click("date-bar-next");
    f.click("date-bar-next");
    EXPECT_TRUE(f.badge()->isVisible());
    // Two minutes pass and no button is clicked, so only the change of today can hide the badge.
    f.today.moveTo(localMillis(2024, 3, 2, 0, 1));
    EXPECT_FALSE(f.badge()->isVisible());
    // 1 March was today when the test began and is now a past day.
    f.click("date-bar-prev");
    EXPECT_EQ(f.badge()->text(), "补录模式");
}

TEST(DateBarTest, TitleOpensTheSheetWithoutNoDeadlineAndOnlyAPickedDateMoves) {
    BarFixture f(localMillis(2024, 3, 5, 9, 0));
    // Answers are used in order: the first click is cancelled and must leave the date alone, the
    // second picks.
    f.today.dialogs->datePicks = {DatePick::cancelled(), DatePick::of("2024-04-10")};
    f.click("date-bar-title");
    EXPECT_EQ(f.selected(), "2024-03-05");
    f.click("date-bar-title");
    EXPECT_EQ(f.selected(), "2024-04-10");
    EXPECT_EQ(f.title(), "2024-04-10 周三");
    ASSERT_EQ(f.today.dialogs->datePickRequests.size(), 2u);
    EXPECT_EQ(f.today.dialogs->datePickRequests[0], std::make_pair(QString("2024-03-05"), false));
    // A caller's own pick action replaces the sheet.
    QString asked;
    BarFixture own(localMillis(2024, 3, 5, 9, 0), AppLocalizations::zh(), [&](const QString& d) { asked = d; });
    own.click("date-bar-title");
    EXPECT_EQ(asked, "2024-03-05");
    EXPECT_TRUE(own.today.dialogs->calls.empty());
}

TEST(DateBarTest, IsThePinnedHeaderOfToday) {
    TodayFixture today(localMillis(2024, 3, 5, 9, 0));
    QWidget parent;
    QWidget* header = makeTodayPinnedHeader(today.container, &parent);
    ASSERT_TRUE(header);
    EXPECT_EQ(header->objectName(), "date-bar");
    EXPECT_TRUE(header->findChild<QWidget*>("date-bar-prev"));
}

TEST(DateBarTest, TheTitlesCaretIsATriangleInTheFaintColour) {
    for (bool dark : {false, true}) {
        TodayFixture today(localMillis(2024, 3, 5, 9, 0));
        ControlWindow w(AppLocalizations::zh(), dark);
        w.add(new DateBar(today.container));
        w.show();
        QWidget* title = w.window.findChild<QWidget*>("date-bar-title");
        const QImage shot = title->grab().toImage();
        const QColor faint = ThemeTokens::of(title).faint;
        // The faint pixels at the right end: rows of the caret, widest on top.
        std::vector<int> widths;
        // Rows without a faint pixel are skipped, so widths lists just the painted rows from top
        // to bottom.
        for (int y = 0; y < shot.height(); ++y) {
            int n = 0;
            for (int x = shot.width() - 20; x < shot.width(); ++x) {
                const QColor c = shot.pixelColor(x, y);
                // The distance is summed over three channels: 13 off in each gives 39 and counts,
                // 14 off gives 42 and does not.
                if (c.alpha() > 128 && std::abs(c.red() - faint.red()) + std::abs(c.green() - faint.green()) + std::abs(c.blue() - faint.blue()) < 40) ++n;
            }
            if (n) widths.push_back(n);
        }
        // This must stay an ASSERT, since front() and back() below are undefined on an empty
        // vector.
        ASSERT_GE(widths.size(), 3u) << dark;
        EXPECT_GE(widths.front(), 6) << dark;
        EXPECT_LT(widths.back(), widths.front()) << dark;
    }
}
