/*
 * Declares the learning texts once as a name list and expands it into an abstract base and two
 * language classes. The three texts that take numbers are declared by hand in each class.
 */
#pragma once

#include "apps/desktop/src/foundation/l10n/parts/L10nPart.h"

namespace zp {

// A name added here needs a text in both the ZH and the EN table, because each language class then
// declares an override for it.
#define ZP_LEARNING_L10N_TEXTS(X)    \
    X(learningTabStudy)              \
    X(learningTabManage)             \
    X(learningResourcesModuleTitle)  \
    X(learningCategoryTabsTitle)     \
    X(learningCategoryAll)           \
    X(learningPlanModuleTitle)       \
    X(learningPlanAdd)               \
    X(learningPlanDialogTitle)       \
    X(learningPlanDailyMinutes)      \
    X(learningPlanWeekdayLabel)      \
    X(learningSectionFieldMinutes)   \
    X(learningPlanConfirm)           \
    X(learningPlanCancel)            \
    X(learningPlanProgressDone)      \
    X(learningMarkSectionLearned)    \
    X(learningSectionLearned)        \
    X(learningFavorite)              \
    X(learningUnfavorite)            \
    X(learningFavoritesPanelEmpty)   \
    X(learningDownloadHint)          \
    X(learningDownloading)           \
    X(learningDownloaded)            \
    X(learningDownloadNoSource)      \
    X(learningRemoveDownload)        \
    X(learningDownloadedPanelEmpty)  \
    X(learningErrorRetry)

// Interface for callers; the language is settled by which implementation they are given.
class LearningL10n {
public:
    virtual ~LearningL10n() = default;
    ZP_LEARNING_L10N_TEXTS(ZP_L10N_DECLARE)
    virtual QString learningMaterialProgress(int learned, int total) const = 0;
    // The value is a whole number of minutes and is shown without conversion.
    virtual QString learningSectionMinutes(int minutes) const = 0;
    virtual QString learningMaterialMeta(int sections, int minutes) const = 0;
};

// The base is virtual, so combining this class with others that share LearningL10n does not
// duplicate it.
class LearningZhL10n : public virtual LearningL10n {
public:
    ZP_LEARNING_L10N_TEXTS(ZP_L10N_OVERRIDE)
    QString learningMaterialProgress(int learned, int total) const override;
    QString learningSectionMinutes(int minutes) const override;
    QString learningMaterialMeta(int sections, int minutes) const override;
};

class LearningEnL10n : public virtual LearningL10n {
public:
    ZP_LEARNING_L10N_TEXTS(ZP_L10N_OVERRIDE)
    QString learningMaterialProgress(int learned, int total) const override;
    QString learningSectionMinutes(int minutes) const override;
    QString learningMaterialMeta(int sections, int minutes) const override;
};

} // namespace zp
