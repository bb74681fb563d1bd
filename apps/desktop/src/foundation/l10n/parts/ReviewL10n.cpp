/*
 * Supplies the Chinese and English wording of the review, stand-up and mood views in three ways.
 * Fixed texts are one-line macro entries, sentences with a number or name in them are written as
 * methods, and names looked up by key come from three tables shared by both languages. Each table
 * row holds both wordings, and the language class picks one by the flag it passes to lookUp. The
 * tables are never changed after they are built, so calls may come in any order.
 */
#include "apps/desktop/src/foundation/l10n/parts/ReviewL10n.h"

#include <QHash>

namespace zp {

namespace {

// One table row in both languages. The pointers refer to string literals, which live as long as
// the program, so nothing is owned or freed. A further language would need a field here and a way
// for lookUp to choose it.
struct Pair {
    const char* zh;
    const char* en;
};

// Short names of the five dimensions. The keys are case-sensitive and must match those in
// dimensionDescs: a key present in just one table would give a label without a description, or the
// reverse.
const QHash<QString, Pair>& dimensionLabels() {
    // Built on the first call and kept until exit, which is why a reference can be returned.
    // Initialisation of a local static is thread-safe in C++11 and later.
    static const QHash<QString, Pair> labels{
        {QStringLiteral("fulfillment"), {"履约负责", "Keeps promises"}},
        {QStringLiteral("efficiency"), {"高效高质", "Effective and high quality"}},
        {QStringLiteral("positiveMind"), {"积极思维", "Positive mindset"}},
        {QStringLiteral("selfEfficacy"), {"自我效能", "Self-efficacy"}},
        {QStringLiteral("contribution"), {"利他贡献", "Contribution"}},
    };
    return labels;
}

// One sentence of explanation per dimension, under the same five keys as dimensionLabels.
const QHash<QString, Pair>& dimensionDescs() {
    static const QHash<QString, Pair> descs{
        {QStringLiteral("fulfillment"),
         {"说到就做到：先守住已经答应的交付。", "Do what you said: protect the commitments you already made."}},
        {QStringLiteral("efficiency"),
         {"要事优先：先把可支配的时间给最重要的那件事。",
          "First things first: spend your available time on what matters most."}},
        {QStringLiteral("positiveMind"),
         {"积极主动：把注意力放在自己能影响的部分。", "Be proactive: focus on the part you can influence."}},
        {QStringLiteral("selfEfficacy"),
         {"以终为始：这周是否完成了自己认定的关键一步。",
          "Begin with the end in mind: did you complete the key step you set this week?"}},
        {QStringLiteral("contribution"),
         {"贡献而非努力：这一周为别人解决了什么具体问题。",
          "Contribution over effort: what concrete problem did you solve for others this week?"}},
    };
    return descs;
}

// Names for a separate set of eight score keys. None of them occurs in the dimension tables, so a
// key must be looked up in the table of its own kind.
const QHash<QString, Pair>& storedScoreLabels() {
    static const QHash<QString, Pair> labels{
        {QStringLiteral("diligent"), {"认真", "Diligent"}},
        {QStringLiteral("fast"), {"快", "Fast"}},
        {QStringLiteral("keepPromise"), {"坚守承诺", "Keep promises"}},
        {QStringLiteral("finishTask"), {"保证完成任务", "Finish the task"}},
        {QStringLiteral("optimistic"), {"乐观", "Optimistic"}},
        {QStringLiteral("confident"), {"自信", "Confident"}},
        {QStringLiteral("loveAndDedication"), {"爱与奉献", "Love and dedication"}},
        {QStringLiteral("noExcuses"), {"决不找借口", "No excuses"}},
    };
    return labels;
}

// Shared by the six key lookups below. For "efficiency" in dimensionLabels, english = true gives
// "Effective and high quality" and false gives "高效高质".
QString lookUp(const QHash<QString, Pair>& table, const QString& key, bool english) {
    // constFind searches without adding a row, so an unknown key leaves the shared table as it
    // was.
    auto it = table.constFind(key);
    // A miss returns a null QString, which isEmpty() reports as empty; callers that want a
    // fallback, such as the raw key, must test for it.
    if (it == table.constEnd()) return {};
    // The rows hold narrow literals, so their bytes have to be UTF-8 for the Chinese text to
    // decode correctly.
    return QString::fromUtf8(english ? it->en : it->zh);
}

} // namespace

// Fixed texts go through this macro; a text that takes arguments cannot, and is written out as a
// method after the block.
#define ZH(name, text) ZP_L10N_TEXT(ReviewZhL10n, name, text)
// Some entries state limits in words, such as 3 daily plus 2 weekly items, the 0–10 scale and the
// 30-day span. They are plain text and do not follow a change of those limits elsewhere, so both
// languages must be edited by hand.
ZH(reviewTitle, "复盘")
ZH(reviewSubtitle, "哪几段有想法就写哪几段，留白不影响保存")
ZH(reviewNoDayLog, "当日日志尚未建立")
ZH(reviewLearningLabel, "学到了什么")
ZH(reviewLearningHint, "今天最大的一个认知收获")
ZH(reviewGoodLabel, "做得好")
ZH(reviewGoodHint, "值得保留的做法")
ZH(reviewImproveLabel, "待改进")
ZH(reviewImproveHint, "下次换个做法的地方")
ZH(reviewSaveToDay, "保存到当日")
ZH(reviewSaveToDayCaption, "只写入今天的日志，不追加到任何项目")
ZH(reviewSavedToDay, "已保存到当日日志")
ZH(reviewFileToProject, "→ 记到项目")
ZH(reviewAllEmpty, "三段都还空着，先写一句再记")
ZH(reviewPickProjectTitle, "记到哪个项目")
ZH(standupTitle, "站会")
ZH(standupAllEmpty, "三段都还没有内容 —— 先给今天加几条计划，或者去补昨天的记录。")
ZH(standupHighlights, "昨日亮点")
ZH(standupHighlightsEmpty, "昨天没有已完成的条目")
ZH(standupPriorities, "今日优先")
ZH(standupPrioritiesEmpty, "今天还没有待办条目")
ZH(standupBlockers, "阻塞项")
ZH(standupBlockersEmpty, "没有检测到阻塞 — 保持住")
ZH(standupNotClosed, "昨天未收口")
ZH(standupTagQ1, "立即做")
ZH(standupTagQ2, "计划做")
ZH(standupTagQ3, "委托做")
ZH(standupTagQ4, "少做")
ZH(moodTitle, "心态")
ZH(moodSubtitle, "每日 3 项 + 每周 2 项，各 0–10 分；留空表示不作评")
ZH(moodClearAll, "全部清空")
ZH(moodMarkFailed, "今天没打分")
ZH(moodGroupDay, "每日核心")
ZH(moodGroupWeek, "每周补充")
ZH(moodNextActionLabel, "明日改进点")
ZH(moodNextActionHint, "明天先做的一件具体事")
ZH(moodNoteLabel, "情绪备注")
ZH(moodNoteHint, "今天状态如何？为什么？")
ZH(moodClearDimension, "清除这一维")
ZH(moodEvidencePrefix, "佐证：")
ZH(moodUnrated, "未评")
ZH(moodPageEmpty, "近 30 天还没有心态记录")
ZH(moodPageDaily, "每日")
ZH(moodPageWeekly, "每周")
ZH(moodPageRated, "已评数")
ZH(moodPageAverage, "均分")
ZH(moodPageDailyTrend, "每日心态走势")
ZH(moodPageWeeklyTrend, "每周心态走势")
#undef ZH

QString ReviewZhL10n::moodRatedCount(int rated, int of) const {
    // Each arg() fills the lowest-numbered marker left, so rated goes in first and of second.
    return QStringLiteral("已评 %1/%2 维").arg(rated).arg(of);
}
// Takes text rather than a number, so rounding and any placeholder for a missing mean are settled
// by the caller: "7.5" gives "均分 7.5".
QString ReviewZhL10n::moodAverage(const QString& average) const { return QStringLiteral("均分 ") + average; }
// Chinese puts the frequency before the word for updating: "每日核心" with daily = true becomes "每日核心
// · 每日更新".
QString ReviewZhL10n::moodGroupTitle(const QString& title, bool daily) const {
    return title + QStringLiteral(" · ") + (daily ? QStringLiteral("每日") : QStringLiteral("每周")) +
           QStringLiteral("更新");
}
// With items = 3 and rated = 2 the result is "3 项 · 已评 2". The two numbers are not compared or
// clamped.
QString ReviewZhL10n::moodGroupCount(int items, int rated) const {
    return QStringLiteral("%1 项 · 已评 %2").arg(items).arg(rated);
}
// The name is joined on rather than passed through arg(), so a project name that contains "%1"
// appears unchanged.
QString ReviewZhL10n::reviewFiledTo(const QString& projectName) const {
    return QStringLiteral("已记到「") + projectName + QStringLiteral("」");
}
// arg() binds to the bracket literal before the join, so it never searches the title for markers.
// A count of 0 is still shown, as "（0）".
QString ReviewZhL10n::standupBlockTitle(const QString& title, int count) const {
    return title + QStringLiteral("（%1）").arg(count);
}
// The full-width semicolon carries its own spacing, so no blank follows it, unlike the English
// separator.
QString ReviewZhL10n::reviewProgressSeparator() const { return QStringLiteral("；"); }
// The false passed here and in the next two lookups selects the Chinese half of the row.
QString ReviewZhL10n::moodDimensionLabelOf(const QString& key) const { return lookUp(dimensionLabels(), key, false); }
QString ReviewZhL10n::moodDimensionDescOf(const QString& key) const { return lookUp(dimensionDescs(), key, false); }
QString ReviewZhL10n::moodStoredScoreLabelOf(const QString& member) const {
    return lookUp(storedScoreLabels(), member, false);
}

// Same names as the Chinese block, bound to the English class.
#define EN(name, text) ZP_L10N_TEXT(ReviewEnL10n, name, text)
// moodEvidencePrefix ends in a blank here because the evidence is meant to follow it directly; the
// Chinese prefix ends in a full-width colon and needs none.
EN(reviewTitle, "Review")
EN(reviewSubtitle, "Write whichever sections you have thoughts on; blanks do not affect saving")
EN(reviewNoDayLog, "No log yet for this day")
EN(reviewLearningLabel, "What I learned")
EN(reviewLearningHint, "The biggest insight from today")
EN(reviewGoodLabel, "What went well")
EN(reviewGoodHint, "Practices worth keeping")
EN(reviewImproveLabel, "What to improve")
EN(reviewImproveHint, "Where to try a different approach next time")
EN(reviewSaveToDay, "Save to today")
EN(reviewSaveToDayCaption, "Writes to today's log only; nothing is added to a project")
EN(reviewSavedToDay, "Saved to today's log")
EN(reviewFileToProject, "→ File to project")
EN(reviewAllEmpty, "All three sections are empty — write a line before filing")
EN(reviewPickProjectTitle, "Which project to file to")
EN(standupTitle, "Standup")
EN(standupAllEmpty, "All three sections are empty — add a few plans for today, or fill in yesterday's record.")
EN(standupHighlights, "Yesterday's highlights")
EN(standupHighlightsEmpty, "Nothing was completed yesterday")
EN(standupPriorities, "Today's priorities")
EN(standupPrioritiesEmpty, "No to-dos for today yet")
EN(standupBlockers, "Blockers")
EN(standupBlockersEmpty, "No blockers detected — keep it up")
EN(standupNotClosed, "Not closed yesterday")
EN(standupTagQ1, "Do now")
EN(standupTagQ2, "Schedule it")
EN(standupTagQ3, "Delegate it")
EN(standupTagQ4, "Do less")
EN(moodTitle, "Mood")
EN(moodSubtitle, "3 daily + 2 weekly items, 0–10 each; leave blank to skip")
EN(moodClearAll, "Clear all")
EN(moodMarkFailed, "Not scored today")
EN(moodGroupDay, "Daily core")
EN(moodGroupWeek, "Weekly add-on")
EN(moodNextActionLabel, "Tomorrow’s improvement point")
EN(moodNextActionHint, "One concrete thing to do first tomorrow")
EN(moodNoteLabel, "Mood note")
EN(moodNoteHint, "How was today? Why?")
EN(moodClearDimension, "Clear this dimension")
EN(moodEvidencePrefix, "Evidence: ")
EN(moodUnrated, "Unrated")
EN(moodPageEmpty, "No mood entries in the last 30 days")
EN(moodPageDaily, "Daily")
EN(moodPageWeekly, "Weekly")
EN(moodPageRated, "Rated")
EN(moodPageAverage, "Average")
EN(moodPageDailyTrend, "Daily mood trend")
EN(moodPageWeeklyTrend, "Weekly mood trend")
#undef EN

QString ReviewEnL10n::moodRatedCount(int rated, int of) const { return QStringLiteral("%1/%2 rated").arg(rated).arg(of); }
// The trailing blank in the literal is the separator between word and value: "7.5" gives "Avg
// 7.5".
QString ReviewEnL10n::moodAverage(const QString& average) const { return QStringLiteral("Avg ") + average; }
// English puts "updated" before the frequency, so it belongs to the middle literal: "Daily core"
// with daily = true becomes "Daily core · updated daily".
QString ReviewEnL10n::moodGroupTitle(const QString& title, bool daily) const {
    return title + QStringLiteral(" · updated ") + (daily ? QStringLiteral("daily") : QStringLiteral("weekly"));
}
// Keeps the argument order of the Chinese version: 3 and 2 give "3 items · 2 rated".
QString ReviewEnL10n::moodGroupCount(int items, int rated) const {
    return QStringLiteral("%1 items · %2 rated").arg(items).arg(rated);
}
// Quotes the name without escaping, so quotation marks inside it stay as typed.
QString ReviewEnL10n::reviewFiledTo(const QString& projectName) const {
    return QStringLiteral("Filed to \"") + projectName + QStringLiteral("\"");
}
// Plain brackets need a blank before them, where the full-width Chinese ones do not.
QString ReviewEnL10n::standupBlockTitle(const QString& title, int count) const {
    return title + QStringLiteral(" (%1)").arg(count);
}
QString ReviewEnL10n::reviewProgressSeparator() const { return QStringLiteral("; "); }
// The true passed here and in the next two lookups selects the English half; an unknown key is
// empty in both languages.
QString ReviewEnL10n::moodDimensionLabelOf(const QString& key) const { return lookUp(dimensionLabels(), key, true); }
QString ReviewEnL10n::moodDimensionDescOf(const QString& key) const { return lookUp(dimensionDescs(), key, true); }
QString ReviewEnL10n::moodStoredScoreLabelOf(const QString& member) const {
    return lookUp(storedScoreLabels(), member, true);
}

} // namespace zp
