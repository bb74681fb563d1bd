/*
 * Edits a result note in three parts, outcome, reason and next step, through chips and one free
 * text field. setText() parses the stored text into note_; each chip or keystroke then goes
 * through setSegment(), and refresh() redraws the widgets from note_. Text that doesn't parse as
 * structured is held in note_.raw for a read-only page, from which the user can start over with an
 * empty note. Nothing leaves the composer until submit() passes the encoded note to the callback.
 * Chips carry the stored Chinese words in every language, and only their labels are translated.
 */
#include "apps/desktop/src/features/today/OutcomeComposer.h"

#include "apps/desktop/src/foundation/l10n/L10nScope.h"
#include "apps/desktop/src/foundation/theme/AppTheme.h"
#include "apps/desktop/src/foundation/controls/ChipRow.h"
#include "apps/desktop/src/foundation/controls/DialogButton.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QHash>
#include <utility>
#include <vector>
#include <QLabel>
#include <QLineEdit>
#include <QStackedWidget>
#include <QTextBoundaryFinder>
#include <QVBoxLayout>

namespace zp {

namespace {

// The stored words, each with its label in the string tables.
const std::vector<std::pair<QString, QString (SlotDialogsL10n::*)() const>>& wordLabels() {
    // The keys must match the words in the three lists below character for character; a word
    // without an entry is shown untranslated.
    static const std::vector<std::pair<QString, QString (SlotDialogsL10n::*)() const>> labels{
        {QStringLiteral("按时完成"), &SlotDialogsL10n::outcomeWordCompletedOnTime},
        {QStringLiteral("延后完成"), &SlotDialogsL10n::outcomeWordCompletedLate},
        {QStringLiteral("提前完成"), &SlotDialogsL10n::outcomeWordCompletedEarly},
        {QStringLiteral("部分完成"), &SlotDialogsL10n::outcomeWordPartiallyCompleted},
        {QStringLiteral("受阻"), &SlotDialogsL10n::outcomeWordBlocked},
        {QStringLiteral("顺延到明天"), &SlotDialogsL10n::outcomeWordDeferredToTomorrow},
        {QStringLiteral("取消"), &SlotDialogsL10n::outcomeWordCancel},
        {QStringLiteral("预估不足"), &SlotDialogsL10n::outcomeWordUnderestimated},
        {QStringLiteral("被打断"), &SlotDialogsL10n::outcomeWordInterrupted},
        {QStringLiteral("依赖外部"), &SlotDialogsL10n::outcomeWordDependsOnExternalInput},
        {QStringLiteral("优先级变了"), &SlotDialogsL10n::outcomeWordPriorityChanged},
        {QStringLiteral("状态不好"), &SlotDialogsL10n::outcomeWordPoorCondition},
        {QStringLiteral("时间不够"), &SlotDialogsL10n::outcomeWordNotEnoughTime},
        {QStringLiteral("信息不清"), &SlotDialogsL10n::outcomeWordInformationUnclear},
        {QStringLiteral("其他"), &SlotDialogsL10n::outcomeWordOther},
        {QStringLiteral("明天继续"), &SlotDialogsL10n::outcomeWordContinueTomorrow},
        {QStringLiteral("转成待办"), &SlotDialogsL10n::outcomeWordConvertToTodo},
        {QStringLiteral("交出去"), &SlotDialogsL10n::outcomeWordHandOff},
        {QStringLiteral("缩小范围"), &SlotDialogsL10n::outcomeWordNarrowTheScope},
        {QStringLiteral("定日复盘"), &SlotDialogsL10n::outcomeWordReviewOnDate},
        {QStringLiteral("就此停止"), &SlotDialogsL10n::outcomeWordStopHere},
    };
    return labels;
}

// Counts characters as the user sees them: "e" followed by a combining accent is 1 here, though
// size() gives 2. At the end toNextBoundary() returns -1, which stops the loop, so empty text
// gives 0.
int graphemes(const QString& text) {
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    int count = 0;
    while (finder.toNextBoundary() > 0) ++count;
    return count;
}

// Works on its own copy, so the caller can compare the result with the input. "a[b]|c" becomes
// "abc".
QString withoutMarks(QString text) {
    text.remove(QLatin1Char('[')).remove(QLatin1Char(']')).remove(QLatin1Char('|'));
    return text;
}

// Each chip has the stored word as its key and the translation as its label, so selections and
// callbacks work in stored words whatever the language.
std::vector<ChipOption> optionsOf(const AppLocalizations& l10n, const QStringList& words) {
    std::vector<ChipOption> out;
    for (const QString& w : words) out.push_back({w, OutcomeComposer::displayLabel(l10n, w)});
    return out;
}

QString q(const std::string& s) { return QString::fromStdString(s); }

} // namespace

// These words are written into notes as they stand. Changing one means that notes already holding
// the old word no longer select a chip.
const QStringList& outcomeWords() {
    static const QStringList words{"按时完成", "延后完成", "提前完成", "部分完成", "受阻", "顺延到明天", "取消"};
    return words;
}
const QStringList& reasonWords() {
    static const QStringList words{"预估不足", "被打断", "依赖外部", "优先级变了",
                                   "状态不好", "时间不够", "信息不清", "其他"};
    return words;
}
const QStringList& nextStepWords() {
    static const QStringList words{"明天继续", "转成待办", "交出去", "缩小范围", "定日复盘", "就此停止"};
    return words;
}

// Falls back to the word itself, so text outside the table still gets a label.
QString OutcomeComposer::displayLabel(const AppLocalizations& l10n, const QString& word) {
    for (const auto& [stored, label] : wordLabels())
        if (stored == word) return (l10n.*label)();
    return word;
}

OutcomeComposer::OutcomeComposer(const QString& text, Submit onSubmit, std::function<void()> onCancel,
                                 QWidget* parent)
    : QWidget(parent), onSubmit_(std::move(onSubmit)), onCancel_(std::move(onCancel)) {
    setObjectName(QStringLiteral("outcome-composer"));
    // Without a localization scope above the widget, the Chinese strings are used.
    const AppLocalizations& l10n = L10nScope::find(parent) ? L10nScope::of(parent) : AppLocalizations::zh();
    modes_ = new QStackedWidget(this);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(modes_);

    auto* structured = new QWidget(modes_);
    auto* col = new QVBoxLayout(structured);
    col->setContentsMargins(0, 0, 0, 0);
    // The index ties things together: 0 is the outcome, 1 the reason and 2 the next step, here, in
    // the chip callback, in refresh() and in relabel().
    const QStringList* lists[3] = {&outcomeWords(), &reasonWords(), &nextStepWords()};
    const char* keys[3] = {"outcome-composer-outcome", "outcome-composer-reason", "outcome-composer-next-step"};
    for (int i = 0; i < 3; ++i) {
        captions_[i] = new QLabel(structured);
        col->addWidget(captions_[i]);
        rows_[i] = new ChipRow(optionsOf(l10n, *lists[i]), {}, false, [this, i](const QSet<QString>& set) {
            // An empty selection leaves the note unchanged, and the check also keeps begin() from
            // being dereferenced on an empty set.
            if (set.isEmpty()) return;
            const QString word = *set.begin();
            if (i == 0) setSegment(ResultNoteLabel::outcome, word);
            else if (i == 1) setSegment(ResultNoteLabel::reason, word);
            else pickNextStepChip(word);
        }, structured);
        rows_[i]->setObjectName(QString::fromLatin1(keys[i]));
        col->addWidget(rows_[i]);
    }
    captions_[3] = new QLabel(structured);
    col->addWidget(captions_[3]);
    free_ = new QLineEdit(structured);
    free_->setObjectName(QStringLiteral("outcome-composer-free"));
    col->addWidget(free_);
    // Filtering in textChanged covers typing and pasting alike.
    connect(free_, &QLineEdit::textChanged, this, [this](const QString& t) { typed(t); });
    cancel_ = new DialogButton(QStringLiteral("outcome-composer-cancel"), {}, DialogButton::Look::text, structured);
    saveProgress_ = new DialogButton(QStringLiteral("outcome-composer-save-progress"), {}, DialogButton::Look::text,
                                     structured);
    done_ = new DialogButton(QStringLiteral("outcome-composer-done"), {}, DialogButton::Look::filled, structured);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cancel_);
    buttons->addWidget(saveProgress_);
    buttons->addWidget(done_);
    col->addLayout(buttons);
    modes_->addWidget(structured);

