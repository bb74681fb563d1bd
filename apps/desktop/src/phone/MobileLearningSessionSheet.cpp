/*
 * Runs a sheet in two modes that share one body: a stopwatch with a start and a stop button, and a
 * form for a section, a day and minutes. Members hold the state and rebuild() draws the body from
 * them, so handlers change members and then call it; the running clock differs, as tick() alters
 * just its label. A save passes its guards, sets busy_, runs its writes in a GuardedAction, checks
 * that the sheet still exists, then turns the outcome into saved_ or error_ and clears busy_.
 * start() has to come before stop(), which returns at once without startedAt_.
 */
#include "apps/desktop/src/phone/MobileLearningSessionSheet.h"

#include "apps/desktop/src/foundation/GuardedAction.h"
#include "apps/desktop/src/foundation/l10n/L10nScope.h"
#include "apps/desktop/src/phone/MobileUi.h"
#include "apps/desktop/src/state/DataProviders.h"
#include "apps/desktop/src/state/LearningProviders.h"
#include "apps/desktop/src/foundation/theme/ThemeTokens.h"
#include "apps/desktop/src/foundation/controls/FlowLayout.h"
#include "apps/desktop/src/foundation/controls/UiTimer.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace zp {

namespace {

// Matches the label, which shows whole seconds.
constexpr std::chrono::milliseconds kTick{1000};

QString sheetTitle(const AppLocalizations& l, MobileLearningSessionMode mode) {
    return mode == MobileLearningSessionMode::study ? l.mobileLearningStartAction() : l.mobileLearningBackfillAction();
}

} // namespace

// The title is looked up through parent because the sheet's own base is not built yet at that
// point. The day starts as today, and pickDate() can move it.
MobileLearningSessionSheet::MobileLearningSessionSheet(ProviderContainer& container, MobileLearningSessionMode mode,
                                                       std::string materialId, std::string materialTitle,
                                                       std::string planId, std::optional<LearningSectionData> section,
                                                       std::vector<LearningSectionData> sections, QWidget* parent)
    : MobileSheet(QStringLiteral("mobile-learning-session-sheet"), sheetTitle(L10nScope::of(parent), mode), parent),
      container_(container), mode_(mode), materialId_(std::move(materialId)), materialTitle_(std::move(materialTitle)),
      planId_(std::move(planId)), section_(std::move(section)), sections_(std::move(sections)),
      date_(container.read(todayProvider)) {
    titleLabel()->setObjectName(QStringLiteral("mobile-learning-session-title"));
    // A given section wins over the list, then the first listed one is preselected. With neither,
    // chosenSection_ stays empty and saveBackfill() answers with the "section" error.
    if (section_) chosenSection_ = section_->id;
    else if (!sections_.empty()) chosenSection_ = sections_.front().id;
    rebuild();
}

LearningStudyInstant MobileLearningSessionSheet::now() const { return container_.read(learningStudyClockProvider)(); }

// Worked out from the monotonic reading, so a change of the wall clock does not shift it. The
// division drops the rest: 1999 ms gives 1. A negative difference reads as 0.
int MobileLearningSessionSheet::elapsedSeconds() const {
    if (!startedAt_) return 0;
    return static_cast<int>(std::max<std::int64_t>(0, (now().monotonicMs - startedAt_->monotonicMs) / 1000));
}

// error_ holds either one of two codes, "minutes" and "section", or the text of a failed action.
// The codes are translated here, at drawing time; other text is put into the general failure
// message as it is.
QString MobileLearningSessionSheet::errorText() {
    const AppLocalizations& l = L10nScope::of(this);
    if (error_.isEmpty()) return {};
    if (error_ == QStringLiteral("minutes")) return l.mobileLearningInvalidMinutes();
    if (error_ == QStringLiteral("section")) return l.mobileLearningNoSections();
    return l.mobileLearningDownloadFailed(error_);
}

