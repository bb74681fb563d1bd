/*
 * Checks the pair of reminder checkboxes as a controlled widget: a click reports the wanted
 * selection through the callback, and the display changes when the owner passes a value to
 * setValue. The other tests cover the disabled state with its hint, and how texts and colours
 * follow the language scope and the theme of the parent widget while the boxes exist. The children
 * are found by object name, so those names are part of what is tested.
 */
#include "apps/desktop/src/foundation/l10n/L10nScope.h"
#include "apps/desktop/src/foundation/controls/ReminderCheckboxes.h"
#include "apps/desktop/src/foundation/theme/AppTheme.h"

#include <QCheckBox>
#include <QLabel>

#include <gtest/gtest.h>

using namespace zp;

TEST(ReminderSelection, CheckboxesReportTicksAndShowTheirValue) {
    std::vector<ReminderSelection> reported;
    ReminderCheckboxes boxes({.pc = false, .mobile = true}, [&](const ReminderSelection& s) { reported.push_back(s); });
    auto* pc = boxes.findChild<QCheckBox*>("reminder-pc-checkbox");
    auto* mobile = boxes.findChild<QCheckBox*>("reminder-mobile-checkbox");
    auto* hint = boxes.findChild<QLabel*>("reminder-disabled-hint");
    ASSERT_TRUE(pc && mobile && hint);
    // No language scope surrounds the boxes here, and the texts are Chinese by default.
    EXPECT_EQ(pc->text(), "电脑提醒");
    EXPECT_EQ(mobile->text(), "手机提醒");
    EXPECT_FALSE(pc->isChecked());
    EXPECT_TRUE(mobile->isChecked());
    EXPECT_TRUE(hint->isHidden());

    pc->click();
    ASSERT_EQ(reported.size(), 1u);
    // The report carries the complete selection: the clicked box flipped, the other one as it was.
    EXPECT_EQ(reported[0], (ReminderSelection{.pc = true, .mobile = true}));
    // The owner decides: until it hands over the new value, the old one shows.
    EXPECT_FALSE(pc->isChecked());
    boxes.setValue(reported[0]);
    EXPECT_TRUE(pc->isChecked());
    mobile->click();
    EXPECT_EQ(reported.back(), (ReminderSelection{.pc = true, .mobile = false}));

    boxes.setBoxesEnabled(false);
    EXPECT_FALSE(pc->isEnabled());
    EXPECT_FALSE(mobile->isEnabled());
    EXPECT_FALSE(hint->isHidden());
    EXPECT_EQ(hint->text(), "未设置开始时刻，无法设置提醒");
    // A click on a disabled box reports nothing, so the count stays at two.
    pc->click();
    EXPECT_EQ(reported.size(), 2u);
}

TEST(ReminderSelection, CheckboxesWithoutACallbackStayPut) {
    ReminderCheckboxes boxes;
    auto* pc = boxes.findChild<QCheckBox*>("reminder-pc-checkbox");
    ASSERT_TRUE(pc);
    EXPECT_TRUE(pc->isEnabled());
    // With nobody to hand back a new value, the click leaves the box unticked.
    pc->click();
    EXPECT_FALSE(pc->isChecked());
}

TEST(ReminderSelection, CheckboxesSpeakTheScopesLanguage) {
    L10nScope scope(AppLocalizations::en());
    // The scope is the parent and therefore deletes the boxes.
    auto* boxes = new ReminderCheckboxes({}, {}, false, &scope);
    EXPECT_EQ(boxes->findChild<QCheckBox*>("reminder-pc-checkbox")->text(), "Desktop reminder");
    EXPECT_EQ(boxes->findChild<QCheckBox*>("reminder-mobile-checkbox")->text(), "Phone reminder");
    EXPECT_EQ(boxes->findChild<QLabel*>("reminder-disabled-hint")->text(), "Set a start time first to add a reminder");
    scope.setLocalizations(AppLocalizations::zh());
    EXPECT_EQ(boxes->findChild<QCheckBox*>("reminder-pc-checkbox")->text(), "电脑提醒");
}

TEST(ReminderSelection, CheckboxesFollowAThemeSwitch) {
    const AppTheme light = AppTheme::buildLight(DensityProfile::comfortable, AppAccent::ink);
    const AppTheme dark = AppTheme::buildDark(DensityProfile::comfortable, AppAccent::ink);
    QWidget root;
    AppTheme::install(&root, light);
    auto* boxes = new ReminderCheckboxes({}, {}, false, &root);
    root.show();
    auto* pc = boxes->findChild<QCheckBox*>("reminder-pc-checkbox");
    auto* hint = boxes->findChild<QLabel*>("reminder-disabled-hint");
    // Reads both palettes anew at each call, so the same lambda serves before and after a switch.
    auto colours = [&] { return std::pair(pc->palette().color(QPalette::WindowText), hint->palette().color(QPalette::WindowText)); };
    EXPECT_EQ(colours(), std::pair(light.tokens.ink, light.tokens.meta));

    AppTheme::install(&root, dark);
    EXPECT_EQ(colours(), std::pair(dark.tokens.ink, dark.tokens.meta));

    // A blend keeps the palette and moves only the colours: the next frame picks them up.
    AppTheme blend = dark;
    blend.tokens = light.tokens;
    AppTheme::install(&root, blend);
    // Rendering into a pixmap forces a paint at once, without waiting for the event loop.
    root.grab();
    EXPECT_EQ(colours(), std::pair(light.tokens.ink, light.tokens.meta));
}