    auto* rawPage = new QWidget(modes_);
    auto* rawCol = new QVBoxLayout(rawPage);
    rawCol->setContentsMargins(0, 0, 0, 0);
    raw_ = new QLabel(rawPage);
    raw_->setObjectName(QStringLiteral("outcome-composer-raw"));
    raw_->setWordWrap(true);
    // Plain text keeps a stored note that contains something like "<b>" from being rendered as
    // rich text.
    raw_->setTextFormat(Qt::PlainText);
    rawCol->addWidget(raw_);
    restructure_ = new DialogButton(QStringLiteral("outcome-composer-restructure"), {}, DialogButton::Look::text,
                                    rawPage);
    rawCancel_ = new DialogButton(QStringLiteral("outcome-composer-raw-cancel"), {}, DialogButton::Look::text, rawPage);
    auto* rawButtons = new QHBoxLayout;
    rawButtons->addWidget(restructure_);
    rawButtons->addWidget(rawCancel_);
    rawButtons->addStretch();
    rawCol->addLayout(rawButtons);
    rawCol->addStretch();
    // Added second, so it has index 1; refresh() picks the pages by these positions.
    modes_->addWidget(rawPage);

    for (DialogButton* b : {cancel_, rawCancel_})
        connect(b, &QAbstractButton::clicked, this, [this] {
            // Calling an empty std::function would throw, so a missing callback makes the button
            // do nothing.
            if (onCancel_) onCancel_();
        });
    connect(saveProgress_, &QAbstractButton::clicked, this, [this] { submit(false); });
    connect(done_, &QAbstractButton::clicked, this, [this] { submit(true); });
    // Swaps the raw text for an empty note inside the composer only; cancelling afterwards submits
    // nothing.
    connect(restructure_, &QAbstractButton::clicked, this, [this] {
        restructured_ = true;
        note_ = ResultNote{};
        refresh();
    });
    relabel();
    setText(text);
}

