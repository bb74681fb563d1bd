/*
 * Declares the wording of the goal screens as one abstract class with a Chinese and an English
 * subclass. Texts without arguments are named once in a long list macro that all three classes
 * expand, so adding or removing a name changes them together. Four methods stand outside the list:
 * two return marks that are not words, and two work a title or a day into a phrase. The classes
 * hold no data, so choosing the object is what chooses the language.
 */
#pragma once

#include "apps/desktop/src/foundation/l10n/parts/L10nPart.h"

namespace zp {

// Texts of the goal screens: the week, month and year tabs, the blueprint and its dialogs.
#define ZP_GOALS_L10N_TEXTS(X) \
    X(goalsNoGoalsThisMonth)           \
    X(goalsOpenYearlyGoals)            \
    X(goalsThisMonthsGoals)            \
    X(goalsGoals)                      \
    X(goalsTabWeek)                    \
    X(goalsTabMonth)                   \
    X(goalsTabYear)                    \
    X(goalsClickOrDragTo)              \
    X(goalsNoOpenGoals)                \
    X(goalsColumnGoal)                 \
    X(goalsMethods)                    \
    X(goalsPeriod)                     \
    X(goalsOperationFailed)            \
    X(goalsNoWeeklyGoalsYet)           \
    X(goalsOpenMonthlyGoals)           \
    X(goalsWeeklyGoals)                \
    X(goalsYearlyGoals)                \
    X(goalsNewGoal)                    \
    X(goalsNoGoalsThisYear)            \
    X(goalsBlueprintEyebrow)           \
    X(goalsBlueprint)                  \
    X(goalsBandSubtitle)               \
    X(goalsFacets)                     \
    X(goalsFacetStatement)             \
    X(goalsFacetOneWord)               \
    X(goalsFacetAudience)              \
    X(goalsFacetPromise)               \
    X(goalsFacetCostYouAvoid)          \
    X(goalsFacetProof)                 \
    X(goalsFacetOpposite)              \
    X(goalsFacetThreeCircleOverlap)    \
    X(goalsFacetEliminateReduceRaise)  \
    X(goalsFacetIdentity)              \
    X(goalsUltimate)                   \
    X(goalsLongTerm)                   \
    X(goalsMidTerm)                    \
    X(goalsShortTerm)                  \
    X(goalsAfter60)                    \
    X(goalsWithin10Years)              \
    X(goalsWithin5Years)               \
    X(goalsWithin3Years)               \
    X(goalsPersonalPositioning)        \
    X(goalsSaveFailed)                 \
    X(goalsPositionMyValues)           \
    X(goalsPositionValuesHint)         \
    X(goalsPositionMyStrengths)        \
    X(goalsPositionStrengthsHint)      \
    X(goalsPositionUniqueValue)        \
    X(goalsPositionValueHint)          \
    X(goalsPositionProofOfTrust)       \
    X(goalsPositionProofHint)          \
    X(goalsTagSelfDirection)           \
    X(goalsTagStimulation)             \
    X(goalsTagHedonism)                \
    X(goalsTagAchievement)             \
    X(goalsTagPower)                   \
    X(goalsTagSecurity)                \
    X(goalsTagConformity)              \
    X(goalsTagTradition)               \
    X(goalsTagBenevolence)             \
    X(goalsTagUniversalism)            \
    X(goalsTagCreativity)              \
    X(goalsTagCuriosity)               \
    X(goalsTagOpenMindedness)          \
    X(goalsTagLoveOfLearning)          \
    X(goalsTagPerspective)             \
    X(goalsTagBravery)                 \
    X(goalsTagPerseverance)            \
    X(goalsTagHonesty)                 \
    X(goalsTagZest)                    \
    X(goalsTagLove)                    \
    X(goalsTagKindness)                \
    X(goalsTagSocialIntelligence)      \
    X(goalsTagTeamwork)                \
    X(goalsTagFairness)                \
    X(goalsTagLeadership)              \
    X(goalsTagForgiveness)             \
    X(goalsTagHumility)                \
    X(goalsTagPrudence)                \
    X(goalsTagSelfRegulation)          \
    X(goalsTagAppreciationOfBeauty)    \
    X(goalsTagGratitude)               \
    X(goalsTagHope)                    \
    X(goalsTagHumor)                   \
    X(goalsTagSpirituality)            \
    X(goalsGoalSaved)                  \
    X(goalsGoalDeleted)                \
    X(goalsSplitAndSavedTo)            \
    X(goalsSplitFailedPleaseRetry)     \
    X(goalsFinancial)                  \
    X(goalsFamilyLife)                 \
    X(goalsLearningGrowth)             \
    X(goalsRelationships)              \
    X(goalsHealthLeisure)              \
    X(goalsCustomCategory)             \
    X(goalsUncategorized)              \
    X(goalsNearTerm1Year)              \
    X(goalsDeleteGoal)                 \
    X(goalsDelete)                     \
    X(goalsCancel)                     \
    X(goalsEditGoal)                   \
    X(goalsTitle)                      \
    X(goalsCategory)                   \
    X(goalsNotSet)                     \
    X(goalsCustomCategoryName)         \
    X(goalsNote)                       \
    X(goalsDomain)                     \
    X(goalsHorizon)                    \
    X(goalsDateRange)                  \
    X(goalsSave)                       \
    X(goalsMarkAsDone)                 \
    X(goalsNoDatesSet)                 \
    X(goalsStart)                      \
    X(goalsEnd)                        \
    X(goalsClear)                      \
    X(goalsOK)                         \
    X(goalsSplitGoal)                  \
    X(goalsOnePerLineBlank)            \
    X(goalsAddRow)                     \
    X(goalsSplitInto)                  \
    X(goalsSplitIntoYearly)            \
    X(goalsSplitIntoTodos)             \
    X(goalsSplitWritesStraight)        \
    X(goalsFillInAtLeast)              \
    X(goalsConfirmSplit)               \
    X(goalsRemoveThisRow)              \
    X(goalsDoNow)                      \
    X(goalsScheduleIt)                 \
    X(goalsDelegateIt)                 \
    X(goalsDoLess)                     \
    X(goalsClassAMustDo)               \
    X(goalsClassBSecondary)            \
    X(goalsClassCOptional)             \
    X(goalsUnclassified)               \
    X(goalsOrder)                      \
    X(goalsQuadrant)                   \
    X(goalsDue)                        \
    X(goalsDone)                       \
    X(goalsServes)                     \
    X(goalsUnplaced)                   \
    X(goalsCompletion)                 \
    X(goalsPlanItems)                  \
    X(goalsShortTermPageNote)          \
    X(goalsEdit)                       \
    X(goalsSplit)                      \
    X(goalsClickATag)                  \
    X(goalsSaved)

// The list above is a single logical line joined by backslashes. A // comment inside it would
// swallow the entries that follow, so notes on single texts belong outside the macro.
class GoalsL10n {
public:
    // Lets a Chinese or English object be destroyed through a GoalsL10n pointer.
    virtual ~GoalsL10n() = default;
    // The macro is expanded with a different argument in each class: ZP_L10N_DECLARE here and
    // ZP_L10N_OVERRIDE in the subclasses. An entry carries only a name, never a text, so the
    // wording has to be given separately for each language.
    ZP_GOALS_L10N_TEXTS(ZP_L10N_DECLARE)
    // The band's brand mark and the matrix's add glyph: not words, so the same script in both.
    virtual QString goalsBlueprintMark() const = 0;
    // Kept out of the list together with the brand mark. Each language class still overrides it,
    // so a new glyph has to be changed in both to stay the same.
    virtual QString goalsAddGlyph() const = 0;
    // "Weekly goal <title>" / "周目标 <title>".
    virtual QString goalsWeeklyGoalNamed(const QString& title) const = 0;
    // "Done: <day>" / "完成：<day>".
    virtual QString goalsDoneOn(const QString& day) const = 0;
};

// The Chinese texts. Virtual inheritance keeps a single GoalsL10n base when a class joins this
// part with others, so a call through that base is not ambiguous.
class GoalsZhL10n : public virtual GoalsL10n {
public:
    // Must expand the same list as the base; a separate list would let the two sets of names drift
    // apart.
    ZP_GOALS_L10N_TEXTS(ZP_L10N_OVERRIDE)
    QString goalsBlueprintMark() const override;
    QString goalsAddGlyph() const override;
    // The whole phrase is built here and not by the caller, so each language decides for itself
    // where the title goes.
    QString goalsWeeklyGoalNamed(const QString& title) const override;
    // day arrives as text, so the caller settles the date format before the call.
    QString goalsDoneOn(const QString& day) const override;
};

// The English texts, with the same methods as the Chinese class. Both have to implement the four
// pure virtual methods of the base, or they stay abstract and cannot be created.
class GoalsEnL10n : public virtual GoalsL10n {
public:
    ZP_GOALS_L10N_TEXTS(ZP_L10N_OVERRIDE)
    QString goalsBlueprintMark() const override;
    QString goalsAddGlyph() const override;
    // Takes the bare title; the lead words "Weekly goal" belong to the returned phrase.
    QString goalsWeeklyGoalNamed(const QString& title) const override;
    // Returns the label and the day together, as in "Done: <day>", so the caller adds no colon of
    // its own.
    QString goalsDoneOn(const QString& day) const override;
};

} // namespace zp
