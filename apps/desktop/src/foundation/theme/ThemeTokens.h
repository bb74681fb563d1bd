#pragma once

#include "core_data/preferences/AppPreferences.h"

#include <QColor>

#include <optional>

class QWidget;

namespace zp {

// Every named colour of the interface, in declaration order.
#define ZP_THEME_TOKENS(X)   \
    X(paper)                 \
    X(card)                  \
    X(sunken)                \
    X(keycap)                \
    X(selectedFill)          \
    X(alertFill)             \
    X(ink)                   \
    X(ink2)                  \
    X(meta)                  \
    X(faint)                 \
    X(line)                  \
    X(lineSoft)              \
    X(lineStrong)            \
    X(accentLine)            \
    X(accentInk)             \
    X(slotPlanTint)          \
    X(slotDoneTint)          \
    X(slotBackfillTint)      \
    X(slotHabitTint)         \
    X(slotHabitCheckinTint)  \
    X(slotRecurringTint)     \
    X(slotLearningTint)      \
    X(slotPlanInk)           \
    X(slotDoneInk)           \
    X(slotBackfillInk)       \
    X(slotHabitInk)          \
    X(segmentTint1)          \
    X(segmentTint2)          \
    X(segmentTint3)          \
    X(shadow)                \
    X(wash1)                 \
    X(wash2)                 \
    X(wash3)                 \
    X(wash4)

// Colours to replace in a copy; unset ones are kept.
struct ThemeTokensPatch {
#define ZP_TOKEN_PATCH_FIELD(name) std::optional<QColor> name;
    ZP_THEME_TOKENS(ZP_TOKEN_PATCH_FIELD)
#undef ZP_TOKEN_PATCH_FIELD
};

// The colours of one theme (brightness and accent). The only place colours come from.
struct ThemeTokens {
#define ZP_TOKEN_FIELD(name) QColor name;
    ZP_THEME_TOKENS(ZP_TOKEN_FIELD)
#undef ZP_TOKEN_FIELD

    bool operator==(const ThemeTokens&) const = default;

    static ThemeTokens lightFor(AppAccent accent);
    static ThemeTokens darkFor(AppAccent accent);
    // The tokens of the theme installed on the widget or one of its ancestors; the light ink
    // tokens when there is none (a bare dialog, for example).
    static const ThemeTokens& of(const QWidget* context);

    ThemeTokens copyWith(const ThemeTokensPatch& patch) const;
    // Channel by channel (alpha too) from this set at 0 to other at 1; this set when other is none.
    ThemeTokens lerp(const ThemeTokens* other, double t) const;
};

} // namespace zp
