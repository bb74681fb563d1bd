/*
 * Shows one plan item as a form and turns the user's edits into a result for the caller. The
 * constructor loads level and times, builds the widgets section by section and ends with a first
 * refresh(). From then on the time, reminder and chip handlers change a member or the note text
 * and call refresh(), which redraws the dependent widgets from that state. The note text is the
 * sole record of the chosen chips: a tap rewrites it, and the chips are lit again from its words.
 * Save and a confirmed delete fill the result before closing the dialog; Cancel leaves it empty.
 */
#include "apps/desktop/src/features/today/PlanItemDetailDialog.h"

#include "apps/desktop/src/foundation/l10n/L10nScope.h"
#include "apps/desktop/src/foundation/controls/ReminderCheckboxes.h"
#include "apps/desktop/src/foundation/ProviderContainer.h"
#include "apps/desktop/src/foundation/theme/AppTheme.h"
#include "apps/desktop/src/foundation/controls/ChipRow.h"
#include "apps/desktop/src/foundation/controls/DialogButton.h"
#include "apps/desktop/src/foundation/dialogs/Dialogs.h"
#include "apps/desktop/src/foundation/dialogs/TimelineLauncher.h"
#include "apps/desktop/src/foundation/controls/PriorityMarks.h"
#include "apps/desktop/src/foundation/controls/TimeField.h"
#include "apps/desktop/src/features/today/OutcomeComposer.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QRegularExpression>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace zp {

namespace {

// Compiled once, on first use. The Unicode option makes \s match spaces such as the ideographic
// one (U+3000), so words parted by wide spaces are split too.
const QRegularExpression& wordGap() {
    static const QRegularExpression re(QStringLiteral("\\s+"), QRegularExpression::UseUnicodePropertiesOption);
    return re;
}

QString q(const std::string& s) { return QString::fromStdString(s); }

// Changes only the WindowText role on a copy of the widget's own palette, so its other colours
// stay.
void colour(QWidget* w, const QColor& c) {
    QPalette p = w->palette();
    p.setColor(QPalette::WindowText, c);
    w->setPalette(p);
}

QLabel* caption(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setFont(fontOf(sansFamilies(), 12));
    colour(label, ThemeTokens::of(parent).meta);
    return label;
}

// The height runs from two to four text lines plus 12 pixels: a line spacing of 16 gives 44 to 76.
// Longer text scrolls inside the field.
QPlainTextEdit* lines(const QString& key, const QString& text, QWidget* parent) {
    auto* edit = new QPlainTextEdit(text, parent);
    edit->setObjectName(key);
    const int line = edit->fontMetrics().lineSpacing();
    edit->setMinimumHeight(line * 2 + 12);
    edit->setMaximumHeight(line * 4 + 12);
    return edit;
}

// Group numbers follow the order of captions and keys in buildNoteSection(); a number other than 0
// or 1 gives the next-step words.
const QStringList& groupWords(int group) {
    return group == 0 ? outcomeWords() : group == 1 ? reasonWords() : nextStepWords();
}

} // namespace

// Being a set, it counts a word written twice once and forgets its place; blank text gives an
// empty set.
QSet<QString> noteTokens(const QString& text) {
    QSet<QString> out;
    for (const QString& piece : text.split(wordGap(), Qt::SkipEmptyParts)) out.insert(piece);
    return out;
}

// Takes out one occurrence per call. For the word X, "a X b" loses " X" and becomes "a b", "X b"
// loses "X " and becomes "b", and a text that is just X fits neither pattern and is emptied by the
// plain search.
QString removeNoteLabel(const QString& text, const QString& word) {
    // Escaped so that a word holding characters such as + or ( is matched literally.
    const QString escaped = QRegularExpression::escape(word);
    const auto opts = QRegularExpression::UseUnicodePropertiesOption;
    // The lookahead leaves the whitespace after the word in place, so its neighbours stay apart.
    QRegularExpression inside(QStringLiteral("\\s+") + escaped + QStringLiteral("(?=\\s|$)"), opts);
    if (auto m = inside.match(text); m.hasMatch()) return QString(text).remove(m.capturedStart(), m.capturedLength());
    QRegularExpression atStart(QStringLiteral("^") + escaped + QStringLiteral("\\s+"), opts);
    if (auto m = atStart.match(text); m.hasMatch()) return QString(text).remove(m.capturedStart(), m.capturedLength());
    // applyChipTap() gets here only when the whole text is the word, because it first checks that
    // the word stands as a token.
    const int at = text.indexOf(word);
    return at < 0 ? text : QString(text).remove(at, word.size());
}