// Starts afresh from the given text and forgets an earlier restructure. The free field shows the
// parsed next step, or nothing when the note is unstructured.
void OutcomeComposer::setText(const QString& text) {
    note_ = ResultNote::parse(text.toStdString());
    restructured_ = false;
    freeText_ = note_.structured ? q(note_.nextStep) : QString();
    // Without the block, emptying a filled field would run typed(), and setSegment() would turn a
    // raw note into a structured one and clear its text.
    const QSignalBlocker block(free_);
    free_->setText(freeText_);
    refresh();
}

// Replaces one part and keeps the other two: setting the reason on a note with an outcome leaves
// that outcome in place. An unstructured note has no parts to keep, so it starts from an empty
// one.
void OutcomeComposer::setSegment(ResultNoteLabel label, const QString& text) {
    ResultNote next = note_.structured ? note_ : ResultNote{};
    next.structured = true;
    next.raw.clear();
    const std::string value = text.toStdString();
    switch (label) {
    case ResultNoteLabel::outcome: next.outcome = value; break;
    case ResultNoteLabel::reason: next.reason = value; break;
    case ResultNoteLabel::nextStep: next.nextStep = value; break;
    }
    note_ = next;
    refresh();
}

void OutcomeComposer::pickNextStepChip(const QString& word) {
    {
        // Blocked so that clearing the field doesn't call typed(), which would set an empty next
        // step just before the chip's word is set.
        const QSignalBlocker block(free_);
        free_->clear();
    }
    // Reset by hand, as typed() didn't run; otherwise a later entry that is too long would bring
    // back the text from before the chip.
    freeText_.clear();
    setSegment(ResultNoteLabel::nextStep, word);
}

