/*
 * Checks a text line that scrolls when it overflows and the quote banner that shows such lines.
 * The scroll decision and the cycle length are tested as plain arithmetic. The other line and
 * banner tests put real widgets in a ControlWindow and reach their parts through findChild, so the
 * object names are part of what is tested: a renamed child gives a null pointer here. Where the
 * state follows the animation, settle comes before the checks.
 */
#include "apps/desktop/src/foundation/controls/MarqueeLine.h"
#include "apps/desktop/src/foundation/controls/QuoteBanner.h"
#include "apps/desktop/src/foundation/controls/ReducedMotion.h"
#include "apps/desktop/tests/ControlsTestSupport.h"

#include <QLabel>
#include <QTest>
#include <QVariantAnimation>

#include <gtest/gtest.h>

#include <set>

using namespace zp;
using namespace zp::test;

namespace {

// Looks at single UTF-16 units, so a Han character stored as a surrogate pair is not recognised;
// an empty string gives false.
bool hasHan(const QString& s) {
    for (QChar c : s)
        if (c.script() == QChar::Script_Han) return true;
    return false;
}

// Has to overflow both widths used below, 200 and 180 pixels, at font size 12.
const QString kLong = QStringLiteral("A line much longer than the room it is given, so that it has to scroll sideways");

} // namespace

TEST(MarqueeLineTest, ScrollsOnlyWhenMoreThanHalfAPixelTooWide) {
    EXPECT_FALSE(MarqueeLine::scrolls(300.0, 300.0, false));
    EXPECT_FALSE(MarqueeLine::scrolls(300.5, 300.0, false));
    EXPECT_TRUE(MarqueeLine::scrolls(300.6, 300.0, false));
    EXPECT_FALSE(MarqueeLine::scrolls(400.0, 300.0, true));
    // (W + 48) x 25 ms, to the nearest millisecond.
    EXPECT_EQ(MarqueeLine::cycleMillis(400.0), 11200);
    // 448.03 x 25 is 11200.75 and goes up to 11201, while 448.01 x 25 is 11200.25 and goes down.
    // Cutting the fraction would fail the first of the two.
    EXPECT_EQ(MarqueeLine::cycleMillis(400.03), 11201);
    EXPECT_EQ(MarqueeLine::cycleMillis(400.01), 11200);
}

TEST(MarqueeLineTest, OverflowingTextScrollsInTwoCopiesAndANewTextRestartsAtZero) {
    ControlWindow w;
    auto* line = w.add(new MarqueeLine("quote.en", kLong, fontOf(sansFamilies(), 12), Qt::black));
    line->setFixedWidth(200);
    w.show();
    settle(); // the controller changes after the frame
    ASSERT_TRUE(line->isScrolling());
    EXPECT_EQ(line->cycleDuration(), MarqueeLine::cycleMillis(line->textWidth()));
    EXPECT_TRUE(line->findChild<QLabel*>("marquee.animated.a")->isVisible());
    EXPECT_TRUE(line->findChild<QLabel*>("marquee.animated.b")->isVisible());
    EXPECT_FALSE(line->findChild<QLabel*>("marquee.static")->isVisible());
    // The second copy stands one cycle distance after the first.
    const auto* a = line->findChild<QLabel*>("marquee.animated.a");
    const auto* b = line->findChild<QLabel*>("marquee.animated.b");
    // x() is a whole number and the text width need not be, hence the tolerance of one pixel.
    EXPECT_NEAR(b->x() - a->x(), line->textWidth() + 48, 1.0);

    // Same text, other room that still overflows: no jump.
    line->controller()->setCurrentTime(line->cycleDuration() / 2);
    const double halfway = line->offset();
    line->setFixedWidth(180);
    // Setting the same font and colour again must not count as a change that restarts the scroll.
    line->setStyle(fontOf(sansFamilies(), 12), Qt::black);
    settle();
    // Only a lower bound, since the animation may move on while settle runs.
    EXPECT_GE(line->offset(), halfway);

    line->setText(kLong + " and then some more words");
    settle();
    // Close to zero instead of equal to it, because the restarted animation may already have
    // moved.
    EXPECT_LT(line->offset(), 0.05);
    EXPECT_EQ(line->cycleDuration(), MarqueeLine::cycleMillis(line->textWidth()));
}

