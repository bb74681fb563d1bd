/*
 * Declares the handout texts from one name list, as an abstract base and two language classes.
 * None of them takes an argument, so the list covers the whole interface.
 */
#pragma once

#include "apps/desktop/src/foundation/l10n/parts/L10nPart.h"

namespace zp {

// The handout body of the study view and the handout reader.
#define ZP_LEARNING_STUDY_L10N_TEXTS(X)  \
    X(learningBodyLoading)               \
    X(learningBodyDownloading)           \
    X(learningBodyNoSource)              \
    X(learningBodyFileMissing)           \
    X(learningBodyDownloadFailed)        \
    X(learningBodyNoMatch)               \
    X(learningBodyEmptySection)          \
    X(learningBodyRetry)                 \
    X(learningImageLabel)

class LearningStudyL10n {
public:
    virtual ~LearningStudyL10n() = default;
    ZP_LEARNING_STUDY_L10N_TEXTS(ZP_L10N_DECLARE)
};

// Contains only generated overrides; the texts are defined by the ZH table.
class LearningStudyZhL10n : public virtual LearningStudyL10n {
public:
    ZP_LEARNING_STUDY_L10N_TEXTS(ZP_L10N_OVERRIDE)
};

class LearningStudyEnL10n : public virtual LearningStudyL10n {
public:
    ZP_LEARNING_STUDY_L10N_TEXTS(ZP_L10N_OVERRIDE)
};

} // namespace zp
