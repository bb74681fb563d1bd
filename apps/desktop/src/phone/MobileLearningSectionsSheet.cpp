/*
 * Lists the sections of one material within one plan, with their minutes and whether they are
 * done, and offers the actions on the material and its sections. Changes in the listed materials
 * or in the progress, and a change of language, lead to rebuild(), which draws the content anew
 * from the providers and from busy_, result_ and error_. The favorite and download actions set
 * busy_, redraw, do their work and end in finish(), which frees the buttons again. Reader, study
 * and backfill first read the material from the repository, so they do not depend on what was last
 * drawn.
 */
#include "apps/desktop/src/phone/MobileLearningSectionsSheet.h"

#include "apps/desktop/src/foundation/GuardedAction.h"
#include "apps/desktop/src/foundation/l10n/L10nScope.h"
#include "apps/desktop/src/phone/MobileLearningMaterialSheet.h"
#include "apps/desktop/src/phone/MobileLearningReaderPage.h"
#include "apps/desktop/src/phone/MobileLearningSessionSheet.h"
#include "apps/desktop/src/phone/MobileUi.h"
#include "apps/desktop/src/phone/state/MobileLearningDownloadProviders.h"
#include "apps/desktop/src/state/LearningProviders.h"
#include "apps/desktop/src/foundation/theme/AppTheme.h"
#include "apps/desktop/src/foundation/theme/ThemeTokens.h"
#include "apps/desktop/src/foundation/controls/FlowLayout.h"
#include "core_data/repositories/LearningRepository.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace zp {

namespace {

// Goes by the recorded path without looking at the disk, whereas the reader page also asks whether
// the file exists. A path of blanks counts as none. When this is true, downloadedPath has a value
// and may be dereferenced.
bool hasDownload(const LearningMaterialData& m) {
    return !QString::fromStdString(m.downloadedPath.value_or("")).trimmed().isEmpty();
}

// A section row: a tap opens the reader.
class SectionRow : public QWidget {
public:
    // tapped is called without a test for emptiness, so it has to be a real function.
    SectionRow(std::function<void()> tapped, QWidget* parent) : QWidget(parent), tapped_(std::move(tapped)) {
        setCursor(Qt::PointingHandCursor);
    }

protected:
    void mouseReleaseEvent(QMouseEvent* event) override {
        // The tap counts on release and only inside the row: pressing and then sliding off before
        // letting go opens nothing. An enabled play button in the row takes its own clicks, so
        // starting a study does not open the reader too.
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) tapped_();
    }

private:
    std::function<void()> tapped_;
};

} // namespace

// Keeps the making of the two sheets behind functions that are read from the container at the
// moment of use. The callers in this sheet test openSession before calling it, so an unset
// function means that nothing opens.
const Provider<MobileLearningSheetOpeners> mobileLearningSheetOpenersProvider{
    "mobileLearningSheetOpenersProvider", [](Ref&) {
        MobileLearningSheetOpeners openers;
        openers.openMaterial = [](ProviderContainer& c, QWidget* context, std::function<void(const QString&)> saved) {
            auto* sheet = new MobileLearningMaterialSheet(c, context);
            // The context is the receiver, so the connection ends with that widget and the
            // callback is not run after it is gone.
            QObject::connect(sheet, &MobileLearningMaterialSheet::saved, context,
                             [saved = std::move(saved)](const QString& title) { saved(title); });
            openMobileSheet(c, context, sheet);
        };
        // The flag chooses the mode, and with it which arguments matter: openStudy() passes one
        // section and an empty list, openBackfill() passes no section and the whole list.
        openers.openSession = [](ProviderContainer& c, QWidget* context, bool study, const LearningMaterialData& m,
                                 const std::string& planId, std::optional<LearningSectionData> section,
                                 std::vector<LearningSectionData> sections) {
            // On the screen under the sections sheet, so a running study outlives closing it.
            QWidget* host = mobile_ui::screenOf(context);
            openMobileSheet(c, host,
                            new MobileLearningSessionSheet(
                                c, study ? MobileLearningSessionMode::study : MobileLearningSessionMode::backfill, m.id,
                                m.title, planId, std::move(section), std::move(sections), host));
        };
        return openers;
    }};

