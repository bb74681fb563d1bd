/*
 * Declares the interfaces that supply the phone layout's texts, and two tables that implement
 * them, one Chinese and one English. Fixed texts are kept as name lists: each list is expanded
 * once with ZP_L10N_DECLARE in an interface class and again with ZP_L10N_OVERRIDE in both tables,
 * so the sets of names cannot drift apart. Texts that take arguments are non-virtual methods
 * declared once for both languages, and a table makes its language known to them through
 * mobileEn(). The sync, contacts and update groups extend MobileStrings as a virtual base, which
 * leaves a table with a single copy of it.
 */
#pragma once

#include "apps/desktop/src/foundation/l10n/parts/L10nPart.h"

namespace zp {

// The phone layout's own texts, in four groups that share one language test.
#define ZP_MOBILE_L10N_TEXTS(X) \
    X(mobileNavToday) \
    X(mobileNavHabits) \
    X(mobileNavLearning) \
    X(mobileNavTodo) \
    X(mobileNavMore) \
    X(mobileOfflineNotice) \
    X(mobileDataDirLabel) \
    X(mobileLoading) \
    X(mobilePullToRefresh) \
    X(mobileMoreSubtitle) \
    X(mobileTodayTitle) \
    X(mobileTodayEmpty) \
    X(mobileRecentTitle) \
    X(mobileStatEntries) \
    X(mobileStatDone) \
    X(mobileStatHabits) \
    X(mobileCaptureSaved) \
    X(mobileCaptureEmptyTitle) \
    X(mobileTimelineTitle) \
    X(mobileTimelineHint) \
    X(mobileTimelinePlannedNote) \
    X(mobileTimelineBackfillNote) \
    X(mobileTimelineActionDetail) \
    X(mobileTimelineActionMove) \
    X(mobileEntrySheetTitle) \
    X(mobileEntryTitleLabel) \
    X(mobileEntryDetailLabel) \
    X(mobileEntrySave) \
    X(mobileEntryMarkDone) \
    X(mobileEntryMarkDropped) \
    X(mobileEntryDelete) \
    X(mobileEntryCancel) \
    X(mobileEntryDeleteTitle) \
    X(mobileEntryDeleteBody) \
    X(mobileEntryDeleted) \
    X(mobileTodoTitle) \
    X(mobileTodoSubtitle) \
    X(mobileTodoEmpty) \
    X(mobileTodoShowDone) \
    X(mobileTodoNew) \
    X(mobileTodoCreated) \
    X(mobileTodoFieldQuadrant) \
    X(mobileTodoFieldDue) \
    X(mobileTodoFieldEstimate) \
    X(mobileTodoPullToday) \
    X(mobileTodoDueInvalid) \
    X(mobileTodoEstimateInvalid) \
    X(mobileTodoDetailTitle) \
    X(mobileTodoLabelStatus) \
    X(mobileTodoLabelDue) \
    X(mobileTodoLabelEstimate) \
    X(mobileTodoNotSet) \
    X(mobileTodoActionPlan) \
    X(mobileTodoActionUndone) \
    X(mobileTodoDeleteTitle) \
    X(mobileHabitTitle) \
    X(mobileHabitEmpty) \
    X(mobileHabitsSubtitle) \
    X(mobileHabitsChecked) \
    X(mobileHabitsUnchecked) \
    X(mobileHabitManage) \
    X(mobileHabitManagerTitle) \
    X(mobileHabitManagerEmpty) \
    X(mobileHabitNew) \
    X(mobileHabitEdit) \
    X(mobileHabitBack) \
    X(mobileHabitArchive) \
    X(mobileHabitNameLabel) \
    X(mobileHabitDescriptionLabel) \
    X(mobileHabitFrequencyLabel) \
    X(mobileHabitTimesLabel) \
    X(mobileHabitUnitDay) \
    X(mobileHabitUnitWeek) \
    X(mobileHabitUnitMonth) \
    X(mobileHabitNameEmpty) \
    X(mobileHabitFrequencyIncomplete) \
    X(mobileHabitUnitRequired) \
    X(mobileLearningSubtitle) \
    X(mobileLearningPlansTitle) \
    X(mobileLearningEmpty) \
    X(mobileLearningTodayLabel) \
    X(mobileLearningWeekLabel) \
    X(mobileLearningDoneThisWeek) \
    X(mobileLearningNotDoneThisWeek) \
    X(mobileLearningFavoritesTitle) \
    X(mobileLearningFavoritesEmpty) \
    X(mobileLearningDownloadedTitle) \
    X(mobileLearningDownloadedEmpty) \
    X(mobileLearningNewMaterial) \
    X(mobileLearningCategoryLabel) \
    X(mobileLearningMaterialTitleLabel) \
    X(mobileLearningSourceUrlLabel) \
    X(mobileLearningSectionsLabel) \
    X(mobileLearningSectionTitleLabel) \
    X(mobileLearningMinutesLabel) \
    X(mobileLearningAddSectionAction) \
    X(mobileLearningRemoveSectionAction) \
    X(mobileLearningDailyMinutesLabel) \
    X(mobileLearningWeekdaysLabel) \
    X(mobileLearningStartDateLabel) \
    X(mobileLearningRequiredField) \
    X(mobileLearningInvalidUrl) \
    X(mobileLearningInvalidMinutes) \
    X(mobileLearningSectionsTitle) \
    X(mobileLearningSectionTodo) \
    X(mobileLearningSectionDone) \
    X(mobileLearningNoSections) \
    X(mobileLearningStartAction) \
    X(mobileLearningStopAction) \
    X(mobileLearningBackfillAction) \
    X(mobileLearningPickSectionLabel) \
    X(mobileLearningDateLabel) \
    X(mobileLearningClose) \
    X(mobileLearningFavoriteAction) \
    X(mobileLearningUnfavoriteAction) \
    X(mobileLearningDownloadAction) \
    X(mobileLearningDownloading) \
    X(mobileLearningDeleteDownloadAction) \
    X(mobileLearningReaderTitle) \
    X(mobileLearningReaderSourceLabel) \
    X(mobileLearningReaderSummaryLabel) \
    X(mobileLearningReaderDownloadHint) \
    X(mobileLearningReaderNoBody) \
    X(mobileLearningReaderSectionMissing) \
    X(mobileRecurringTitle) \
    X(mobileRecurringSubtitle) \
    X(mobileRecurringEmpty) \
    X(mobileRecurringNew) \
    X(mobileRecurringActive) \
    X(mobileRecurringPaused) \
    X(mobileRecurringEveryday) \
    X(mobileRecurringWorkdays) \
    X(mobileRecurringWeekend) \
    X(mobileRecurringCreateTitle) \
    X(mobileRecurringFieldWeekdays) \
    X(mobileRecurringFieldDuration) \
    X(mobileRecurringFieldNote) \
    X(mobileRecurringSave) \
    X(mobileRecurringCreated) \
    X(mobileRecurringWeekdaysRequired) \
    X(mobileRecurringDurationInvalid) \
    X(mobileRecurringStartInvalid) \
    X(mobileReviewOpen) \
    X(mobileReviewEntrySubtitle) \
    X(mobileReviewSheetTitle)

// Expanded in MobileSyncStrings, so mobileNavSync is out of reach through a plain MobileStrings
// reference, unlike the other mobileNav names. Do not put a // comment between entries: the
// trailing backslash joins the lines before comments are removed, so the comment would swallow all
// the entries after it.
#define ZP_MOBILE_SYNC_L10N_TEXTS(X) \
    X(mobileNavSync) \
    X(mobileSyncTitle) \
    X(mobileSyncSubtitle) \
    X(mobileSyncDiscoveryUnavailable) \
    X(mobileSyncScan) \
    X(mobileSyncScanning) \
    X(mobileSyncScanEmpty) \
    X(mobileSyncScanFailed) \
    X(mobileSyncScanPortInUse) \
    X(mobileSyncScanBroadcastBlocked) \
    X(mobileSyncScanSendFailed) \
    X(mobileSyncDiscoveryOnly) \
    X(mobileSyncPairTitle) \
    X(mobileSyncQrScanHint) \
    X(mobileSyncMachineCodeLabel) \
    X(mobileSyncPasswordLabel) \
    X(mobileSyncPairing) \
    X(mobileSyncPickDevice) \
    X(mobileSyncBadMachineCode) \
    X(mobileSyncPairBadMachineCode) \
    X(mobileSyncPairBadPassword) \
    X(mobileSyncPairBadVersion) \
    X(mobileSyncPairOffline) \
    X(mobileSyncPairFailed) \
    X(mobileSyncQrTitle) \
    X(mobileSyncQrConfirmBody) \
    X(mobileSyncQrConfirmOk) \
    X(mobileSyncQrCancel) \
    X(mobileSyncQrInvalid) \
    X(mobileSyncQrFailed) \
    X(mobileSyncPeersTitle) \
    X(mobileSyncPeersEmpty) \
    X(mobileSyncUnnamedPeer) \
    X(mobileSyncNeverSynced) \
    X(mobileSyncSyncNow) \
    X(mobileSyncSyncing) \
    X(mobileSyncSyncFailed) \
    X(mobileSyncWebDavTitle) \
    X(mobileSyncWebDavHint) \
    X(mobileSyncWebDavEndpointLabel) \
    X(mobileSyncWebDavUserLabel) \
    X(mobileSyncWebDavPasswordLabel) \
    X(mobileSyncWebDavPairPasswordLabel) \
    X(mobileSyncWebDavPair) \
    X(mobileSyncWebDavPairing) \
    X(mobileSyncWebDavBadEndpoint) \
    X(mobileSyncWebDavPairPasswordMissing) \
    X(mobileSyncWebDavPaired) \
    X(mobileSyncWebDavPairFailed)

// The mobileMoreOpen entry and the two More subtitles here belong to MobileContactsStrings, while
// mobileMoreSubtitle is in the general list. Code that shows them together needs access to both
// interfaces.
#define ZP_MOBILE_CONTACTS_L10N_TEXTS(X) \
    X(mobileMoreOpen) \
    X(mobileMoreContactsSubtitle) \
    X(mobileMoreFestivalSubtitle) \
    X(mobileContactsTitle) \
    X(mobileContactsSubtitle) \
    X(mobileContactsImport) \
    X(mobileContactsImporting) \
    X(mobileContactsEmpty) \
    X(mobileContactsReadFailed) \
    X(mobileContactsPermissionDenied) \
    X(mobileContactsUnsupported) \
    X(mobileContactsRemindPc) \
    X(mobileContactsRemindMobile) \
    X(mobileContactsRemindAt) \
    X(mobileContactsRemindInvalid) \
    X(mobileContactsRemindOff) \
    X(mobileFestivalTitle) \
    X(mobileFestivalSubtitle) \
    X(mobileFestivalSelectAll) \
    X(mobileFestivalSelectNone)

// These names have no mobile prefix. If a class joins a table with another base that also has,
// say, updateCheck, an unqualified call is ambiguous unless that class declares the name itself.
#define ZP_MOBILE_UPDATE_L10N_TEXTS(X) \
    X(updateSectionTitle) \
    X(updateCheck) \
    X(updateChecking) \
    X(updateUpToDate) \
    X(updateDownload) \
    X(updateLater) \
    X(updateDownloading) \
    X(updateDownloadFailed) \
    X(updateInstalling) \
    X(updateInstallFailed)

// Base of the other groups, and abstract because mobileEn() is pure. It has no constructor with
// arguments; if it gained one, each most derived class would have to call it, since that is the
// class that constructs a virtual base.
class MobileStrings {
public:
    // Virtual so that a table can be deleted through a pointer to this base.
    virtual ~MobileStrings() = default;
    ZP_MOBILE_L10N_TEXTS(ZP_L10N_DECLARE)

