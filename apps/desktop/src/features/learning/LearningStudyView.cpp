/*
 * Shows one section of one learning material and lets the user step through the sections or mark
 * one learned. Changes in the page state, the plans, the materials, the section progress, the
 * theme or the language all lead to rebuild(), which picks what to show through
 * chooseLearningStudy() and learningCurrentSection() and lays the parts out again. The buttons
 * edit no widgets themselves: they call the controller or the repository, and the view picks up
 * changes through its listeners. Two objects can outlive a rebuild: the handout body, and the
 * session gate while plan and section stay the same.
 */
#include "apps/desktop/src/features/learning/LearningStudyView.h"

#include "apps/desktop/src/foundation/GuardedAction.h"
#include "apps/desktop/src/foundation/l10n/L10nScope.h"
#include "apps/desktop/src/features/learning/LearningLabels.h"
#include "apps/desktop/src/features/learning/LearningSessionTicker.h"
#include "apps/desktop/src/state/AppProviders.h"
#include "apps/desktop/src/state/LearningProviders.h"
#include "apps/desktop/src/foundation/theme/AppTheme.h"
#include "apps/desktop/src/foundation/theme/LiveRestyle.h"
#include "apps/desktop/src/foundation/controls/ShellStyle.h"
#include "apps/desktop/src/foundation/theme/ThemeTokens.h"
#include "apps/desktop/src/foundation/dialogs/LearningLauncher.h"
#include "apps/desktop/src/features/learning/LearningStudyBody.h"
#include "apps/desktop/src/features/learning/LearningTextButton.h"

#include <QEnterEvent>
#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QToolButton>
#include <QVBoxLayout>

