#pragma once

#include "core_domain/ResultNote.h"

#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <optional>

class QLabel;
class QLineEdit;
class QStackedWidget;

namespace zp {

class AppLocalizations;
class ChipRow;
class DialogButton;

// The stored words of a structured note, in chip order; always Chinese.
const QStringList& outcomeWords();
const QStringList& reasonWords();
const QStringList& nextStepWords();

// Edits a result note as an outcome, a reason and a next step; a note that is not in the
// structured form shows as it is until the user starts over ("Re-structure").
class OutcomeComposer : public QWidget {
    Q_OBJECT
public:
    using Submit = std::function<void(const QString& encoded, bool markDone)>;
    OutcomeComposer(const QString& text, Submit onSubmit, std::function<void()> onCancel, QWidget* parent = nullptr);

    // The label a stored word shows: the word in Chinese, its English label in English, and
    // any other word as it is.
    static QString displayLabel(const AppLocalizations& l10n, const QString& word);

    const ResultNote& note() const { return note_; }
    bool structuredMode() const { return note_.structured || restructured_; }
    bool canSubmit() const { return note_.wellFormed(); }
    // The text was given anew: parsed again, the restructure flag cleared.
    void setText(const QString& text);

protected:
    void changeEvent(QEvent* event) override;

private:
    void setSegment(ResultNoteLabel label, const QString& text);
    void pickNextStepChip(const QString& word);
    void typed(const QString& text);
    void submit(bool markDone);
    void refresh();
    void relabel();

    ResultNote note_;
    bool restructured_ = false;
    QString freeText_;
    Submit onSubmit_;
    std::function<void()> onCancel_;
    QStackedWidget* modes_;
    QLabel* captions_[4];
    ChipRow* rows_[3];
    QLineEdit* free_;
    QLabel* raw_;
    DialogButton* cancel_;
    DialogButton* rawCancel_;
    DialogButton* restructure_;
    DialogButton* saveProgress_;
    DialogButton* done_;
};

} // namespace zp
