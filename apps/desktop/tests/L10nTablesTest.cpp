/*
 * Pins the wording of the Chinese and English AppLocalizations tables by reading the same member
 * from both and comparing the results. The first test sweeps the members listed by
 * test::plainL10nMembers(); the later ones check chosen texts, texts with parameters, and lookups
 * by weekday, month or code. What a lookup gives for an unknown code differs from one to the next,
 * and that is fixed here as well, along with list joining and the choice of language from a code.
 * The tests only read the two shared tables, so they can run in any order.
 */
#include "apps/desktop/src/foundation/l10n/AppLocalizations.h"
#include "apps/desktop/src/foundation/l10n/L10nFormat.h"
#include "apps/desktop/tests/L10nMembers.h"
#include "core_domain/Errors.h"

#include <gtest/gtest.h>

#include <functional>
#include <set>

using namespace zp;

namespace {

const std::vector<test::L10nMember>& plainMembers() { return test::plainL10nMembers(); }

// Looks at one UTF-16 unit at a time, so a Han character stored as a surrogate pair would not
// count. Chinese punctuation such as the full-width comma does not count either, because its
// script is Common; a text needs at least one ideograph to pass.
bool hasHan(const QString& s) {
    for (QChar c : s)
        if (c.script() == QChar::Script_Han) return true;
    return false;
}

// These must stay references: the last test compares their addresses with what forLanguage
// returns, and a copy would have an address of its own.
const AppLocalizations& zh = AppLocalizations::zh();
const AppLocalizations& en = AppLocalizations::en();

} // namespace

TEST(L10nTables, EveryTextIsPresentInBothLanguagesAndWrittenInThem) {
    // Each language is always named in its own words.
    const std::set<std::string> ownName{"languageChinese", "languageEnglish"};
    // A floor, not an exact count, so new members need no change here. Without it, a list that
    // came back short or empty would let the loop below pass while checking little or nothing.
    ASSERT_GE(plainMembers().size(), 128u);
    for (const auto& m : plainMembers()) {
        SCOPED_TRACE(m.name);
        const QString z = m.read(zh), e = m.read(en);
        EXPECT_FALSE(z.trimmed().isEmpty());
        EXPECT_FALSE(e.trimmed().isEmpty());
        // The names of the languages read the same in both tables, so they would fail the checks
        // below: languageChinese has Han characters in the English table too, and languageEnglish
        // has none in the Chinese one.
        if (ownName.count(m.name)) {
            EXPECT_EQ(z, e);
            continue;
        }
        EXPECT_NE(z, e);
        EXPECT_TRUE(hasHan(z)) << z.toStdString();
        EXPECT_FALSE(hasHan(e)) << e.toStdString();
    }
    EXPECT_EQ(zh.languageChinese(), "简体中文");
    EXPECT_EQ(en.languageEnglish(), "English");
}

TEST(L10nTables, TextsWithEasilyLostCharacters) {
    struct Case {
        QString actual, expected;
    };
    const Case cases[] = {
        {zh.timelineTodoLoading(), QStringLiteral("正在加载待办\u2026")},
        {en.todayAddPlanHint(), QStringLiteral("Add a plan item\u2026")},
        {en.learningDownloading(), QStringLiteral("Downloading\u2026")},
        {zh.planWindowHint(), QStringLiteral("方格时间轴按这个区间裁剪，默认 06:00\u201324:00")},
        {en.planWindowHint(), QStringLiteral("The day grid is cropped to this range; default 06:00-24:00")},
#ifdef _WIN32
        {zh.launchOnBootHint(), QStringLiteral(R"(写入 HKCU\Software\Microsoft\Windows\CurrentVersion\Run 的 ZenPlot 值)")},
        {en.launchOnBootHint(), QStringLiteral(R"(Writes the ZenPlot value under HKCU\Software\Microsoft\Windows\CurrentVersion\Run)")},
#else
        {zh.launchOnBootHint(), QStringLiteral("在 ~/.config/autostart 写入 zenplot.desktop")},
        {en.launchOnBootHint(), QStringLiteral("Writes zenplot.desktop into ~/.config/autostart")},
        {en.desktopShortcutHint(), QStringLiteral("Creates zenplot.desktop on your desktop pointing at this executable")},
#endif
        {zh.settingsAccentInk(), QStringLiteral("墨绿（默认）")},
        {en.todayStallDismiss(), QStringLiteral("Don't mention it today")},
        {zh.learningPlanAdd(), zh.learningPlanDialogTitle()},
        {en.goalsBandSubtitle(), QStringLiteral("Ultimate → Long-term → Mid-term → Short-term: four goal layers on one "
                                                "drafting sheet. Answer \"why I do this\" first, then lay out the next step.")},
        {zh.goalsNearTerm1Year(), QStringLiteral("近期（1 年）")},
    };
    for (const auto& c : cases) EXPECT_EQ(c.actual, c.expected);
    // In Chinese the button and the dialog title share one text, as the row above requires, but in
    // English they differ. The two members therefore cannot be merged into one.
    EXPECT_NE(en.learningPlanAdd(), en.learningPlanDialogTitle());
    EXPECT_TRUE(zh.syncWebDavHelpEndpoint().endsWith("/ZenPlot/"));
    EXPECT_TRUE(en.syncWebDavHelpEndpoint().endsWith("e.g. https://dav.jianguoyun.com/dav/ZenPlot/"));
}

