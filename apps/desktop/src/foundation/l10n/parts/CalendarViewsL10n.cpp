/*
 * Supplies the Chinese and English wording of the calendar page and its festival and contact
 * panels. Fixed texts sit in two tables with the same names, one per language, while the methods
 * after them build the texts that depend on a weekday, on counts or on a date. Input outside the
 * expected range does not fail: an unknown weekday gives an empty string, and an unreadable date
 * is shown as it was passed in.
 */
#include "apps/desktop/src/foundation/l10n/parts/CalendarViewsL10n.h"

#include "core_domain/Dates.h"

#include <array>

namespace zp {

// Spares each row the class name. It is undefined after the table, so the short name does not
// reach the code below.
#define ZH(name, text) ZP_L10N_TEXT(CalendarViewsZhL10n, name, text)
ZH(calendarTitle, "日历")
ZH(calendarPrevMonth, "上个月")
ZH(calendarNextMonth, "下个月")
ZH(calendarTodayButton, "今天")
ZH(calendarTodayTag, "今")
ZH(calendarLegendSpine, "脊线四位 计划 · 回填 · 复盘 · 心态")
ZH(calendarLegendRecordedOpen, "有记录未闭合")
ZH(calendarLegendNotRecorded, "未记录")
ZH(calendarDayPlanNoTime, "未排时段")
ZH(calendarDayPlanEmpty, "这一天还没有计划")
ZH(calendarSourceLearning, "学习加入")
ZH(calendarSourceRecurring, "循环任务")
ZH(calendarSourceHabit, "习惯回填")
ZH(calendarSourceTodo, "待办拉入")
ZH(calendarSourceProject, "项目")
ZH(calendarSourceIncrement, "增量")
ZH(calendarSourceManual, "手工")
ZH(calendarStatusDone, "已完成")
ZH(calendarStatusCancelled, "已取消")
ZH(calendarStatusDeferred, "已推迟")
ZH(festivalPanelNote, "勾选的节日会显示在日历格下方；取消勾选即从日历隐藏。")
ZH(festivalSelectAll, "全选")
ZH(festivalSelectNone, "全不选")
ZH(festivalNext, "下次")
ZH(festivalNoneYet, "暂无")
ZH(contactPanelNote, "请在手机端导入通讯录生日与纪念日，导入后会同步回本机。")
ZH(contactPanelEmpty, "本机还没有联系人纪念日。")
ZH(contactRemindPc, "电脑提醒")
ZH(contactRemindMobile, "手机提醒")
ZH(contactRemindOff, "不提醒")
ZH(contactRemindTimeError, "时刻格式应为 HH:mm（00:00–23:59）")
#undef ZH

#define EN(name, text) ZP_L10N_TEXT(CalendarViewsEnL10n, name, text)
EN(calendarTitle, "Calendar")
EN(calendarPrevMonth, "Previous month")
EN(calendarNextMonth, "Next month")
EN(calendarTodayButton, "Today")
EN(calendarTodayTag, "Today")
EN(calendarLegendSpine, "Spine Plan · Backfill · Review · Mood")
EN(calendarLegendRecordedOpen, "Recorded, not closed")
EN(calendarLegendNotRecorded, "Not recorded")
EN(calendarDayPlanNoTime, "No time set")
EN(calendarDayPlanEmpty, "No plans on this day")
EN(calendarSourceLearning, "From study")
EN(calendarSourceRecurring, "Recurring")
EN(calendarSourceHabit, "Habit")
EN(calendarSourceTodo, "From to-do")
EN(calendarSourceProject, "Project")
EN(calendarSourceIncrement, "Increment")
EN(calendarSourceManual, "Manual")
EN(calendarStatusDone, "Done")
EN(calendarStatusCancelled, "Cancelled")
EN(calendarStatusDeferred, "Deferred")
EN(festivalPanelNote, "Checked festivals appear under the day number; uncheck to hide them.")
EN(festivalSelectAll, "All")
EN(festivalSelectNone, "None")
EN(festivalNext, "Next")
EN(festivalNoneYet, "None yet")
EN(contactPanelNote, "Import birthdays and anniversaries on your phone — they sync back here.")
EN(contactPanelEmpty, "No contact dates on this device yet.")
EN(contactRemindPc, "Desktop alert")
EN(contactRemindMobile, "Phone alert")
EN(contactRemindOff, "No alert")
EN(contactRemindTimeError, "Use HH:mm (00:00–23:59)")
#undef EN

QString CalendarViewsZhL10n::calendarWeekdayHeader(int isoWeekday) const {
    // Monday sits at index 0. The names are UTF-8 literals, hence fromUtf8 below; fromLatin1 would
    // turn each byte into a character of its own.
    static const std::array<const char*, 7> names{"一", "二", "三", "四", "五", "六", "日"};
    // The check keeps the index within 0 to 6: 1 gives "一", 7 gives "日", and 0 or 8 gives an empty
    // string.
    return isoWeekday >= 1 && isoWeekday <= 7 ? QString::fromUtf8(names[isoWeekday - 1]) : QString();
}

QString CalendarViewsEnL10n::calendarWeekdayHeader(int isoWeekday) const {
    static const std::array<const char*, 7> names{"Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"};
    // The same bounds as in Chinese: 1 gives "Mon", 7 gives "Sun". fromLatin1 is enough because
    // these names are plain ASCII.
    return isoWeekday >= 1 && isoWeekday <= 7 ? QString::fromLatin1(names[isoWeekday - 1]) : QString();
}

QString CalendarViewsZhL10n::calendarMonthTally(int elapsed, int closed, int gaps, int unrecorded) const {
    // Each arg call fills the lowest-numbered marker left, so the calls must stay in the order
    // elapsed, closed, gaps, unrecorded.
    return QStringLiteral("已过 %1 天 · 完全闭合 %2 天 · 缺口 %3 天 · 未记录 %4 天")
        .arg(elapsed)
        .arg(closed)
        .arg(gaps)
        .arg(unrecorded);
}

QString CalendarViewsEnL10n::calendarMonthTally(int elapsed, int closed, int gaps, int unrecorded) const {
    // For 12, 5, 4 and 3 this reads "12 days elapsed · 5 days fully closed · 4 days with gaps · 3
    // days not recorded".
    return QStringLiteral("%1 days elapsed · %2 days fully closed · %3 days with gaps · %4 days not recorded")
        .arg(elapsed)
        .arg(closed)
        .arg(gaps)
        .arg(unrecorded);
}

QString CalendarViewsZhL10n::calendarDayPlanTitle(const QString& date) const {
    // The parser's result can be empty, so it is tested before month() and day() are read.
    const auto day = parseIsoDate(date.toStdString());
    if (!day) return date + QStringLiteral(" 的计划");
    // The year is left out: 2025-03-09 becomes "3 月 9 日的计划".
    return QStringLiteral("%1 月 %2 日的计划").arg(day->month()).arg(day->day());
}

QString CalendarViewsEnL10n::calendarDayPlanTitle(const QString& date) const {
    static const std::array<const char*, 12> months{"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                    "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    const auto day = parseIsoDate(date.toStdString());
    if (!day) return QStringLiteral("Plan for ") + date;
    // month() counts from 1 and the array from 0, hence the minus one: 2025-03-09 gives "Plan for
    // Mar 9".
    return QStringLiteral("Plan for %1 %2").arg(QLatin1String(months[day->month() - 1])).arg(day->day());
}

} // namespace zp
