/*
 * Drives the festival settings page through its widgets and compares the check boxes with the keys
 * stored as disabled. Building a FestivalPage only sets up the clock and the language; open() then
 * creates the page, so a test puts stored preferences or provider overrides in place between the
 * two. Choices are read back as the set of disabled keys, so an empty set goes with all 25 boxes
 * ticked. Failure cases break either the write or the read underneath and check what the page
 * shows instead.
 */
#include "apps/desktop/src/phone/MobileFestivalSettingsPage.h"
#include "apps/desktop/tests/MobileTestSupport.h"
#include "core_data/calendar/Festivals.h"

#include <QCheckBox>
#include <QTest>
#include <gtest/gtest.h>

using namespace zp;
using namespace zp::test;

namespace {

struct FestivalPage {
    std::unique_ptr<MobileFixture> f;
    MobileFestivalSettingsPage* page = nullptr;

    explicit FestivalPage(std::int64_t millis = localMillis(2025, 3, 4, 9, 0),
                          const AppLocalizations& l10n = AppLocalizations::en())
        : f(std::make_unique<MobileFixture>(millis, l10n)) {}
    // Must run before box(), ticked() or next(), since the widgets they look up belong to the
    // page.
    void open() {
        page = f->window.add(new MobileFestivalSettingsPage(f->container, f->window.body));
        f->window.show();
    }
    QCheckBox* box(const std::string& key) {
        return f->find<QCheckBox>(QString::fromStdString("mobile-festival-toggle-" + key));
    }
    // Needs a row for each built-in festival, because the box is used without a null check.
    int ticked() {
        int n = 0;
        for (const auto& festival : builtInFestivals()) n += box(festival.key)->isChecked() ? 1 : 0;
        return n;
    }
    // The next-date line, or "" when the row has none.
    QString next(const std::string& key) {
        // A row without a date may have a hidden label or no label; both give "". isHidden() tells
        // whether the label itself was hidden, not whether the window is on screen.
        auto* l = f->find<QLabel>(QString::fromStdString("mobile-festival-next-" + key));
        return l && !l->isHidden() ? l->text() : QString();
    }
    std::set<std::string> off() { return f->repos().festivalPref.disabledKeys(); }
};

} // namespace

TEST(MobileFestivalPage, AllShownAtFirstThenNoneThenAll) {
    FestivalPage p;
    p.open();
    // Stops the test here if the built-in list changes size, as the counts below are written for
    // 25.
    ASSERT_EQ(builtInFestivals().size(), 25u);
    EXPECT_EQ(p.ticked(), 25);
    EXPECT_EQ(textOf(p.page, "mobile-festival-name-qixi_festival"), "Qixi Festival");
    p.f->press("mobile-festival-select-none");
    EXPECT_EQ(p.off().size(), 25u);
    EXPECT_EQ(p.ticked(), 0);
    p.f->press("mobile-festival-select-all");
    EXPECT_TRUE(p.off().empty());
    EXPECT_EQ(p.ticked(), 25);
}

TEST(MobileFestivalPage, TheBoxAndTheRowToggleOneFestival) {
    FestivalPage p;
    p.open();
    p.box("labour_day")->click();
    settle();
    EXPECT_EQ(p.off(), std::set<std::string>{"labour_day"});
    EXPECT_FALSE(p.box("labour_day")->isChecked());
    // A tap on the row's name, away from the box.
    auto* name = p.f->find<QLabel>("mobile-festival-name-labour_day");
    // The first click left labour_day disabled, so this one has to enable it again and empty the
    // stored set.
    QTest::mouseClick(name, Qt::LeftButton, {}, name->rect().center());
    settle();
    EXPECT_TRUE(p.off().empty());
    EXPECT_TRUE(p.box("labour_day")->isChecked());
    EXPECT_EQ(p.ticked(), 25);
}

TEST(MobileFestivalPage, NextDatesCountFromTodayAndMoveOnAtMidnight) {
    // One minute before midnight on the festival's own day. Moving the clock to 00:00 on 9 March
    // must push the date to 2026 while the same page stays open.
    FestivalPage p(localMillis(2025, 3, 8, 23, 59));
    p.open();
    // On its day the next date is that day.
    EXPECT_EQ(p.next("womens_day"), "Next: 2025-03-08");
    EXPECT_EQ(p.next("labour_day"), "Next: 2025-05-01");
    p.f->moveTo(localMillis(2025, 3, 9, 0, 0));
    settle();
    EXPECT_EQ(p.next("womens_day"), "Next: 2026-03-08");

    FestivalPage zh(localMillis(2025, 3, 8, 12, 0), AppLocalizations::zh());
    zh.open();
    EXPECT_EQ(zh.next("womens_day"), "下次：2025-03-08");
}

TEST(MobileFestivalPage, PastTheSupportedRangeNoNextDateIsShown) {
    // From 30 December 2100 the next date of both festivals would fall in 2101. The line stays
    // empty, but the rows keep their boxes and still count as ticked.
    FestivalPage p(localMillis(2100, 12, 30, 12, 0));
    p.open();
    EXPECT_EQ(p.next("spring_festival"), "");
    EXPECT_EQ(p.next("mid_autumn_festival"), "");
    EXPECT_EQ(p.ticked(), 25);
}

TEST(MobileFestivalPage, ARefusedWriteIsShownAndTheBoxesKeepTheStoredState) {
    FestivalPage p;
    // Stored before the triggers exist, so there is one disabled key that the refused writes below
    // have to leave alone.
    p.f->repos().festivalPref.setEnabled("new_year", false);
    p.open();
    // Inserts and updates are both refused, so it does not matter which of them a save uses.
    // RAISE(ABORT) undoes the statement and hands its text to the caller, which is how "disk full"
    // can appear in the message.
    p.f->db->executeScript(
        "CREATE TRIGGER refuse_new BEFORE INSERT ON festival_pref BEGIN SELECT RAISE(ABORT, 'disk full'); END;"
        "CREATE TRIGGER refuse_old BEFORE UPDATE ON festival_pref BEGIN SELECT RAISE(ABORT, 'disk full'); END;");
    p.box("christmas_day")->click();
    settle();
    EXPECT_TRUE(p.f->message().startsWith("Save failed: "));
    EXPECT_TRUE(p.f->message().contains("disk full"));
    // The click itself unticked the box; after the refusal it must be ticked again to agree with
    // the store.
    EXPECT_TRUE(p.box("christmas_day")->isChecked());
    // Enabling everything would have to change new_year, and that write is refused too: one key
    // stays disabled and 25 - 1 = 24 boxes stay ticked.
    p.f->press("mobile-festival-select-all");
    EXPECT_EQ(p.off(), std::set<std::string>{"new_year"});
    EXPECT_FALSE(p.box("new_year")->isChecked());
    EXPECT_EQ(p.ticked(), 24);
}

TEST(MobileFestivalPage, AFailedReadShowsTheReadFailureInPlaceOfTheList) {
    FestivalPage p(localMillis(2025, 3, 4, 9, 0), AppLocalizations::zh());
    // Overridden before open(), so the page meets the exception on its first read.
    p.f->container.overrideWith(festivalPrefsProvider,
                                std::function<std::set<std::string>(Ref&)>([](Ref&) -> std::set<std::string> {
                                    throw std::runtime_error("no such table");
                                }));
    p.open();
    EXPECT_EQ(textOf(p.page, "mobile-festival-load-error"), "读取通讯录失败，请重试");
    EXPECT_FALSE(p.f->find("mobile-festival-load-error")->isHidden());
    EXPECT_TRUE(p.f->find("mobile-festival-list")->isHidden());
}