    QString mobileLoadFailed(const QString& error) const;
    QString mobileEntrySaveFailed(const QString& error) const;
    QString mobileEntryDeleteFailed(const QString& error) const;
    QString mobileEntryStatusFailed(const QString& error) const;
    // Takes the label, not the code, so a caller holding a code passes it through
    // mobileStatusLabel first. Both are QString, and the compiler will not notice a raw code.
    QString mobileEntryMarked(const QString& statusLabel) const;
    // Plan-item status code to its label; an unknown code reads as pending.
    QString mobileStatusLabel(const QString& code) const;
    QString mobileCheckinFailed(const QString& error) const;
    QString mobileHabitSaved(const QString& name) const;
    QString mobileHabitSaveFailed(const QString& error) const;
    QString mobileHabitArchived(const QString& name) const;
    QString mobileHabitArchiveFailed(const QString& error) const;
    // The limit comes from the caller, which keeps the message in step with whatever bound the
    // input check used.
    QString mobileHabitTimesInvalid(int upperBound) const;
    // Done comes first, then the scheduled total: 5 done out of 8 is passed as (5, 8).
    QString mobileHabitsSummary(int done, int scheduled) const;
    // done and target come already formatted.
    QString mobileHabitsCountValue(const QString& done, const QString& target, const QString& unit) const;
    QString mobileHabitCount(int done, int total) const;
    QString mobileTodoToggleFailed(const QString& error) const;
    QString mobileTodoPlanned(const QString& isoDate) const;
    QString mobileTodoPlanFailed(const QString& error) const;
    QString mobileTodoDeleteBody(const QString& title) const;
    QString mobileTodoMinutes(int minutes) const;
    // Open comes first here, the reverse of mobileHabitsSummary, and the two numbers are separate
    // counts, not a part and its total. With 3 open and 5 done the call is (3, 5); swapped
    // arguments still compile.
    QString mobileTodoSummary(int open, int done) const;
    // To-do status code to its label; an unknown code reads as open.
    QString mobileTodoStatusLabel(const QString& code) const;
    // An unknown quadrant code comes back unchanged.
    QString mobileQuadrantLabel(const QString& code) const;
    QString mobileTimelineCreateTitle(const QString& slot) const;
    QString mobileTimelineMoved(const QString& time) const;
    QString mobileTimelineMoveFailed(const QString& error) const;
    QString mobileTimelineCompleteFailed(const QString& error) const;
    QString mobileRecurringTimeClamped(const QString& time) const;
    // Expects a finished weekday name, which mobileWeekdayName yields from the weekday number.
    QString mobileRecurringMergedWeekday(const QString& weekdayName) const;
    // 1 = Monday .. 6 = Saturday; every other number is Sunday.
    QString mobileWeekdayName(int weekday) const;
    QString mobileWeekdayShort(int weekday) const;
    QString mobileLearningDownloadFailed(const QString& error) const;
    // The size is 64-bit because a download can exceed an int: 3 GiB is 3221225472 bytes, above
    // the int limit of 2147483647.
    QString mobileLearningDownloadedInfo(const QString& fileName, qint64 bytes) const;
    // The minutes arrive as text here and in mobileLearningStudySaved, so the caller does the
    // number formatting before the call.
    QString mobileLearningBackfillDone(const QString& minutes) const;
    QString mobileLearningStudySaved(const QString& minutes) const;
    // Counts in seconds, while mobileLearningMinutesValue counts in minutes. A 25 minute session
    // is 1500 here and 25 there, and the compiler cannot tell the two ints apart.
    QString mobileLearningElapsed(int seconds) const;
    QString mobileLearningMinutesValue(int minutes) const;
    QString mobileLearningCountValue(int count) const;
    QString mobileLearningMaterialCount(int count) const;
    QString mobileLearningProgress(int done, int total) const;

protected:
    // True only on the English table.
    virtual bool mobileEn() const = 0;
    // Chinese goes first, English second. Both are plain char pointers, so a swapped pair compiles
    // and shows each language to the wrong readers. As mobileEn() is pure here, the language must
    // not be asked for while a MobileStrings constructor or destructor is running.
    QString mobilePick(const char* chinese, const char* english) const;
};

// Inherits virtually, as the two groups below do. With ordinary inheritance a table would contain
// three MobileStrings parts, and a call such as mobileStatusLabel() on it, or a conversion to
// MobileStrings, would be ambiguous.
class MobileSyncStrings : public virtual MobileStrings {
public:
    ZP_MOBILE_SYNC_L10N_TEXTS(ZP_L10N_DECLARE)
    QString mobileSyncDeviceLine(const QString& machineCode, const QString& address) const;
    QString mobileSyncLastSync(const QString& clock) const;
    // The name comes before the machine code, whereas mobileSyncDeviceLine starts with the machine
    // code. All four parameters are QString, so a mix-up shows only on screen.
    QString mobileSyncPeerLine(const QString& peerName, const QString& machineCode) const;
    QString mobileSyncApplied(int count) const;
};

// Can be passed alone to code that needs only contact and festival texts; the general texts come
// along through the base.
class MobileContactsStrings : public virtual MobileStrings {
public:
    ZP_MOBILE_CONTACTS_L10N_TEXTS(ZP_L10N_DECLARE)
    QString mobileContactsImported(int count) const;
    // Month precedes day: day 12 of month 3 is passed as (3, 12). The type is given as a ready
    // label, not a code.
    QString mobileContactsEventLine(const QString& contact, const QString& typeLabel, int month, int day) const;
    QString mobileFestivalNext(const QString& isoDate) const;
};

// Adds the update texts to the general ones, again over the shared virtual base.
class MobileUpdateStrings : public virtual MobileStrings {
public:
    ZP_MOBILE_UPDATE_L10N_TEXTS(ZP_L10N_DECLARE)
    QString updateCurrentVersion(const QString& version) const;
    QString updateNewVersion(const QString& version) const;
    // Takes a whole percentage, not a fraction: 42 stands for 42 percent, while 0.42 would be
    // converted to int and arrive as 0.
    QString updateProgress(int percent) const;
};

// Joins the four lists for the tables. A new group's list must be added here too, or the tables
// will not declare its overrides. A name may stand in only one list, because a repeat would
// declare the same member twice within a table.
#define ZP_MOBILE_ALL_L10N_TEXTS(X) \
    ZP_MOBILE_L10N_TEXTS(X)         \
    ZP_MOBILE_SYNC_L10N_TEXTS(X)    \
    ZP_MOBILE_CONTACTS_L10N_TEXTS(X) \
    ZP_MOBILE_UPDATE_L10N_TEXTS(X)

// The Chinese table. The groups are inherited virtually as well, so a class that combines this
// table with another user of the same group still gets one copy of that group. Because the bases
// are virtual, going from a MobileStrings pointer back to the table takes dynamic_cast;
// static_cast does not compile.
class MobileZhL10n : public virtual MobileSyncStrings,
                     public virtual MobileContactsStrings,
                     public virtual MobileUpdateStrings {
public:
    ZP_MOBILE_ALL_L10N_TEXTS(ZP_L10N_OVERRIDE)

protected:
    // One override answers for all the groups, since they share the same MobileStrings part.
    bool mobileEn() const override { return false; }
};

// The English counterpart, with the same bases and the same name list, so either table can stand
// behind any of the group interfaces. A name added to a list is thereby declared in both tables
// and needs its wording in both languages.
class MobileEnL10n : public virtual MobileSyncStrings,
                     public virtual MobileContactsStrings,
                     public virtual MobileUpdateStrings {
public:
    ZP_MOBILE_ALL_L10N_TEXTS(ZP_L10N_OVERRIDE)

protected:
    bool mobileEn() const override { return true; }
};

} // namespace zp
