#pragma once

#include "apps/desktop/src/foundation/l10n/parts/L10nPart.h"

namespace zp {

// The day review: the Review and Mood cards of the Today page and the Mood page.
#define ZP_REVIEW_L10N_TEXTS(X)   \
    X(reviewTitle)                \
    X(reviewSubtitle)             \
    X(reviewNoDayLog)             \
    X(reviewLearningLabel)        \
    X(reviewLearningHint)         \
    X(reviewGoodLabel)            \
    X(reviewGoodHint)             \
    X(reviewImproveLabel)         \
    X(reviewImproveHint)          \
    X(reviewSaveToDay)            \
    X(reviewSaveToDayCaption)     \
    X(reviewSavedToDay)           \
    X(reviewFileToProject)        \
    X(reviewAllEmpty)             \
    X(reviewPickProjectTitle)     \
    X(standupTitle)               \
    X(standupAllEmpty)            \
    X(standupHighlights)          \
    X(standupHighlightsEmpty)     \
    X(standupPriorities)          \
    X(standupPrioritiesEmpty)     \
    X(standupBlockers)            \
    X(standupBlockersEmpty)       \
    X(standupNotClosed)           \
    X(standupTagQ1)               \
    X(standupTagQ2)               \
    X(standupTagQ3)               \
    X(standupTagQ4)               \
    X(moodTitle)                  \
    X(moodSubtitle)               \
    X(moodClearAll)               \
    X(moodMarkFailed)             \
    X(moodGroupDay)               \
    X(moodGroupWeek)              \
    X(moodNextActionLabel)        \
    X(moodNextActionHint)         \
    X(moodNoteLabel)              \
    X(moodNoteHint)               \
    X(moodClearDimension)         \
    X(moodEvidencePrefix)         \
    X(moodUnrated)                \
    X(moodPageEmpty)              \
    X(moodPageDaily)              \
    X(moodPageWeekly)             \
    X(moodPageRated)              \
    X(moodPageAverage)            \
    X(moodPageDailyTrend)         \
    X(moodPageWeeklyTrend)

class ReviewL10n {
public:
    virtual ~ReviewL10n() = default;
    ZP_REVIEW_L10N_TEXTS(ZP_L10N_DECLARE)
    // "已评 2/5 维" / "2/5 rated".
    virtual QString moodRatedCount(int rated, int of) const = 0;
    // average: the mean with one decimal, or "—".
    virtual QString moodAverage(const QString& average) const = 0;
    // The group title with the words for how often it is updated.
    virtual QString moodGroupTitle(const QString& title, bool daily) const = 0;
    virtual QString moodGroupCount(int items, int rated) const = 0;
    virtual QString reviewFiledTo(const QString& projectName) const = 0;
    // Between the excerpts of a filed progress text.
    virtual QString reviewProgressSeparator() const = 0;
    // Display name and description of a reported dimension by key; empty for an unknown key.
    virtual QString moodDimensionLabelOf(const QString& key) const = 0;
    virtual QString moodDimensionDescOf(const QString& key) const = 0;
    // Display name of a stored score by its member name ("finishTask"); empty when unknown.
    virtual QString moodStoredScoreLabelOf(const QString& member) const = 0;
    // A stand-up block's title with its number of lines: "Blockers (2)" / "阻塞项（2）".
    virtual QString standupBlockTitle(const QString& title, int count) const = 0;
};

#define ZP_REVIEW_L10N_FUNCTIONS                                                   \
    QString moodRatedCount(int rated, int of) const override;                     \
    QString moodAverage(const QString& average) const override;                   \
    QString moodGroupTitle(const QString& title, bool daily) const override;      \
    QString moodGroupCount(int items, int rated) const override;                  \
    QString reviewFiledTo(const QString& projectName) const override;             \
    QString reviewProgressSeparator() const override;                             \
    QString moodDimensionLabelOf(const QString& key) const override;              \
    QString moodDimensionDescOf(const QString& key) const override;               \
    QString moodStoredScoreLabelOf(const QString& member) const override;         \
    QString standupBlockTitle(const QString& title, int count) const override;

class ReviewZhL10n : public virtual ReviewL10n {
public:
    ZP_REVIEW_L10N_TEXTS(ZP_L10N_OVERRIDE)
    ZP_REVIEW_L10N_FUNCTIONS
};

class ReviewEnL10n : public virtual ReviewL10n {
public:
    ZP_REVIEW_L10N_TEXTS(ZP_L10N_OVERRIDE)
    ZP_REVIEW_L10N_FUNCTIONS
};

#undef ZP_REVIEW_L10N_FUNCTIONS

} // namespace zp
