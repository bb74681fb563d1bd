/*
 * Supplies the Chinese and English wording of the day grid, its hover card and its title and
 * delete dialogs. Each language has a table of fixed texts followed by three methods that work a
 * time, a learning position or a title into a sentence. Times and titles are joined on as plain
 * text, while the numbers of the learning progress go through numbered markers.
 */
#include "apps/desktop/src/foundation/l10n/parts/DayGridL10n.h"

namespace zp {

// Binds each row to the Chinese class; the hover prefixes in this table end in a colon, so a value
// can follow them directly.
#define ZH(name, text) ZP_L10N_TEXT(DayGridZhL10n, name, text)
ZH(dayGridEmptyHint, "右键任意一格开始排期")
ZH(dayGridStateHabit, "打卡")
ZH(dayGridStateBackfill, "回填")
ZH(dayGridStateDone, "完成")
ZH(dayGridStatePlan, "计划")
ZH(dayGridLevelNone, "未分级")
ZH(dayGridLevelQ1, "重要且紧急")
ZH(dayGridLevelQ2, "重要不紧急")
ZH(dayGridLevelQ3, "紧急不重要")
ZH(dayGridLevelQ4, "不重要不紧急")
ZH(slotHoverDetails, "详情：")
ZH(slotHoverProgress, "进展：")
ZH(slotHoverStatus, "状态：")
ZH(slotHoverLevel, "级别：")
ZH(slotTitleHint, "计划标题")
ZH(slotTitleCancel, "取消")
ZH(slotTitleConfirm, "排上")
ZH(dayGridDeleted, "已删除")
ZH(dayGridDeleteTitle, "删除计划项")
ZH(dayGridDetailSaveFailed, "计划项未能保存")
ZH(dayGridHandleStart, "拖动上边界调整开始时间")
ZH(dayGridHandleEnd, "拖动下边界调整结束时间")
#undef ZH

QString DayGridZhL10n::slotTitleQuestion(const QString& time) const { return time + QStringLiteral(" 要做什么？"); }
QString DayGridZhL10n::dayGridLearningProgress(long long sortOrder, int total, int done) const {
    // sortOrder is printed without an offset, so it must already count from 1: 2, 5 and 1 give
    // "第2节 / 共5节 · 已完成1节".
    return QStringLiteral("第%1节 / 共%2节 · 已完成%3节").arg(sortOrder).arg(total).arg(done);
}
QString DayGridZhL10n::dayGridDeleteMessage(const QString& title) const {
    // The title is joined with +, so percent signs in it are not taken for markers.
    return QStringLiteral("确认删除「") + title + QStringLiteral("」？删除后它不再出现在清单里。");
}

#define EN(name, text) ZP_L10N_TEXT(DayGridEnL10n, name, text)
// The English hover prefixes end in a space after the colon, which the Chinese ones do without;
// trimming it would run the value into the label.
EN(dayGridEmptyHint, "Right-click any cell to start scheduling")
EN(dayGridStateHabit, "Checked in")
EN(dayGridStateBackfill, "Backfill")
EN(dayGridStateDone, "Done")
EN(dayGridStatePlan, "Plan")
EN(dayGridLevelNone, "Unclassified")
EN(dayGridLevelQ1, "Urgent and important")
EN(dayGridLevelQ2, "Important, not urgent")
EN(dayGridLevelQ3, "Urgent, not important")
EN(dayGridLevelQ4, "Neither urgent nor important")
EN(slotHoverDetails, "Details: ")
EN(slotHoverProgress, "Progress: ")
EN(slotHoverStatus, "Status: ")
EN(slotHoverLevel, "Level: ")
EN(slotTitleHint, "Plan title")
EN(slotTitleCancel, "Cancel")
EN(slotTitleConfirm, "Schedule")
EN(dayGridDeleted, "Deleted")
EN(dayGridDeleteTitle, "Delete plan item")
EN(dayGridDetailSaveFailed, "Could not save the plan item")
EN(dayGridHandleStart, "Drag the top edge to change the start time")
EN(dayGridHandleEnd, "Drag the bottom edge to change the end time")
#undef EN

QString DayGridEnL10n::slotTitleQuestion(const QString& time) const {
    return QStringLiteral("What are you doing at ") + time + QStringLiteral("?");
}
QString DayGridEnL10n::dayGridLearningProgress(long long sortOrder, int total, int done) const {
    // The arguments follow the marker numbers, not the parameter types: position, total, then
    // completed.
    return QStringLiteral("Section %1 of %2 · %3 completed").arg(sortOrder).arg(total).arg(done);
}
QString DayGridEnL10n::dayGridDeleteMessage(const QString& title) const {
    // The quotes around the title are part of the text, so the caller passes the bare title. An
    // empty title leaves an empty pair of quotes.
    return QStringLiteral("Delete \"") + title + QStringLiteral("\"? It will no longer appear in the list.");
}

} // namespace zp