// The base class is built first and gets title while it still holds its text; only afterwards is
// it moved into title_. The two ids are needed below as members, since the parameters are empty by
// then.
MobileLearningSectionsSheet::MobileLearningSectionsSheet(ProviderContainer& container, std::string planId,
                                                         std::string materialId, QString title, QWidget* parent)
    : MobileSheet(QStringLiteral("mobile-learning-sections-sheet"), title, parent), container_(container),
      planId_(std::move(planId)), materialId_(std::move(materialId)), title_(std::move(title)) {
    titleLabel()->setObjectName(QStringLiteral("mobile-learning-sections-title"));
    // Caps the title at two lines plus 4 to spare: with a line spacing of 20 that is 44. A longer
    // title cannot push the list down any further.
    titleLabel()->setMaximumHeight(titleLabel()->fontMetrics().lineSpacing() * 2 + 4);
    auto* caption = mobile_ui::label({}, 12, ThemeTokens::of(parent).meta, this);
    // The caption and the close button stand outside the part that rebuild() replaces, so they
    // have to follow the language on their own.
    mobile_ui::followLanguage(caption, [](const AppLocalizations& l) { return l.mobileLearningSectionsTitle(); });
    body()->addWidget(caption);
    bodyLayout_ = new QVBoxLayout;
    body()->addLayout(bodyLayout_);
    // In the foot, so it stays in view however long the list of sections is.
    auto* close = mobile_ui::button({}, QStringLiteral("mobile-learning-close"), this);
    mobile_ui::followLanguage(close, [](const AppLocalizations& l) { return l.mobileLearningClose(); });
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    foot()->addWidget(close);
    // Favorite and download state come from the materials list, the done marks from the progress
    // of this material in this plan. Both are listened to, because a change in one need not show
    // in the other.
    container_.listen(learningMaterialsProvider(LearningCategoryKey{}), this, [this] { rebuild(); });
    container_.listen(learningSectionProgressProvider(LearningProgressKey{materialId_, planId_}), this,
                      [this] { rebuild(); });
    rebuild();
}

void MobileLearningSectionsSheet::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange) rebuild();
    MobileSheet::changeEvent(event);
}

// The row as the materials provider has it, used for drawing and for the two toggles. None is
// returned both when the list has no value yet and when the material is not in it; the toggles
// then do nothing.
std::optional<LearningMaterialData> MobileLearningSectionsSheet::listedMaterial() {
    const auto listed = container_.read(learningMaterialsProvider(LearningCategoryKey{})).valueOrPrevious();
    if (!listed) return std::nullopt;
    for (const auto& m : *listed)
        if (m.id == materialId_) return m;
    return std::nullopt;
}

// Reads the row from the repository and not from the listed materials. Callers take an empty
// result as a reason to open nothing.
std::optional<LearningMaterialData> MobileLearningSectionsSheet::material() {
    std::optional<LearningMaterialData> row;
    runLogged(QStringLiteral("mobile-learning-material"),
              [&] { row = container_.read(learningRepositoryProvider)->findMaterial(materialId_); });
    return row;
}

std::vector<LearningSectionData> MobileLearningSectionsSheet::sections() {
    std::vector<LearningSectionData> rows;
    runLogged(QStringLiteral("mobile-learning-sections"), [&] {
        // Uses the watch for a single read: rows is filled by a callback that comes while
        // watchSections() is running, and the handle goes at the end of this lambda. It must not
        // be kept longer, since the callback writes to a local variable by reference.
        auto handle = container_.read(learningRepositoryProvider)->watchSections(materialId_, [&rows](const auto& r) {
            rows = r;
        });
    });
    return rows;
}