QString appendNoteLabel(const QString& text, const QString& word) {
    // Trimming first keeps a trailing blank or newline from widening the gap: "done  " plus X
    // gives "done X". A blank text becomes the word alone.
    QString kept = text;
    while (!kept.isEmpty() && kept.back().isSpace()) kept.chop(1);
    return kept.isEmpty() ? word : kept + QLatin1Char(' ') + word;
}

QString applyChipTap(const QString& text, const QStringList& words, const QSet<QString>& chosen) {
    // Newly chosen means chosen now but absent from the text before the tap, so this is worked out
    // before any word is removed. With words A and B, text "x A" and chosen {A, B}, added is {B}:
    // A is cut, B is appended and the result is "x B". With nothing chosen the same text becomes
    // "x".
    const QSet<QString> added = QSet<QString>(chosen).subtract(noteTokens(text));
    QString out = text;
    for (const QString& w : words)
        if (!added.contains(w) && noteTokens(out).contains(w)) out = removeNoteLabel(out, w);
    // The first added word in the group's order wins, so one tap appends at most one word.
    for (const QString& w : words)
        if (added.contains(w)) return appendNoteLabel(out, w);
    return out;
}

// The item is kept as a copy, so the caller's object is not edited. future_ compares dates as
// strings, which follows the order of days only while both use one form that sorts as text, such
// as year-month-day.
PlanItemDetailDialog::PlanItemDetailDialog(ProviderContainer& container, QWidget* context, const PlanItemData& item,
                                           const QString& today, int fallbackStart, int fallbackEnd,
                                           const std::optional<ReminderSelection>& initialReminder,
                                           const DayWindow& window)
    : ScrimDialog(context), container_(container), item_(item), window_(window), future_(q(item.date) > today),
      reminder_(initialReminder.value_or(ReminderSelection{})) {
    setObjectName(QStringLiteral("plan-detail-dialog"));
    const AppLocalizations& l10n = L10nScope::of(context);
    const ThemeTokens& t = ThemeTokens::of(context);
    // Must run before the builders: the level picker takes quadrant_ and the time field takes
    // start_ when they are created.
    loadLevelAndTimes(fallbackStart, fallbackEnd);

    QLabel* heading = buildHeading(l10n, t);
    QScrollArea* scroll = buildScrollBody(l10n, t);
    buildActions(l10n, heading, scroll);
    // The builders create these widgets, so connecting waits until now; refresh() comes last
    // because it touches widgets from several sections.
    connect(template_, &QAbstractButton::clicked, this, &PlanItemDetailDialog::openTemplate);
    connect(save_, &QAbstractButton::clicked, this, &PlanItemDetailDialog::submit);
    connect(note_, &QPlainTextEdit::textChanged, this, [this] { refresh(); });
    refresh();
}

// The level and the start and end on the day's quarter-hour grid; an end not after the start
// takes a quarter hour.
void PlanItemDetailDialog::loadLevelAndTimes(int fallbackStart, int fallbackEnd) {
    // An item without a level leaves quadrant_ empty.
    if (item_.quadrant) quadrant_ = fromCode<Quadrant>(std::optional<std::string_view>(*item_.quadrant));
    // The stored minute is clamped to -1..100000 while still 64 bits wide, so a huge value can't
    // wrap in the cast to int. Thanks to the fallback, start_ is set even for an item without a
    // planned start; only startPicked() can empty it.
    const int gridStart =
        alignMinuteDown(item_.plannedStart ? int(std::clamp<std::int64_t>(*item_.plannedStart, -1, 100000)) : fallbackStart,
                        window_);
    start_ = gridStart;
    // The start rounds down and the end rounds up, so rounding by itself widens the range rather
    // than cutting it.
    const int alignedEnd =
        alignMinuteUp(item_.plannedEnd ? int(std::clamp<std::int64_t>(*item_.plannedEnd, -1, 100000)) : fallbackEnd, window_);
    // With a start of 600, an aligned end of 600 or 585 becomes 615. The cap at 1440 keeps the end
    // within the day.
    end_ = alignedEnd > gridStart ? alignedEnd : std::min(gridStart + 15, 1440);
}

// Created on the card here, but placed by buildActions(), which lays out heading, fields and
// buttons.
QLabel* PlanItemDetailDialog::buildHeading(const AppLocalizations& l10n, const ThemeTokens& t) {
    auto* heading = new QLabel(l10n.planDetailHeading(), card());
    heading->setFont(fontOf(serifFamilies(), 18, QFont::DemiBold));
    colour(heading, t.ink);
    return heading;
}

