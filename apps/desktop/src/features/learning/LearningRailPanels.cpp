/*
 * Fills the learning lists: active plans in a full and a rail form, downloaded materials and
 * favourites. LearningRailList holds the shared cycle: a provider, theme or language change calls
 * scheduleRebuild(), which queues one rebuild(), which replaces the box and has the subclass
 * fill() it from the providers' current values. The subclasses keep no copy of the data, so a
 * repository write shows up only by another pass of that cycle. Row actions capture what they need
 * by value, since they outlive the fill() that built them.
 */
#include "apps/desktop/src/features/learning/LearningRailPanels.h"

#include "apps/desktop/src/foundation/GuardedAction.h"
#include "apps/desktop/src/foundation/l10n/L10nScope.h"
#include "apps/desktop/src/state/learning/LearningDownloads.h"
#include "apps/desktop/src/features/learning/LearningLabels.h"
#include "apps/desktop/src/features/learning/LearningListProviders.h"
#include "apps/desktop/src/features/learning/LearningResourceSection.h"
#include "apps/desktop/src/state/LearningProviders.h"
#include "apps/desktop/src/foundation/theme/AppTheme.h"
#include "apps/desktop/src/foundation/theme/LiveRestyle.h"
#include "apps/desktop/src/foundation/controls/ShellStyle.h"
#include "apps/desktop/src/foundation/theme/ThemeTokens.h"
#include "apps/desktop/src/foundation/controls/FlowLayout.h"
#include "apps/desktop/src/features/learning/LearningTextButton.h"

#include <QEvent>
#include <QFontMetrics>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace zp {

namespace {

// One line, cut with an ellipsis when the row is narrower than the text.
class ElidedLabel : public QLabel {
public:
    ElidedLabel(const QString& text, QWidget* parent) : QLabel(text, parent), full_(text) {
        setMinimumWidth(1);
        setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        setToolTip(text);
    }

protected:
    void resizeEvent(QResizeEvent* event) override {
        QLabel::resizeEvent(event);
        setText(fontMetrics().elidedText(full_, Qt::ElideRight, width()));
    }

private:
    QString full_;
};

QLabel* line(const QString& key, const QString& value, const QColor& color, const QFont& font, QWidget* parent,
             bool elide = false) {
    if (!elide) return learningLabel(key, value, color, font, parent);
    return styleLearningLabel(new ElidedLabel(value, parent), key, color, font);
}

LearningTextButton* button(const QString& key, const QString& label, bool active, QWidget* parent) {
    auto* b = new LearningTextButton(label, parent);
    b->setObjectName(key);
    b->setActive(active);
    return b;
}

QLabel* note(const QString& key, const QString& value, QWidget* parent) {
    return line(key, value, ThemeTokens::of(parent).faint, shellFont(parent, ShellFace::ui, 12), parent);
}

// Gives an empty string when no material has the id. The rail panel puts the module title in its
// place; the plan section passes it on unchanged.
QString titleOf(const std::vector<LearningMaterialData>& materials, const std::string& id) {
    for (const auto& m : materials)
        if (m.id == id) return QString::fromStdString(m.title);
    return {};
}

GuardedAction userWrite(const char* tag) {
    return GuardedAction(QString::fromLatin1(tag),
                         [](const AppLocalizations& l, const QString&) { return l.learningOperationFailed(); });
}

} // namespace

// A label measuring 60 gives 80. No widget is needed, so a layout threshold can be worked out
// before the buttons exist.
int learningButtonWidth(const QString& label, QFont::Weight weight) {
    return QFontMetrics(fontOf(sansFamilies(), 13, weight)).horizontalAdvance(label) + 20;
}

// Bit i selects names[i], in list order: a mask of 37 (binary 100101) joins entries 0, 2 and 5.
// Bits from 7 up are ignored, and a zero mask gives an empty string.
QString learningWeekdayText(const QStringList& names, std::int64_t mask) {
    QStringList out;
    for (int i = 0; i < 7; ++i)
        if (mask & (std::int64_t(1) << i)) out << names.value(i);
    return out.join(QStringLiteral(" · "));
}