// Draws the body anew from the members. Anything typed or chosen has to live in a member, since
// the widgets of the previous body do not carry over.
void MobileLearningSessionSheet::rebuild() {
    const AppLocalizations& l = L10nScope::of(this);
    const ThemeTokens& t = ThemeTokens::of(this);
    auto* content = mobile_ui::replaceBody(content_, body(), this);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    column->addWidget(mobile_ui::label(QString::fromStdString(materialTitle_), 13, t.ink2, content,
                                       QStringLiteral("mobile-learning-session-material")));
    if (mode_ == MobileLearningSessionMode::study) {
        if (section_)
            column->addWidget(mobile_ui::label(QString::fromStdString(section_->title) + QStringLiteral(" · ") +
                                                   l.mobileLearningMinutesValue(static_cast<int>(section_->minutes)),
                                               14, t.ink, content, QStringLiteral("mobile-learning-session-section")));
        // Kept in a member so that tick() can set the text without a rebuild. It is a QPointer, so
        // it turns null when the label is destroyed with an old body.
        elapsed_ = mobile_ui::label(l.mobileLearningElapsed(elapsedSeconds()), 22, t.ink, content,
                                    QStringLiteral("mobile-learning-session-elapsed"));
        column->addWidget(elapsed_);
        auto* go = startedAt_ ? mobile_ui::button(l.mobileLearningStopAction(), QStringLiteral("mobile-learning-study-stop"), content)
                              : mobile_ui::button(l.mobileLearningStartAction(), QStringLiteral("mobile-learning-study-start"), content);
        go->setDefault(true);
        go->setEnabled(!busy_);
        // Fixed when the button is made, so a click does what the button's text says. start() and
        // stop() both end in a rebuild that swaps the button.
        const bool running = startedAt_.has_value();
        connect(go, &QPushButton::clicked, this, [this, running] { running ? stop() : start(); });
        column->addWidget(go);
    } else {
        column->addWidget(mobile_ui::label(l.mobileLearningPickSectionLabel(), 12, t.ink2, content));
        auto* chips = new FlowLayout(nullptr, 6, 6);
        for (const auto& s : sections_) {
            auto* chip = new QPushButton(mobile_ui::buttonText(QString::fromStdString(s.title)), content);
            chip->setObjectName(QStringLiteral("mobile-learning-backfill-section-") + QString::fromStdString(s.id));
            chip->setCheckable(true);
            // The tick comes from chosenSection_ alone. A click on the chosen chip would untick it
            // by itself; the rebuild in chooseSection() ticks it again and clears the others.
            chip->setChecked(chosenSection_ && *chosenSection_ == s.id);
            const std::string id = s.id;
            connect(chip, &QPushButton::clicked, this, [this, id] { chooseSection(id); });
            chips->addWidget(chip);
        }
        column->addLayout(chips);
        column->addWidget(mobile_ui::label(l.mobileLearningDateLabel(), 12, t.ink2, content));
        auto* date = mobile_ui::button(QString::fromStdString(date_), QStringLiteral("mobile-learning-backfill-date"), content);
        date->setEnabled(!busy_);
        connect(date, &QPushButton::clicked, this, [this] { pickDate(); });
        column->addWidget(date);
        column->addWidget(mobile_ui::label(l.mobileLearningMinutesLabel(), 12, t.ink2, content));
        auto* minutes = new QLineEdit(minutesText_, content);
        minutes->setObjectName(QStringLiteral("mobile-learning-backfill-minutes"));
        mobile_ui::followFieldColours(minutes);
        // Only a hint to on-screen keyboards; it does not stop other characters, so saveBackfill()
        // checks the number itself.
        minutes->setInputMethodHints(Qt::ImhDigitsOnly);
        // Copies each edit into the member, so the typed minutes survive a rebuild after picking a
        // section or a day.
        connect(minutes, &QLineEdit::textChanged, this, [this](const QString& text) { minutesText_ = text; });
        column->addWidget(minutes);
        auto* save = mobile_ui::button(l.mobileEntrySave(), QStringLiteral("mobile-learning-backfill-save"), content);
        save->setDefault(true);
        save->setEnabled(!busy_);
        connect(save, &QPushButton::clicked, this, [this] { saveBackfill(); });
        column->addWidget(save);
    }
    if (const QString e = errorText(); !e.isEmpty())
        column->addWidget(mobile_ui::label(e, 12, t.accentInk, content, QStringLiteral("mobile-learning-session-error")));
    if (saved_) {
        const QString minutes = l.mobileLearningMinutesValue(savedMinutes_);
        column->addWidget(mobile_ui::label(mode_ == MobileLearningSessionMode::study ? l.mobileLearningStudySaved(minutes)
                                                                                    : l.mobileLearningBackfillDone(minutes),
                                           13, t.ink, content, QStringLiteral("mobile-learning-session-result")));
    }
    auto* close = mobile_ui::button(l.mobileLearningClose(), QStringLiteral("mobile-learning-session-close"), content);
    close->setFlat(true);
    mobile_ui::setTextColor(close, t.ink);
    // Written with this-> because the local button named close hides the method.
    connect(close, &QPushButton::clicked, this, [this] { this->close(); });
    column->addWidget(close);
}