// The fields in a scrolled column of 420 pixels.
QScrollArea* PlanItemDetailDialog::buildScrollBody(const AppLocalizations& l10n, const ThemeTokens& t) {
    auto* scroll = new QScrollArea(card());
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* body = new QWidget(card());
    body->setFixedWidth(420);
    auto* col = new QVBoxLayout(body);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(6);

    buildTextFields(col, body, l10n);
    buildNoteSection(col, body, l10n, t);
    buildTimeSection(col, body, l10n, t);
    buildReminderAndDelete(col, body, l10n);
    // The scroll area takes ownership of body, whose layout must be in place before this call.
    scroll->setWidget(body);
    // The 420-pixel column and room for the scroll bar; the card's own colour shows through.
    scroll->setFixedWidth(420 + scroll->verticalScrollBar()->sizeHint().width() + 4);
    scroll->setMinimumHeight(540);
    scroll->viewport()->setAutoFillBackground(false);
    // Has to follow setWidget(), which turns auto-fill on for the widget it is given.
    body->setAutoFillBackground(false);
    return scroll;
}

void PlanItemDetailDialog::buildTextFields(QVBoxLayout* col, QWidget* body, const AppLocalizations& l10n) {
    col->addWidget(caption(l10n.planDetailTitle(), body));
    title_ = new QLineEdit(q(item_.title), body);
    title_->setObjectName(QStringLiteral("plan-detail-title"));
    col->addWidget(title_);
    col->addWidget(caption(l10n.planDetailContent(), body));
    content_ = lines(QStringLiteral("plan-detail-content"), q(item_.detail), body);
    col->addWidget(content_);
    col->addWidget(caption(l10n.planDetailLevel(), body));
    // The callback uses level_, which is assigned by the time the user can pick. quadrant_ is the
    // value submit() saves.
    level_ = new PriorityMarkPicker(quadrant_, [this](std::optional<Quadrant> value) {
        quadrant_ = value;
        level_->setValue(value);
    }, true, body);
    col->addWidget(level_);
}

void PlanItemDetailDialog::buildNoteSection(QVBoxLayout* col, QWidget* body, const AppLocalizations& l10n,
                                            const ThemeTokens& t) {
    col->addWidget(caption(l10n.planDetailNote(), body));
    note_ = lines(QStringLiteral("plan-detail-note"), q(item_.resultNote), body);
    // On a future day the field is read by no one: submit() hands back the stored note instead.
    note_->setEnabled(!future_);
    col->addWidget(note_);
    locked_ = new QLabel(l10n.planDetailNoteLocked(), body);
    locked_->setObjectName(QStringLiteral("plan-detail-note-locked"));
    locked_->setWordWrap(true);
    colour(locked_, t.meta);
    locked_->setVisible(future_);
    col->addWidget(locked_);

    // One container for the three chip rows, so refresh() can hide them together.
    chipGroups_ = new QWidget(body);
    auto* groups = new QVBoxLayout(chipGroups_);
    groups->setContentsMargins(0, 0, 0, 0);
    const QString captions[3] = {l10n.outcomeOutcome(), l10n.outcomeReason(), l10n.outcomeNextStep()};
    const char* keys[3] = {"plan-detail-chip-outcome", "plan-detail-chip-reason", "plan-detail-chip-next-step"};
    for (int g = 0; g < 3; ++g) {
        groups->addWidget(caption(captions[g], chipGroups_));
        std::vector<ChipOption> options;
        // Each option pairs the stored word with its display label. Selection and note text work
        // on the stored word, so they do not depend on the interface language.
        for (const QString& w : groupWords(g)) options.push_back({w, OutcomeComposer::displayLabel(l10n, w)});
        // g is captured by value because the loop variable is gone when a chip is tapped. The row
        // starts with nothing selected; the first refresh() lights the chips found in the note.
        chips_[g] = new ChipRow(options, {}, true, [this, g](const QSet<QString>& set) { tapChips(g, set); },
                                chipGroups_);
        chips_[g]->setObjectName(QString::fromLatin1(keys[g]));
        groups->addWidget(chips_[g]);
    }
    col->addWidget(chipGroups_);
    template_ = new DialogButton(QStringLiteral("plan-detail-template"), l10n.planDetailTemplate(),
                                 DialogButton::Look::text, body);
    template_->setEnabled(!future_);
    col->addWidget(template_, 0, Qt::AlignLeft);
}