LearningRailList::LearningRailList(ProviderContainer& container, QWidget* parent)
    : QWidget(parent), container_(container) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    // No first rebuild is asked for here, because rebuild() needs the subclass's fill(); the
    // subclasses below schedule it at the end of their own constructors, once their members are
    // set.
    onThemeOrLanguageChange(this, [this] { scheduleRebuild(); });
}

// Joins a burst of changes into one rebuild, so plans and materials arriving together redraw the
// list once. The queued call also lets a button's action finish before the list that holds it is
// replaced: LearningDownloadedPanel::remove() invalidates its provider from inside such an action,
// and the listener leads straight back here.
void LearningRailList::scheduleRebuild() {
    if (pending_) return;
    pending_ = true;
    QMetaObject::invokeMethod(this, [this] { rebuild(); }, Qt::QueuedConnection);
}

void LearningRailList::rebuild() {
    // Cleared before fill() runs, so that a change reported while the rows are being built can
    // queue another pass rather than be lost.
    pending_ = false;
    if (box_) {
        // Hidden at once so old and new rows don't show together; a hidden widget takes no room in
        // the layout while it awaits deletion.
        box_->hide();
        box_->deleteLater();
    }
    box_ = new QWidget(this);
    auto* rows = new QVBoxLayout(box_);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(12);
    fill(rows);
    layout()->addWidget(box_);
}

// Shared body of the downloaded and favourites panels, with three outcomes: a retry button on
// error, the note while loading or when nothing is listed, otherwise one list. The buttons
// callback is called during this call, so it may borrow the caller's locals; the actions it
// returns run later and may not.
void LearningRailList::fillMaterials(QVBoxLayout* rows, const MaterialList& provider, const QString& keyPrefix,
                                     const QString& itemPrefix, const QString& emptyText, const RowButtons& buttons) {
    const auto value = container_.read(provider);
    if (value.hasError()) {
        auto* retry = button(keyPrefix + QStringLiteral("-error"), L10nScope::of(this).learningErrorRetry(), false, box());
        // Keeps a reference to provider for as long as the button lives, so a caller must pass one
        // that outlasts it, not a temporary.
        connect(retry, &LearningTextButton::clicked, this, [this, &provider] { container_.invalidate(provider); });
        rows->addWidget(retry, 0, Qt::AlignLeft);
        return;
    }
    if (!value.hasData() || value.value().empty()) {
        rows->addWidget(note(keyPrefix + QStringLiteral("-empty"), emptyText, box()));
        return;
    }
    const std::vector<LearningMaterialData> materials = value.value();
    auto* list = new LearningRowList(false, 13, QFont::DemiBold, box());
    list->setObjectName(keyPrefix + QStringLiteral("-list"));
    list->setAccessibleName(emptyText);
    std::vector<LearningRowList::Row> listed;
    listed.reserve(materials.size());
    for (const LearningMaterialData& m : materials)
        listed.push_back({.key = itemPrefix + QString::fromStdString(m.id),
                          .title = QString::fromStdString(m.title),
                          .buttons = buttons(m)});
    list->setRows(std::move(listed));
    rows->addWidget(list);
}

LearningPlanSection::LearningPlanSection(ProviderContainer& container, LearningButtonMeasure measure, QWidget* parent)
    : LearningRailList(container, parent), measure_(std::move(measure)) {
    setObjectName(QStringLiteral("learning-plan-section"));
    container_.listen(learningActivePlansProvider, this, [this] { scheduleRebuild(); });
    // The default LearningCategoryKey is used alike here, in fill() and in the retry, so they
    // address the same provider entry; a different key in one place would leave the section
    // listening to one list and showing another.
    container_.listen(learningMaterialsProvider(LearningCategoryKey{}), this, [this] { scheduleRebuild(); });
    scheduleRebuild();
}