// Safe to call with no timer. Clearing tick_ matters as much as stopping: tick() re-arms whatever
// tick_ points to. deleteLater() leaves the object alive until control is back in the event loop.
void MobileLearningSessionSheet::stopTicking() {
    if (!tick_) return;
    tick_->stop();
    tick_->deleteLater();
    tick_ = nullptr;
}

// Reads the elapsed time from the clock instead of adding one per call, so late ticks do not add
// up to an error.
void MobileLearningSessionSheet::tick() {
    if (elapsed_) elapsed_->setText(L10nScope::of(this).mobileLearningElapsed(elapsedSeconds()));
    if (tick_) tick_->start(kTick);
}

// Begins or restarts the stopwatch and drops the previous result and error. Ignored in backfill
// mode and while a save runs.
void MobileLearningSessionSheet::start() {
    if (mode_ != MobileLearningSessionMode::study || busy_) return;
    // One reading serves both startedAt_ and the shared study timer, so the two agree on the
    // start.
    const LearningStudyInstant at = now();
    startedAt_ = at;
    saved_ = false;
    error_.clear();
    if (section_) container_.read(learningStudyTimerProvider)->start(at, planId_, materialId_, section_->id);
    // Without this a second start would leave the older timer ticking beside the new one.
    stopTicking();
    // One-shot timers re-armed at each tick; closing the sheet takes this one with it.
    tick_ = makeUiTimer(this);
    connect(tick_, &UiTimer::timeout, this, [this] { tick(); });
    tick_->start(kTick);
    rebuild();
}

// Ends the stopwatch and saves the study. On failure startedAt_ is kept, so the body still offers
// Stop and another try counts from the same start.
void MobileLearningSessionSheet::stop() {
    if (mode_ != MobileLearningSessionMode::study || busy_ || !startedAt_ || !section_) return;
    stopTicking();
    // Turns away a second stop() or a start() while the action runs.
    busy_ = true;
    const LearningStudyInstant at = now();
    const LearningStudyInstant began = *startedAt_;
    const std::int64_t elapsedMinutes = std::max<std::int64_t>(0, (at.monotonicMs - began.monotonicMs) / 60000);
    // The figure for the result line, not for the writer, which gets the section's own minutes and
    // both times. A section under one minute counts as 15, and the larger of that and the elapsed
    // minutes is shown: 7 minutes on a 20-minute section shows 20, 25 minutes shows 25.
    const std::int64_t counted = section_->minutes < 1 ? 15 : section_->minutes;
    const int shown = static_cast<int>(std::max(elapsedMinutes, counted));
    QString failure;
    // The callback keeps the raw text for the sheet's error line and returns the translated
    // message to the action.
    GuardedAction action(QStringLiteral("mobile-learning-study"), [&failure](const AppLocalizations& l, const QString& e) {
        failure = e;
        return l.mobileLearningDownloadFailed(e);
    });
    QPointer<MobileLearningSessionSheet> self(this);
    const LearningSectionData section = *section_;
    const bool went = action.run(this, [&] {
        container_.read(learningBackfillWriterProvider)
            ->write(at.local, materialId_, section.id, section.minutes, began.local, materialTitle_)
            .result();
        // Comes after the write's result, so an exception there leaves the section unmarked. The
        // timer entry is forgotten last, once both steps have gone through.
        container_.read(learningRepositoryProvider)
            ->markSectionDone(planId_, section.id, container_.read(todayProvider));
        container_.read(learningStudyTimerProvider)->forget(planId_, materialId_, section.id);
    });
    // The sheet may have been destroyed during the run; past this point members are touched, so
    // the check has to come first.
    if (!self) return;
    if (went) {
        startedAt_.reset();
        saved_ = true;
        error_.clear();
        savedMinutes_ = shown;
    } else {
        error_ = failure.isEmpty() ? QStringLiteral("unknown error") : failure;
    }
    busy_ = false;
    rebuild();
}

