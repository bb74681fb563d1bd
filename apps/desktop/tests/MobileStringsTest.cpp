/*
 * Pins the texts of the phone's string tables in English and Chinese. Macro lists are counted at
 * compile time to catch texts that were added or dropped, and samples are compared word for word.
 * Further tests cover the members that take a value, the ones that turn codes into labels, and the
 * weekday names with their fallback. Nothing here changes state: the tests read the same two
 * constant tables and can run in any order.
 */
#include "apps/desktop/src/foundation/l10n/AppLocalizations.h"

#include <gtest/gtest.h>

using namespace zp;

namespace {

// The tests share these references to the two tables; they own nothing and copy nothing.
const AppLocalizations& zh = AppLocalizations::zh();
const AppLocalizations& en = AppLocalizations::en();

// The text a table returned and the text it should have returned, already evaluated when the list
// is built.
struct Case {
    QString actual, expected;
};

// A failure is reported at this one line whichever pair was wrong, so the two printed texts are
// what identify the entry.
void expectAll(std::initializer_list<Case> cases) {
    for (const auto& c : cases) EXPECT_EQ(c.actual, c.expected);
}

// Each entry of a list macro turns into +1, so a list with two texts becomes 0 +1 +1, which is 2.
// This relies on the lists calling the macro once per text with a single argument.
#define ZP_COUNT(name) +1
// The 0 in front gives the first +1 something to add to, and keeps the expression valid for an
// empty list.
constexpr int plainMobile = 0 ZP_MOBILE_L10N_TEXTS(ZP_COUNT);
constexpr int plainSync = 0 ZP_MOBILE_SYNC_L10N_TEXTS(ZP_COUNT);
constexpr int plainContacts = 0 ZP_MOBILE_CONTACTS_L10N_TEXTS(ZP_COUNT);
constexpr int plainUpdate = 0 ZP_MOBILE_UPDATE_L10N_TEXTS(ZP_COUNT);
#undef ZP_COUNT

} // namespace

TEST(MobileStrings, PlainMembersOfEachGroup) {
    // With 40, 4, 3 and 3 formatted members the groups hold 185, 53, 23 and 13.
    EXPECT_EQ(plainMobile, 145);
    EXPECT_EQ(plainSync, 49);
    EXPECT_EQ(plainContacts, 20);
    EXPECT_EQ(plainUpdate, 10);
    // A sample from the groups, chosen for punctuation that is easy to lose: the single dash in
    // English against the double one in Chinese, and the one-character ellipsis of "Loading"
    // against the three full stops of "Downloading".
    expectAll({
        {en.mobileTodayEmpty(), "Nothing today yet \u2014 tap Add to write the first one."},
        {zh.mobileTodayEmpty(), "今天还没有条目 \u2014\u2014 去「记一条」写第一条。"},
        {en.mobileLoading(), "Loading\u2026"},
        {en.mobileLearningDownloading(), "Downloading..."},
        {en.mobileSyncQrScanHint(),
         "Tap \"Show pairing QR code\" on the desktop, then scan it with your phone camera to pair without a "
         "passphrase."},
        {zh.mobileRecurringStartInvalid(), "起始时刻必须是 HH:mm（00:00-23:59）"},
        {en.mobileSyncPairFailed(), "Pairing failed. Try again."},
        {en.mobileSyncWebDavPairFailed(), "Pairing failed. Check the server URL, account and passwords."},
        {zh.updateInstallFailed(), "无法打开安装界面，请手动安装"},
        {en.mobileHabitUnitMonth(), "Month"},
    });
}

