/*
 * Supplies the Chinese and English wording of the habit screens. Fixed texts come from
 * ZP_L10N_TEXT lines, each of which expands to a complete const getter, and texts with values are
 * written out as methods below each table. The two halves mirror one another: a text added to one
 * class needs a counterpart in the other, because both implement the same abstract interface. No
 * state is kept, so a method's result depends on its arguments alone.
 */
#include "apps/desktop/src/foundation/l10n/parts/HabitL10n.h"

namespace zp {

// Each line becomes a whole member function definition, which is why no semicolon follows. The
// name must also be in ZP_HABIT_L10N_TEXTS, since that list declares the member being defined
// here, and the text must be a string literal because QStringLiteral needs one. The two prefix
// texts end in a full-width colon so that an error can be appended directly. The 14 days in
// habitQuickSubtitle are plain text and do not follow any setting.
ZP_L10N_TEXT(HabitZhL10n, habitManagerCheckinToday, "今日打卡")
ZP_L10N_TEXT(HabitZhL10n, habitManagerTitle, "习惯管理")
ZP_L10N_TEXT(HabitZhL10n, habitManagerNew, "新增习惯")
ZP_L10N_TEXT(HabitZhL10n, habitManagerEmpty, "还没有习惯，先新增一个。")
ZP_L10N_TEXT(HabitZhL10n, habitLoadFailedPrefix, "习惯加载失败：")
ZP_L10N_TEXT(HabitZhL10n, habitCheckinLoadFailedPrefix, "打卡记录加载失败：")
ZP_L10N_TEXT(HabitZhL10n, habitChartTitle, "习惯记录")
ZP_L10N_TEXT(HabitZhL10n, habitChartEmpty, "这段时间还没有打卡记录。")
ZP_L10N_TEXT(HabitZhL10n, habitCheckin, "打卡")
ZP_L10N_TEXT(HabitZhL10n, habitUndo, "撤销")
ZP_L10N_TEXT(HabitZhL10n, habitDelete, "删除")
ZP_L10N_TEXT(HabitZhL10n, habitCancel, "取消")
ZP_L10N_TEXT(HabitZhL10n, habitSave, "保存")
ZP_L10N_TEXT(HabitZhL10n, habitUnitNone, "不限")
ZP_L10N_TEXT(HabitZhL10n, habitUnitDay, "每天")
ZP_L10N_TEXT(HabitZhL10n, habitUnitWeek, "每周")
ZP_L10N_TEXT(HabitZhL10n, habitUnitMonth, "每月")
ZP_L10N_TEXT(HabitZhL10n, habitNameLabel, "习惯名")
ZP_L10N_TEXT(HabitZhL10n, habitNoteLabel, "备注")
ZP_L10N_TEXT(HabitZhL10n, habitFrequency, "频率")
ZP_L10N_TEXT(HabitZhL10n, habitNameEmpty, "习惯名不能为空")
ZP_L10N_TEXT(HabitZhL10n, habitChartWeekly, "按周")
ZP_L10N_TEXT(HabitZhL10n, habitChartDaily, "按日")
ZP_L10N_TEXT(HabitZhL10n, habitChartReached, "达标")
ZP_L10N_TEXT(HabitZhL10n, habitChartNotReached, "未达标")
ZP_L10N_TEXT(HabitZhL10n, habitsPageTitle, "习惯")
ZP_L10N_TEXT(HabitZhL10n, habitsPageEmpty, "还没有习惯")
ZP_L10N_TEXT(HabitZhL10n, habitsFutureHint, "未来日只做预排：习惯打卡在当天开放。")
ZP_L10N_TEXT(HabitZhL10n, habitQuickTitle, "添加习惯")
ZP_L10N_TEXT(HabitZhL10n, habitQuickSubtitle, "定义排程与目标，间隔型习惯保存后自动进入未来 14 天日计划")
ZP_L10N_TEXT(HabitZhL10n, habitQuickNameHint, "习惯名（必填）")
ZP_L10N_TEXT(HabitZhL10n, habitQuickNoteHint, "说明（可选）")
ZP_L10N_TEXT(HabitZhL10n, habitQuickSchedule, "排程")
ZP_L10N_TEXT(HabitZhL10n, habitQuickDaily, "每天")
ZP_L10N_TEXT(HabitZhL10n, habitQuickEveryDays, "每隔 N 天")
ZP_L10N_TEXT(HabitZhL10n, habitQuickEveryWeeks, "每隔 N 周")
ZP_L10N_TEXT(HabitZhL10n, habitQuickWeekdays, "每周指定几天")
ZP_L10N_TEXT(HabitZhL10n, habitQuickEvery, "每隔")
ZP_L10N_TEXT(HabitZhL10n, habitQuickDays, "天")
ZP_L10N_TEXT(HabitZhL10n, habitQuickWeeks, "周")
ZP_L10N_TEXT(HabitZhL10n, habitQuickWeekday, "星期")
ZP_L10N_TEXT(HabitZhL10n, habitQuickStartDate, "起始日期")
ZP_L10N_TEXT(HabitZhL10n, habitQuickMinimum, "每日至少完成")
ZP_L10N_TEXT(HabitZhL10n, habitQuickTimes, "次")
ZP_L10N_TEXT(HabitZhL10n, habitQuickNameRequired, "习惯名不能为空")
ZP_L10N_TEXT(HabitZhL10n, habitQuickPickWeekday, "请至少选择一个星期")
ZP_L10N_TEXT(HabitZhL10n, habitQuickPlanWarning, "习惯已保存，但未能自动加入日计划：")
QString HabitZhL10n::habitTarget(const QString& count, const QString& unit) const {
    // Count and unit are joined without a space, as Chinese writes them: "3" and "次" give "目标 3次".
    return QStringLiteral("目标 ") + count + unit;
}

QString HabitZhL10n::habitDeleteMessage(const QString& name) const {
    // There is one arg() call, so a habit name that itself contains "%1" is shown as typed.
    return QStringLiteral("删除「%1」？历史打卡会保留。").arg(name);
}
// For 7 this gives "7 天".
QString HabitZhL10n::habitChartRange(int days) const { return QStringLiteral("%1 天").arg(days); }
// The spoken text is one sentence, with the check-in state added at its end only when done is
// true.
QString HabitZhL10n::habitManagerRowName(const QString& name, const QString& frequency, const QString& progress,
                                         bool done) const {
    // The four strings go into a single arg() call, which fills the markers in one pass. With
    // chained calls, a name containing "%2" would have the frequency inserted into it. When done
    // is false, %4 is replaced by an empty string, so the sentence ends after the progress.
    return QStringLiteral("%1，频率 %2，今日 %3%4").arg(name, frequency, progress, done ? QStringLiteral("，已打卡") : QString());
}
// Overloads the plain habitFrequency() label in the table above; the argument list decides which
// text is returned.
QString HabitZhL10n::habitFrequency(qint64 times, const QString& unit) const {
    // The number is turned into a string first because the multi-argument arg() used here takes
    // strings. 3 with "每周" gives "3次 每周".
    return QStringLiteral("%1次 %2").arg(QString::number(times), unit);
}
// The lower bound 1 is part of the text and only the upper bound varies: a limit of 7 gives "次数需在
// 1–7 之间".
QString HabitZhL10n::habitTimesError(int limit) const { return QStringLiteral("次数需在 1–%1 之间").arg(limit); }
QString HabitZhL10n::habitTimesFieldLabel(int limit) const { return QStringLiteral("次数（1–%1）").arg(limit); }
QString HabitZhL10n::habitWriteFailed(const QString& error) const { return QStringLiteral("写入失败：%1").arg(error); }
QString HabitZhL10n::habitDeleteFailed(const QString& error) const { return QStringLiteral("删除失败：%1").arg(error); }

// The English table repeats the names of the Chinese one. Its prefix texts end in a colon and a
// space, where the Chinese ones need no space, so whoever appends an error must not add a
// separator.
ZP_L10N_TEXT(HabitEnL10n, habitManagerCheckinToday, "Check in today")
ZP_L10N_TEXT(HabitEnL10n, habitManagerTitle, "Habit manager")
ZP_L10N_TEXT(HabitEnL10n, habitManagerNew, "New habit")
ZP_L10N_TEXT(HabitEnL10n, habitManagerEmpty, "No habits yet — create one first.")
ZP_L10N_TEXT(HabitEnL10n, habitLoadFailedPrefix, "Failed to load habits: ")
ZP_L10N_TEXT(HabitEnL10n, habitCheckinLoadFailedPrefix, "Failed to load check-in records: ")
ZP_L10N_TEXT(HabitEnL10n, habitChartTitle, "Completion history")
ZP_L10N_TEXT(HabitEnL10n, habitChartEmpty, "No check-ins in this range yet.")
ZP_L10N_TEXT(HabitEnL10n, habitCheckin, "Check in")
ZP_L10N_TEXT(HabitEnL10n, habitUndo, "Undo")
ZP_L10N_TEXT(HabitEnL10n, habitDelete, "Delete")
ZP_L10N_TEXT(HabitEnL10n, habitCancel, "Cancel")
ZP_L10N_TEXT(HabitEnL10n, habitSave, "Save")
ZP_L10N_TEXT(HabitEnL10n, habitUnitNone, "None")
ZP_L10N_TEXT(HabitEnL10n, habitUnitDay, "Per day")
ZP_L10N_TEXT(HabitEnL10n, habitUnitWeek, "Per week")
ZP_L10N_TEXT(HabitEnL10n, habitUnitMonth, "Per month")
ZP_L10N_TEXT(HabitEnL10n, habitNameLabel, "Habit name")
ZP_L10N_TEXT(HabitEnL10n, habitNoteLabel, "Note")
ZP_L10N_TEXT(HabitEnL10n, habitFrequency, "Frequency")
ZP_L10N_TEXT(HabitEnL10n, habitNameEmpty, "Habit name cannot be empty")
ZP_L10N_TEXT(HabitEnL10n, habitChartWeekly, "weekly")
ZP_L10N_TEXT(HabitEnL10n, habitChartDaily, "daily")
ZP_L10N_TEXT(HabitEnL10n, habitChartReached, "reached")
ZP_L10N_TEXT(HabitEnL10n, habitChartNotReached, "not reached")
ZP_L10N_TEXT(HabitEnL10n, habitsPageTitle, "Habits")
ZP_L10N_TEXT(HabitEnL10n, habitsPageEmpty, "No habits yet")
ZP_L10N_TEXT(HabitEnL10n, habitsFutureHint, "Future days are for scheduling only: check-in opens on the day itself.")
ZP_L10N_TEXT(HabitEnL10n, habitQuickTitle, "Add habit")
ZP_L10N_TEXT(HabitEnL10n, habitQuickSubtitle, "Define schedule and target; interval habits enter the next 14 days automatically")
ZP_L10N_TEXT(HabitEnL10n, habitQuickNameHint, "Habit name (required)")
ZP_L10N_TEXT(HabitEnL10n, habitQuickNoteHint, "Note (optional)")
ZP_L10N_TEXT(HabitEnL10n, habitQuickSchedule, "Schedule")
ZP_L10N_TEXT(HabitEnL10n, habitQuickDaily, "Every day")
ZP_L10N_TEXT(HabitEnL10n, habitQuickEveryDays, "Every N days")
ZP_L10N_TEXT(HabitEnL10n, habitQuickEveryWeeks, "Every N weeks")
ZP_L10N_TEXT(HabitEnL10n, habitQuickWeekdays, "Specific weekdays")
ZP_L10N_TEXT(HabitEnL10n, habitQuickEvery, "Every")
ZP_L10N_TEXT(HabitEnL10n, habitQuickDays, "days")
ZP_L10N_TEXT(HabitEnL10n, habitQuickWeeks, "weeks")
ZP_L10N_TEXT(HabitEnL10n, habitQuickWeekday, "Weekday")
ZP_L10N_TEXT(HabitEnL10n, habitQuickStartDate, "Start date")
ZP_L10N_TEXT(HabitEnL10n, habitQuickMinimum, "Minimum per day")
ZP_L10N_TEXT(HabitEnL10n, habitQuickTimes, "times")
ZP_L10N_TEXT(HabitEnL10n, habitQuickNameRequired, "Habit name is required")
ZP_L10N_TEXT(HabitEnL10n, habitQuickPickWeekday, "Pick at least one weekday")
ZP_L10N_TEXT(HabitEnL10n, habitQuickPlanWarning, "Habit saved, but it could not be added to the plan: ")
QString HabitEnL10n::habitTarget(const QString& count, const QString& unit) const {
    // English needs a space between count and unit, so "3" and "times" give "Target 3 times".
    return QStringLiteral("Target ") + count + QStringLiteral(" ") + unit;
}

QString HabitEnL10n::habitDeleteMessage(const QString& name) const {
    return QStringLiteral("Delete \"%1\"? Past check-ins are kept.").arg(name);
}
// Says "Last 7 days" for 7, while the Chinese text gives just the number of days.
QString HabitEnL10n::habitChartRange(int days) const { return QStringLiteral("Last %1 days").arg(days); }
QString HabitEnL10n::habitManagerRowName(const QString& name, const QString& frequency, const QString& progress,
                                         bool done) const {
    // As in the Chinese version, one arg() call fills all four markers, so percent signs in the
    // habit name stay untouched. The ", checked in" part brings its own comma and leaves nothing
    // behind when done is false.
    return QStringLiteral("%1, frequency %2, today %3%4").arg(name, frequency, progress, done ? QStringLiteral(", checked in") : QString());
}
QString HabitEnL10n::habitFrequency(qint64 times, const QString& unit) const {
    // 3 with the habitUnitWeek label gives "3× Per week".
    return QStringLiteral("%1× %2").arg(QString::number(times), unit);
}
// The range is inclusive at both ends as worded, so the check behind this message has to accept 1
// and limit themselves.
QString HabitEnL10n::habitTimesError(int limit) const { return QStringLiteral("Times must be between 1 and %1").arg(limit); }
QString HabitEnL10n::habitTimesFieldLabel(int limit) const { return QStringLiteral("Times (1–%1)").arg(limit); }
QString HabitEnL10n::habitWriteFailed(const QString& error) const { return QStringLiteral("Write failed: %1").arg(error); }
QString HabitEnL10n::habitDeleteFailed(const QString& error) const { return QStringLiteral("Delete failed: %1").arg(error); }

} // namespace zp
