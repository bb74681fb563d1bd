/*
 * Provides the Chinese and English learning texts, covering resources, plans, favorites and
 * downloads. For each language a short local macro fixes the class name, a table defines the fixed
 * texts, and three methods build the texts that carry numbers. Those methods join whole phrases
 * instead of sharing a pattern, since the number sits in a different place in each language.
 */
#include "apps/desktop/src/foundation/l10n/parts/LearningL10n.h"

namespace zp {

// Saves repeating the class name on each line. It is undefined right after the table, so the short
// name does not reach the code below.
#define ZH(name, text) ZP_L10N_TEXT(LearningZhL10n, name, text)
// learningPlanAdd and learningPlanDialogTitle read the same in Chinese but differ in English, so
// they must remain two entries.
ZH(learningTabStudy, "学习")
ZH(learningTabManage, "学习管理")
ZH(learningResourcesModuleTitle, "学习资源")
ZH(learningCategoryTabsTitle, "资源分类")
ZH(learningCategoryAll, "全部")
ZH(learningPlanModuleTitle, "学习计划")
ZH(learningPlanAdd, "加入学习计划")
ZH(learningPlanDialogTitle, "加入学习计划")
ZH(learningPlanDailyMinutes, "每天学习时长")
ZH(learningPlanWeekdayLabel, "每周学习日")
ZH(learningSectionFieldMinutes, "分节时长（分钟）")
ZH(learningPlanConfirm, "确定")
ZH(learningPlanCancel, "取消")
ZH(learningPlanProgressDone, "已完成")
ZH(learningMarkSectionLearned, "标记本节已学")
ZH(learningSectionLearned, "已学")
ZH(learningFavorite, "收藏")
ZH(learningUnfavorite, "取消收藏")
ZH(learningFavoritesPanelEmpty, "还没有收藏的资料")
ZH(learningDownloadHint, "下载到本地")
ZH(learningDownloading, "下载中…")
ZH(learningDownloaded, "已下载")
ZH(learningDownloadNoSource, "该资料没有下载源")
ZH(learningRemoveDownload, "删除下载")
ZH(learningDownloadedPanelEmpty, "还没有下载过的资料")
ZH(learningErrorRetry, "重试")
#undef ZH

QString LearningZhL10n::learningMaterialProgress(int learned, int total) const {
    // 3 of 8 gives "已学 3/8 节". The numbers are printed as passed, and a total of 0 simply shows as
    // "/0".
    return QStringLiteral("已学 ") + QString::number(learned) + QStringLiteral("/") + QString::number(total) +
           QStringLiteral(" 节");
}

QString LearningZhL10n::learningSectionMinutes(int minutes) const {
    // The space before the unit belongs to the literal: 25 gives "25 分钟".
    return QString::number(minutes) + QStringLiteral(" 分钟");
}

QString LearningZhL10n::learningMaterialMeta(int sections, int minutes) const {
    // 8 sections and 200 minutes give "共 8 节 · 总时长 200 分钟". Minutes are not converted to hours.
    return QStringLiteral("共 ") + QString::number(sections) + QStringLiteral(" 节 · 总时长 ") + QString::number(minutes) +
           QStringLiteral(" 分钟");
}

// Same shape as ZH, bound to the English class.
#define EN(name, text) ZP_L10N_TEXT(LearningEnL10n, name, text)
EN(learningTabStudy, "Study")
EN(learningTabManage, "Manage")
EN(learningResourcesModuleTitle, "Learning Resources")
EN(learningCategoryTabsTitle, "Resource categories")
EN(learningCategoryAll, "All")
EN(learningPlanModuleTitle, "Learning Plan")
EN(learningPlanAdd, "Add to plan")
EN(learningPlanDialogTitle, "Add to study plan")
EN(learningPlanDailyMinutes, "Daily minutes")
EN(learningPlanWeekdayLabel, "Study days")
EN(learningSectionFieldMinutes, "Section length (min)")
EN(learningPlanConfirm, "Confirm")
EN(learningPlanCancel, "Cancel")
EN(learningPlanProgressDone, "Done")
EN(learningMarkSectionLearned, "Mark section learned")
EN(learningSectionLearned, "Learned")
EN(learningFavorite, "Favorite")
EN(learningUnfavorite, "Remove favorite")
EN(learningFavoritesPanelEmpty, "No favorites yet")
EN(learningDownloadHint, "Download to local")
EN(learningDownloading, "Downloading…")
EN(learningDownloaded, "Downloaded")
EN(learningDownloadNoSource, "No download source")
EN(learningRemoveDownload, "Remove download")
EN(learningDownloadedPanelEmpty, "Nothing downloaded yet")
EN(learningErrorRetry, "Retry")
#undef EN

QString LearningEnL10n::learningMaterialProgress(int learned, int total) const {
    // Here the numbers come first: 3 of 8 gives "3/8 sections learned".
    return QString::number(learned) + QStringLiteral("/") + QString::number(total) + QStringLiteral(" sections learned");
}

QString LearningEnL10n::learningSectionMinutes(int minutes) const {
    return QString::number(minutes) + QStringLiteral(" min");
}

QString LearningEnL10n::learningMaterialMeta(int sections, int minutes) const {
    // 8 sections and 200 minutes give "8 sections · 200 min total".
    return QString::number(sections) + QStringLiteral(" sections · ") + QString::number(minutes) +
           QStringLiteral(" min total");
}

} // namespace zp