void MobileLearningSectionsSheet::rebuild() {
    const AppLocalizations& l = L10nScope::of(this);
    const ThemeTokens& t = ThemeTokens::of(this);
    auto* content = mobile_ui::replaceBody(content_, bodyLayout_, this);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    const std::optional<LearningMaterialData> m = listedMaterial();

    auto* buttons = new QWidget(content);
    auto* flow = new FlowLayout(buttons, 8, 8);
    // Without a listed row both flags are false, so the buttons offer to favorite and to download.
    const bool favorite = m && m->favorite == 1;
    auto* fav = mobile_ui::button(favorite ? l.mobileLearningUnfavoriteAction() : l.mobileLearningFavoriteAction(),
                                  QStringLiteral("mobile-learning-favorite"), buttons);
    connect(fav, &QPushButton::clicked, this, [this] { toggleFavorite(); });
    const bool downloaded = m && hasDownload(*m);
    auto* download = mobile_ui::button(
        downloaded ? l.mobileLearningDeleteDownloadAction() : l.mobileLearningDownloadAction(),
        downloaded ? QStringLiteral("mobile-learning-delete-download") : QStringLiteral("mobile-learning-download"),
        buttons);
    // One handler serves both forms of the button; toggleDownload() decides from the row listed at
    // the time of the tap, not from the words shown here.
    connect(download, &QPushButton::clicked, this, [this] { toggleDownload(); });
    auto* backfill =
        mobile_ui::button(l.mobileLearningBackfillAction(), QStringLiteral("mobile-learning-backfill"), buttons);
    connect(backfill, &QPushButton::clicked, this, [this] { openBackfill(); });
    for (auto* b : {fav, download, backfill}) {
        b->setEnabled(!busy_);
        flow->addWidget(b);
    }
    column->addWidget(buttons);
    // Redrawn from the members, so the messages outlast a rebuild. A new action clears error_ but
    // not result_, which stays until the next success replaces it.
    if (result_)
        column->addWidget(mobile_ui::label(*result_, 12, t.ink2, content, QStringLiteral("mobile-learning-sheet-result")));
    if (error_)
        column->addWidget(mobile_ui::label(*error_, 12, t.accentInk, content, QStringLiteral("mobile-learning-sheet-error")));

    const auto progress = container_.read(learningSectionProgressProvider(LearningProgressKey{materialId_, planId_}));
    // The order matters: an error is shown even if older rows are at hand, and the test for a
    // value has to come before the one for an empty list, which dereferences it.
    if (progress.hasError()) {
        column->addWidget(mobile_ui::label(l.mobileLoadFailed(progress.errorText()), 12, t.accentInk, content,
                                           QStringLiteral("mobile-learning-sections-error")));
    } else if (!progress.valueOrPrevious()) {
        column->addWidget(mobile_ui::label(l.mobileLoading(), 12, t.meta, content));
    } else if (progress.valueOrPrevious()->empty()) {
        column->addWidget(mobile_ui::label(l.mobileLearningNoSections(), 13, t.meta, content,
                                           QStringLiteral("mobile-learning-no-sections")));
    } else {
        const auto rows = *progress.valueOrPrevious();
        for (const auto& s : rows) {
            const QString id = QString::fromStdString(s.sectionId);
            // The title is captured by value, as the rows are a local copy that is gone when
            // rebuild() returns. The reader finds its section by title, the play button below by
            // id.
            auto* row = new SectionRow([this, title = s.title] { openReader(title); }, content);
            row->setObjectName(QStringLiteral("mobile-learning-section-") + id);
            auto* line = new QHBoxLayout(row);
            line->setContentsMargins(0, 4, 0, 4);
            line->setSpacing(10);
            line->addWidget(mobile_ui::statusMark(s.done, row), 0, Qt::AlignTop);
            auto* text = new QVBoxLayout;
            text->setSpacing(2);
            auto* name = mobile_ui::label(QString::fromStdString(s.title), 14, t.ink, row);
            // Two lines at most, with 2 to spare, so long section names keep the rows at a similar
            // height.
            name->setMaximumHeight(name->fontMetrics().lineSpacing() * 2 + 2);
            text->addWidget(name);
            text->addWidget(mobile_ui::label(l.mobileLearningMinutesValue(static_cast<int>(s.minutes)) +
                                                 QStringLiteral(" · ") +
                                                 (s.done ? l.mobileLearningSectionDone() : l.mobileLearningSectionTodo()),
                                             11, t.meta, row));
            line->addLayout(text, 1);
            auto* play = new QToolButton(row);
            play->setObjectName(QStringLiteral("mobile-learning-start-") + id);
            play->setToolTip(l.mobileLearningStartAction());
            play->setAccessibleName(l.mobileLearningStartAction());
            play->setArrowType(Qt::RightArrow);
            play->setAutoRaise(true);
            play->setFixedSize(36, 36);
            mobile_ui::setTextColor(play, t.ink2);
            // A running action blocks the start of a study; tapping the row for the reader still
            // works.
            play->setEnabled(!busy_);
            connect(play, &QToolButton::clicked, this, [this, sectionId = s.sectionId] { openStudy(sectionId); });
            line->addWidget(play, 0, Qt::AlignVCenter);
            column->addWidget(row);
        }
    }
}

// The common end of both toggles. busy_ is cleared before the redraw, or the new buttons would be
// made disabled. An empty argument leaves the member as it was, so a failure does not wipe the
// last result.
void MobileLearningSectionsSheet::finish(const std::optional<QString>& result, const std::optional<QString>& error) {
    busy_ = false;
    if (result) result_ = result;
    if (error) error_ = error;
    rebuild();
}

