/*
 * Checks the blueprint band, its wave strip and its facet rail through what a user would see:
 * label texts, drawn pixels and the heights given to wrapped lines. Text checks find labels by
 * object name on widgets that are never shown. The layout and colour checks need a shown window,
 * and they call settle() before measuring so that geometry and theme have been applied. Colours
 * are judged from a grab of the band, against the theme tokens in force at that moment.
 */
#include "apps/desktop/src/features/blueprint/GoalBlueprintBand.h"
#include "apps/desktop/src/foundation/theme/AppTheme.h"
#include "apps/desktop/src/foundation/controls/ShellStyle.h"
#include "apps/desktop/tests/ControlsTestSupport.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

using namespace zp;
using namespace zp::test;

namespace {

QString textOf(QWidget* root, const char* key) {
    auto* l = root->findChild<ShellLabel*>(QLatin1String(key));
    return l ? l->text() : QStringLiteral("<none>");
}

} // namespace

TEST(BlueprintBand, TextsFollowTheLanguage) {
    const struct {
        const AppLocalizations& l10n;
        const char* kicker;
        const char* title;
        const char* brand;
    } cases[] = {{AppLocalizations::en(), "07 / Blueprint", "Blueprint", "zenplot"},
                 {AppLocalizations::zh(), "07 / 蓝图", "蓝图", "ZenPlot"}};
    for (const auto& c : cases) {
        GoalBlueprintBand band(c.l10n, QStringLiteral("2025-06-04"));
        EXPECT_EQ(textOf(&band, "goal-blueprint-band-kicker"), QString::fromUtf8(c.kicker));
        EXPECT_EQ(textOf(&band, "blueprint-title"), QString::fromUtf8(c.title));
        EXPECT_EQ(textOf(&band, "goal-blueprint-band-brand"), QString::fromUtf8(c.brand));
        EXPECT_EQ(textOf(&band, "goal-blueprint-band-today"), QStringLiteral("2025-06-04"));
    }
}

TEST(BlueprintBand, StripDrawsNothingWhenEmptyAndRepaintsOnlyOnNewColours) {
    // Each size has just one zero side, so a check of only the width or only the height would not
    // pass both rounds.
    for (QSizeF size : {QSizeF(0, 26), QSizeF(480, 0)}) {
        QImage image(40, 40, QImage::Format_ARGB32);
        image.fill(Qt::transparent);
        QPainter p(&image);
        GoalBlueprintWaveStrip::paintWave(p, size, Qt::red, Qt::blue);
        p.end();
        EXPECT_EQ(image, [] {
            QImage blank(40, 40, QImage::Format_ARGB32);
            blank.fill(Qt::transparent);
            return blank;
        }());
    }
    GoalBlueprintWaveStrip strip;
    strip.setColours(Qt::red, Qt::blue);
    // The count is taken after the first call, so the test does not depend on how many repaints
    // construction or the first colours ask for.
    const int after = strip.repaintRequests();
    strip.setColours(Qt::red, Qt::blue);
    EXPECT_EQ(strip.repaintRequests(), after);
    strip.setColours(Qt::red, Qt::green);
    EXPECT_EQ(strip.repaintRequests(), after + 1);
}

TEST(BlueprintFacetRail, HighlightsTheActiveFacetAndMarksTheStoredOnes) {
    GoalBlueprintFacetRail rail(AppLocalizations::en(), 4, nullptr);
    for (int n = 1; n <= 10; ++n) {
        // Object names carry two digits: 4 becomes "04" and 10 stays "10".
        const QString number = QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0'));
        SCOPED_TRACE(number.toStdString());
        auto* row = rail.findChild<QWidget*>(QStringLiteral("goal-blueprint-facet-") + number);
        ASSERT_TRUE(row);
        EXPECT_EQ(row->property("highlighted").toBool(), n == 4);
        // Facet 4 is expected to be highlighted and dotted at once; 6, 8 and 10 have a dot without
        // the highlight.
        const bool dot = n == 4 || n == 6 || n == 8 || n == 10;
        EXPECT_EQ(bool(rail.findChild<QWidget*>(QStringLiteral("goal-blueprint-facet-question-") + number)), dot);
    }
    EXPECT_EQ(textOf(&rail, "goal-blueprint-facet-label-04"), QStringLiteral("Promise"));
}