void PlanItemDetailDialog::buildTimeSection(QVBoxLayout* col, QWidget* body, const AppLocalizations& l10n,
                                            const ThemeTokens& t) {
    col->addWidget(caption(l10n.planDetailDuration(), body));
    // The field can also report an empty value, which makes the item untimed; startPicked()
    // handles both cases.
    time_ = new TimeField(start_, [this](std::optional<int> value) { startPicked(value); }, body);
    col->addWidget(time_);
    // Builds one label, minus, value, plus row. value is a reference to a member pointer, so the
    // call also sets startValue_ or endValue_ for refresh() to write to.
    auto stepRow = [&](const QString& label, const QString& key, QLabel*& value, auto minus, auto plus) {
        auto* row = new QWidget(body);
        auto* h = new QHBoxLayout(row);
        h->setContentsMargins(0, 0, 0, 0);
        auto* name = new QLabel(label, row);
        name->setFixedWidth(44);
        colour(name, t.meta);
        auto* m = new QToolButton(row);
        m->setObjectName(key + QStringLiteral("-minus"));
        m->setText(QStringLiteral("−"));
        m->setAutoRaise(true);
        m->setToolTip(l10n.stepDecrease(label));
        value = new QLabel(row);
        value->setObjectName(key);
        value->setFixedWidth(64);
        value->setAlignment(Qt::AlignCenter);
        auto* p = new QToolButton(row);
        p->setObjectName(key + QStringLiteral("-plus"));
        p->setText(QStringLiteral("+"));
        p->setAutoRaise(true);
        p->setToolTip(l10n.stepIncrease(label));
        connect(m, &QToolButton::clicked, this, minus);
        connect(p, &QToolButton::clicked, this, plus);
        h->addWidget(name);
        h->addWidget(m);
        h->addWidget(value);
        h->addWidget(p);
        h->addStretch();
        col->addWidget(row);
        return row;
    };
    startRow_ = stepRow(l10n.slotRangeStart(), QStringLiteral("plan-detail-start"), startValue_,
                        [this] { bumpStart(-15); }, [this] { bumpStart(15); });
    endRow_ = stepRow(l10n.slotRangeEnd(), QStringLiteral("plan-detail-end"), endValue_, [this] { bumpEnd(-15); },
                      [this] { bumpEnd(15); });
    duration_ = new QLabel(body);
    duration_->setObjectName(QStringLiteral("plan-detail-duration"));
    colour(duration_, t.meta);
    col->addWidget(duration_);
}

void PlanItemDetailDialog::buildReminderAndDelete(QVBoxLayout* col, QWidget* body, const AppLocalizations& l10n) {
    // The choice is stored first, since refresh() writes reminder_ back into the boxes.
    reminderBoxes_ = new ReminderCheckboxes(reminder_, [this](const ReminderSelection& value) {
        reminder_ = value;
        refresh();
    }, true, body);
    col->addWidget(reminderBoxes_);
    auto* del = new DialogButton(QStringLiteral("plan-detail-delete"), l10n.planDetailDelete(),
                                 DialogButton::Look::danger, body);
    col->addWidget(del, 0, Qt::AlignLeft);
    connect(del, &QAbstractButton::clicked, this, &PlanItemDetailDialog::requestDelete);
}

void PlanItemDetailDialog::buildActions(const AppLocalizations& l10n, QLabel* heading, QScrollArea* scroll) {
    auto* cancel = new DialogButton(QStringLiteral("plan-detail-cancel"), l10n.controlsCancel(),
                                    DialogButton::Look::text, card());
    save_ = new DialogButton(QStringLiteral("plan-detail-save"), l10n.planDetailSave(), DialogButton::Look::filled,
                             card());
    auto* actions = new QHBoxLayout;
    actions->addStretch();
    actions->addWidget(cancel);
    actions->addWidget(save_);
    cardLayout()->addWidget(heading);
    // The stretch factor gives spare height to the fields, not to the heading or buttons.
    cardLayout()->addWidget(scroll, 1);
    cardLayout()->addLayout(actions);
    connect(cancel, &QAbstractButton::clicked, this, &QDialog::reject);
}

void PlanItemDetailDialog::bumpStart(int delta) {
    // An untimed item has no start to move.
    if (!start_) return;
    start_ = std::clamp(*start_ + delta, window_.startMinute(), 1440);
    // The end is pushed along when the start reaches it: from 600 to 615, a step of +15 makes the
    // start 615 and the end 630.
    if (*start_ >= end_) end_ = alignMinuteUp(*start_ + 15, window_);
    refresh();
}

void PlanItemDetailDialog::bumpEnd(int delta) {
    end_ = std::clamp(end_ + delta, window_.startMinute(), 1440);
    // The end can't be stepped past the start: from 600 to 615, a step of -15 gives 600, which is
    // set back to 615. An untimed item skips this check.
    if (start_ && *start_ >= end_) end_ = std::min(*start_ + 15, 1440);
    refresh();
}

