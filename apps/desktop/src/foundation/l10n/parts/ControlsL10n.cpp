/*
 * Supplies the Chinese and English wording of the shared controls. Fixed texts come from one table
 * per language; three methods per language add the weekday heads, the label of a quadrant and the
 * label of a priority badge. The two halves mirror each other, so a change to the cases or the
 * order in one usually belongs in the other as well.
 */
#include "apps/desktop/src/foundation/l10n/parts/ControlsL10n.h"

namespace zp {

#define ZH(name, text) ZP_L10N_TEXT(ControlsZhL10n, name, text)
ZH(controlsCancel, "取消")
ZH(controlsDelete, "删除")
ZH(controlsOk, "确定")
ZH(datePickToday, "今天")
ZH(datePickYesterday, "昨天")
ZH(datePickBefore, "前天")
ZH(datePickTomorrow, "明天")
ZH(datePickWeek, "本周内")
ZH(datePickNoDeadline, "无期限")
ZH(datePickPrevMonth, "上一月")
ZH(datePickNextMonth, "下一月")
ZH(dateBarPrevDay, "前一天")
ZH(dateBarNextDay, "后一天")
ZH(dateBarBackfill, "补录模式")
ZH(dateBarScheduled, "预排")
ZH(priorityImportant, "重要")
ZH(priorityNotImportant, "不重要")
ZH(priorityUrgent, "紧急")
ZH(priorityNotUrgent, "不紧急")
ZH(priorityClear, "清除")
ZH(priorityClearLabel, "清除优先级")
ZH(priorityCurrent, "当前")
ZH(priorityClose, "关闭")
ZH(priorityFooterReadOnly, "点标记开关 · 分级写入未开放")
ZH(priorityFooterEditable, "点标记开关 · 点维度改分级")
#undef ZH

QStringList ControlsZhL10n::datePickWeekdayHeads() const {
    // The position carries the meaning: index 0 is Monday and index 6 is Sunday, so the date grid
    // has to start its weeks on Monday too.
    return {QStringLiteral("一"), QStringLiteral("二"), QStringLiteral("三"), QStringLiteral("四"),
            QStringLiteral("五"), QStringLiteral("六"), QStringLiteral("日")};
}

QString ControlsZhL10n::priorityMarksLabel(Quadrant quadrant) const {
    // q2 is important only and q3 is urgent only; swapping these two cases would reverse the
    // spoken meaning.
    switch (quadrant) {
    case Quadrant::q1: return QStringLiteral("重要且紧急");
    case Quadrant::q2: return QStringLiteral("重要不紧急");
    case Quadrant::q3: return QStringLiteral("紧急不重要");
    // Leaves the switch for the return below, so a value outside the four names also gets that
    // text and every path returns a string.
    case Quadrant::q4: break;
    }
    return QStringLiteral("不重要不紧急");
}

QString ControlsZhL10n::priorityBadgeLabel(const QString& title, bool urgent, bool important) const {
    const auto yesNo = [](bool b) { return b ? QStringLiteral("是") : QStringLiteral("否"); };
    // Joined with + and not through arg, so a title that contains "%1" is kept as it is. A title T
    // with urgent true and important false gives "T，紧急：是，重要：否".
    return title + QStringLiteral("，紧急：") + yesNo(urgent) + QStringLiteral("，重要：") + yesNo(important);
}

// The same names as in the ZH table, now bound to the English class.
#define EN(name, text) ZP_L10N_TEXT(ControlsEnL10n, name, text)
EN(controlsCancel, "Cancel")
EN(controlsDelete, "Delete")
EN(controlsOk, "OK")
EN(datePickToday, "Today")
EN(datePickYesterday, "Yesterday")
EN(datePickBefore, "Day before yesterday")
EN(datePickTomorrow, "Tomorrow")
EN(datePickWeek, "This week")
EN(datePickNoDeadline, "No deadline")
EN(datePickPrevMonth, "Previous month")
EN(datePickNextMonth, "Next month")
EN(dateBarPrevDay, "Previous day")
EN(dateBarNextDay, "Next day")
EN(dateBarBackfill, "Backfill")
EN(dateBarScheduled, "Scheduled")
EN(priorityImportant, "Important")
EN(priorityNotImportant, "Not important")
EN(priorityUrgent, "Urgent")
EN(priorityNotUrgent, "Not urgent")
EN(priorityClear, "Clear")
EN(priorityClearLabel, "Clear priority")
EN(priorityCurrent, "Current")
EN(priorityClose, "Close")
EN(priorityFooterReadOnly, "Tap a mark to toggle · grading is read-only")
EN(priorityFooterEditable, "Tap a mark to toggle · tap a dimension to regrade")
#undef EN

QStringList ControlsEnL10n::datePickWeekdayHeads() const {
    // Monday first, matching the Chinese list position by position.
    return {QStringLiteral("Mon"), QStringLiteral("Tue"), QStringLiteral("Wed"), QStringLiteral("Thu"),
            QStringLiteral("Fri"), QStringLiteral("Sat"), QStringLiteral("Sun")};
}

QString ControlsEnL10n::priorityMarksLabel(Quadrant quadrant) const {
    switch (quadrant) {
    case Quadrant::q1: return QStringLiteral("Urgent and important");
    case Quadrant::q2: return QStringLiteral("Important, not urgent");
    case Quadrant::q3: return QStringLiteral("Urgent, not important");
    case Quadrant::q4: break;
    }
    // Reached for q4 and for a value that matches no case.
    return QStringLiteral("Neither urgent nor important");
}

QString ControlsEnL10n::priorityBadgeLabel(const QString& title, bool urgent, bool important) const {
    const auto yesNo = [](bool b) { return b ? QStringLiteral("yes") : QStringLiteral("no"); };
    // Urgent comes before important, as in the parameters: a title T with false and true gives "T,
    // urgent: no, important: yes".
    return title + QStringLiteral(", urgent: ") + yesNo(urgent) + QStringLiteral(", important: ") + yesNo(important);
}

} // namespace zp
