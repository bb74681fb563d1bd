/*
 * Holds the colour sets of the themes and the operations that derive one set from another. Each
 * brightness has a full ink set; the green and blue accents are patches laid over it by copyWith,
 * so a colour absent from a patch shows through from ink. Widgets reach the result through the
 * theme installed above them, or get light ink when there is none. A blend between two sets goes
 * colour by colour through lerp.
 */
#include "apps/desktop/src/foundation/theme/ThemeTokens.h"

#include "apps/desktop/src/foundation/theme/AppTheme.h"

#include <cmath>

namespace zp {

namespace {

// Ignores the top byte and makes the colour opaque, so six hex digits are enough.
QColor rgb(QRgb value) { return QColor::fromRgb(value); }

// The base under the light accents and also the fallback for widgets without a theme, so a change
// here reaches further than the ink accent.
ThemeTokens lightInk() {
    ThemeTokens t;
    t.paper = rgb(0xF6F4EF);
    t.card = rgb(0xFBFAF6);
    t.sunken = rgb(0xF0EDE5);
    t.keycap = rgb(0xF1EFE8);
    t.selectedFill = rgb(0xEFE9DE);
    t.alertFill = rgb(0xF3E8DC);
    t.ink = rgb(0x322B23);
    t.ink2 = rgb(0x4A4036);
    t.meta = rgb(0x5F584B);
    t.faint = rgb(0x6E6759);
    t.line = rgb(0xDCD5C6);
    t.lineSoft = rgb(0xEAE4D9);
    t.lineStrong = rgb(0x8A8170);
    t.accentLine = rgb(0x8C5A2B);
    t.accentInk = rgb(0x7A4E24);
    t.slotPlanTint = rgb(0xF2EEE6);
    t.slotDoneTint = rgb(0xEBEBE5);
    t.slotBackfillTint = rgb(0xF3EEE4);
    t.slotHabitTint = rgb(0xEDE8DE);
    t.slotHabitCheckinTint = rgb(0xE6EDE4);
    t.slotRecurringTint = rgb(0xE5EBF1);
    t.slotLearningTint = rgb(0xEBE6EF);
    // The slot inks repeat ink, or meta for a done slot, as separate literals. Changing ink or
    // meta means changing them here too, and likewise in the light patches.
    t.slotPlanInk = rgb(0x322B23);
    t.slotDoneInk = rgb(0x5F584B);
    t.slotBackfillInk = rgb(0x322B23);
    t.slotHabitInk = rgb(0x322B23);
    // The segments alternate card, paper, card, again as copied values.
    t.segmentTint1 = rgb(0xFBFAF6);
    t.segmentTint2 = rgb(0xF6F4EF);
    t.segmentTint3 = rgb(0xFBFAF6);
    t.shadow = rgb(0x322B23);
    // The washes step away from the paper: darker from 1 to 4 here, lighter from 1 to 4 in the
    // dark sets.
    t.wash1 = rgb(0xF1EEE8);
    t.wash2 = rgb(0xEAE6DD);
    t.wash3 = rgb(0xE1DCD1);
    t.wash4 = rgb(0xD6D0C3);
    return t;
}

ThemeTokens darkInk() {
    ThemeTokens t;
    // MobileTokens tells dark from light by this colour's lightness, so the paper of a dark set
    // must stay below one half.
    t.paper = rgb(0x1A1714);
    t.card = rgb(0x221E1A);
    t.sunken = rgb(0x141210);
    t.keycap = rgb(0x1C1915);
    t.selectedFill = rgb(0x2B2620);
    t.alertFill = rgb(0x33241A);
    t.ink = rgb(0xECE5DA);
    t.ink2 = rgb(0xDCD4C7);
    t.meta = rgb(0xBFB6A7);
    t.faint = rgb(0xA79E8F);
    t.line = rgb(0x3A342C);
    t.lineSoft = rgb(0x2A251F);
    t.lineStrong = rgb(0x827869);
    t.accentLine = rgb(0xC08A4E);
    t.accentInk = rgb(0xD6A366);
    t.slotPlanTint = rgb(0x241F19);
    t.slotDoneTint = rgb(0x383734);
    t.slotBackfillTint = rgb(0x2A2318);
    t.slotHabitTint = rgb(0x322A20);
    t.slotHabitCheckinTint = rgb(0x263026);
    t.slotRecurringTint = rgb(0x222A33);
    t.slotLearningTint = rgb(0x2B2533);
    t.slotPlanInk = rgb(0xECE5DA);
    t.slotDoneInk = rgb(0xBFB6A7);
    t.slotBackfillInk = rgb(0xECE5DA);
    t.slotHabitInk = rgb(0xECE5DA);
    t.segmentTint1 = rgb(0x221E1A);
    t.segmentTint2 = rgb(0x1A1714);
    t.segmentTint3 = rgb(0x221E1A);
    // Unlike the light sets, this does not repeat ink, which is pale here and would glow instead
    // of shade.
    t.shadow = rgb(0x0D0A07);
    t.wash1 = rgb(0x221E1A);
    t.wash2 = rgb(0x292420);
    t.wash3 = rgb(0x312B25);
    t.wash4 = rgb(0x3A332B);
    return t;
}

// The light accents replace every colour but the three warm alert colours.
ThemeTokensPatch lightGreen() {
    // Designated initializers must keep the order in which the patch declares its members, or this
    // does not compile.
    return {.paper = rgb(0xF5F8F1), .card = rgb(0xFAFCF7), .sunken = rgb(0xEAEFE4), .keycap = rgb(0xEDF1E7),
            .selectedFill = rgb(0xE6EDDF), .ink = rgb(0x232B1C), .ink2 = rgb(0x3B4532), .meta = rgb(0x4F5A46),
            .faint = rgb(0x6B7563), .line = rgb(0xD8DFCE), .lineSoft = rgb(0xE7ECDF), .lineStrong = rgb(0x8A927F),
            .slotPlanTint = rgb(0xF0F3EA), .slotDoneTint = rgb(0xE8EAE2), .slotBackfillTint = rgb(0xF1F4E9),
            .slotHabitTint = rgb(0xE9EEE3), .slotHabitCheckinTint = rgb(0xE2EEDF), .slotRecurringTint = rgb(0xE1E9F1),
            .slotLearningTint = rgb(0xE8E3EE), .slotPlanInk = rgb(0x232B1C), .slotDoneInk = rgb(0x4F5A46),
            .slotBackfillInk = rgb(0x232B1C), .slotHabitInk = rgb(0x232B1C), .segmentTint1 = rgb(0xFAFCF7),
            .segmentTint2 = rgb(0xF5F8F1), .segmentTint3 = rgb(0xFAFCF7), .shadow = rgb(0x232B1C),
            .wash1 = rgb(0xEFF2E9), .wash2 = rgb(0xE7EBE0), .wash3 = rgb(0xDDE3D6), .wash4 = rgb(0xD2D9C9)};
}

ThemeTokensPatch lightBlue() {
    return {.paper = rgb(0xF2F6FA), .card = rgb(0xF8FAFD), .sunken = rgb(0xE8EEF5), .keycap = rgb(0xEDF2F7),
            .selectedFill = rgb(0xE3EAF3), .ink = rgb(0x1E2A38), .ink2 = rgb(0x374759), .meta = rgb(0x4A5768),
            .faint = rgb(0x67737F), .line = rgb(0xD5DEE8), .lineSoft = rgb(0xE5EBF2), .lineStrong = rgb(0x8792A0),
            .slotPlanTint = rgb(0xEEF2F7), .slotDoneTint = rgb(0xE6E9EE), .slotBackfillTint = rgb(0xEFF3F8),
            .slotHabitTint = rgb(0xE7EDF4), .slotHabitCheckinTint = rgb(0xE0EDE3), .slotRecurringTint = rgb(0xE2EAF3),
            .slotLearningTint = rgb(0xE9E4EF), .slotPlanInk = rgb(0x1E2A38), .slotDoneInk = rgb(0x4A5768),
            .slotBackfillInk = rgb(0x1E2A38), .slotHabitInk = rgb(0x1E2A38), .segmentTint1 = rgb(0xF8FAFD),
            .segmentTint2 = rgb(0xF2F6FA), .segmentTint3 = rgb(0xF8FAFD), .shadow = rgb(0x1E2A38),
            .wash1 = rgb(0xECF1F6), .wash2 = rgb(0xE4EAF1), .wash3 = rgb(0xDAE1EA), .wash4 = rgb(0xCFD7E2)};
}

// The dark accents also keep the four text colours and the four slot inks.
ThemeTokensPatch darkGreen() {
    return {.paper = rgb(0x171B13), .card = rgb(0x1F2419), .sunken = rgb(0x12150F), .keycap = rgb(0x181C14),
            .selectedFill = rgb(0x262E1F), .line = rgb(0x333A2B), .lineSoft = rgb(0x262C20),
            .lineStrong = rgb(0x7C8870), .slotPlanTint = rgb(0x1F2418), .slotDoneTint = rgb(0x363A32),
            .slotBackfillTint = rgb(0x232A1B), .slotHabitTint = rgb(0x2A3121), .slotHabitCheckinTint = rgb(0x213022),
            .slotRecurringTint = rgb(0x1E2830), .slotLearningTint = rgb(0x292233), .segmentTint1 = rgb(0x1F2419),
            .segmentTint2 = rgb(0x171B13), .segmentTint3 = rgb(0x1F2419), .shadow = rgb(0x0A0C07),
            .wash1 = rgb(0x1E2318), .wash2 = rgb(0x252B1E), .wash3 = rgb(0x2C3325), .wash4 = rgb(0x343B2C)};
}

ThemeTokensPatch darkBlue() {
    return {.paper = rgb(0x14171B), .card = rgb(0x1B1F25), .sunken = rgb(0x0F1215), .keycap = rgb(0x161A1E),
            .selectedFill = rgb(0x232A33), .line = rgb(0x2F353C), .lineSoft = rgb(0x232830),
            .lineStrong = rgb(0x75808C), .slotPlanTint = rgb(0x1B2026), .slotDoneTint = rgb(0x33373C),
            .slotBackfillTint = rgb(0x1E242B), .slotHabitTint = rgb(0x262C34), .slotHabitCheckinTint = rgb(0x1E2A26),
            .slotRecurringTint = rgb(0x1B2733), .slotLearningTint = rgb(0x262233), .segmentTint1 = rgb(0x1B1F25),
            .segmentTint2 = rgb(0x14171B), .segmentTint3 = rgb(0x1B1F25), .shadow = rgb(0x07090B),
            .wash1 = rgb(0x1A1E24), .wash2 = rgb(0x21262D), .wash3 = rgb(0x282E36), .wash4 = rgb(0x30373F)};
}

QColor lerpColor(const QColor& a, const QColor& b, double t) {
    auto mix = [t](int x, int y) { return static_cast<int>(std::lround(x + (y - x) * t)); };
    return QColor(mix(a.red(), b.red()), mix(a.green(), b.green()), mix(a.blue(), b.blue()),
                  mix(a.alpha(), b.alpha()));
}

} // namespace

// Builds a new set on each call; ink needs no patch, and a value outside the enum ends as ink too.
ThemeTokens ThemeTokens::lightFor(AppAccent accent) {
    switch (accent) {
    case AppAccent::green: return lightInk().copyWith(lightGreen());
    case AppAccent::blue: return lightInk().copyWith(lightBlue());
    case AppAccent::ink: break;
    }
    return lightInk();
}

ThemeTokens ThemeTokens::darkFor(AppAccent accent) {
    switch (accent) {
    case AppAccent::green: return darkInk().copyWith(darkGreen());
    case AppAccent::blue: return darkInk().copyWith(darkBlue());
    case AppAccent::ink: break;
    }
    return darkInk();
}

// The reference points into the theme stored for the root, and a later install overwrites that in
// place. Code that compares old and new tokens must therefore keep a copy, as Follower does. A
// null context gets the fallback, which is light even on a dark desktop.
const ThemeTokens& ThemeTokens::of(const QWidget* context) {
    if (const AppTheme* theme = AppTheme::of(context)) return theme->tokens;
    static const ThemeTokens fallback = lightInk();
    return fallback;
}

// Starts from a full copy and overwrites only what the patch sets: dark ink with the green patch
// takes paper 0x171B13 but keeps ink 0xECE5DA.
ThemeTokens ThemeTokens::copyWith(const ThemeTokensPatch& patch) const {
    ThemeTokens out = *this;
#define ZP_TOKEN_APPLY(name) \
    if (patch.name) out.name = *patch.name;
    ZP_THEME_TOKENS(ZP_TOKEN_APPLY)
#undef ZP_TOKEN_APPLY
    return out;
}

// Gives this set at t = 0 and the other at t = 1; without another set there is nothing to blend
// and t is ignored.
ThemeTokens ThemeTokens::lerp(const ThemeTokens* other, double t) const {
    if (!other) return *this;
    ThemeTokens out;
#define ZP_TOKEN_LERP(name) out.name = lerpColor(name, other->name, t);
    // The result starts from defaults, not from a copy, so a token left out of the list would lose
    // its colour during a blend.
    ZP_THEME_TOKENS(ZP_TOKEN_LERP)
#undef ZP_TOKEN_LERP
    return out;
}

} // namespace zp