TEST(MobileStrings, PrefixMembersInBothLanguages) {
    // In each of these the value comes last and goes in unchanged, so "E" is enough to show where
    // the fixed text ends. The Chinese failure texts use the full-width colon with no space after
    // it, while the English ones use a colon and a space.
    expectAll({
        {en.mobileLoadFailed("E"), "Failed to load: E"},         {zh.mobileLoadFailed("E"), "加载失败：E"},
        {en.mobileEntrySaveFailed("E"), "Save failed: E"},       {zh.mobileEntrySaveFailed("E"), "保存失败：E"},
        {en.mobileEntryDeleteFailed("E"), "Delete failed: E"},   {zh.mobileEntryDeleteFailed("E"), "删除失败：E"},
        {en.mobileEntryStatusFailed("E"), "Status update failed: E"},
        {zh.mobileEntryStatusFailed("E"), "状态更新失败：E"},
        {en.mobileEntryMarked("Done"), "Marked as Done"},         {zh.mobileEntryMarked("已完成"), "已标记为已完成"},
        {en.mobileCheckinFailed("E"), "Check-in failed: E"},     {zh.mobileCheckinFailed("E"), "打卡失败：E"},
        {en.mobileHabitSaved("Run"), "Saved: Run"},               {zh.mobileHabitSaved("跑步"), "已保存：跑步"},
        {en.mobileHabitSaveFailed("E"), "Save habit failed: E"}, {zh.mobileHabitSaveFailed("E"), "保存习惯失败：E"},
        {en.mobileHabitArchived("Run"), "Archived: Run"},         {zh.mobileHabitArchived("跑步"), "已归档：跑步"},
        {en.mobileHabitArchiveFailed("E"), "Archive failed: E"}, {zh.mobileHabitArchiveFailed("E"), "归档失败：E"},
        {en.mobileTodoToggleFailed("E"), "Update failed: E"},    {zh.mobileTodoToggleFailed("E"), "更新失败：E"},
        {en.mobileTodoPlanned("2024-03-01"), "Pulled into 2024-03-01"},
        {zh.mobileTodoPlanned("2024-03-01"), "已捞入 2024-03-01"},
        {en.mobileTodoPlanFailed("E"), "Pull failed: E"},        {zh.mobileTodoPlanFailed("E"), "捞入失败：E"},
        {en.mobileTimelineCreateTitle("09:00–09:15"), "New entry · 09:00–09:15"},
        {zh.mobileTimelineCreateTitle("09:00–09:15"), "新建条目 · 09:00–09:15"},
        {en.mobileTimelineMoved("14:00"), "Moved to 14:00"},      {zh.mobileTimelineMoved("14:00"), "已改到 14:00"},
        {en.mobileTimelineMoveFailed("E"), "Move failed: E"},    {zh.mobileTimelineMoveFailed("E"), "改时间失败：E"},
        {en.mobileTimelineCompleteFailed("E"), "Mark done failed: E"},
        {zh.mobileTimelineCompleteFailed("E"), "标记完成失败：E"},
        {en.mobileRecurringTimeClamped("06:00"), "Start clamped to 06:00"},
        {zh.mobileRecurringTimeClamped("06:00"), "起始时刻已夹到 06:00"},
        {en.mobileLearningDownloadFailed("E"), "Download failed: E"},
        {zh.mobileLearningDownloadFailed("E"), "下载失败：E"},
        {en.mobileLearningBackfillDone("25 min"), "Backfilled 25 min"},
        {zh.mobileLearningBackfillDone("25 分钟"), "已回填 25 分钟"},
        {en.mobileLearningStudySaved("25 min"), "Recorded 25 min"},
        {zh.mobileLearningStudySaved("25 分钟"), "已记录 25 分钟"},
        {en.mobileSyncLastSync("14:05"), "Last sync 14:05"},      {zh.mobileSyncLastSync("14:05"), "上次同步 14:05"},
        {en.mobileFestivalNext("2025-10-01"), "Next: 2025-10-01"},
        {zh.mobileFestivalNext("2025-10-01"), "下次：2025-10-01"},
        {en.updateNewVersion("1.3.0"), "New version 1.3.0"},      {zh.updateNewVersion("1.3.0"), "发现新版本 1.3.0"},
        {en.updateCurrentVersion("1.2.23+21"), "Current version 1.2.23+21"},
        {zh.updateCurrentVersion("1.2.23+21"), "当前版本 1.2.23+21"},
    });
}