void LearningPlanSection::fill(QVBoxLayout* rows) {
    const auto plans = container_.read(learningActivePlansProvider);
    const auto materials = container_.read(learningMaterialsProvider(LearningCategoryKey{}));
    // A failure of either hides the whole list, since a plan row needs its material's title; the
    // single button retries both, whichever failed.
    if (plans.hasError() || materials.hasError()) {
        auto* retry = button(QStringLiteral("learning-plan-error"), L10nScope::of(this).learningErrorRetry(), false, box());
        connect(retry, &LearningTextButton::clicked, this, [this] {
            container_.invalidate(learningActivePlansProvider);
            container_.invalidate(learningMaterialsProvider(LearningCategoryKey{}));
        });
        rows->addWidget(retry, 0, Qt::AlignLeft);
        return;
    }
    // Still loading: the box stays empty, so the invitation to add a plan does not flash up before
    // the plans are known.
    if (!plans.hasData() || !materials.hasData()) return;
    const std::vector<LearningPlanData> active = plans.value();
    const std::vector<LearningMaterialData> all = materials.value();
    if (active.empty()) {
        rows->addWidget(note(QStringLiteral("learning-plan-empty"), L10nScope::of(this).learningPlanAdd(), box()));
        return;
    }
    const AppLocalizations& l = L10nScope::of(this);
    auto controller = container_.read(learningPageControllerProvider);
    auto* list = new LearningRowList(true, 14, QFont::DemiBold, box());
    list->setObjectName(QStringLiteral("learning-plan-list"));
    list->setAccessibleName(l.learningPlanModuleTitle());
    // An empty measure_ falls back to learningButtonWidth(). Button widths of 80 and 130 make the
    // threshold below 80 + 130 + 100 = 310.
    const LearningButtonMeasure measureOf = measure_ ? measure_ : LearningButtonMeasure(&learningButtonWidth);
    // Study now and Remove from plan sit beside the texts only where both fit with room to spare.
    list->setButtonsBesideFrom(measureOf(l.learningStudyNow(), QFont::DemiBold) +
                               measureOf(l.learningRemoveFromPlan(), QFont::Medium) + 100);
    std::vector<LearningRowList::Row> listed;
    for (const LearningPlanData& plan : active) {
        // Tied to box(), not to the section: the next rebuild drops the box and these listeners
        // with it, whereas listeners on the section would gain another set with every rebuild.
        // Progress that loads after the read below brings its line through this listener.
        container_.listen(learningPlanProgressProvider(plan.id), box(), [this] { scheduleRebuild(); });
        const QString id = QString::fromStdString(plan.id);
        LearningRowList::Row row;
        row.key = QStringLiteral("learning-plan-row-") + id;
        row.title = titleOf(all, plan.materialId);
        row.titleKey = QStringLiteral("learning-plan-item-") + id;
        row.lines.push_back({QStringLiteral("learning-plan-schedule-") + id,
                             learningWeekdayText(l.domainWeekdayFull(), plan.weekdayMask) + QStringLiteral(" · ") +
                                 l.learningSectionMinutes(int(plan.dailyMinutes)),
                             &ThemeTokens::meta, ShellFace::mono, 11.5});
        const auto progress = container_.read(learningPlanProgressProvider(plan.id));
        if (progress.hasData()) {
            const LearningPlanProgress p = progress.value();
            // Requires at least one section, as 0 of 0 would otherwise pass as finished. 3 of 5
            // shows the count; 5 of 5 shows the finished text.
            const bool finished = p.totalSections >= 1 && p.doneSections >= p.totalSections;
            row.lines.push_back({QStringLiteral("learning-plan-progress-") + id,
                                 finished ? l.learningPlanProgressDone()
                                          : l.learningMaterialProgress(int(p.doneSections), int(p.totalSections)),
                                 &ThemeTokens::ink2, ShellFace::ui, 12});
        }
        const std::string planId = plan.id;
        const std::string materialId = plan.materialId;
        ProviderContainer* c = &container_;
        row.buttons.push_back({QStringLiteral("learning-plan-start-") + id, l.learningStudyNow(), true, true,
                               [controller, planId, materialId] { controller->studyNow(materialId, planId); }});
        // The plan is marked done, not deleted. Nothing here refreshes the list: the row goes once
        // learningActivePlansProvider reports the change and the constructor's listener schedules
        // a rebuild.
        row.buttons.push_back({QStringLiteral("learning-plan-end-") + id, l.learningRemoveFromPlan(), false, true,
                               [this, c, planId] {
                                   userWrite("learning.plan.remove").run(this, [&] {
                                       c->read(learningRepositoryProvider)->setPlanStatus(planId, "done");
                                   });
                               }});
        listed.push_back(std::move(row));
    }
    list->setRows(std::move(listed));
    rows->addWidget(list);
}