TEST(L10nTables, WeekdaysInBothForms) {
    for (const auto* l : {&zh, &en}) {
        QStringList singles;
        // Day numbers run from 1 for Monday to 7 for Sunday, and the full list has to be in that
        // same order, since the comparison goes position by position.
        for (int d = 1; d <= 7; ++d) singles << weekdayNameOf(*l, d);
        EXPECT_EQ(l->domainWeekdayFull(), singles);
    }
    EXPECT_EQ(weekdayNameOf(zh, 7), "周日");
    // Takes both neighbours of the valid range and a negative number. ADD_FAILURE catches a call
    // that returns normally. The error's message is Chinese even though the English table was
    // asked, and its value is the rejected number as text, such as "8".
    for (int bad : {0, 8, -1}) {
        try {
            weekdayNameOf(en, bad);
            ADD_FAILURE() << bad;
        } catch (const InvalidArgumentError& e) {
            EXPECT_EQ(e.name(), "isoWeekday");
            EXPECT_EQ(e.message(), "必须在 1..7");
            EXPECT_EQ(e.value(), std::to_string(bad));
        }
    }
}

TEST(L10nTables, MembersWithParameters) {
    struct Case {
        QString actual, expected;
    };
    // Spacing belongs to each language's text: the same target gives "8杯" without a space but "8
    // cups" with one. The calendar texts receive only the closed count; the 4 in "2/4" comes from
    // the table.
    const Case cases[] = {
        {zh.todayStallHint("写作", 5), "「写作」5 天没有增量了，想起它的时候再推一步。"},
        {en.todayStallHint("Essay", 12), "\"Essay\" has had no progress for 12 days; push it one step when it comes to mind."},
        {zh.todayGridStartHint("06:00"), "方格时间轴从 06:00 开始：更早的时刻排不进格子，这条会落在下方未排期带。"},
        {en.todayGridStartHint("06:00"),
         "The grid starts at 06:00: earlier times do not fit a cell, so this item lands in the unscheduled strip below."},
        {zh.timelineWriteFailed("disk full"), "写入失败：disk full"},
        {en.timelineWriteFailed("disk full"), "Write failed: disk full"},
        {zh.learningMaterialProgress(3, 10), "已学 3/10 节"},
        {en.learningMaterialProgress(3, 10), "3/10 sections learned"},
        {zh.learningSectionMinutes(25), "25 分钟"},
        {en.learningSectionMinutes(25), "25 min"},
        {zh.habitTarget("8", "杯"), "目标 8杯"},
        {en.habitTarget("8", "cups"), "Target 8 cups"},
        {zh.calendarCellSemantics("3月5日", 2), "3月5日，闭环 2/4"},
        {en.calendarCellSemantics("Mar 5", 2), "Mar 5, loops closed 2/4"},
    };
    for (const auto& c : cases) EXPECT_EQ(c.actual, c.expected);
}

