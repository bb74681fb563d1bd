/*
 * Supplies the Chinese and English wording for the to-do pool, the quick to-do dialog and the
 * recurring-task editor and rule list. Each language has a block of fixed texts made by a local
 * macro, followed by methods that build the sentences containing a count, date, weekday, time or
 * title. Arguments are inserted exactly as received, so dates, times and weekday names must
 * already be in the form and language to be shown. Both blocks have to cover the same names.
 */
#include "apps/desktop/src/foundation/l10n/parts/TodoPoolL10n.h"

namespace zp {

// Defined for this block alone and undefined after it, so the short name cannot clash with another
// macro later in the translation unit.
#define ZH(name, text) ZP_L10N_TEXT(TodoPoolZhL10n, name, text)
// Some entries are fragments meant to be joined with other values: poolPullInto has a space at
// both ends, and recurringMinutesJoin sits between a number and what follows. Trimming those
// spaces would run the pieces together. The limits in recurringDurationInvalid, 1..1440, are plain
// text, and 1440 minutes is one full day; a changed limit has to be edited in both languages.
ZH(poolTitle, "待办池")
ZH(poolLoading, "加载中")
ZH(poolPullInto, " · 捞入 ")
ZH(poolTitleHint, "待办内容（必填）")
ZH(poolDueHint, "到期 yyyy-MM-dd")
ZH(poolUrgent, "紧急")
ZH(poolNotUrgent, "不紧急")
ZH(poolImportant, "重要")
ZH(poolNotImportant, "不重要")
ZH(poolConfirm, "确认")
ZH(poolCancel, "取消")
ZH(poolTitleRequired, "标题不能为空")
ZH(poolPullFailedPrefix, "待办已保存，但未能捞入计划：")
ZH(poolEmpty, "待办池是空的：先在上面新建一条，再捞到选中日。")
ZH(poolHeadDone, "完成")
ZH(poolHeadTitle, "标题")
ZH(poolHeadImportance, "重要性")
ZH(poolHeadUrgency, "紧急性")
ZH(poolHeadDue, "到期")
ZH(poolHeadAction, "动作")
ZH(poolScheduledPrefix, "已排期 ")
ZH(poolRowTitleHint, "点此改标题")
ZH(poolPickDue, "选择到期日")
ZH(poolChangeImportance, "改重要性")
ZH(poolChangeUrgency, "改紧急性")
ZH(poolAddToPlan, "加入主页计划")
ZH(poolDelete, "删除")
ZH(quickTodoTitle, "手写一条")
ZH(quickTodoTitleLabel, "标题")
ZH(quickTodoTitleHint, "要做什么？")
ZH(quickTodoEstLabel, "预估时间（可选）")
ZH(quickTodoEstHint, "例如 25")
ZH(quickTodoPriorityLabel, "优先级（可选）")
ZH(quickTodoPullToday, "同时捞入今天")
ZH(quickTodoEstInvalid, "预估时间要填正数，或留空")
ZH(quickTodoSave, "保存")
ZH(quickTodoSaving, "保存中…")
ZH(recurringNewTitle, "新建循环任务")
ZH(recurringEditTitle, "编辑循环任务")
ZH(recurringSubtitle, "按星期与开始时刻，自动排进每一天的计划")
ZH(recurringTitleHint, "标题（必填）")
ZH(recurringWeekdayLabel, "星期")
ZH(recurringNotSelected, "未选")
ZH(recurringEveryDay, "每天")
ZH(recurringWeekdays, "工作日")
ZH(recurringWeekend, "周末")
ZH(recurringStartDate, "起始日期")
ZH(recurringEndNone, "不限")
ZH(recurringDurationHint, "时长（分钟）")
ZH(recurringNoteHint, "备注（可选）")
ZH(recurringPickWeekday, "至少要选一个星期")
ZH(recurringStartRequired, "开始时刻要写成 HH:mm（例如 09:00）")
ZH(recurringDurationInvalid, "时长必须是 1..1440 之间的整数（分钟）")
ZH(recurringBadSelectedDay, "选中日不是合法日历日：")
ZH(recurringConfirmSave, "确认保存")
ZH(recurringMaterializeFailedPrefix, "循环任务已保存，但未能排入当日计划：")
ZH(recurringSectionTitle, "循环任务")
ZH(recurringAdd, "添加循环任务")
ZH(recurringEdit, "编辑")
ZH(recurringMinutesJoin, " 分钟 · ")
ZH(recurringEnabled, "启用中")
ZH(recurringDisabled, "已停用")
ZH(recurringRules, "规则")
ZH(recurringRulesLoading, "读取规则…")
ZH(recurringRulesLoadFailed, "规则读取失败：")
ZH(recurringNoRules, "还没有循环规则")
ZH(recurringNoRulesHint, "点右上角 ＋ 添加一条")
ZH(recurringAutoFailed, "自动排程失败：")
ZH(recurringActionFailed, "规则操作失败：")
ZH(recurringEnable, "启用")
ZH(recurringDisable, "停用")
ZH(recurringDeleteTitle, "删除循环任务")
#undef ZH

QString TodoPoolZhL10n::poolToPull(int count) const { return QString::number(count) + QStringLiteral(" 条待捞"); }
// The date falls in the middle of the sentence, which is why the method takes it as an argument
// instead of offering a prefix for the caller to extend.
QString TodoPoolZhL10n::quickTodoSubtitle(const QString& date) const {
    return QStringLiteral("先存进待办池；勾选后同时落进 ") + date + QStringLiteral(" 的计划。");
}
// Tells the user that the repeat days were extended with this weekday; the method just words the
// notice and changes no rule.
QString TodoPoolZhL10n::recurringMergedNotice(const QString& weekday) const {
    return QStringLiteral("已把 ") + weekday + QStringLiteral(" 并入重复日，以便今天就出现在计划里");
}
// The one time argument serves as the old limit, the new start and the first time shown, so the
// three mentions always agree.
QString TodoPoolZhL10n::recurringMovedNotice(const QString& time) const {
    return QStringLiteral("开始时刻早于 ") + time + QStringLiteral("，已改到 ") + time +
           QStringLiteral("（时间轴只显示 ") + time + QStringLiteral(" 之后）");
}
// QString::number writes plain digits without grouping, so 1200 appears as "1200". Zero is not
// treated specially and reads as a count of 0.
QString TodoPoolZhL10n::recurringRulesCount(int count) const {
    return QStringLiteral("共 ") + QString::number(count) + QStringLiteral(" 条规则 · 命中日自动排入计划");
}
// The message separates the two effects of deletion: the rule stops scheduling, while plan items
// it already produced are kept.
QString TodoPoolZhL10n::recurringDeleteMessage(const QString& title) const {
    return QStringLiteral("「") + title + QStringLiteral("」将从循环任务列表中移除，之后不再自动排入计划；已经排入计划的条目会保留。");
}

#define EN(name, text) ZP_L10N_TEXT(TodoPoolEnL10n, name, text)
// Texts here contain characters outside ASCII, such as the ellipsis, the middle dot and the curly
// apostrophe. The file must stay in the encoding the compiler expects, or they will display
// garbled.
EN(poolTitle, "Todo pool")
EN(poolLoading, "Loading")
EN(poolPullInto, " · pull into ")
EN(poolTitleHint, "Todo content (required)")
EN(poolDueHint, "Due yyyy-MM-dd")
EN(poolUrgent, "Urgent")
EN(poolNotUrgent, "Not urgent")
EN(poolImportant, "Important")
EN(poolNotImportant, "Not important")
EN(poolConfirm, "Confirm")
EN(poolCancel, "Cancel")
EN(poolTitleRequired, "Title is required")
EN(poolPullFailedPrefix, "To-do saved, but it could not be pulled into the plan: ")
EN(poolEmpty, "The pool is empty: create one above, then pull it into the selected day.")
EN(poolHeadDone, "Done")
EN(poolHeadTitle, "Title")
EN(poolHeadImportance, "Importance")
EN(poolHeadUrgency, "Urgency")
EN(poolHeadDue, "Due")
EN(poolHeadAction, "Action")
EN(poolScheduledPrefix, "Scheduled ")
EN(poolRowTitleHint, "Tap to edit title")
EN(poolPickDue, "Pick due date")
EN(poolChangeImportance, "Change importance")
EN(poolChangeUrgency, "Change urgency")
EN(poolAddToPlan, "Add to today’s plan")
EN(poolDelete, "Delete")
EN(quickTodoTitle, "Write a todo")
EN(quickTodoTitleLabel, "Title")
EN(quickTodoTitleHint, "What to do?")
EN(quickTodoEstLabel, "Estimate (optional)")
EN(quickTodoEstHint, "e.g. 25")
EN(quickTodoPriorityLabel, "Priority (optional)")
EN(quickTodoPullToday, "Also pull into today")
EN(quickTodoEstInvalid, "Estimate must be a positive number, or left blank")
EN(quickTodoSave, "Save")
EN(quickTodoSaving, "Saving…")
EN(recurringNewTitle, "New recurring task")
EN(recurringEditTitle, "Edit recurring task")
EN(recurringSubtitle, "Scheduled into each day by weekday and start time")
EN(recurringTitleHint, "Title (required)")
EN(recurringWeekdayLabel, "Weekday")
EN(recurringNotSelected, "Not selected")
EN(recurringEveryDay, "Every day")
EN(recurringWeekdays, "Weekdays")
EN(recurringWeekend, "Weekend")
EN(recurringStartDate, "Start date")
EN(recurringEndNone, "None")
EN(recurringDurationHint, "Duration (minutes)")
EN(recurringNoteHint, "Note (optional)")
EN(recurringPickWeekday, "Pick at least one weekday")
EN(recurringStartRequired, "Start time must be HH:mm (e.g. 09:00)")
EN(recurringDurationInvalid, "Duration must be an integer in 1..1440 (minutes)")
EN(recurringBadSelectedDay, "The selected day is not a valid calendar date: ")
EN(recurringConfirmSave, "Confirm save")
EN(recurringMaterializeFailedPrefix, "Recurring task saved, but it could not be scheduled into the day: ")
EN(recurringSectionTitle, "Recurring tasks")
EN(recurringAdd, "Add recurring task")
EN(recurringEdit, "Edit")
EN(recurringMinutesJoin, " min · ")
EN(recurringEnabled, "Enabled")
EN(recurringDisabled, "Disabled")
EN(recurringRules, "Rules")
EN(recurringRulesLoading, "Loading rules…")
EN(recurringRulesLoadFailed, "Failed to load rules: ")
EN(recurringNoRules, "No recurring rule yet")
EN(recurringNoRulesHint, "Use ＋ at the top right to add one")
EN(recurringAutoFailed, "Auto-scheduling failed: ")
EN(recurringActionFailed, "Rule action failed: ")
EN(recurringEnable, "Enable")
EN(recurringDisable, "Disable")
EN(recurringDeleteTitle, "Delete recurring task")
#undef EN

QString TodoPoolEnL10n::poolToPull(int count) const { return QString::number(count) + QStringLiteral(" to pull"); }
// The date lands before the word "plan", so it has to read naturally there as a modifier.
QString TodoPoolEnL10n::quickTodoSubtitle(const QString& date) const {
    return QStringLiteral("Saved to the pool first; ticking also drops it into the ") + date + QStringLiteral(" plan.");
}
// The weekday opens the sentence and is not capitalized here, so the caller's spelling is what the
// user sees: "Monday" gives "Monday was merged into the repeat days so it shows up today".
QString TodoPoolEnL10n::recurringMergedNotice(const QString& weekday) const {
    return weekday + QStringLiteral(" was merged into the repeat days so it shows up today");
}
// With "06:00" the result is "Start time was before 06:00, moved to 06:00 (the timeline only shows
// after 06:00)".
QString TodoPoolEnL10n::recurringMovedNotice(const QString& time) const {
    return QStringLiteral("Start time was before ") + time + QStringLiteral(", moved to ") + time +
           QStringLiteral(" (the timeline only shows after ") + time + QStringLiteral(")");
}
// Writing "rule(s)" avoids choosing between singular and plural: 1 gives "1 rule(s)" and 3 gives
// "3 rule(s)", each followed by the scheduling note.
QString TodoPoolEnL10n::recurringRulesCount(int count) const {
    return QString::number(count) + QStringLiteral(" rule(s) · auto-scheduled on matching days");
}
// Curly quotes set off the title, so straight quotes inside a title remain distinguishable from
// the surrounding ones. An empty title still leaves an empty pair of quotes in the message.
QString TodoPoolEnL10n::recurringDeleteMessage(const QString& title) const {
    return QStringLiteral("“") + title +
           QStringLiteral("” will be removed from recurring tasks and no longer auto-scheduled; items already scheduled stay.");
}

} // namespace zp