LearningPlanRailPanel::LearningPlanRailPanel(ProviderContainer& container, std::function<void(const QString&)> go,
                                             QWidget* parent)
    : LearningRailList(container, parent), go_(std::move(go)) {
    setObjectName(QStringLiteral("rail-learning-plan"));
    container_.listen(learningActivePlansProvider, this, [this] { scheduleRebuild(); });
    container_.listen(learningMaterialsProvider(LearningCategoryKey{}), this, [this] { scheduleRebuild(); });
    scheduleRebuild();
}

void LearningPlanRailPanel::fill(QVBoxLayout* rows) {
    const AppLocalizations& l = L10nScope::of(this);
    const auto plans = container_.read(learningActivePlansProvider);
    // Unlike in the plan section, loading, failure and having no plans all end in the same note,
    // with no retry button.
    if (!plans.hasData() || plans.value().empty()) {
        rows->addWidget(note(QStringLiteral("rail-learning-plan-empty"), l.learningPlanAdd(), box()));
        return;
    }
    const std::vector<LearningPlanData> active = plans.value();
    const auto materials = container_.read(learningMaterialsProvider(LearningCategoryKey{}));
    const std::vector<LearningMaterialData> all =
        materials.hasData() ? materials.value() : std::vector<LearningMaterialData>{};
    auto controller = container_.read(learningPageControllerProvider);
    auto* list = new LearningRowList(true, 12, QFont::Normal, box());
    list->setObjectName(QStringLiteral("rail-learning-plan-list"));
    list->setAccessibleName(l.learningPlanModuleTitle());
    std::vector<LearningRowList::Row> listed;
    for (const LearningPlanData& plan : active) {
        const QString id = QString::fromStdString(plan.id);
        QString title = titleOf(all, plan.materialId).trimmed();
        // Covers materials not loaded yet, a missing material and a title of blanks alike. The
        // listener on materials brings the real title with a later rebuild.
        if (title.isEmpty()) title = l.learningPlanModuleTitle();
        const std::string planId = plan.id;
        const std::string materialId = plan.materialId;
        listed.push_back({.key = QStringLiteral("rail-learning-plan-item-") + id,
                          .title = title,
                          .buttons = {{QStringLiteral("rail-learning-start-") + id, l.learningTabStudy(), true, true,
                                       [this, controller, planId, materialId] {
                                           // The controller is told before the route changes, so a
                                           // LearningPage built by go_ finds the new state when
                                           // its constructor reads it. go_ may be empty, and then
                                           // only the controller is told.
                                           controller->studyNow(materialId, planId);
                                           if (go_) go_(QStringLiteral("learning"));
                                       }}}});
    }
    list->setRows(std::move(listed));
    rows->addWidget(list);
}

LearningDownloadedPanel::LearningDownloadedPanel(ProviderContainer& container, QWidget* parent)
    : LearningRailList(container, parent) {
    setObjectName(QStringLiteral("learning-downloaded-panel"));
    container_.listen(learningDownloadedProvider, this, [this] { scheduleRebuild(); });
    scheduleRebuild();
}

