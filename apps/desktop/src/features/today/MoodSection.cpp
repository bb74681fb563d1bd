/*
 * Builds an editor for one day's mood scores, "failed" mark, next action and note, and keeps it in
 * step with the stored day log. A change of dayLogProvider runs refresh(), which hands the row to
 * edits_; its hooks turn the row into MoodValues and show() puts them on screen. In the other
 * direction, score and flag changes update scores_ or failed_, redraw through refreshEditor() and
 * report to edits_, which gets the values to save from current(). The widgets must exist before
 * edits_ and the first relabel(), since both work on them.
 */
#include "apps/desktop/src/features/today/MoodSection.h"

#include "apps/desktop/src/foundation/l10n/L10nScope.h"
#include "apps/desktop/src/state/DataProviders.h"
#include "apps/desktop/src/foundation/controls/ChipRow.h"
#include "apps/desktop/src/foundation/controls/DialogButton.h"
#include "apps/desktop/src/foundation/controls/SectionCard.h"
#include "apps/desktop/src/foundation/controls/MoodDimensionRows.h"
#include "apps/desktop/src/foundation/controls/ReviewStyle.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QProgressBar>
#include <QVBoxLayout>

namespace zp {

namespace {

// Lists every dimension, with an empty value for the unrated ones. With a single score of 7, its
// column holds 7 and each other column is present but null.
MoodColumns columnsOf(const MoodScores& scores) {
    MoodColumns out;
    // The nulls go in first so that the second loop can overwrite them; the other way round would
    // wipe the scores.
    for (const auto& member : EnumTraits<MoodDimension>::entries) out[std::string(column(member.value))] = std::nullopt;
    for (const auto& [dimension, score] : scores) out[std::string(column(dimension))] = score;
    return out;
}

} // namespace

// Widgets are made with empty texts, which relabel() fills in near the end; edits_ comes before
// the signal connections that use it.
MoodSection::MoodSection(ProviderContainer& container, QWidget* parent) : QWidget(parent), container_(container) {
    setObjectName(QStringLiteral("mood-section"));
    const double small = textSizeOf(this, &AppTextTheme::bodySmall, 13);
    const double labelSize = textSizeOf(this, &AppTextTheme::labelMedium, 12);

    const DayLogCardBody parts = makeDayLogCardBody(QStringLiteral("mood"), small);
    QWidget* body = parts.body;
    loading_ = parts.loading;
    error_ = parts.error;
    noRow_ = parts.noRow;
    editor_ = parts.editor;
    QVBoxLayout* edit = parts.editLayout;
    auto* top = new QHBoxLayout;
    ratedCount_ = reviewLabel(QStringLiteral("mood-rated-count"), &ThemeTokens::meta, small, editor_);
    average_ = reviewLabel(QStringLiteral("mood-average"), &ThemeTokens::meta, small, editor_);
    average_->setFont(monoFont(small));
    clearAll_ = new DialogButton(QStringLiteral("mood-clear-all"), QString(), DialogButton::Look::text, editor_);
    markFailed_ = new ChipButton({QStringLiteral("failed"), QString()}, editor_);
    markFailed_->setObjectName(QStringLiteral("mood-mark-failed"));
    top->addWidget(ratedCount_);
    top->addSpacing(12);
    top->addWidget(average_);
    top->addStretch(1);
    top->addWidget(clearAll_);
    top->addWidget(markFailed_);
    edit->addLayout(top);

    // Takes the header as a reference to a pointer, so each call fills in dayHeader_ or
    // weekHeader_. Rows of both periods end up in the one rows_ list, which refreshEditor() walks.
    auto group = [&](MoodPeriod period, const QString& key, MoodGroupHeader*& header) {
        auto* box = new QWidget(editor_);
        box->setObjectName(key);
        auto* rows = new QVBoxLayout(box);
        rows->setContentsMargins(0, 0, 0, 0);
        rows->setSpacing(0);
        header = new MoodGroupHeader(box);
        rows->addWidget(header);
        for (const MoodDimensionDef& def : MoodDimensionDef::all()) {
            if (def.period != period) continue;
            // Copied out for the row's callbacks, which run long after the loop variable has gone.
            const MoodDimension primary = def.primary;
            auto* row = new MoodDimensionRow(
                def, [this, primary](int score) { setScore(primary, score); },
                [this, primary] { setScore(primary, std::nullopt); }, box);
            rows->addWidget(row);
            rows_.emplace_back(def, row);
        }
        edit->addWidget(box);
    };
    group(MoodPeriod::day, QStringLiteral("mood-group-day"), dayHeader_);
    group(MoodPeriod::week, QStringLiteral("mood-group-week"), weekHeader_);
    edit->addSpacing(6);
    edit->addWidget(new RuleLine(editor_));
    edit->addSpacing(6);

    nextActionLabel_ = reviewLabel(QString(), &ThemeTokens::meta, labelSize, editor_);
    nextAction_ = new ReviewTextField(QStringLiteral("mood-next-action"), 2, editor_);
    noteLabel_ = reviewLabel(QString(), &ThemeTokens::meta, labelSize, editor_);
    note_ = new ReviewTextField(QStringLiteral("mood-note"), 3, editor_);
    saveError_ = reviewLabel(QStringLiteral("mood-save-error"), &ThemeTokens::accentInk, small, editor_);
    saveError_->setWordWrap(true);
    saveError_->hide();
    edit->addWidget(nextActionLabel_);
    edit->addWidget(nextAction_);
    edit->addWidget(noteLabel_);
    edit->addWidget(note_);
    edit->addWidget(saveError_);

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    card_ = new SectionCard(QString(), QString(), body, this);
    outer->addWidget(card_);

    edits_ = std::make_unique<DayLogEdits<MoodValues>>(
        this, QStringLiteral("mood.save"), container_.read(repositoriesProvider),
        DayLogEdits<MoodValues>::Hooks{
            .fromRow =
                [](const DayLogData& row) {
                    // The flag is reduced to the user's own mark: a row with a zero score and the
                    // flag set loads as failed = false, while scores of 3 and 6 with the flag set
                    // load as true.
                    MoodValues v;
                    v.scores = MoodRules::fromColumns(moodColumnsOfDayLog(row));
                    // A stored zero set the flag by itself; only a flag without one is the user's mark.
                    v.failed = row.moodFailed != 0 && !MoodRules::hasZero(v.scores);
                    v.moodNote = row.moodNote;
                    v.nextAction = row.nextAction;
                    return v;
                },
            .current = [this] { return current(); },
            .show = [this](const MoodValues& v) { show(v); },
            .write =
                [](DayLogRepository& repo, const std::string& id, const MoodValues& v) {
                    // The next action is passed beside the summary, which is built from the note,
                    // the mark and the scores only.
                    repo.saveMood(id, MoodRules::summarize(v.moodNote, v.failed, v.scores), v.nextAction);
                },
            .written =
                [this](const std::optional<QString>& error) {
                    // A write without an error hides the message left by an earlier failure.
                    saveError_->setVisible(error.has_value());
                    if (error) saveError_->setText(l10nOf(this).timelineWriteFailed(*error));
                },
        });

    // Clears the scores alone; the mark, the note and the next action stay. An empty scores_ also
    // hides this button.
    connect(clearAll_, &QAbstractButton::clicked, this, [this] {
        scores_.clear();
        refreshEditor();
        edits_->edited();
    });
    // Flips only the user's mark. With a zero among the scores the chip still toggles, but
    // current() reports false.
    connect(markFailed_, &ChipButton::tapped, this, [this] {
        failed_ = !failed_;
        refreshEditor();
        edits_->edited();
    });
    connect(nextAction_, &QPlainTextEdit::textChanged, this, [this] { edits_->edited(); });
    connect(note_, &QPlainTextEdit::textChanged, this, [this] { edits_->edited(); });

    relabel();
    // Listening covers later changes; the refresh() after it reads the value that is there now.
    container_.listen(dayLogProvider, this, [this] { refresh(); });
    refresh();
}

// The flush belongs in the destructor body: the hooks read scores_ and the text fields, and the
// fields are deleted only later, by the QWidget base destructor.
MoodSection::~MoodSection() { edits_->flushQuietly(); }

// Gathers the values from both the members and the text fields. The mark is dropped next to a zero
// score, just as the fromRow hook drops it, so a saved row reads back in the same form.
MoodValues MoodSection::current() const {
    MoodValues v;
    v.scores = scores_;
    v.failed = failed_ && !MoodRules::hasZero(scores_);
    v.moodNote = note_->toPlainText().trimmed().toStdString();
    v.nextAction = nextAction_->toPlainText().trimmed().toStdString();
    return v;
}

// Replaces the whole editor state. The redraw comes last because it reads scores_ and failed_.
void MoodSection::show(const MoodValues& values) {
    scores_ = values.scores;
    failed_ = values.failed;
    note_->setTextKeepingCursor(QString::fromStdString(values.moodNote));
    nextAction_->setTextKeepingCursor(QString::fromStdString(values.nextAction));
    refreshEditor();
}

// An unrated dimension is one missing from scores_, so clearing erases the entry. Storing 0
// instead would count as a real score and imply the failed state.
void MoodSection::setScore(MoodDimension dimension, std::optional<int> score) {
    if (score) scores_[dimension] = *score;
    else scores_.erase(dimension);
    refreshEditor();
    edits_->edited();
}

void MoodSection::refresh() {
    const AsyncValue<std::optional<DayLogData>> log = container_.read(dayLogProvider);
    // Without a row to edit the pointer is null and edits_ is not told to follow anything.
    if (const DayLogData* row = showDayLogState(log, loading_, error_, noRow_, editor_)) edits_->follow(*row);
}

// Derives all counts, the average and the row states from scores_ and failed_, so any code that
// changes those two must call it afterwards.
void MoodSection::refreshEditor() {
    const auto dims = scoreMoodDimensions(columnsOf(scores_));
    const AppLocalizations& l10n = l10nOf(this);
    const int defs = int(MoodDimensionDef::all().size());
    ratedCount_->setText(l10n.moodRatedCount(ratedMoodDimensionCount(dims), defs));
    const auto mean = meanMoodScore(dims);
    // One decimal is shown, so a mean of 6.666 reads 6.7; a dash stands in when there is no mean.
    average_->setText(l10n.moodAverage(mean ? QString::number(*mean, 'f', 1) : QStringLiteral("—")));
    clearAll_->setVisible(!scores_.empty());
    markFailed_->setSelected(failed_);
    dayHeader_->setValues(l10n.moodGroupDay(), MoodPeriod::day, ratedMoodDimensionCount(dims, MoodPeriod::day),
                          int(moodDimensionKeysOf(MoodPeriod::day).size()));
    weekHeader_->setValues(l10n.moodGroupWeek(), MoodPeriod::week, ratedMoodDimensionCount(dims, MoodPeriod::week),
                           int(moodDimensionKeysOf(MoodPeriod::week).size()));
    for (auto& [def, row] : rows_) {
        auto it = scores_.find(def.primary);
        // A missing entry becomes nullopt and a stored 0 stays 0, which keeps "unrated" and "zero"
        // apart on screen.
        row->setValues(it == scores_.end() ? std::nullopt : std::optional<int>(it->second), scores_);
    }
}

void MoodSection::relabel() {
    const AppLocalizations& l10n = l10nOf(this);
    card_->setTexts(l10n.moodTitle(), l10n.moodSubtitle());
    noRow_->setText(l10n.reviewNoDayLog());
    clearAll_->setText(l10n.moodClearAll());
    markFailed_->setLabel(l10n.moodMarkFailed());
    nextActionLabel_->setText(l10n.moodNextActionLabel());
    nextAction_->setAccessibleName(l10n.moodNextActionLabel());
    nextAction_->setPlaceholderText(l10n.moodNextActionHint());
    noteLabel_->setText(l10n.moodNoteLabel());
    note_->setAccessibleName(l10n.moodNoteLabel());
    note_->setPlaceholderText(l10n.moodNoteHint());
    // The counts, the average and the group headers hold translated text too, so they are redone
    // here.
    refreshEditor();
}

void MoodSection::hideEvent(QHideEvent* event) {
    // Flushed before the base class handles the event, so a pending edit doesn't wait for its
    // timer once the card is hidden.
    edits_->flush();
    QWidget::hideEvent(event);
}

void MoodSection::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange) relabel();
    QWidget::changeEvent(event);
}

} // namespace zp