TEST(MobileStrings, CountAndPairMembersInBothLanguages) {
    // Members with two numbers get different ones, such as 2 and 5 or 3 and 10, so that swapped
    // arguments would show. English does not adapt to the count: zero gives "0 records applied",
    // and two materials read "2 material(s)". The languages may also differ in shape, as with a
    // count of 3, which is a bare "3" in English but takes a counting word in Chinese.
    expectAll({
        {en.mobileContactsImported(12), "Imported 12 entries"},
        {zh.mobileContactsImported(12), "已导入 12 条"},
        {en.mobileHabitTimesInvalid(7), "Times must be an integer between 1 and 7"},
        {zh.mobileHabitTimesInvalid(7), "次数必须是 1 到 7 之间的整数"},
        {en.mobileLearningElapsed(1234), "1234 s elapsed"},
        {zh.mobileLearningElapsed(1234), "已学 1234 秒"},
        {en.mobileTodoMinutes(1440), "1440 min"},
        {zh.mobileTodoMinutes(1440), "1440 分钟"},
        {en.mobileLearningMinutesValue(25), "25 min"},
        {zh.mobileLearningMinutesValue(25), "25 分钟"},
        {en.mobileSyncApplied(0), "0 records applied"},
        {zh.mobileSyncApplied(0), "本次应用 0 条"},
        {en.updateProgress(42), "42% downloaded"},
        {zh.updateProgress(42), "已下载 42%"},
        {en.mobileLearningCountValue(3), "3"},
        {zh.mobileLearningCountValue(3), "3 条"},
        {en.mobileLearningMaterialCount(2), "2 material(s)"},
        {zh.mobileLearningMaterialCount(2), "材料 2 份"},
        {en.mobileHabitsSummary(2, 5), "2 of 5 checked in"},
        {zh.mobileHabitsSummary(2, 5), "已打卡 2 / 5"},
        {en.mobileLearningProgress(3, 10), "3/10 sections"},
        {zh.mobileLearningProgress(3, 10), "已学 3/10 节"},
        {en.mobileTodoSummary(4, 1), "4 open · 1 done"},
        {zh.mobileTodoSummary(4, 1), "4 条未完成 · 1 条已完成"},
        {en.mobileTodoDeleteBody("Tax"), "\"Tax\" will be removed from the pool (soft delete)."},
        {zh.mobileTodoDeleteBody("报税"), "「报税」将从待办池移除（软删除，可同步恢复）。"},
        {en.mobileRecurringMergedWeekday("Friday"), "Added Friday so the rule starts today"},
        {zh.mobileRecurringMergedWeekday("周五"), "已自动并入周五，保证今天就能生效"},
        {en.mobileLearningDownloadedInfo("a.md", 2048), "a.md (2048 bytes)"},
        {zh.mobileLearningDownloadedInfo("a.md", 2048), "a.md（2048 字节）"},
        {en.mobileContactsEventLine("Ann", "Birthday", 3, 9), "Ann · Birthday · 3/9"},
        {zh.mobileContactsEventLine("安", "生日", 3, 9), "安 · 生日 · 3月9日"},
        // Numbers go out without grouping.
        {en.mobileLearningDownloadedInfo("b", 1234567), "b (1234567 bytes)"},
    });
    // These read the same in both languages.
    for (const auto* l : {&zh, &en}) {
        // The first number may exceed the second: 3 of 2 is printed as it stands and not cut down
        // to the target.
        EXPECT_EQ(l->mobileHabitCount(3, 2), "3 / 2");
        EXPECT_EQ(l->mobileHabitsCountValue("1", "3", "x"), "1/3 x");
        EXPECT_EQ(l->mobileSyncPeerLine("Desk", "ABCD-EFGH"), "Desk · ABCD-EFGH");
        EXPECT_EQ(l->mobileSyncDeviceLine("ABCD-EFGH", "192.168.1.5:41338"), "ABCD-EFGH · 192.168.1.5:41338");
    }
}