void MobileLearningSectionsSheet::toggleFavorite() {
    const auto m = listedMaterial();
    if (busy_ || !m) return;
    busy_ = true;
    error_.reset();
    rebuild();
    std::optional<QString> result;
    const auto error = mobile_ui::guardedStep(
        this, QStringLiteral("mobile-learning-favorite"),
        [&] {
            // The new state is the opposite of the listed one: 1 asks for false, anything else for
            // true. result is assigned only after the call has returned, so when it throws
            // finish() gets the error alone.
            result = QString::fromStdString(
                container_.read(learningRepositoryProvider)->setFavorite(m->id, m->favorite != 1).title);
        },
        [](const AppLocalizations& l, const QString& e) { return l.mobileTodoToggleFailed(e); });
    finish(result, error);
}

void MobileLearningSectionsSheet::toggleDownload() {
    const auto m = listedMaterial();
    if (busy_ || !m) return;
    busy_ = true;
    error_.reset();
    rebuild();
    const auto downloadFailed = [](const AppLocalizations& l, const QString& e) { return l.mobileLearningDownloadFailed(e); };
    std::shared_ptr<MobileLearningDownloadService> service;
    // Fetched before the choice between deleting and downloading, as both need the service. busy_
    // is set by now, so this early way out also has to pass through finish().
    if (auto error = mobile_ui::guardedStep(
            this, QStringLiteral("mobile-learning-download"),
            [&] { service = container_.read(mobileLearningDownloadServiceProvider).value(); }, downloadFailed)) {
        finish(std::nullopt, error);
        return;
    }
    // Deleting is done when the call returns and finishes right here; downloading finishes later,
    // in one of the two handlers below.
    if (hasDownload(*m)) {
        const auto error = mobile_ui::guardedStep(
            this, QStringLiteral("mobile-learning-delete-download"),
            [&] { service->removeDownload(QString::fromStdString(*m->downloadedPath), m->id); },
            [](const AppLocalizations& l, const QString& e) { return l.mobileEntryDeleteFailed(e); });
        finish(error ? std::nullopt : std::optional<QString>(QString::fromStdString(m->title)), error);
        return;
    }
    // The sheet may be closed while the download runs, so the handlers check this pointer before
    // they touch it.
    QPointer<MobileLearningSectionsSheet> self(this);
    service->download(*m)
        .then(this,
              [self](const LearningMaterialData& row) {
                  if (!self) return;
                  const QString path = QString::fromStdString(row.downloadedPath.value_or(""));
                  // Shows where the file went; a row without a path falls back to the title, so
                  // the success still leaves a line.
                  self->finish(path.isEmpty() ? QString::fromStdString(row.title) : path, std::nullopt);
              })
        .onFailed(this, [self, downloadFailed] {
            // Taken inside the handler, where the exception is still current, and thrown again in
            // guardedStep() so that it becomes a message like that of the other failures.
            const std::exception_ptr failure = std::current_exception();
            if (!self) return;
            self->finish(std::nullopt, mobile_ui::guardedStep(self, QStringLiteral("mobile-learning-download"),
                                                              [failure] { std::rethrow_exception(failure); },
                                                              downloadFailed));
        });
}

void MobileLearningSectionsSheet::openReader(const std::string& sectionTitle) {
    // The material may have been removed since the list was drawn. The row itself is not passed
    // on: the reader gets the id and reads for itself.
    if (!material()) return;
    openMobileSheet(container_, this,
                    new MobileLearningReaderPage(container_, materialId_, QString::fromStdString(sectionTitle),
                                                 mobile_ui::screenOf(this)));
}

void MobileLearningSectionsSheet::openStudy(const std::string& sectionId) {
    const auto m = material();
    if (!m) return;
    // The sections are read again, so the study starts with the current row of this id. If the id
    // is no longer among them, the loop ends and nothing opens.
    for (const auto& s : sections()) {
        if (s.id != sectionId) continue;
        const auto openers = container_.read(mobileLearningSheetOpenersProvider);
        if (openers.openSession) openers.openSession(container_, this, true, *m, planId_, s, {});
        return;
    }
}

void MobileLearningSectionsSheet::openBackfill() {
    const auto m = material();
    if (!m) return;
    const auto list = sections();
    const auto openers = container_.read(mobileLearningSheetOpenersProvider);
    // Passes the list even when it is empty and names no section, so none is chosen beforehand.
    if (openers.openSession) openers.openSession(container_, this, false, *m, planId_, std::nullopt, list);
}

} // namespace zp
