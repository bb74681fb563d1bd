/*
 * Supplies the Chinese and English wording for time fields, the slot range picker, plan details,
 * outcome forms and the slot menu. Fixed texts are macro entries, and texts built around a value
 * are methods placed after each language's block. Those methods keep no state and insert their
 * arguments as given, so formatting a time or trimming a title is up to the caller. The two halves
 * mirror each other: a text changed in one usually needs its counterpart changed too.
 */
#include "apps/desktop/src/foundation/l10n/parts/SlotDialogsL10n.h"

namespace zp {

// Each entry defines one member of the Chinese class, so a name may appear just once in this
// block.
#define ZH(name, text) ZP_L10N_TEXT(SlotDialogsZhL10n, name, text)
// Equal Chinese texts are not duplicates to merge. timeFieldHour and estUnitHour are both "小时"
// here but "Hour" and "hr" in English, and slotRangeCancel and outcomeWordCancel can be reworded
// separately.
ZH(timeFieldHour, "小时")
ZH(timeFieldMinute, "分钟")
ZH(timeFieldSelectHour, "选择小时")
ZH(timeFieldSelectMinute, "选择分钟")
ZH(timeFieldClear, "清除时间")
ZH(estUnitMinute, "分钟")
ZH(estUnitHour, "小时")
ZH(estUnitDay, "日")
ZH(estUnitWeek, "周")
ZH(estUnitMonth, "月")
ZH(slotRangeTitleSuffix, " · 起止")
ZH(slotRangeStart, "开始")
ZH(slotRangeEnd, "结束")
ZH(slotRangePickHour, "选择小时")
ZH(slotRangePickMinute, "选择分钟")
ZH(slotRangeCancel, "取消")
ZH(slotRangeConfirm, "确认")
ZH(planDetailHeading, "任务详情")
ZH(planDetailTitle, "标题")
ZH(planDetailContent, "内容")
ZH(planDetailLevel, "级别")
ZH(planDetailNote, "回填内容")
ZH(planDetailNoteLocked, "未来日不可回填：打卡 / 回填 / 复盘 / 心态只允许今天与过去。")
ZH(planDetailTemplate, "成果 / 进展模板")
ZH(planDetailDuration, "持续时间")
ZH(planDetailDelete, "删除")
ZH(planDetailSave, "保存")
ZH(planDetailDeleteTitle, "删除计划项")
ZH(outcomeOutcome, "结论")
ZH(outcomeReason, "原因")
ZH(outcomeNextStep, "下一步")
ZH(outcomeFreeNextStep, "下一步（自由文本，仅此处可打字）")
ZH(outcomeSaveProgress, "只存进展")
ZH(outcomeDone, "完成")
ZH(outcomeRestructure, "重新结构化")
ZH(slotFillTitle, "成果 / 进展")
ZH(todoPlanDate, "计划日期")
ZH(slotMenuManualGroup, "手填")
ZH(slotMenuManual, "手填一条")
ZH(slotMenuTodos, "待办")
ZH(slotMenuNoTodos, "待办池里没有可入格的条目")
ZH(slotMenuHabits, "习惯")
ZH(slotMenuNoHabits, "这天没有排程内的习惯")
ZH(outcomeWordCompletedOnTime, "按时完成")
ZH(outcomeWordCompletedLate, "延后完成")
ZH(outcomeWordCompletedEarly, "提前完成")
ZH(outcomeWordPartiallyCompleted, "部分完成")
ZH(outcomeWordBlocked, "受阻")
ZH(outcomeWordDeferredToTomorrow, "顺延到明天")
ZH(outcomeWordCancel, "取消")
ZH(outcomeWordUnderestimated, "预估不足")
ZH(outcomeWordInterrupted, "被打断")
ZH(outcomeWordDependsOnExternalInput, "依赖外部")
ZH(outcomeWordPriorityChanged, "优先级变了")
ZH(outcomeWordPoorCondition, "状态不好")
ZH(outcomeWordNotEnoughTime, "时间不够")
ZH(outcomeWordInformationUnclear, "信息不清")
ZH(outcomeWordOther, "其他")
ZH(outcomeWordContinueTomorrow, "明天继续")
ZH(outcomeWordConvertToTodo, "转成待办")
ZH(outcomeWordHandOff, "交出去")
ZH(outcomeWordNarrowTheScope, "缩小范围")
ZH(outcomeWordReviewOnDate, "定日复盘")
ZH(outcomeWordStopHere, "就此停止")
#undef ZH

QString SlotDialogsZhL10n::slotRangeTotal(int minutes) const {
    // Shows plain minutes and never converts to hours: 90 gives "共 90 分钟". Zero or a negative
    // number is printed as it is.
    return QStringLiteral("共 %1 分钟").arg(minutes);
}
// The label comes first and the action follows after a blank: "小时" gives "小时 减一格".
QString SlotDialogsZhL10n::stepDecrease(const QString& label) const { return label + QStringLiteral(" 减一格"); }
QString SlotDialogsZhL10n::stepIncrease(const QString& label) const { return label + QStringLiteral(" 加一格"); }
// Joining the title on, instead of using arg(), keeps a "%1" typed by the user intact. An empty
// title leaves an empty pair of brackets.
QString SlotDialogsZhL10n::planDetailDeleteMessage(const QString& title) const {
    return QStringLiteral("确认删除「") + title + QStringLiteral("」？删除后它不再出现在清单里。");
}
// The time is a ready-made string: "09:30" gives "09:30 这一格".
QString SlotDialogsZhL10n::slotMenuTitle(const QString& time) const { return time + QStringLiteral(" 这一格"); }

// The #undef of ZH above and of EN below confines each short name to its own block.
#define EN(name, text) ZP_L10N_TEXT(SlotDialogsEnL10n, name, text)
// slotRangeTitleSuffix begins with a blank and a dot in both languages because it is appended
// straight to a title; dropping them would run the words together. The unit words are short forms
// with no separate plural.
EN(timeFieldHour, "Hour")
EN(timeFieldMinute, "Minute")
EN(timeFieldSelectHour, "Select hour")
EN(timeFieldSelectMinute, "Select minute")
EN(timeFieldClear, "Clear time")
EN(estUnitMinute, "min")
EN(estUnitHour, "hr")
EN(estUnitDay, "day")
EN(estUnitWeek, "wk")
EN(estUnitMonth, "mo")
EN(slotRangeTitleSuffix, " · Start / end")
EN(slotRangeStart, "Start")
EN(slotRangeEnd, "End")
EN(slotRangePickHour, "Pick hour")
EN(slotRangePickMinute, "Pick minute")
EN(slotRangeCancel, "Cancel")
EN(slotRangeConfirm, "Confirm")
EN(planDetailHeading, "Task details")
EN(planDetailTitle, "Title")
EN(planDetailContent, "Content")
EN(planDetailLevel, "Level")
EN(planDetailNote, "Backfill content")
EN(planDetailNoteLocked,
   "Future days cannot be backfilled: check-in / backfill / review / mood are limited to today and the past.")
EN(planDetailTemplate, "Outcome / progress template")
EN(planDetailDuration, "Duration")
EN(planDetailDelete, "Delete")
EN(planDetailSave, "Save")
EN(planDetailDeleteTitle, "Delete plan item")
EN(outcomeOutcome, "Outcome")
EN(outcomeReason, "Reason")
EN(outcomeNextStep, "Next step")
EN(outcomeFreeNextStep, "Next step (free text, only editable here)")
EN(outcomeSaveProgress, "Save progress only")
EN(outcomeDone, "Done")
EN(outcomeRestructure, "Re-structure")
EN(slotFillTitle, "Outcome / progress")
EN(todoPlanDate, "Plan date")
EN(slotMenuManualGroup, "Manual")
EN(slotMenuManual, "Write one entry")
EN(slotMenuTodos, "To-dos")
EN(slotMenuNoTodos, "No to-dos available to slot")
EN(slotMenuHabits, "Habits")
EN(slotMenuNoHabits, "No habits scheduled for this day")
EN(outcomeWordCompletedOnTime, "Completed on time")
EN(outcomeWordCompletedLate, "Completed late")
EN(outcomeWordCompletedEarly, "Completed early")
EN(outcomeWordPartiallyCompleted, "Partially completed")
EN(outcomeWordBlocked, "Blocked")
EN(outcomeWordDeferredToTomorrow, "Deferred to tomorrow")
EN(outcomeWordCancel, "Cancel")
EN(outcomeWordUnderestimated, "Underestimated")
EN(outcomeWordInterrupted, "Interrupted")
EN(outcomeWordDependsOnExternalInput, "Depends on external input")
EN(outcomeWordPriorityChanged, "Priority changed")
EN(outcomeWordPoorCondition, "Poor condition")
EN(outcomeWordNotEnoughTime, "Not enough time")
EN(outcomeWordInformationUnclear, "Information unclear")
EN(outcomeWordOther, "Other")
EN(outcomeWordContinueTomorrow, "Continue tomorrow")
EN(outcomeWordConvertToTodo, "Convert to a to-do")
EN(outcomeWordHandOff, "Hand off")
EN(outcomeWordNarrowTheScope, "Narrow the scope")
EN(outcomeWordReviewOnDate, "Review on a set date")
EN(outcomeWordStopHere, "Stop here")
#undef EN

QString SlotDialogsEnL10n::slotRangeTotal(int minutes) const { return QStringLiteral("%1 min total").arg(minutes); }
// English wraps the label on both sides, which is why the whole phrase is a method and not a fixed
// suffix: "Hour" gives "Decrease Hour by one step".
QString SlotDialogsEnL10n::stepDecrease(const QString& label) const {
    return QStringLiteral("Decrease ") + label + QStringLiteral(" by one step");
}
// The label keeps its capital letter inside the sentence, since it is inserted unchanged.
QString SlotDialogsEnL10n::stepIncrease(const QString& label) const {
    return QStringLiteral("Increase ") + label + QStringLiteral(" by one step");
}
// The second literal closes the quotation before the question mark, so the title stands alone
// between the quotes.
QString SlotDialogsEnL10n::planDetailDeleteMessage(const QString& title) const {
    return QStringLiteral("Delete \"") + title + QStringLiteral("\"? It will no longer appear in the list.");
}

// The time moves to the end in English: "09:30" gives "Slot at 09:30". Callers should pass the
// bare time and add no words of their own.
QString SlotDialogsEnL10n::slotMenuTitle(const QString& time) const { return QStringLiteral("Slot at ") + time; }

} // namespace zp
