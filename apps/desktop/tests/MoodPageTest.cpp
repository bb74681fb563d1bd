/*
 * Checks the mood page from stored scores to label texts, and the curve painter from points to
 * pixels. The page tests use a fixture that joins a database, a provider container and a window:
 * scores are stored for a day, the page is opened, and its widgets are looked up by object name.
 * Most scores are stored before the page opens, but one test saves again afterwards and expects
 * the open page to follow. The curve tests need no page; they turn points into series and compare
 * dots, segments and colours with worked values.
 */
#include "apps/desktop/src/features/mood/MoodCurvesPainter.h"
#include "apps/desktop/src/features/mood/MoodPage.h"
#include "apps/desktop/src/state/DataProviders.h"
#include "apps/desktop/src/foundation/controls/ShellStyle.h"
#include "apps/desktop/tests/ControlsTestSupport.h"

#include <QApplication>
#include <QImage>
#include <QPainter>

namespace zp::test {
namespace {

QString u8(const char* text) { return QString::fromUtf8(text); }

// db and container come from the base class, so they exist before repos and today are initialised,
// and they outlive the window and the page in it, which are destroyed first.
struct PageFixture : StateFixture {
    std::unique_ptr<ControlWindow> window;
    ZenPlotRepositories repos{*db, std::string("dev-a")};
    std::string today = container->read(todayProvider);

