#include "apps/desktop/src/features/blueprint/BlueprintGeometry.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace zp {
namespace {

std::vector<QString> list(std::initializer_list<const char*> items) {
    std::vector<QString> out;
    for (const char* s : items) out.push_back(QString::fromUtf8(s));
    return out;
}

TEST(PositionTags, SplitAndMerge) {
    struct Case {
        const char* stored;
        const char* input;
        std::vector<QString> merged;
    };
    const Case cases[] = {
        {"A、B", "B, C\nD", list({"A", "B", "C", "D"})},
        {"", "A，A", list({"A"})},
        {"", " 、 ,\n ，", list({})},
        {"a", "A", list({"a", "A"})}, // exact comparison
        {"Hedonism", "Hedonism、Power", list({"Hedonism", "Power"})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.input);
        EXPECT_EQ(mergePositionTags(QString::fromUtf8(c.stored), QString::fromUtf8(c.input)), c.merged);
    }
    EXPECT_EQ(joinPositionTags(list({"A", "B", "C", "D"})), QString::fromUtf8("A、B、C、D"));
}

TEST(BubblePlacement, TagsBubbleFlipsAboveAndClampsLeft) {
    const QSizeF overlay(1000, 700);
    EXPECT_EQ(placeTagsBubble(overlay, QRectF(QPointF(600, 640), QPointF(900, 700)), {360, 150}),
              QRectF(600, 482, 360, 150));
    EXPECT_EQ(placeTagsBubble(overlay, QRectF(QPointF(900, 640), QPointF(1000, 700)), {360, 150}).left(), 632);
    // Room below: 8 under the anchor.
    EXPECT_EQ(placeTagsBubble(overlay, QRectF(10, 100, 300, 40), {360, 150}), QRectF(10, 148, 360, 150));
    // No room above or below: clamped into the overlay.
    EXPECT_EQ(placeTagsBubble({400, 200}, QRectF(0, 40, 300, 60), {500, 150}), QRectF(8, 42, 360, 150));
    EXPECT_EQ(placeTagsBubble(overlay, std::nullopt, {360, 150}), QRectF(8, 8, 360, 150));
}

TEST(BubblePlacement, HintStandsAboveItsAnchor) {
    const QSizeF overlay(1000, 700);
    EXPECT_EQ(placeHintBubble(overlay, QRectF(100, 300, 200, 40), {300, 60}), QRectF(100, 232, 280, 60));
    // Near the top the height shrinks to what fits above and the top stays at 8.
    EXPECT_EQ(placeHintBubble(overlay, QRectF(100, 50, 200, 40), {280, 60}), QRectF(100, 8, 280, 34));
    EXPECT_EQ(placeHintBubble(overlay, QRectF(100, 20, 200, 40), {280, 60}).top(), 8);
    EXPECT_EQ(placeHintBubble(overlay, std::nullopt, {280, 60}), QRectF(8, 8, 280, 60));
}

TEST(BlueprintWave, PolylinesFollowTheFixedSeeds) {
    const QSizeF size(480, 26);
    const auto first = blueprintWavePolyline(0x1352906, 0.3, size);
    const auto second = blueprintWavePolyline(0x1352906 + 7, 0.52, size);
    ASSERT_EQ(first.size(), 49u);
    EXPECT_DOUBLE_EQ(first[0].x(), 0);
    EXPECT_NEAR(first[0].y(), 14.2016, 1e-4);
    EXPECT_DOUBLE_EQ(first[1].x(), 10);
    EXPECT_NEAR(first[1].y(), 14.5337, 1e-4);
    EXPECT_NEAR(second[0].y(), 13.1216, 1e-4);
    EXPECT_DOUBLE_EQ(first.back().x(), 480);

    const auto a = blueprintWaveLevels(0x1352906);
    const auto b = blueprintWaveLevels(0x1352906 + 7);
    EXPECT_EQ(*std::max_element(b.begin(), b.end()), 0.92);
    EXPECT_NEAR(*std::max_element(a.begin(), a.end()), 0.646, 1e-3);
    for (double v : a) EXPECT_TRUE(v >= 0.08 && v <= 0.92);
}

} // namespace
} // namespace zp