TEST(L10nTables, CalendarCellStateFirstMatchingRuleWins) {
    struct Case {
        int closed;
        bool future, records, outside;
        const char* zhText;
        const char* enText;
    };
    // The rows follow the order of precedence. The first sets every flag and has 3 loops closed,
    // yet only "other month" is shown. Next comes the future, which beats the lack of records,
    // then the lack of records itself. Only after these does the count matter: 2 gives "not
    // closed", 4 gives "fully closed".
    const Case cases[] = {
        {3, true, true, true, "D，非本月", "D, Other month"},
        {0, true, false, false, "D，未来", "D, Upcoming"},
        {0, false, false, false, "D，未记录", "D, Not recorded"},
        {2, false, true, false, "D，闭环 2/4，有记录未闭合", "D, loops closed 2/4, Recorded, not closed"},
        {4, false, true, false, "D，闭环 4/4，完全闭合", "D, loops closed 4/4, Fully closed"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(zh.calendarCellStateSemantics("D", c.closed, c.future, c.records, c.outside), c.zhText);
        EXPECT_EQ(en.calendarCellStateSemantics("D", c.closed, c.future, c.records, c.outside), c.enText);
    }
}

TEST(L10nTables, MonthLabels) {
    // A well-formed key becomes month name and year, with the year printed as a number, so
    // "0999-01" loses its zero. A month outside 1 to 12, a missing or additional part, or a year
    // that is not a number gives the key back unchanged. The Chinese label is the key itself in
    // all these cases.
    const std::pair<const char*, const char*> english[] = {
        {"2025-03", "Mar 2025"}, {"2025-12", "Dec 2025"}, {"0999-01", "Jan 999"}, {"2025-13", "2025-13"},
        {"2025-3-1", "2025-3-1"}, {"2025", "2025"},         {"abc-03", "abc-03"},   {"2025-00", "2025-00"},
    };
    for (const auto& [key, label] : english) {
        EXPECT_EQ(en.calendarMonthLabel(key), label) << key;
        EXPECT_EQ(zh.calendarMonthLabel(key), key);
    }
}

TEST(L10nTables, LabelOperations) {
    EXPECT_EQ(zh.festivalLabel("mid_autumn_festival"), "中秋节");
    EXPECT_EQ(en.festivalLabel("mid_autumn_festival"), "Mid-Autumn Festival");
    EXPECT_EQ(en.festivalLabel("chuxi"), "Lunar New Year's Eve");
    EXPECT_EQ(zh.festivalLabel("qingming_festival"), "清明");
    // An unknown festival code is shown as it is.
    EXPECT_EQ(en.festivalLabel("pi_day"), "pi_day");

    // Unlike festivals, an unknown event type such as "wedding" is not echoed but takes the
    // anniversary label.
    for (const char* type : {"anniversary", "wedding", ""}) {
        EXPECT_EQ(zh.contactEventTypeLabel(type), "纪念日");
        EXPECT_EQ(en.contactEventTypeLabel(type), "Anniversary");
    }
    EXPECT_EQ(zh.contactEventTypeLabel("birthday"), "生日");
    EXPECT_EQ(en.contactEventTypeLabel("birthday"), "Birthday");

    // Project domains behave like festivals: "hobby" has no entry and comes back untouched in both
    // languages.
    const std::tuple<const char*, const char*, const char*> domains[] = {
        {"", "未分类", "Uncategorized"}, {"career", "事业", "Career"}, {"wealth", "财富", "Wealth"},
        {"family", "家庭", "Family"},     {"learning", "学习", "Learning"}, {"social", "人际", "Social"},
        {"health", "健康", "Health"},     {"hobby", "hobby", "hobby"},
    };
    for (const auto& [code, zhText, enText] : domains) {
        EXPECT_EQ(zh.projectDomainLabel(code), zhText);
        EXPECT_EQ(en.projectDomainLabel(code), enText);
    }
}

TEST(L10nFormat, JoinsByLanguage) {
    // The separator comes from the formatter's language, not from the items: "、" for Chinese, a
    // comma and a space for English. A formatter can be made from a table or straight from an
    // AppLanguage, and a single item gets no separator.
    const QStringList days{weekdayNameOf(zh, 1), weekdayNameOf(zh, 3), weekdayNameOf(zh, 5)};
    EXPECT_EQ(L10nFormat::of(zh).joinList(days), "周一、周三、周五");
    const QStringList enDays{weekdayNameOf(en, 1), weekdayNameOf(en, 3), weekdayNameOf(en, 5)};
    EXPECT_EQ(L10nFormat::of(en).joinList(enDays), "Mon, Wed, Fri");
    EXPECT_EQ(L10nFormat(AppLanguage::en).joinList({"only"}), "only");
    EXPECT_EQ(L10nFormat(AppLanguage::zh).joinList({}), "");
}

TEST(L10nTables, LanguageIsTheTablesIdentity) {
    EXPECT_TRUE(en.isEnglish());
    EXPECT_FALSE(zh.isEnglish());
    // Comparing addresses proves that forLanguage hands out the same table objects as zh() and
    // en(), not equal copies.
    EXPECT_EQ(&AppLocalizations::forLanguage(AppLanguage::en), &en);
    EXPECT_EQ(&AppLocalizations::forLanguage(AppLanguage::zh), &zh);
    // Only the exact code "en" selects English. Matching is case-sensitive and ignores region
    // forms, so "EN" and "en-US" fall back to Chinese, as do unknown codes and no code at all.
    const std::pair<std::optional<std::string_view>, AppLanguage> codes[] = {
        {"en", AppLanguage::en}, {"EN", AppLanguage::zh}, {"en-US", AppLanguage::zh},
        {"", AppLanguage::zh},   {"fr", AppLanguage::zh}, {std::nullopt, AppLanguage::zh},
    };
    for (const auto& [c, language] : codes) EXPECT_EQ(appLanguageFromCode(c), language) << c.value_or("(none)");
}