void PlanItemDetailDialog::startPicked(std::optional<int> value) {
    // Clearing the start also clears the reminders, which count only with a start. A start at or
    // after the end moves the end: 660 picked with an end of 600 gives 675. An earlier start keeps
    // the end, so the range grows.
    start_ = value;
    if (!value) reminder_ = {};
    else if (*value >= end_) end_ = std::min(*value + 15, 1440);
    refresh();
}

void PlanItemDetailDialog::tapChips(int group, const QSet<QString>& chosen) {
    // The chip row's own idea of its selection is not kept; refresh() sets it again from the new
    // text.
    note_->setPlainText(applyChipTap(note_->toPlainText(), groupWords(group), chosen));
    refresh();
}

// Handlers call this after changing state. It never writes to note_, so the textChanged connection
// can't make it loop.
void PlanItemDetailDialog::refresh() {
    const AppLocalizations& l10n = L10nScope::of(this);
    const bool timed = start_.has_value();
    time_->setValue(start_);
    startRow_->setVisible(timed);
    endRow_->setVisible(timed);
    duration_->setVisible(timed);
    // Shown within the window, as the grid would place it.
    if (timed) startValue_->setText(q(formatMinute(std::max(*start_, window_.startMinute()))));
    endValue_->setText(q(formatMinute(std::max(end_, window_.startMinute()))));
    // Uses the unclamped start, while the labels show no time before the window's start.
    if (timed) duration_->setText(l10n.slotRangeTotal(end_ - *start_));
    reminderBoxes_->setValue(reminder_);
    reminderBoxes_->setBoxesEnabled(timed);
    chipGroups_->setVisible(!future_ && !templateOpen_);
    // Whole words are compared, so a chip word inside a longer word does not light its chip.
    const QSet<QString> tokens = noteTokens(note_->toPlainText());
    for (int g = 0; g < 3; ++g) {
        QSet<QString> selected;
        for (const QString& w : groupWords(g))
            if (tokens.contains(w)) selected.insert(w);
        chips_[g]->setSelected(selected);
    }
    save_->setEnabled(canSave());
}

void PlanItemDetailDialog::openTemplate() {
    if (future_) return;
    // Set before the nested dialog opens, so the refresh hides the chips while the template is
    // being edited.
    templateOpen_ = true;
    refresh();
    // slotFill() runs until its dialog closes, and this dialog may be destroyed meanwhile. No
    // member may be touched after it until alive has been checked.
    QPointer<PlanItemDetailDialog> alive(this);
    const auto dialogs = container_.read(timelineLauncherProvider);
    const auto edit = dialogs->slotFill(this, note_->toPlainText(), q(item_.title));
    if (!alive) return;
    templateOpen_ = false;
    // A cancelled template gives no edit and leaves the note as it was.
    if (edit) note_->setPlainText(edit->text);
    refresh();
}

void PlanItemDetailDialog::requestDelete() {
    const AppLocalizations& l10n = L10nScope::of(this);
    QPointer<PlanItemDetailDialog> alive(this);
    const auto dialogs = container_.read(dialogsProvider);
    // The question names the item by its stored title, not by the text now in the title field.
    const bool yes = dialogs->confirm(this, {.message = l10n.planDetailDeleteMessage(q(item_.title)),
                                             .title = l10n.planDetailDeleteTitle()});
    if (!alive || !yes) return;
    // Title, texts and level are blank here; deleteRequested is what sets this result apart from a
    // save.
    result_ = PlanItemDetailResult{.title = std::nullopt,
                                   .detail = "",
                                   .resultNote = "",
                                   .quadrant = std::nullopt,
                                   .plannedStart = start_,
                                   .plannedEnd = end_,
                                   .deleteRequested = true};
    accept();
}

void PlanItemDetailDialog::submit() {
    if (!canSave()) return;
    // The texts are passed on untrimmed. A future item returns its stored note, and without a
    // start both notify flags are false whatever reminder_ holds.
    result_ = PlanItemDetailResult{
        .title = title_->text().toStdString(),
        .detail = content_->toPlainText().toStdString(),
        .resultNote = future_ ? item_.resultNote : note_->toPlainText().toStdString(),
        .quadrant = quadrant_,
        .plannedStart = start_,
        .plannedEnd = end_,
        .notifyPc = start_ && reminder_.pc,
        .notifyMobile = start_ && reminder_.mobile,
    };
    accept();
}

} // namespace zp