void MobileLearningSessionSheet::chooseSection(const std::string& sectionId) {
    chosenSection_ = sectionId;
    rebuild();
}

void MobileLearningSessionSheet::pickDate() {
    if (busy_) return;
    QPointer<MobileLearningSessionSheet> self(this);
    // Study is never recorded ahead.
    const auto picked =
        mobile_ui::pickDay(container_, this, date_, 365, 0, L10nScope::of(this).mobileLearningDateLabel());
    // The sheet can go away while the picker is open. No picked day leaves date_ as it was.
    if (!self || !picked) return;
    date_ = *picked;
    rebuild();
}

// Checks the form, then creates the done item and marks the section for the chosen day. The
// section is checked before the minutes, so with both wrong the section error shows.
void MobileLearningSessionSheet::saveBackfill() {
    if (mode_ != MobileLearningSessionMode::backfill || busy_) return;
    if (!chosenSection_) {
        error_ = QStringLiteral("section");
        return rebuild();
    }
    const int minutes = mobile_ui::wholeNumber(minutesText_);
    if (minutes <= 0) {
        error_ = QStringLiteral("minutes");
        return rebuild();
    }
    busy_ = true;
    error_.clear();
    const QTime clock = now().local.time();
    const int nowMinute = clock.hour() * 60 + clock.minute();
    const bool today = date_ == container_.read(todayProvider);
    // Minutes since midnight. Today starts at the present time, another day at 540, which is 9:00.
    // The cap keeps the end within the day: 30 minutes at 23:50 would start at 1430, but 1439 - 30
    // = 1409 is smaller, so the item runs from 1409 to 1439.
    const int startMinute = std::min(today ? nowMinute : 540, 1439 - minutes);
    const std::string date = date_;
    const std::string sectionId = *chosenSection_;
    QString failure;
    GuardedAction action(QStringLiteral("mobile-learning-backfill"),
                         [&failure](const AppLocalizations& l, const QString& e) {
                             failure = e;
                             return l.mobileLearningDownloadFailed(e);
                         });
    QPointer<MobileLearningSessionSheet> self(this);
    const bool went = action.run(this, [&] {
        container_.read(repositoriesProvider)
            ->planItem.createLearningBackfill({.date = date,
                                               .materialId = materialId_,
                                               .plannedEnd = startMinute + minutes,
                                               .plannedStart = startMinute,
                                               .sectionId = sectionId,
                                               .title = materialTitle_});
        // Uses the chosen day, not today, so the mark and the item carry the same date.
        container_.read(learningRepositoryProvider)->markSectionDone(planId_, sectionId, date);
    });
    if (!self) return;
    if (went) {
        savedMinutes_ = minutes;
        saved_ = true;
    } else {
        // An empty failure text would make errorText() return nothing and hide the failure, hence
        // the stand-by wording.
        error_ = failure.isEmpty() ? QStringLiteral("unknown error") : failure;
    }
    busy_ = false;
    rebuild();
}

} // namespace zp