void LearningDownloadedPanel::fill(QVBoxLayout* rows) {
    const AppLocalizations& l = L10nScope::of(this);
    fillMaterials(rows, learningDownloadedProvider, QStringLiteral("learning-downloaded"),
                  QStringLiteral("learning-downloaded-item-"), l.learningDownloadedPanelEmpty(),
                  [this, &l](const LearningMaterialData& m) {
                      const QString id = QString::fromStdString(m.id);
                      // A missing path and a blank one both become empty here, which passes false
                      // for the open button below, while Remove stays on offer to clear the
                      // record.
                      const QString path = QString::fromStdString(m.downloadedPath.value_or(std::string())).trimmed();
                      auto open = [this, path] {
                          // The opener says nothing when no program takes the file.
                          runLogged(QStringLiteral("learning.open"),
                                    [&] { container_.read(learningFileOpenerProvider)(path); });
                      };
                      return std::vector<LearningRowList::Button>{
                          {QStringLiteral("learning-downloaded-open-") + id, l.learningOpenFile(), false,
                           !path.isEmpty(), open},
                          {QStringLiteral("learning-downloaded-remove-") + id, l.learningRemoveDownload(), false, true,
                           [this, m] { this->remove(m); }}};
                  });
}

// Without a stored path there is no file to delete, and only the record is cleared.
void LearningDownloadedPanel::remove(const LearningMaterialData& material) {
    const QString path = QString::fromStdString(material.downloadedPath.value_or(std::string())).trimmed();
    // The file first: a record cleared over a file that stayed would leave it on disk unlisted.
    if (!path.isEmpty()) {
        // Set only by the deletion's own result. The check right below relies on runLogged()
        // having run the action before it returns.
        bool deleted = false;
        runLogged(QStringLiteral("learning.delete"),
                  [&] { deleted = deleteLearningFile(path, container_.read(learningDownloadRootProvider)); });
        if (!deleted) {
            learningNotice(this, L10nScope::of(this).learningDeleteFileFailed());
            // The record stays, so the material is still listed and the removal can be tried
            // again.
            return;
        }
    }
    userWrite("learning.download.remove").run(this, [&] {
        container_.read(learningRepositoryProvider)->clearDownload(material.id);
    });
    // Must follow the write, so that the reload reads the cleared record; the listener then brings
    // the rebuild.
    container_.invalidate(learningDownloadedProvider);
}

LearningFavoritesPanel::LearningFavoritesPanel(ProviderContainer& container, QWidget* parent)
    : LearningRailList(container, parent) {
    setObjectName(QStringLiteral("learning-favorites-panel"));
    container_.listen(learningFavoritesProvider, this, [this] { scheduleRebuild(); });
    scheduleRebuild();
}

void LearningFavoritesPanel::fill(QVBoxLayout* rows) {
    const AppLocalizations& l = L10nScope::of(this);
    fillMaterials(rows, learningFavoritesProvider, QStringLiteral("learning-favorites"),
                  QStringLiteral("learning-favorite-item-"), l.learningFavoritesPanelEmpty(),
                  [this, &l](const LearningMaterialData& m) {
                      // The id is enough for this action, where the downloaded panel keeps the
                      // whole material because remove() also needs its path.
                      const std::string materialId = m.id;
                      return std::vector<LearningRowList::Button>{
                          {QStringLiteral("learning-favorite-remove-") + QString::fromStdString(m.id),
                           l.learningUnfavorite(), false, true, [this, materialId] {
                               userWrite("learning.favorite.remove").run(this, [&] {
                                   container_.read(learningRepositoryProvider)->setFavorite(materialId, false);
                               });
                               // Invalidated before the write, the list could be read again with
                               // this material still in it.
                               container_.invalidate(learningFavoritesProvider);
                           }}};
                  });
}

} // namespace zp