    explicit PageFixture(const AppLocalizations& l10n = AppLocalizations::zh(), bool dark = false) {
        window = std::make_unique<ControlWindow>(l10n, dark, QSize(900, 1000));
        // The page has to open on the same day that the tests store their scores under.
        container->set(selectedDateProvider, today);
    }
    void store(const std::string& date, const MoodScores& scores) {
        // The mood is saved by day id, so the day's log is fetched first; the scores go through
        // MoodRules::summarize, not straight into the row.
        repos.dayLog.saveMood(repos.dayLog.ensureByDate(date).id, MoodRules::summarize("", false, scores), "");
    }
    MoodPage* page() {
        auto* p = window->add(new MoodPage(*container, window->body));
        window->show();
        return p;
    }
    // A missing widget is recorded as a failure here and null is returned. EXPECT is used because
    // ASSERT cannot return from a function that yields a value, so a caller that must stop has to
    // assert on the result itself.
    template <class T = QWidget> T* find(const QString& key) {
        auto* w = window->window.findChild<T*>(key);
        EXPECT_NE(w, nullptr) << key.toStdString();
        return w;
    }
    // A missing label reads as an empty string, so the comparison in the test fails as well and
    // nothing is dereferenced.
    QString text(const QString& key) {
        auto* l = find<ShellLabel>(key);
        return l ? l->text() : QString();
    }
};

TEST(MoodPage, ShowsTheDaysPrimaryScoresAsDimensions) {
    for (const AppLocalizations* l10n : {&AppLocalizations::zh(), &AppLocalizations::en()}) {
        PageFixture f(*l10n);
        f.store(f.today, {{MoodDimension::keepPromise, 7}, {MoodDimension::diligent, 4}});
        f.page();
        struct Want {
            const char* key;
            const char* score;
            int dots;
        };
        // A score of 4 lights four dots and a 7 lights five; a dimension without a score shows a
        // dash and no dots.
        for (const Want& w : {Want{"fulfillment", "7", 5}, Want{"efficiency", "4", 4}, Want{"positiveMind", "—", 0},
                              Want{"selfEfficacy", "—", 0}, Want{"contribution", "—", 0}}) {
            auto* card = f.find<MoodDimensionCard>(QStringLiteral("mood-page-dim-") + w.key);
            ASSERT_NE(card, nullptr);
            EXPECT_EQ(card->scoreText(), u8(w.score)) << w.key;
            EXPECT_EQ(card->litDots(), w.dots) << w.key;
        }
        EXPECT_EQ(f.text("mood-page-rated-count"), u8(l10n->isEnglish() ? "Rated 2/5" : "已评数 2/5"));
        // Only rated dimensions enter the average: (7 + 4) / 2 = 5.5, not 11 / 5.
        EXPECT_EQ(f.text("mood-page-average"), u8(l10n->isEnglish() ? "Average 5.5" : "均分 5.5"));
    }
}

// A score or a longer hint makes one card taller; the cards of a line still start at one top.
TEST(MoodPage, CardsOfALineShareTheirTop) {
    PageFixture f(AppLocalizations::en());
    f.store(f.today, {{MoodDimension::diligent, 10}});
    f.page();
    // The cards get their final places and heights from the layout, which needs the pending events
    // to run.
    QApplication::processEvents();
    std::vector<MoodDimensionCard*> daily;
    for (const char* key : {"fulfillment", "efficiency", "positiveMind"})
        daily.push_back(f.find<MoodDimensionCard>(QStringLiteral("mood-page-dim-") + key));
    for (auto* c : daily) ASSERT_NE(c, nullptr);
    // Comparing tops means something only if the cards did not wrap, so that is settled first.
    ASSERT_EQ(daily[0]->y(), daily[1]->y()) << "one line at 900 wide";
    int tallest = 0;
    for (auto* c : daily) tallest = std::max(tallest, c->height());
    // With equal heights the tops would agree under any vertical alignment, so at least one card
    // must be shorter than the tallest for the check to prove anything.
    bool differ = false;
    for (auto* c : daily) {
        EXPECT_EQ(c->y(), daily[0]->y());
        differ = differ || c->height() != tallest;
    }
    EXPECT_TRUE(differ) << "the fixture should give cards of different heights";
}

TEST(MoodPage, OlderSupportingScoresCountAsDimensionsAndLeaveTheCardsEmpty) {
    PageFixture f;
    // finishTask 8 and noExcuses 9 average to fulfillment 8.5, fast gives efficiency 6 and
    // optimistic gives positiveMind 3.
    f.store(f.today, {{MoodDimension::fast, 6}, {MoodDimension::finishTask, 8}, {MoodDimension::noExcuses, 9},
                      {MoodDimension::optimistic, 3}});
    f.page();
    EXPECT_EQ(f.find<MoodDimensionCard>("mood-page-dim-efficiency")->scoreText(), u8("—"));
    EXPECT_EQ(f.find<MoodDimensionCard>("mood-page-dim-fulfillment")->scoreText(), u8("—"));
    // fulfillment 8.5, efficiency 6, positiveMind 3: three dimensions, never four stored scores.
    EXPECT_EQ(f.text("mood-page-rated-count"), u8("已评数 3/5"));
    // The mean is taken over dimensions: (8.5 + 6 + 3) / 3 = 5.83, shown as 5.8. Over the four
    // stored scores it would be 6.5.
    EXPECT_EQ(f.text("mood-page-average"), u8("均分 5.8"));
}

TEST(MoodPage, TrendSectionsWithoutAndWithScores) {
    {
        PageFixture f;
        f.page();
        EXPECT_EQ(f.text("mood-page-curve-daily-empty"), u8("近 30 天还没有心态记录"));
        EXPECT_EQ(f.text("mood-page-curve-weekly-empty"), u8("近 30 天还没有心态记录"));
    }
    {
        PageFixture f(AppLocalizations::en());
        f.store(f.today, {{MoodDimension::keepPromise, 6}});
        f.page();
        // Plain findChild is used where absence is expected, since find() would report the null as
        // a failure.
        EXPECT_EQ(f.window->window.findChild<QWidget*>("mood-page-curve-daily-empty"), nullptr);
        EXPECT_NE(f.find("mood-page-curve-daily"), nullptr);
        EXPECT_NE(f.find("mood-page-legend-efficiency"), nullptr);
        EXPECT_EQ(f.text("mood-page-curve-daily-x-last"), QString::fromStdString(f.today));
        // keepPromise belongs to a daily dimension, so the weekly section stays empty on its own.
        EXPECT_EQ(f.text("mood-page-curve-weekly-empty"), u8("No mood entries in the last 30 days"));
        // A later save on the Today page reaches the page by itself.
        f.store(f.today, {{MoodDimension::keepPromise, 6}, {MoodDimension::confident, 4}});
        // The test does not run the event loop after the save, so the hint must already be gone
        // when store() returns. The confident score is what fills the weekly section.
        EXPECT_EQ(f.window->window.findChild<QWidget*>("mood-page-curve-weekly-empty"), nullptr);
        EXPECT_EQ(f.text("mood-page-rated-count"), u8("Rated 2/5"));
    }
}

// Only fulfillment, and efficiency if given, can carry a value; positiveMind stays unrated, so the
// tests can read series 0 alone.
MoodDimensionPoint dayPoint(const std::string& date, std::optional<double> fulfillment,
                            std::optional<double> efficiency = std::nullopt) {
    return {date, {{"fulfillment", fulfillment}, {"efficiency", efficiency}, {"positiveMind", std::nullopt}}};
}

TEST(MoodCurves, DotsSegmentsAndBreaks) {
    const ThemeTokens tokens = ThemeTokens::lightFor(AppAccent::ink);
    auto painterOf = [&](MoodPeriod period, const std::vector<MoodDimensionPoint>& points) {
        return MoodCurvesPainter(moodSeriesFor(period, points, AppLocalizations::en(), tokens), tokens.lineSoft,
                                 tokens.line);
    };
    // The plot keeps a margin of 4 on each side, so x and y both run from 4 to 104 and one score
    // step is 10 pixels high.
    const QSize size(108, 108); // plot area 100 x 100
    {
        std::vector<MoodDimensionPoint> points;
        for (int i = 0; i < 30; ++i) points.push_back(dayPoint("d" + std::to_string(i), i == 12 ? std::optional(10.0) : std::nullopt));
        const auto p = painterOf(MoodPeriod::day, points);
        ASSERT_EQ(p.dots(size)[0].size(), 1u);
        // A lone day has no neighbour to join, so it shows as a dot without a line.
        EXPECT_TRUE(p.segments(size)[0].empty());
        EXPECT_DOUBLE_EQ(p.dots(size)[0][0].y(), 4.0); // 10 on the top grid line
    }
    {
        // Five points stand 25 pixels apart, at x 4, 29, 54, 79 and 104. The unrated third day
        // keeps its place, which is why the third dot is at 79 and not at 54.
        const auto p = painterOf(MoodPeriod::day, {dayPoint("a", 0), dayPoint("b", 5), dayPoint("c", std::nullopt),
                                                   dayPoint("d", 12), dayPoint("e", 2)});
        const auto dots = p.dots(size)[0];
        ASSERT_EQ(dots.size(), 4u);
        EXPECT_EQ(dots[0], QPointF(4, 104));  // 0 on the baseline
        EXPECT_EQ(dots[1], QPointF(29, 54));
        EXPECT_EQ(dots[2], QPointF(79, 4));   // 12 clamped to 10
        EXPECT_EQ(p.segments(size)[0].size(), 2u); // a-b and d-e: the gap breaks the line
    }
    {
        const MoodDimensionPoint week{"2025-05-26", {{"selfEfficacy", 4.0}, {"contribution", 6.0}}};
        const auto p = painterOf(MoodPeriod::week, {week});
        // A single point has no span to spread over, so it goes to the middle of the width: 300 /
        // 2 = 150.
        for (const auto& series : p.dots(QSize(300, 132))) {
            ASSERT_EQ(series.size(), 1u);
            EXPECT_DOUBLE_EQ(series[0].x(), 150.0);
        }
    }
    // Margins of 4 + 4 use up a side of 8, so no plot area is left; painting must then leave the
    // image untouched and dots() must give no series at all.
    for (QSize tiny : {QSize(8, 100), QSize(100, 8), QSize(3, 3)}) {
        const auto p = painterOf(MoodPeriod::day, {dayPoint("a", 5)});
        QImage image(tiny.expandedTo(QSize(1, 1)), QImage::Format_ARGB32);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        p.paint(painter, tiny);
        painter.end();
        EXPECT_EQ(image, [&] {
            QImage blank(image.size(), QImage::Format_ARGB32);
            blank.fill(Qt::transparent);
            return blank;
        }()) << tiny.width() << "x" << tiny.height();
        EXPECT_TRUE(p.dots(tiny).empty());
    }
}

TEST(MoodCurves, PaletteFollowsThePapersLuminance) {
    const auto light = moodCurvePalette(ThemeTokens::lightFor(AppAccent::ink));
    const auto dark = moodCurvePalette(ThemeTokens::darkFor(AppAccent::ink));
    EXPECT_EQ(light.at("fulfillment"), QColor("#A9691F"));
    EXPECT_EQ(dark.at("fulfillment"), QColor("#D79B54"));
    EXPECT_EQ(light.at("contribution"), QColor("#6B6A2F"));
    EXPECT_EQ(dark.at("contribution"), QColor("#B3B168"));
    // The patched paper crosses the threshold against the theme it sits in: dark tokens with the
    // lighter grey and light tokens with the darker one. The palette must go by the paper, not by
    // which theme the tokens came from.
    ThemeTokensPatch grey;
    grey.paper = QColor(188, 188, 188); // luminance about 0.50
    EXPECT_EQ(moodCurvePalette(ThemeTokens::darkFor(AppAccent::ink).copyWith(grey)).at("efficiency"), QColor("#3F6B5B"));
    grey.paper = QColor(186, 186, 186); // just below
    EXPECT_EQ(moodCurvePalette(ThemeTokens::lightFor(AppAccent::ink).copyWith(grey)).at("efficiency"), QColor("#74A895"));
}

} // namespace
} // namespace zp::test