TEST(MobileStrings, CodesToLabelsFirstMatchWinsCaseSensitive) {
    // One row ties a member function to a code and its label in both languages, so members with
    // the same signature can share one loop.
    struct LabelCase {
        // Points to a const member that takes a code and returns its label. A member with another
        // signature cannot go into this table.
        QString (MobileStrings::*member)(const QString&) const;
        const char* code;
        const char* enText;
        const char* zhText;
    };
    // Besides the known codes, the rows pin what happens to the others. A status that matches
    // nothing gets the default label, so "Done" with a capital D reads "Pending". A quadrant that
    // matches nothing comes back as it was given: "Q5" stays "Q5", and "q1" is not taken for "Q1".
    const LabelCase cases[] = {
        {&MobileStrings::mobileStatusLabel, "done", "Done", "已完成"},
        {&MobileStrings::mobileStatusLabel, "cancelled", "Cancelled", "已取消"},
        {&MobileStrings::mobileStatusLabel, "deferred", "Deferred", "已顺延"},
        {&MobileStrings::mobileStatusLabel, "planned", "Pending", "待办"},
        {&MobileStrings::mobileStatusLabel, "Done", "Pending", "待办"},
        {&MobileStrings::mobileTodoStatusLabel, "done", "Done", "已完成"},
        {&MobileStrings::mobileTodoStatusLabel, "cancelled", "Cancelled", "已取消"},
        {&MobileStrings::mobileTodoStatusLabel, "archived", "Archived", "已归档"},
        {&MobileStrings::mobileTodoStatusLabel, "open", "Open", "待办"},
        {&MobileStrings::mobileQuadrantLabel, "Q1", "Q1 Urgent & important", "Q1 重要且紧急"},
        {&MobileStrings::mobileQuadrantLabel, "Q2", "Q2 Important, not urgent", "Q2 重要不紧急"},
        {&MobileStrings::mobileQuadrantLabel, "Q3", "Q3 Urgent, not important", "Q3 紧急不重要"},
        {&MobileStrings::mobileQuadrantLabel, "Q4", "Q4 Neither", "Q4 不重要不紧急"},
        {&MobileStrings::mobileQuadrantLabel, "Q5", "Q5", "Q5"},
        {&MobileStrings::mobileQuadrantLabel, "q1", "q1", "q1"},
    };
    // The member pointers are the group's own; the tables are reached as that group.
    const MobileStrings& enGroup = en;
    const MobileStrings& zhGroup = zh;
    for (const auto& c : cases) {
        // The parentheses around the member access are needed, because a call binds more tightly
        // than the .* operator. The code is added to the message, since all rows fail at the same
        // line.
        EXPECT_EQ((enGroup.*c.member)(c.code), c.enText) << c.code;
        EXPECT_EQ((zhGroup.*c.member)(c.code), c.zhText) << c.code;
    }
}

TEST(MobileStrings, WeekdaysOutsideOneToSixAreSunday) {
    // The index is the weekday number from 0 to 8. Monday is 1 and Saturday 6; 0, 7 and 8 lie
    // outside that range and all read Sunday. This way Sunday is right whether a caller counts it
    // as 0 or as 7.
    const char* enNames[] = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday", "Sunday", "Sunday"};
    const char* zhNames[] = {"周日", "周一", "周二", "周三", "周四", "周五", "周六", "周日", "周日"};
    // English needs two letters where one would be unclear: "T" is Tuesday and "Th" Thursday, "Sa"
    // Saturday and "Su" Sunday.
    const char* enShort[] = {"Su", "M", "T", "W", "Th", "F", "Sa", "Su", "Su"};
    const char* zhShort[] = {"日", "一", "二", "三", "四", "五", "六", "日", "日"};
    // The bound has to match the four arrays, which hold nine names each; a larger one would read
    // past their ends.
    for (int d = 0; d <= 8; ++d) {
        EXPECT_EQ(en.mobileWeekdayName(d), enNames[d]) << d;
        EXPECT_EQ(zh.mobileWeekdayName(d), zhNames[d]) << d;
        EXPECT_EQ(en.mobileWeekdayShort(d), enShort[d]) << d;
        EXPECT_EQ(zh.mobileWeekdayShort(d), zhShort[d]) << d;
    }
    // A negative number cannot be an index into the arrays, so it is checked on its own and has to
    // fall back to Sunday like the others.
    EXPECT_EQ(en.mobileWeekdayName(-3), "Sunday");
}