// Cleans the field's content, puts the cleaned text back if it differs, then stores it as the next
// step. Text over the limit is refused as a whole, not cut: with 39 characters accepted, pasting 5
// more gives 44 and the field returns to the 39.
void OutcomeComposer::typed(const QString& text) {
    QString clean = withoutMarks(text);
    // The field holds 40 characters as the user sees them; the note's own check counts code points.
    if (graphemes(clean) > 40) clean = freeText_;
    if (clean != text) {
        // Moves the cursor back by the number of code units dropped. Typing "[" into "abc" after
        // "b" gives "ab[c" with the cursor at 3; one unit goes, so it lands at 2, still after "b".
        // The bounds keep it inside the new text.
        const int cursor = std::min<int>(free_->cursorPosition() - (text.size() - clean.size()), clean.size());
        // setText() would otherwise emit textChanged and enter this method again.
        const QSignalBlocker block(free_);
        free_->setText(clean);
        free_->setCursorPosition(std::max(0, cursor));
    }
    // Remembers the untrimmed text as the fallback for the next entry over the limit.
    freeText_ = clean;
    // Only the note gets the trimmed text. Trimming the field as well would swallow the space
    // typed between two words.
    setSegment(ResultNoteLabel::nextStep, clean.trimmed());
}

// Repeats the check that refresh() uses to enable the buttons, so the callback isn't reached with
// a note that fails it. The flag tells "done" from "save progress".
void OutcomeComposer::submit(bool markDone) {
    if (!canSubmit()) return;
    if (onSubmit_) onSubmit_(q(note_.encoded()), markDone);
}

void OutcomeComposer::refresh() {
    modes_->setCurrentIndex(structuredMode() ? 0 : 1);
    raw_->setText(q(note_.raw));
    // Free text that isn't one of the listed words selects no chip, while typing a listed word in
    // full selects its chip.
    auto selected = [](const std::string& part, const QStringList& words) {
        const QString word = q(part);
        return words.contains(word) ? QSet<QString>{word} : QSet<QString>{};
    };
    rows_[0]->setSelected(selected(note_.outcome, outcomeWords()));
    rows_[1]->setSelected(selected(note_.reason, reasonWords()));
    rows_[2]->setSelected(selected(note_.nextStep, nextStepWords()));
    const bool ok = canSubmit();
    saveProgress_->setEnabled(ok);
    done_->setEnabled(ok);
}

// Sets every text again from the current scope; the chips keep their stored words and get new
// labels.
void OutcomeComposer::relabel() {
    const AppLocalizations& l10n = L10nScope::find(this) ? L10nScope::of(this) : AppLocalizations::zh();
    const ThemeTokens& t = ThemeTokens::of(this);
    const QString captions[4] = {l10n.outcomeOutcome(), l10n.outcomeReason(), l10n.outcomeNextStep(),
                                 l10n.outcomeFreeNextStep()};
    for (int i = 0; i < 4; ++i) {
        captions_[i]->setText(captions[i]);
        captions_[i]->setFont(fontOf(sansFamilies(), 12));
        QPalette p = captions_[i]->palette();
        p.setColor(QPalette::WindowText, t.meta);
        captions_[i]->setPalette(p);
    }
    const QStringList* lists[3] = {&outcomeWords(), &reasonWords(), &nextStepWords()};
    for (int i = 0; i < 3; ++i) rows_[i]->setLabels(optionsOf(l10n, *lists[i]));
    cancel_->setText(l10n.controlsCancel());
    rawCancel_->setText(l10n.controlsCancel());
    saveProgress_->setText(l10n.outcomeSaveProgress());
    done_->setText(l10n.outcomeDone());
    restructure_->setText(l10n.outcomeRestructure());
    // Translations differ in width, so the layouts are told to ask for the buttons' sizes again.
    for (DialogButton* b : {cancel_, rawCancel_, saveProgress_, done_, restructure_}) b->updateGeometry();
}

void OutcomeComposer::changeEvent(QEvent* event) {
    // A new parent can bring another localization scope or theme, so it is handled like a language
    // change.
    if (event->type() == QEvent::LanguageChange || event->type() == QEvent::ParentChange) relabel();
    QWidget::changeEvent(event);
}

} // namespace zp
