/*
 * Provides the Chinese and English texts for studying a course and for handling its materials.
 * Fixed texts are defined through a table for each language, and two methods number the sections.
 * The contents entry is built on the section index, so both show a section's number in the same
 * form.
 */
#include "apps/desktop/src/foundation/l10n/parts/LearningPageL10n.h"

namespace zp {

#define ZH(name, text) ZP_L10N_TEXT(LearningPageZhL10n, name, text)
// Most entries are complete texts, but learningAddPlanFailed ends in a colon and expects the
// reason to be appended.
ZH(learningNoActivePlan, "还没有进行中的学习计划")
ZH(learningNoSections, "这门课还没有分节")
ZH(learningPrevSection, "上一节")
ZH(learningNextSection, "下一节")
ZH(learningContents, "目录")
ZH(learningNotLearned, "未学")
ZH(learningNoMaterials, "还没有学习资料")
ZH(learningCategoryEmpty, "该分类下还没有资料")
ZH(learningDownloadFailed, "下载失败")
ZH(learningAddedToPlan, "已加入学习计划")
ZH(learningRemoveFromPlan, "移出计划")
ZH(learningStudyNow, "立刻学习")
ZH(learningOpenFile, "打开")
ZH(learningOperationFailed, "操作失败")
ZH(learningDeleteFileFailed, "无法删除文件")
ZH(learningDownloadedTitle, "已下载")
ZH(learningFavoritesTitle, "收藏")
ZH(learningInPlan, "已加入计划")
ZH(learningAddPlanFailed, "加入学习计划失败：")
#undef ZH

QString LearningPageZhL10n::learningSectionIndex(int n) const {
    // n is printed unchanged, so the caller passes the number the reader should see, counting from
    // 1 for "第 1 节".
    return QStringLiteral("第 ") + QString::number(n) + QStringLiteral(" 节");
}

QString LearningPageZhL10n::learningContentsEntry(int n, const QString& title) const {
    // Calls the virtual learningSectionIndex, so a change to the numbering style also shows up
    // here. 2 with a title gives "第 2 节 · " followed by that title.
    return learningSectionIndex(n) + QStringLiteral(" · ") + title;
}

#define EN(name, text) ZP_L10N_TEXT(LearningPageEnL10n, name, text)
// In learningAddPlanFailed the trailing space after the colon is part of the text.
EN(learningNoActivePlan, "No active study plan")
EN(learningNoSections, "This course has no sections yet")
EN(learningPrevSection, "Previous section")
EN(learningNextSection, "Next section")
EN(learningContents, "Contents")
EN(learningNotLearned, "Not learned")
EN(learningNoMaterials, "No study materials yet")
EN(learningCategoryEmpty, "No materials in this category")
EN(learningDownloadFailed, "Download failed")
EN(learningAddedToPlan, "Added to study plan")
EN(learningRemoveFromPlan, "Remove from plan")
EN(learningStudyNow, "Study now")
EN(learningOpenFile, "Open")
EN(learningOperationFailed, "Operation failed")
EN(learningDeleteFileFailed, "Could not delete the file")
EN(learningDownloadedTitle, "Downloaded")
EN(learningFavoritesTitle, "Favorites")
EN(learningInPlan, "In a plan")
EN(learningAddPlanFailed, "Could not add to the study plan: ")
#undef EN

QString LearningPageEnL10n::learningSectionIndex(int n) const {
    return QStringLiteral("Section ") + QString::number(n);
}

QString LearningPageEnL10n::learningContentsEntry(int n, const QString& title) const {
    // An empty title still leaves the "Section 2 · " part, separator included.
    return learningSectionIndex(n) + QStringLiteral(" · ") + title;
}

} // namespace zp
