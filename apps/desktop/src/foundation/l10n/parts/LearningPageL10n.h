/*
 * Declares the texts of the learning page as an abstract base with a Chinese and an English
 * implementation, all three generated from one name list. The two numbered texts are declared
 * separately because the list macros can express only getters without arguments.
 */
#pragma once

#include "apps/desktop/src/foundation/l10n/parts/L10nPart.h"

namespace zp {

// The learning page: its study view, resource cards and rail panels.
#define ZP_LEARNING_PAGE_L10N_TEXTS(X) \
    X(learningNoActivePlan)            \
    X(learningNoSections)              \
    X(learningPrevSection)             \
    X(learningNextSection)             \
    X(learningContents)                \
    X(learningNotLearned)              \
    X(learningNoMaterials)             \
    X(learningCategoryEmpty)           \
    X(learningDownloadFailed)          \
    X(learningAddedToPlan)             \
    X(learningRemoveFromPlan)          \
    X(learningStudyNow)                \
    X(learningOpenFile)                \
    X(learningOperationFailed)         \
    X(learningDeleteFileFailed)        \
    X(learningDownloadedTitle)         \
    X(learningFavoritesTitle)          \
    X(learningInPlan)                  \
    X(learningAddPlanFailed)

// Holds no data, so a caller may keep a reference and ask for texts whenever it needs them.
class LearningPageL10n {
public:
    virtual ~LearningPageL10n() = default;
    // Each listed name becomes a pure virtual getter, so a language class cannot be instantiated
    // until it overrides them all.
    ZP_LEARNING_PAGE_L10N_TEXTS(ZP_L10N_DECLARE)
    // "Section 2" / "第 2 节".
    virtual QString learningSectionIndex(int n) const = 0;
    // "Section 2 · <title>" / "第 2 节 · <title>".
    virtual QString learningContentsEntry(int n, const QString& title) const = 0;
};

// Virtual inheritance keeps one LearningPageL10n base when several classes that share it are
// combined.
class LearningPageZhL10n : public virtual LearningPageL10n {
public:
    ZP_LEARNING_PAGE_L10N_TEXTS(ZP_L10N_OVERRIDE)
    QString learningSectionIndex(int n) const override;
    QString learningContentsEntry(int n, const QString& title) const override;
};

class LearningPageEnL10n : public virtual LearningPageL10n {
public:
    ZP_LEARNING_PAGE_L10N_TEXTS(ZP_L10N_OVERRIDE)
    QString learningSectionIndex(int n) const override;
    QString learningContentsEntry(int n, const QString& title) const override;
};

} // namespace zp