TEST(BlueprintBand, WrappedTextsGetTheHeightOfTheirLines) {
    ControlWindow w(AppLocalizations::en(), false, {1200, 900});
    auto* band = w.add(new GoalBlueprintBand(AppLocalizations::en(), QStringLiteral("2025-06-04"), w.body));
    auto* rail = w.add(new GoalBlueprintFacetRail(AppLocalizations::en(), 4, w.body));
    // The narrow rail forces label 09 onto more than one line.
    rail->setFixedWidth(220);
    w.show();
    settle();
    for (ShellLabel* label : {band->findChild<ShellLabel*>(QStringLiteral("goal-blueprint-band-subtitle")),
                              rail->findChild<ShellLabel*>(QStringLiteral("goal-blueprint-facet-label-09"))}) {
        ASSERT_TRUE(label);
        const int needed = label->heightForWidth(label->width());
        // Proves that the text really wraps at this width; without it the height check below could
        // pass on a single line.
        EXPECT_GT(needed, label->sizeHint().height()) << label->objectName().toStdString() << " should wrap";
        EXPECT_GE(label->height(), needed) << label->objectName().toStdString();
    }
}

TEST(BlueprintBand, SecondaryTextsAreBlendsOfPaperTowardsInkAfterALiveSwitch) {
    ControlWindow w(AppLocalizations::en(), false, {1200, 900});
    auto* band = w.add(new GoalBlueprintBand(AppLocalizations::en(), QStringLiteral("2025-06-04"), w.body));
    w.show();
    settle();
    // Both themes are installed on the same live band, so the second round fails if colours from
    // the first are kept.
    for (bool dark : {true, false}) {
        AppTheme::install(&w.window, dark ? AppTheme::buildDark(DensityProfile::comfortable, AppAccent::ink)
                                          : AppTheme::buildLight(DensityProfile::comfortable, AppAccent::ink));
        settle();
        const ThemeTokens& t = ThemeTokens::of(band);
        const QImage shot = band->grab().toImage();
        // The band is ink; the dim texts (54 % of the way back to the paper) lie past the middle.
        for (const char* key : {"goal-blueprint-band-kicker", "goal-blueprint-band-today"}) {
            auto* label = band->findChild<ShellLabel*>(key);
            ASSERT_TRUE(label) << key;
            // The text rectangle is in label coordinates while the grab covers the whole band,
            // hence the mapping.
            const QRect r(label->mapTo(band, label->textRect().topLeft()), label->textRect().size());
            int far = 0;
            for (int y = r.top(); y <= r.bottom(); ++y)
                for (int x = r.left(); x <= r.right(); ++x) {
                    const QColor c = shot.pixelColor(x, y);
                    const int d = std::abs(c.red() - t.ink.red()) + std::abs(c.green() - t.ink.green()) +
                                  std::abs(c.blue() - t.ink.blue());
                    const int span = std::abs(t.paper.red() - t.ink.red()) + std::abs(t.paper.green() - t.ink.green()) +
                                     std::abs(t.paper.blue() - t.ink.blue());
                    // Counts a pixel lying more than halfway from ink to paper, summed over the
                    // three channels. With black ink and white paper the span is 765; a 54 % blend
                    // is about 413 away, and 826 exceeds 765.
                    if (d * 2 > span) ++far;
                }
            // A few such pixels are enough, because smoothed glyph edges fall short of the full
            // text colour.
            EXPECT_GT(far, 3) << key << (dark ? " dark" : " light");
        }
    }
}