namespace zp {

namespace {

QLabel* text(const QString& key, const QString& value, const QColor& color, double size, QWidget* parent,
             QFont::Weight weight = QFont::Normal) {
    return learningLabel(key, value, color, shellFont(parent, ShellFace::ui, size, weight), parent);
}

// Auto-fill is needed because a plain child QWidget does not paint its palette's Window colour by
// itself.
QWidget* filled(const QString& key, const QColor& color, QWidget* parent) {
    auto* w = new QWidget(parent);
    w->setObjectName(key);
    w->setAutoFillBackground(true);
    QPalette p = w->palette();
    p.setColor(QPalette::Window, color);
    w->setPalette(p);
    return w;
}

// The header's hover region: the contents button shows only while the pointer is inside.
class StudyProgressHeader : public QWidget {
public:
    // Lays out the title, the progress text and the contents button in one row, with the segmented
    // bar below. The colours and texts are fixed here; rebuild() makes a new header when the theme
    // or language changes.
    StudyProgressHeader(const QString& title, const std::vector<LearningSectionProgress>& sections, int done,
                        std::function<void()> openContents, QWidget* parent)
        : QWidget(parent) {
        const AppLocalizations& l = L10nScope::of(parent);
        const ThemeTokens& t = ThemeTokens::of(parent);
        setObjectName(QStringLiteral("learning-study-progress-hover"));
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(8);
        auto* row = new QHBoxLayout;
        row->setSpacing(0);
        row->addWidget(text(QStringLiteral("learning-study-material-title"), title, t.ink, 14, this, QFont::DemiBold),
                       1);
        row->addWidget(text(QStringLiteral("learning-study-progress-text"),
                            l.learningMaterialProgress(done, int(sections.size())), t.meta, 12, this));
        row->addSpacing(22);
        // The fixed 32 px slot holds the button's place, so showing or hiding the button never
        // shifts the row.
        auto* slot = new QWidget(this);
        slot->setFixedSize(32, 32);
        toc_ = new QToolButton(slot);
        toc_->setObjectName(QStringLiteral("learning-study-toc-button"));
        toc_->setText(QStringLiteral("☰"));
        toc_->setToolTip(l.learningContents());
        toc_->setAutoRaise(true);
        toc_->setFixedSize(32, 32);
        toc_->setCursor(Qt::PointingHandCursor);
        toc_->hide();
        connect(toc_, &QToolButton::clicked, this, std::move(openContents));
        row->addWidget(slot);
        column->addLayout(row);
        auto* bar = new QWidget(this);
        bar->setObjectName(QStringLiteral("learning-study-progress-bar"));
        bar->setFixedHeight(6);
        auto* segments = new QHBoxLayout(bar);
        segments->setContentsMargins(0, 0, 0, 0);
        segments->setSpacing(2);
        // Each segment has stretch 1, so the sections get equal widths whatever their minutes.
        // With four sections and two done, two segments are in ink and two in the line colour.
        for (const LearningSectionProgress& s : sections)
            segments->addWidget(filled(QStringLiteral("learning-study-progress-segment-") +
                                           QString::fromStdString(s.sectionId),
                                       s.done ? t.ink : t.line, bar),
                                1);
        column->addWidget(bar);
    }

protected:
    // Qt sends no leave event to a parent when the pointer moves onto its child, so the button
    // stays visible while the pointer is over it.
    void enterEvent(QEnterEvent* event) override {
        toc_->show();
        QWidget::enterEvent(event);
    }
    void leaveEvent(QEvent* event) override {
        toc_->hide();
        QWidget::leaveEvent(event);
    }

private:
    QToolButton* toc_ = nullptr;
};

QWidget* sectionCard(const LearningSectionProgress& section, int index, QWidget* parent) {
    const AppLocalizations& l = L10nScope::of(parent);
    const ThemeTokens& t = ThemeTokens::of(parent);
    auto* card = new QFrame(parent);
    card->setObjectName(QStringLiteral("learning-study-section"));
    // The border is scoped by object name because QLabel is a QFrame too; a bare rule would also
    // frame the labels inside. HexArgb keeps the alpha of the line colour.
    card->setStyleSheet(QStringLiteral("#learning-study-section { border: 1px solid %1; border-radius: 4px; }")
                            .arg(t.line.name(QColor::HexArgb)));
    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(12, 12, 12, 12);
    column->setSpacing(0);
    column->addWidget(text(QStringLiteral("learning-study-section-index"), l.learningSectionIndex(index + 1), t.meta,
                           11.5, card));
    column->addSpacing(4);
    column->addWidget(text(QStringLiteral("learning-study-section-title"), QString::fromStdString(section.title), t.ink,
                           16, card, QFont::DemiBold));
    column->addSpacing(2);
    column->addWidget(text(QStringLiteral("learning-study-section-minutes"),
                           l.learningSectionMinutes(int(section.minutes)), t.meta, 12, card));
    return card;
}

} // namespace

// Settles the plan first, because a plan brings its own material: once one is found,
// stateMaterialId is not consulted. With plans p1 and p2 and a state plan p9, the result is p1
// with p1's material.
LearningStudyChoice chooseLearningStudy(const std::optional<std::string>& statePlanId,
                                        const std::optional<std::string>& stateMaterialId,
                                        const std::vector<LearningPlanData>& plans,
                                        const std::vector<LearningMaterialData>& materials) {
    LearningStudyChoice out;
    // The loop does not stop at a match, so the last of several plans with the same id would win.
    if (statePlanId)
        for (const LearningPlanData& p : plans)
            if (p.id == *statePlanId) out.plan = p;
    if (!out.plan && !plans.empty()) out.plan = plans.front();
    if (out.plan) out.materialId = out.plan->materialId;
    else if (stateMaterialId) out.materialId = *stateMaterialId;
    else if (!materials.empty()) out.materialId = materials.front().id;
    // Without a plan the key still carries the requested plan id, or is empty when none was
    // requested. Progress and the session gate are keyed by it either way.
    out.planKey = out.plan ? out.plan->id : statePlanId.value_or(std::string());
    return out;
}

// An opened section is returned even when it is done, so finished sections can be revisited. With
// nothing opened, done flags yes, yes, no give index 2; three done sections also give 2, the last
// one. An opened id that is not in the list falls back the same way.
int learningCurrentSection(const std::vector<LearningSectionProgress>& sections,
                           const std::optional<std::string>& openedSectionId) {
    if (sections.empty()) return -1;
    if (openedSectionId)
        for (std::size_t i = 0; i < sections.size(); ++i)
            if (sections[i].sectionId == *openedSectionId) return int(i);
    for (std::size_t i = 0; i < sections.size(); ++i)
        if (!sections[i].done) return int(i);
    return int(sections.size()) - 1;
}

LearningStudyView::LearningStudyView(ProviderContainer& container, QWidget* parent)
    : QWidget(parent), container_(container) {
    setObjectName(QStringLiteral("learning-study-view"));
    column_ = new QVBoxLayout(this);
    column_->setContentsMargins(0, 0, 0, 0);
    column_->setSpacing(0);
    // The parts live in their own box, so clearParts() can empty that layout without touching the
    // stretch that keeps the content at the top.
    auto* partsBox = new QWidget(this);
    parts_ = new QVBoxLayout(partsBox);
    parts_->setContentsMargins(0, 0, 0, 0);
    parts_->setSpacing(0);
    column_->addWidget(partsBox);
    column_->addStretch(1);
    connect(container_.read(learningPageControllerProvider).get(), &LearningPageController::stateChanged, this,
            [this] { rebuild(); });
    container_.listen(learningActivePlansProvider, this, [this] { rebuild(); });
    container_.listen(learningMaterialsProvider(LearningCategoryKey{}), this, [this] { rebuild(); });
    // The first content is built here at once, without waiting for a listener to fire.
    rebuild();
    // The handout body is kept across rebuilds and follows the theme itself.
    onThemeOrLanguageChange(this, [this] { rebuild(); });
}

// Keeps exactly one progress subscription, for the material and plan on show. rebuild() calls this
// each time, so the early return avoids dropping and remaking the same subscription.
void LearningStudyView::followProgress(const std::string& materialId, const std::string& planKey) {
    const auto key = std::make_pair(materialId, planKey);
    if (followed_ == key) return;
    disconnect(progressConnection_);
    followed_ = key;
    progressConnection_ = container_.listen(learningSectionProgressProvider({materialId, planKey}), this,
                                            [this] { rebuild(); });
}

// Keeps the session gate in step with the section on show; no fields means no session. A rebuild
// caused by a theme switch or new progress keeps the running gate and only refreshes its fields,
// while moving from one section to another replaces it.
void LearningStudyView::setGate(const std::optional<LearningSessionFields>& fields) {
    if (gate_ && fields && gate_->fields().planKey == fields->planKey &&
        gate_->fields().sectionId == fields->sectionId) {
        gate_->setFields(*fields);
        return;
    }
    // Deleting the old gate runs its final check.
    delete gate_.data();
    // With no fields gate_ is left null, since the QPointer cleared itself when the gate was
    // deleted.
    if (fields) gate_ = new LearningSessionTicker(container_, *fields, this);
}

// Deletion of the widgets is deferred because a click on one of them may lead back here while its
// handler, with the values it captured, is still running.
void LearningStudyView::clearParts() {
    while (QLayoutItem* item = parts_->takeAt(0)) {
        if (QWidget* w = item->widget()) {
            // Hidden right away, since deleteLater() leaves the widget in place until control
            // returns to the event loop. This hides the handout body too, so rebuild() has to show
            // it again.
            w->hide();
            // The handout body stays, so an unchanged section is not loaded again.
            if (w != body_) w->deleteLater();
        }
        // takeAt() hands the layout item to the caller. Deleting it frees the item or spacer but
        // not the widget it pointed to.
        delete item;
    }
}

// Clears the parts and lays them out again from the current provider values. Each early return
// first ends the session through setGate(), so no gate keeps running for a section that is no
// longer shown.
void LearningStudyView::rebuild() {
    const AppLocalizations& l = L10nScope::of(this);
    const ThemeTokens& t = ThemeTokens::of(this);
    QWidget* box = parts_->parentWidget();
    clearParts();
    const LearningPageState state = container_.read(learningPageControllerProvider)->state();
    const auto plansValue = container_.read(learningActivePlansProvider);
    // A value without data counts as an empty list, so the choice below can change once the data
    // arrives and a listener calls rebuild() again.
    const std::vector<LearningPlanData> plans = plansValue.hasData() ? plansValue.value() : std::vector<LearningPlanData>{};
    const auto materialsValue = container_.read(learningMaterialsProvider(LearningCategoryKey{}));
    const std::vector<LearningMaterialData> materials =
        materialsValue.hasData() ? materialsValue.value() : std::vector<LearningMaterialData>{};
    const LearningStudyChoice choice = chooseLearningStudy(state.planId, state.materialId, plans, materials);
    auto noPlan = [&] {
        return text(QStringLiteral("learning-study-no-plan"), l.learningNoActivePlan(), t.meta, 13, box);
    };
    if (choice.materialId.empty()) {
        setGate(std::nullopt);
        parts_->addWidget(noPlan());
        return;
    }
    // Must come before the early return below: when the progress has no data yet, this
    // subscription is what triggers the next rebuild.
    followProgress(choice.materialId, choice.planKey);
    const auto progressValue = container_.read(learningSectionProgressProvider({choice.materialId, choice.planKey}));
    // Nothing is shown here, neither a message nor the old handout, until progress has data.
    if (!progressValue.hasData()) {
        setGate(std::nullopt);
        return;
    }
    const std::vector<LearningSectionProgress> sections = progressValue.value();
    if (sections.empty()) {
        setGate(std::nullopt);
        parts_->addWidget(text(QStringLiteral("learning-study-empty"), l.learningNoSections(), t.meta, 13, box));
        if (!choice.plan) {
            parts_->addSpacing(12);
            parts_->addWidget(noPlan());
        }
        return;
    }
    // The list is not empty at this point, so the index is never -1 and can be used directly.
    const int index = learningCurrentSection(sections, state.sectionId);
    const LearningSectionProgress current = sections[std::size_t(index)];
    int done = 0;
    for (const auto& s : sections) done += s.done ? 1 : 0;
    std::optional<LearningMaterialData> material;
    for (const auto& m : materials)
        if (m.id == choice.materialId) material = m;
    // A plan can name a material that is not in the list, for instance before the materials have
    // data. The title is then empty until a later rebuild finds the material.
    const std::string title = material ? material->title : std::string();

    // For an unchanged plan and section this only passes on the new fields, so a title that
    // arrives late does not restart the session.
    setGate(LearningSessionFields{choice.planKey, choice.materialId, current.sectionId, title, current.minutes});

    // The handler keeps its own copy of the sections, because the local vector is gone by the time
    // the button is clicked.
    parts_->addWidget(new StudyProgressHeader(QString::fromStdString(title), sections, done,
                                              [this, sections] { openContents(sections); }, box));
    if (!choice.plan) {
        parts_->addSpacing(12);
        parts_->addWidget(noPlan());
    }
    parts_->addSpacing(12);
    parts_->addWidget(sectionCard(current, index, box));
    parts_->addSpacing(12);
    const QString sectionId = QString::fromStdString(current.sectionId);
    const QString sectionTitle = QString::fromStdString(current.title);
    // Created once and then only given new fields. clearParts() takes it out of the layout but
    // leaves it a child of the box, so it can be added again.
    if (!body_) body_ = new LearningStudyBody(container_, material, sectionId, sectionTitle, box);
    else body_->setFields(material, sectionId, sectionTitle);
    parts_->addWidget(body_);
    // Undoes the hide() in clearParts(), which a reused body has been through.
    body_->setVisible(true);
    if (choice.plan) {
        parts_->addSpacing(12);
        if (current.done) {
            parts_->addWidget(text(QStringLiteral("learning-study-current-learned"), l.learningSectionLearned(), t.ink2,
                                   12, box));
        } else {
            auto* mark = new LearningTextButton(l.learningMarkSectionLearned(), box);
            mark->setObjectName(QStringLiteral("learning-study-mark-done"));
            mark->setActive(true);
            // Copied out of the local choice so that the click handler does not refer to variables
            // of a finished rebuild.
            const LearningPlanData plan = *choice.plan;
            const std::string materialId = choice.materialId;
            connect(mark, &LearningTextButton::clicked, this,
                    [this, plan, current, materialId, title] { markLearned(plan, current, materialId, title); });
            auto* row = new QHBoxLayout;
            row->setContentsMargins(0, 0, 0, 0);
            // The holder and its trailing stretch keep the button at its own width on the left.
            auto* holder = new QWidget(box);
            holder->setLayout(row);
            row->addWidget(mark);
            row->addStretch(1);
            parts_->addWidget(holder);
        }
    }
    parts_->addSpacing(12);
    auto* nav = new QWidget(box);
    auto* navRow = new QHBoxLayout(nav);
    navRow->setContentsMargins(0, 0, 0, 0);
    navRow->setSpacing(22);
    auto* prev = new LearningTextButton(l.learningPrevSection(), nav);
    prev->setObjectName(QStringLiteral("learning-study-prev"));
    // Each button is enabled and connected under the same bounds. With three sections and index 0,
    // previous is disabled and unconnected, and next opens index 1.
    prev->setEnabled(index >= 1);
    auto* next = new LearningTextButton(l.learningNextSection(), nav);
    next->setObjectName(QStringLiteral("learning-study-next"));
    next->setEnabled(index < int(sections.size()) - 1);
    auto controller = container_.read(learningPageControllerProvider);
    if (index >= 1) {
        // The neighbour's id is fixed now, not its position, so the click opens that very section.
        const std::string id = sections[std::size_t(index - 1)].sectionId;
        connect(prev, &LearningTextButton::clicked, this, [controller, id] { controller->openSection(id); });
    }
    if (index < int(sections.size()) - 1) {
        const std::string id = sections[std::size_t(index + 1)].sectionId;
        connect(next, &LearningTextButton::clicked, this, [controller, id] { controller->openSection(id); });
    }
    navRow->addWidget(prev);
    navRow->addWidget(next);
    navRow->addStretch(1);
    parts_->addWidget(nav);
}

// Writes the study record for the section, then marks it done in the plan. Both steps run inside
// the guarded action, which is given the text to use for a failure.
void LearningStudyView::markLearned(const LearningPlanData& plan, const LearningSectionProgress& section,
                                    const std::string& materialId, const std::string& title) {
    GuardedAction action(QStringLiteral("learning.mark_learned"),
                         [](const AppLocalizations& l, const QString&) { return l.learningOperationFailed(); });
    action.run(this, [&] {
        const LearningStudyInstant now = container_.read(learningStudyClockProvider)();
        // The start is looked up and stored before the section is marked done, so nothing set off
        // by the marking can alter the times written. When the timer has no start for this
        // section, the moment of the press is used.
        const auto start = container_.read(learningStudyTimerProvider)->startOf(plan.id, materialId, section.sectionId);
        container_.read(learningBackfillWriterProvider)
            ->writeInBackground(now.local, materialId, section.sectionId, section.minutes,
                                start ? start->local : now.local, title);
        // Today at the moment of the press, not when the view was built.
        container_.read(learningRepositoryProvider)
            ->markSectionDone(plan.id, section.sectionId, container_.read(todayProvider));
    });
}

// Lets the user pick a section from a list and opens it. Entries are numbered from 1 and carry the
// section id, which is what comes back as the pick.
void LearningStudyView::openContents(const std::vector<LearningSectionProgress>& sections) {
    const AppLocalizations& l = L10nScope::of(this);
    std::vector<LearningContentsEntry> entries;
    for (std::size_t i = 0; i < sections.size(); ++i)
        entries.push_back({QString::fromStdString(sections[i].sectionId),
                           l.learningContentsEntry(int(i) + 1, QString::fromStdString(sections[i].title)),
                           sections[i].done});
    // The launcher may run a dialog with its own event loop, during which this view can be
    // destroyed.
    QPointer<LearningStudyView> self(this);
    std::optional<QString> picked;
    runLogged(QStringLiteral("learning.contents"),
              [&] { picked = container_.read(learningLauncherProvider)->learningContents(this, entries); });
    // This test has to come before any member is used, as container_ belongs to the view. An empty
    // pick changes nothing.
    if (!self || !picked) return;
    container_.read(learningPageControllerProvider)->openSection(picked->toStdString());
}

} // namespace zp
