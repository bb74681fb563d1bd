/*
 * Builds the review card for the selected day's log and keeps its text fields, the stored row and
 * the notice line in step. A change of the day log provider runs refresh, which hands the row to
 * the edits object; typed text goes the other way, through that object to the repository. One
 * button forces the save, the other condenses the texts and appends them to a project. Both share
 * the busy flag and the notice line, and test after the guarded call whether the card still
 * exists. The edits object has to exist before the first refresh, which already uses it.
 */
#include "apps/desktop/src/features/today/ReviewSection.h"

#include "apps/desktop/src/foundation/l10n/L10nScope.h"
#include "apps/desktop/src/state/DataProviders.h"
#include "apps/desktop/src/foundation/controls/DialogButton.h"
#include "apps/desktop/src/foundation/dialogs/ProjectLauncher.h"
#include "apps/desktop/src/foundation/controls/SectionCard.h"
#include "apps/desktop/src/foundation/controls/ReviewStyle.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QPointer>
#include <QProgressBar>
#include <QVBoxLayout>

#include <stdexcept>

namespace zp {

// Failures of the card's buttons land in its notice.
class ReviewSection::NoticeSink : public FailureNotice {
public:
    explicit NoticeSink(ReviewSection* card) : card_(card) {}
    void show(QWidget*, const QString& message) override { card_->setNotice(message, NoticeKind::failure); }

private:
    // Borrowed: the card owns the sink, so the pointer holds for as long as the sink is attached.
    ReviewSection* card_;
};

// An empty result means there is nothing to file, and toProject drops it. A text that begins with
// a cut mark, such as "!late", also ends up empty, since the cut falls at index 0.
QString reviewExcerpt(const QString& text) {
    // Trimmed before the search, so that leading line feeds do not count as the first cut.
    // "\nSlept well. Ran 5 km! Tired" becomes "Slept well. Ran 5 km".
    QString s = text.trimmed();
    if (s.isEmpty()) return {};
    static const QString cuts = QStringLiteral("。！？!?；;\n");
    for (qsizetype i = 0; i < s.size(); ++i) {
        if (cuts.contains(s.at(i))) {
            s.truncate(i);
            break;
        }
    }
    // Removes blanks that stood before the cut mark: "Done !" is cut to "Done " and ends as
    // "Done".
    s = s.trimmed();
    // A text of exactly 40 units stays whole; one of 41 keeps its first 40 and gains the ellipsis.
    if (s.size() <= 40) return s;
    return s.left(40) + QStringLiteral("…");
}

ReviewSection::ReviewSection(ProviderContainer& container, QWidget* parent)
    : QWidget(parent), container_(container), sink_(std::make_unique<NoticeSink>(this)) {
    setObjectName(QStringLiteral("review-section"));
    const double small = textSizeOf(this, &AppTextTheme::bodySmall, 13);
    const double labelSize = textSizeOf(this, &AppTextTheme::labelMedium, 12);

    const DayLogCardBody parts = makeDayLogCardBody(QStringLiteral("review"), small);
    QWidget* body = parts.body;
    // refresh passes these parts to showDayLogState together with the provider's value, so they
    // must be the ones made for this card's body.
    loading_ = parts.loading;
    error_ = parts.error;
    noRow_ = parts.noRow;
    editor_ = parts.editor;
    QVBoxLayout* edit = parts.editLayout;
    // Makes one label and editor pair. The label starts without text, because relabel fills it in
    // the current language.
    auto field = [&](const QString& key) {
        Field f{reviewLabel(QString(), &ThemeTokens::meta, labelSize, editor_), new ReviewTextField(key, 3, editor_)};
        edit->addWidget(f.label);
        edit->addWidget(f.edit);
        // edits_ is still null when this is connected and is read only when a text changes. No
        // field may therefore be given text before edits_ is built further down.
        connect(f.edit, &QPlainTextEdit::textChanged, this, [this] { edits_->edited(); });
        return f;
    };
    learning_ = field(QStringLiteral("review-learning"));
    good_ = field(QStringLiteral("review-good"));
    improve_ = field(QStringLiteral("review-improve"));
    saveError_ = reviewLabel(QStringLiteral("review-save-error"), &ThemeTokens::accentInk, small, editor_);
    saveError_->setWordWrap(true);
    saveError_->hide();
    edit->addWidget(saveError_);

    auto* actions = new QHBoxLayout;
    saveToDay_ = new DialogButton(QStringLiteral("review-save-to-day"), QString(), DialogButton::Look::filled, editor_);
    saveCaption_ = reviewLabel(QStringLiteral("review-save-caption"), &ThemeTokens::faint, labelSize, editor_);
    // Beside the button it takes the room left and wraps: on one line it held the page wider than
    // its paper at a larger text scale.
    saveCaption_->setWordWrap(true);
    toProject_ = new DialogButton(QStringLiteral("review-increment-to-project"), QString(), DialogButton::Look::text,
                                  editor_);
    // Stays hidden until refresh finds an active project to file to.
    toProject_->hide();
    actions->addWidget(saveToDay_);
    actions->addWidget(saveCaption_, 1);
    actions->addWidget(toProject_);
    edit->addSpacing(4);
    edit->addLayout(actions);

    noticeRow_ = new QWidget(editor_);
    noticeRow_->setObjectName(QStringLiteral("review-notice"));
    auto* noticeLayout = new QHBoxLayout(noticeRow_);
    noticeLayout->setContentsMargins(0, 0, 0, 0);
    noticeIcon_ = reviewLabel(QStringLiteral("review-notice-icon"), &ThemeTokens::meta, small, noticeRow_);
    noticeLine_ = reviewLabel(QStringLiteral("review-notice-text"), &ThemeTokens::meta, small, noticeRow_);
    noticeLine_->setWordWrap(true);
    noticeLayout->addWidget(noticeIcon_);
    noticeLayout->addWidget(noticeLine_, 1);
    noticeRow_->hide();
    edit->addWidget(noticeRow_);
    // The buttons run their guarded actions on this same row, which is how a failure finds its way
    // to the sink and from there to setNotice.
    FailureNotice::attach(noticeRow_, sink_.get());

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    card_ = new SectionCard(QString(), QString(), body, this);
    outer->addWidget(card_);

    // Built after the widgets, because its hooks read and fill the fields and the error line.
    edits_ = std::make_unique<DayLogEdits<ReviewValues>>(
        this, QStringLiteral("review.save"), container_.read(repositoriesProvider),
        DayLogEdits<ReviewValues>::Hooks{
            .fromRow =
                [](const DayLogData& row) {
                    // All five texts are carried, though only three have a field. The other two
                    // travel along so that a save writes them back as they were read.
                    return ReviewValues{row.learning, row.good, row.improve, row.controllable, row.uncontrollable};
                },
            .current = [this] { return current(); },
            .show = [this](const ReviewValues& v) { show(v); },
            .write =
                [](DayLogRepository& repo, const std::string& id, const ReviewValues& v) {
                    repo.saveReview(id, ReviewDraft{v.learning, v.good, v.improve, v.controllable, v.uncontrollable});
                },
            .written =
                [this](const std::optional<QString>& error) {
                    // A write without error only hides the line; the text is replaced when there
                    // is a new error to show.
                    saveError_->setVisible(error.has_value());
                    if (error) saveError_->setText(l10nOf(this).timelineWriteFailed(*error));
                },
        });

    connect(saveToDay_, &QAbstractButton::clicked, this, [this] { saveToDay(); });
    connect(toProject_, &QAbstractButton::clicked, this, [this] { toProject(); });

    relabel();
    container_.listen(dayLogProvider, this, [this] { refresh(); });
    // Fills the card at once instead of waiting for the next change of the provider.
    refresh();
}

ReviewSection::~ReviewSection() {
    // Members are destroyed before the child widgets, which QWidget's destructor deletes, so the
    // notice row outlives sink_ and has to let go of it here.
    FailureNotice::attach(noticeRow_, nullptr);
    // Must run in the destructor's body: the current hook still needs the text fields and the two
    // stored strings.
    edits_->flushQuietly();
}

// The three visible texts come from the editors, so unsaved typing is included; the other two are
// the copies that show kept. The order must match the fields of ReviewValues, since the values are
// assigned by position.
ReviewValues ReviewSection::current() const {
    return {learning_.edit->toPlainText().toStdString(), good_.edit->toPlainText().toStdString(),
            improve_.edit->toPlainText().toStdString(), controllable_, uncontrollable_};
}

void ReviewSection::show(const ReviewValues& values) {
    // Set before the editors, since changing a text can signal an edit; a current() taken at that
    // moment must not pair the new row's text with the former row's hidden values.
    controllable_ = values.controllable;
    uncontrollable_ = values.uncontrollable;
    learning_.edit->setTextKeepingCursor(QString::fromStdString(values.learning));
    good_.edit->setTextKeepingCursor(QString::fromStdString(values.good));
    improve_.edit->setTextKeepingCursor(QString::fromStdString(values.improve));
}

void ReviewSection::refresh() {
    const AsyncValue<std::optional<DayLogData>> log = container_.read(dayLogProvider);
    const DayLogData* row = showDayLogState(log, loading_, error_, noRow_, editor_);
    // Without a row nothing further changes: row_, the edits and the project list stay as they
    // were.
    if (!row) return;
    // A copy, because log, which the row came from, ends with this call while the button handlers
    // need the row later.
    row_ = *row;
    edits_->follow(*row_);
    if (!projects_) {
        // Read once for the card's life, when the filing row is first built.
        if (auto error = attempt([&] { projects_ = ProjectStore(edits_->repositories()).listProjects(); }))
            printFailure(QStringLiteral("review.projects"), *error);
    }
    bool anyActive = false;
    if (projects_)
        for (const auto& p : *projects_) anyActive = anyActive || p.status == "active";
    toProject_->setVisible(anyActive);
}

// No text hides the row and leaves the labels as they are; the kind is stored in either case.
void ReviewSection::setNotice(std::optional<QString> text, NoticeKind kind) {
    notice_ = std::move(text);
    noticeKind_ = kind;
    noticeRow_->setVisible(notice_.has_value());
    if (!notice_) return;
    noticeLine_->setText(*notice_);
    // Success and information share a colour and are told apart by the icon alone.
    const TokenRole colour = kind == NoticeKind::failure ? &ThemeTokens::accentInk : &ThemeTokens::meta;
    noticeLine_->setColour(colour);
    noticeIcon_->setColour(colour);
    noticeIcon_->setText(kind == NoticeKind::success   ? QStringLiteral("✓")
                         : kind == NoticeKind::failure ? QStringLiteral("⚠")
                                                       : QStringLiteral("ⓘ"));
}

// The flag backs up the disabled buttons: both handlers test it, so neither action starts while
// the other is running.
void ReviewSection::setBusy(bool busy) {
    busy_ = busy;
    saveToDay_->setEnabled(!busy);
    toProject_->setEnabled(!busy);
}

void ReviewSection::saveToDay() {
    if (busy_ || !row_) return;
    setBusy(true);
    setNotice(std::nullopt);
    // The card may be destroyed while the action runs, so this pointer is tested before any member
    // is touched again.
    const QPointer<ReviewSection> self(this);
    const bool ok = GuardedAction(QStringLiteral("review.save_to_day"), [](const AppLocalizations&, const QString& e) {
                        return e;
                    }).run(noticeRow_, [&] {
        // saveNow returns its error as a value; throwing it turns it into a failure that the
        // guarded action can report.
        if (auto error = edits_->saveNow()) throw std::runtime_error(error->toStdString());
    });
    if (!self) return;
    setBusy(false);
    // Only success is written here, because a failure has already put its own message into the
    // notice.
    if (ok) setNotice(l10nOf(this).reviewSavedToDay(), NoticeKind::success);
}

// Works from the text in the editors, not from the saved row: good and learning become the
// progress, improve becomes the next step.
void ReviewSection::toProject() {
    if (busy_ || !row_ || !projects_) return;
    const AppLocalizations& l10n = l10nOf(this);
    QStringList parts;
    for (const QString& excerpt : {reviewExcerpt(good_.edit->toPlainText()), reviewExcerpt(learning_.edit->toPlainText())})
        if (!excerpt.isEmpty()) parts << excerpt;
    const QString progress = parts.join(l10n.reviewProgressSeparator());
    const QString nextStep = reviewExcerpt(improve_.edit->toPlainText());
    // One of the two is enough to file an increment; only when both are empty does it stop with a
    // hint.
    if (progress.isEmpty() && nextStep.isEmpty()) {
        setNotice(l10n.reviewAllEmpty(), NoticeKind::information);
        return;
    }
    // The pointers aim into projects_, which refresh fills only while it is empty, so they hold
    // through the picker for as long as the card does.
    std::vector<const ProjectRow*> active;
    for (const auto& p : *projects_)
        if (p.status == "active") active.push_back(&p);
    if (active.empty()) return;
    const ProjectRow* project = nullptr;
    const QPointer<ReviewSection> self(this);
    // With a single active project there is nothing to ask, so the picker is skipped.
    if (active.size() == 1) {
        project = active.front();
    } else {
        std::vector<ProjectChoice> choices;
        for (const ProjectRow* p : active)
            choices.push_back({QString::fromStdString(p->id), QString::fromStdString(p->name)});
        const std::optional<QString> chosen = container_.read(projectLauncherProvider)->pickProject(this, choices);
        // self is tested first: if the card went away during the picker, the pointers in active
        // are stale. A picker closed without a choice ends the action without a notice.
        if (!self || !chosen) return;
        // Matched by id, since two projects may bear the same name.
        for (const ProjectRow* p : active)
            if (QString::fromStdString(p->id) == *chosen) project = p;
        if (!project) return;
    }
    // Copies, so that the guarded action and the notice after it do not depend on projects_ or
    // row_.
    const std::string projectId = project->id;
    const QString name = QString::fromStdString(project->name);
    const std::string date = row_->date;
    setBusy(true);
    setNotice(std::nullopt);
    const bool ok = GuardedAction(QStringLiteral("review.to_project"), [](const AppLocalizations&, const QString& e) {
                        return e;
                    }).run(noticeRow_, [&] {
        ProjectStore(edits_->repositories())
            .appendIncrement(projectId, date, progress.toStdString(), nextStep.toStdString());
    });
    if (!self) return;
    setBusy(false);
    if (ok) setNotice(l10nOf(this).reviewFiledTo(name), NoticeKind::success);
}

// Runs at construction and on each language change, so a new fixed text of the card belongs here.
// Notices and the save error are not included; they take their language when they are set.
void ReviewSection::relabel() {
    const AppLocalizations& l10n = l10nOf(this);
    card_->setTexts(l10n.reviewTitle(), l10n.reviewSubtitle());
    noRow_->setText(l10n.reviewNoDayLog());
    learning_.label->setText(l10n.reviewLearningLabel());
    learning_.edit->setAccessibleName(l10n.reviewLearningLabel());
    learning_.edit->setPlaceholderText(l10n.reviewLearningHint());
    good_.label->setText(l10n.reviewGoodLabel());
    good_.edit->setAccessibleName(l10n.reviewGoodLabel());
    good_.edit->setPlaceholderText(l10n.reviewGoodHint());
    improve_.label->setText(l10n.reviewImproveLabel());
    improve_.edit->setAccessibleName(l10n.reviewImproveLabel());
    improve_.edit->setPlaceholderText(l10n.reviewImproveHint());
    saveToDay_->setText(l10n.reviewSaveToDay());
    saveCaption_->setText(l10n.reviewSaveToDayCaption());
    toProject_->setText(l10n.reviewFileToProject());
}

void ReviewSection::hideEvent(QHideEvent* event) {
    edits_->flush();
    QWidget::hideEvent(event);
}

void ReviewSection::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange) relabel();
    QWidget::changeEvent(event);
}

} // namespace zp