TEST(MarqueeLineTest, FittingTextAndReducedMotionStayStillAndCentred) {
    ControlWindow w;
    auto* fits = w.add(new MarqueeLine("quote.zh", "短句", fontOf(sansFamilies(), 13.5), Qt::black));
    fits->setFixedWidth(300);
    // Lives until the test ends, so it covers the first line too, which has only two characters in
    // 300 pixels.
    ScopedReducedMotion reduced(true);
    auto* still = w.add(new MarqueeLine("quote.en", kLong, fontOf(sansFamilies(), 12), Qt::black));
    still->setFixedWidth(200);
    w.show();
    settle();
    for (MarqueeLine* line : {fits, still}) {
        EXPECT_FALSE(line->isScrolling());
        auto* label = line->findChild<QLabel*>("marquee.static");
        EXPECT_TRUE(label->isVisible());
        EXPECT_FALSE(line->findChild<QLabel*>("marquee.animated.a")->isVisible());
    }
    auto* centred = fits->findChild<QLabel*>("marquee.static");
    EXPECT_NEAR(centred->geometry().center().x(), fits->width() / 2, 2);
}

TEST(QuoteBannerTest, FourHundredFiftyPairsWithinTheirLengths) {
    const auto& quotes = builtInQuotes();
    ASSERT_EQ(quotes.size(), 450u);
    std::set<QString> english;
    for (std::size_t i = 0; i < quotes.size(); ++i) {
        SCOPED_TRACE(i);
        const Quote& q = quotes[i];
        EXPECT_FALSE(q.en.isEmpty());
        EXPECT_FALSE(q.zh.isEmpty());
        // size() counts UTF-16 units, not bytes or words.
        EXPECT_LE(q.en.size(), 210) << q.en.toStdString();
        EXPECT_LE(q.zh.size(), 64) << q.zh.toStdString();
        EXPECT_FALSE(hasHan(q.en)) << q.en.toStdString();
        EXPECT_TRUE(hasHan(q.zh)) << q.zh.toStdString();
        english.insert(q.en);
    }
    // The set drops repeats, so the sizes agree only when each English text is unique. Repeated
    // Chinese texts are not looked for.
    EXPECT_EQ(english.size(), quotes.size()) << "a quote appears twice";
}

TEST(QuoteBannerTest, RefreshNeverShowsTheSameQuoteAgain) {
    ControlWindow w;
    auto* banner = w.add(new QuoteBanner);
    w.show();
    std::set<int> seen;
    // Only a repeat straight after itself is ruled out; a quote may return later. An even random
    // pick would reach about 331 of the 450 quotes in 600 clicks, so the bound of 200 below leaves
    // wide room.
    for (int i = 0; i < 600; ++i) {
        const int before = banner->index();
        QTest::mouseClick(banner->findChild<QWidget*>("quote.refresh"), Qt::LeftButton);
        ASSERT_NE(banner->index(), before);
        ASSERT_GE(banner->index(), 0);
        ASSERT_LT(banner->index(), 450);
        seen.insert(banner->index());
    }
    // Spread over the list, not stuck on a few.
    EXPECT_GT(seen.size(), 200u);
    EXPECT_EQ(banner->findChild<QWidget*>("quote.refresh")->toolTip(), "Refresh");
}

TEST(QuoteBannerTest, EnglishShowsOnlyTheEnglishLineChineseShowsBothChineseFirst) {
    ControlWindow en(AppLocalizations::en());
    auto* enBanner = en.add(new QuoteBanner);
    en.show();
    // The Chinese line exists in English as well and is merely hidden, so findChild still finds
    // it.
    EXPECT_FALSE(enBanner->findChild<MarqueeLine*>("quote.zh")->isVisible());
    EXPECT_TRUE(enBanner->findChild<MarqueeLine*>("quote.en")->isVisible());

    ControlWindow zh;
    auto* zhBanner = zh.add(new QuoteBanner);
    zh.show();
    // A fixed index makes the expected texts known.
    zhBanner->setIndex(7);
    auto* zhLine = zhBanner->findChild<MarqueeLine*>("quote.zh");
    auto* enLine = zhBanner->findChild<MarqueeLine*>("quote.en");
    EXPECT_TRUE(zhLine->isVisible());
    EXPECT_TRUE(enLine->isVisible());
    // y() is relative to the parent, so this comparison needs both lines to share one.
    EXPECT_LT(zhLine->y(), enLine->y());
    EXPECT_EQ(zhLine->text(), builtInQuotes()[7].zh);
    EXPECT_EQ(enLine->text(), builtInQuotes()[7].en);
}
