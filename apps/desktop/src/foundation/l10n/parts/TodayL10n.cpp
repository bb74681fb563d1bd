/*
 * Supplies the Chinese and English wording for the Today page, plus the spoken name of a habit
 * row. Fixed texts are macro entries grouped by language, and hints that embed a project name, day
 * count or time are built by methods of the same classes. The row name is a free function instead:
 * it takes an AppLocalizations object and asks it to pick between paired Chinese and English
 * strings, which is why that full header is included.
 */
#include "apps/desktop/src/foundation/l10n/parts/TodayL10n.h"

#include "apps/desktop/src/foundation/l10n/AppLocalizations.h"
#include "apps/desktop/src/foundation/l10n/parts/TodayHabitRowL10n.h"

namespace zp {

// The names ending in Prefix are written to have a value appended, so their trailing colon or
// space belongs to the text and must survive edits.
#define ZH(name, text) ZP_L10N_TEXT(TodayZhL10n, name, text)
ZH(todayAddPlanHint, "添加计划条目…")
ZH(todayAddManual, "+ 手写一条")
ZH(todayPickStartTime, "选择开始时刻")
ZH(todayAddTodo, "添加待办")
ZH(todayAddHabit, "添加习惯")
ZH(todayHabitLoading, "正在加载习惯…")
ZH(todayHabitLoadFailed, "习惯速览加载失败")
ZH(todayHabitEmpty, "所选日没有排程习惯")
ZH(todayReviewFutureTitle, "复盘与心态在当天开放")
ZH(todayReviewFutureDetail, "未来日只做预排：到了那天再写复盘与心态。")
ZH(todayStatRecorded, "已记")
ZH(todayStatUnrecorded, "未记")
ZH(todayStatWritten, "已写")
ZH(todayStatUnwritten, "未写")
ZH(todayStatPlanGap, "计划缺口")
ZH(todayStatFillGap, "回填缺口")
ZH(todayStallDismiss, "今天不再提")
ZH(todayFuturePlanHint, "未来日只可预排：可以先写计划，到了那天才能打卡与回填。")
ZH(todayFutureLockedSubtitle, "未来日只做预排")
ZH(todayNoticeDismiss, "知道了")
ZH(todayCheckinFuture, "未来日只做预排：到了那天再打卡。")
ZH(todayCheckinNone, "今天没有待打卡的习惯")
ZH(todayCheckinDonePrefix, "已打卡：")
ZH(todayCheckinFailedPrefix, "打卡失败：")
ZH(todayHabitDataFailedPrefix, "习惯数据加载失败：")
ZH(todayDatePrefix, "日期 · ")
ZH(todayTimePrefix, "时间 · ")
ZH(todayTimeUnset, "时间 · 未排")
ZH(todayChangeDate, "改日期")
ZH(todayChangeTime, "改时刻")
ZH(todayClearTime, "清除时刻")
#undef ZH

QString TodayZhL10n::todayStallHint(const QString& projectName, int days) const {
    // The name is joined by concatenation, not through a placeholder, so a project name containing
    // "%1" comes out unchanged.
    return QStringLiteral("「") + projectName + QStringLiteral("」") + QString::number(days) +
           QStringLiteral(" 天没有增量了，想起它的时候再推一步。");
}

QString TodayZhL10n::todayGridStartHint(const QString& time) const {
    // The time is inserted as given, without parsing or formatting, so the caller must pass
    // display-ready text.
    return QStringLiteral("方格时间轴从 ") + time + QStringLiteral(" 开始：更早的时刻排不进格子，这条会落在下方未排期带。");
}


// English entries end their prefixes with an ASCII colon and a space, where the Chinese ones use a
// full-width colon alone.
#define EN(name, text) ZP_L10N_TEXT(TodayEnL10n, name, text)
EN(todayAddPlanHint, "Add a plan item…")
EN(todayAddManual, "+ Write one")
EN(todayPickStartTime, "Pick a start time")
EN(todayAddTodo, "Add to-do")
EN(todayAddHabit, "Add habit")
EN(todayHabitLoading, "Loading habits…")
EN(todayHabitLoadFailed, "Failed to load the habit overview")
EN(todayHabitEmpty, "No habits scheduled for this day")
EN(todayReviewFutureTitle, "Review and mood open on the day")
EN(todayReviewFutureDetail, "Future days are for planning only: write the review and mood once the day arrives.")
EN(todayStatRecorded, "Logged")
EN(todayStatUnrecorded, "Not logged")
EN(todayStatWritten, "Written")
EN(todayStatUnwritten, "Not written")
EN(todayStatPlanGap, "Plan gap")
EN(todayStatFillGap, "Backfill gap")
EN(todayStallDismiss, "Don't mention it today")
EN(todayFuturePlanHint, "Future days are plan-only: you can write plans now, but check-in and backfill open on the day.")
EN(todayFutureLockedSubtitle, "Future days are plan-only")
EN(todayNoticeDismiss, "Got it")
EN(todayCheckinFuture, "Future days are plan-only: check in once the day arrives.")
EN(todayCheckinNone, "No habits to check in today")
EN(todayCheckinDonePrefix, "Checked in: ")
EN(todayCheckinFailedPrefix, "Check-in failed: ")
EN(todayHabitDataFailedPrefix, "Failed to load habit data: ")
EN(todayDatePrefix, "Date · ")
EN(todayTimePrefix, "Time · ")
EN(todayTimeUnset, "Time · Unset")
EN(todayChangeDate, "Change date")
EN(todayChangeTime, "Change time")
EN(todayClearTime, "Clear time")
#undef EN

QString TodayEnL10n::todayStallHint(const QString& projectName, int days) const {
    // For the name Book and 5 days this starts: "Book" has had no progress for 5 days.
    return QStringLiteral("\"") + projectName + QStringLiteral("\" has had no progress for ") + QString::number(days) +
           QStringLiteral(" days; push it one step when it comes to mind.");
}

QString TodayEnL10n::todayGridStartHint(const QString& time) const {
    // With "06:00" the text begins "The grid starts at 06:00: earlier times do not fit a cell".
    return QStringLiteral("The grid starts at ") + time +
           QStringLiteral(": earlier times do not fit a cell, so this item lands in the unscheduled strip below.");
}


QString todayHabitRowName(const AppLocalizations& l10n, const QString& name, const QString& progress, bool done) {
    // The separator is picked along with the words, so each language gets its own punctuation. The
    // Chinese string is the first argument and the English one the second.
    const QString comma = l10n.pick(QStringLiteral("，"), QStringLiteral(", "));
    QString out = name;
    // An empty or null progress is skipped together with its comma, which avoids two separators in
    // a row.
    if (!progress.isEmpty()) out += comma + progress;
    // In English, "Read" with progress "2/3" and done set gives "Read, 2/3, checked in"; with
    // empty progress and done unset it gives just "Read".
    return done ? out + comma + l10n.pick(QStringLiteral("已打卡"), QStringLiteral("checked in")) : out;
}

} // namespace zp
