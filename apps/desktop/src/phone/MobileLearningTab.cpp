/*
 * Shows the learning tab: two figures for the week and today, a button for new material, and one
 * card list with plans, favourites and downloads. The constructor builds the fixed widgets once
 * and listens to the providers; a change in any of them leads to rebuild(), which reads the
 * current values and hands the list a full new set of cards. rebuild() also fills planTitles_,
 * which openSections() needs to turn a tapped card into a sheet. File checks for downloads are
 * cached in files_ until the material list changes.
 */
#include "apps/desktop/src/phone/MobileLearningTab.h"

#include "apps/desktop/src/foundation/l10n/L10nScope.h"
#include "apps/desktop/src/phone/MobileCardList.h"
#include "apps/desktop/src/phone/MobileLearningSectionsSheet.h"
#include "apps/desktop/src/phone/MobileUi.h"
#include "apps/desktop/src/phone/state/MobileProviders.h"
#include "apps/desktop/src/state/AppProviders.h"
#include "apps/desktop/src/state/LearningProviders.h"
#include "apps/desktop/src/foundation/theme/AppTheme.h"
#include "apps/desktop/src/foundation/theme/ThemeTokens.h"
#include "apps/desktop/src/foundation/controls/FlowLayout.h"

#include <QEvent>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>

namespace zp {

namespace {

// A missing path and one of blanks alone both come out empty, which rebuild() takes as not
// downloaded.
QString trimmedPath(const LearningMaterialData& m) {
    return QString::fromStdString(m.downloadedPath.value_or("")).trimmed();
}

} // namespace

// The labels and the button start empty and get their texts through followLanguage(). The figures
// and the list have to exist before the closing rebuild(), which writes to them.
MobileLearningTab::MobileLearningTab(ProviderContainer& container, QWidget* parent)
    : QWidget(parent), container_(container) {
    setObjectName(QStringLiteral("mobile-learning-tab"));
    const ThemeTokens& t = ThemeTokens::of(parent);
    auto* column = mobile_ui::tabColumn(this, QStringLiteral("mobile-learning-list"), 10);
    QWidget* content = column->parentWidget();
    auto* title = mobile_ui::label({}, 22, t.ink, content, QStringLiteral("mobile-learning-title"));
    mobile_ui::followLanguage(title, [](const AppLocalizations& l) { return l.mobileNavLearning(); });
    title->setFont(mobile_ui::font(title, sansFamilies(), 22, QFont::DemiBold));
    column->addWidget(title);
    auto* subtitle = mobile_ui::label({}, 12, t.meta, content, QStringLiteral("mobile-learning-subtitle"));
    mobile_ui::followLanguage(subtitle, [](const AppLocalizations& l) { return l.mobileLearningSubtitle(); });
    column->addWidget(subtitle);
    auto* chips = new QWidget(content);
    auto* flow = new FlowLayout(chips, 8, 8);
    weekValue_ = mobile_ui::statChip(flow, QStringLiteral("mobile-learning-stat-week"), &MobileStrings::mobileLearningWeekLabel, chips);
    todayValue_ = mobile_ui::statChip(flow, QStringLiteral("mobile-learning-stat-today"), &MobileStrings::mobileLearningTodayLabel, chips);
    column->addWidget(chips);
    auto* add = mobile_ui::button({}, QStringLiteral("mobile-learning-new-material"), content);
    mobile_ui::followLanguage(add, [](const AppLocalizations& l) { return l.mobileLearningNewMaterial(); });
    connect(add, &QPushButton::clicked, this, [this] { openMaterialSheet(); });
    column->addWidget(add);
    list_ = new MobileCardList(content);
    list_->setObjectName(QStringLiteral("mobile-learning-cards"));
    column->addWidget(list_);
    column->addStretch();
    connect(list_, &MobileCardList::cardTapped, this, [this](const QString& id) {
        // The closing dash keeps the heading "mobile-learning-plans-title" from matching. For
        // "mobile-learning-plan-p7" the rest, "p7", is the plan's id; ids with another prefix are
        // ignored.
        static const QString plan = QStringLiteral("mobile-learning-plan-");
        if (id.startsWith(plan)) openSections(id.mid(plan.size()).toStdString());
    });
    // Sessions, plans, materials and the day each feed several parts of the tab, so each change
    // redraws it all. Progress is followed per plan, from within rebuild().
    container_.listen(mobileLearningWeekSessionsProvider, this, [this] { rebuild(); });
    container_.listen(learningActivePlansProvider, this, [this] { rebuild(); });
    container_.listen(learningMaterialsProvider(LearningCategoryKey{}), this, [this] { rebuild(); });
    container_.listen(todayProvider, this, [this] { rebuild(); });
    rebuild();
}

void MobileLearningTab::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange) {
        // Has to be set before rebuild(), which passes it to the list and resets it.
        staleTexts_ = true;
        rebuild();
    }
    QWidget::changeEvent(event);
}

void MobileLearningTab::openMaterialSheet() {
    const auto openers = container_.read(mobileLearningSheetOpenersProvider);
    // An opener may be left unset; calling an empty std::function would throw.
    if (!openers.openMaterial) return;
    // The callback runs after a save, when the tab may already be gone, so it holds a guarded
    // pointer instead of this.
    QPointer<MobileLearningTab> self(this);
    openers.openMaterial(container_, this, [self](const QString& title) {
        if (self) mobile_ui::snack(self, QStringLiteral("mobile-learning-saved"), L10nScope::of(self).mobileHabitSaved(title));
    });
}

// Finds the plan in what the last rebuild() recorded. An id that is no longer listed opens
// nothing.
void MobileLearningTab::openSections(const std::string& planId) {
    const auto it = planTitles_.find(planId);
    if (it == planTitles_.end()) return;
    const auto& [materialId, title] = it->second;
    // The sheet hangs on the tab, which outlives the list's cards.
    openMobileSheet(container_, this,
                    new MobileLearningSectionsSheet(container_, planId, materialId, QString::fromStdString(title), this));
}

// Looks at the disk once per path and answers from files_ afterwards, since rebuild() runs on
// every provider change. The reference points into files_, so it must not be kept past the next
// clear().
const MobileLearningTab::FileInfo& MobileLearningTab::fileInfo(const QString& path) {
    auto it = files_.find(path);
    if (it != files_.end()) return it->second;
    FileInfo info;
    const QFileInfo file(path);
    // A directory at the path counts as missing too, as isFile() is false for it.
    if (!file.isFile()) info.missing = true;
    else info.size = file.size();
    return files_.emplace(path, info).first->second;
}

// Makes all cards from the providers' present values, in display order: plans, favourites,
// downloads. The order of the calls below is the order on screen.
void MobileLearningTab::rebuild() {
    const AppLocalizations& l = L10nScope::of(this);
    // Failed or pending sessions and materials count as empty lists.
    const auto sessions = container_.read(mobileLearningWeekSessionsProvider).valueOrPrevious().value_or(
        std::vector<LearningSessionData>{});
    const auto materials = container_.read(learningMaterialsProvider(LearningCategoryKey{})).valueOrPrevious().value_or(
        std::vector<LearningMaterialData>{});
    const std::string today = container_.read(todayProvider);
    // A changed material list may mean a file came or went.
    if (materials != materials_) files_.clear();
    materials_ = materials;
    weekValue_->setText(l.mobileLearningMinutesValue(static_cast<int>(mobileLearningDoneMinutes(sessions))));
    todayValue_->setText(l.mobileLearningCountValue(mobileLearningDoneCount(sessions, today)));

    const auto plans = container_.read(learningActivePlansProvider);
    std::vector<MobileCard> cards;
    // Headings and notes carry fixed ids, which tell the list's entries apart.
    auto heading = [&](const QString& key, const QString& text) {
        MobileCard c;
        c.id = key.toStdString();
        c.kind = MobileCard::Kind::heading;
        c.title = text;
        cards.push_back(std::move(c));
    };
    auto note = [&](const QString& key, const QString& text, MobileCard::Tone tone) {
        MobileCard c;
        c.id = key.toStdString();
        c.kind = MobileCard::Kind::note;
        c.tone = tone;
        c.title = text;
        cards.push_back(std::move(c));
    };
    heading(QStringLiteral("mobile-learning-plans-title"), l.mobileLearningPlansTitle());
    // Emptied before the branches, so with an error, a pending load or no plans no stale plan can
    // be opened.
    planTitles_.clear();
    // An error comes first and is shown even if an earlier value exists. The loading note appears
    // only when there is no value, so a reload that still has the previous plans keeps showing
    // them.
    if (plans.hasError()) {
        note(QStringLiteral("mobile-learning-plans-error"), l.mobileLoadFailed(plans.errorText()), MobileCard::Tone::error);
    } else if (!plans.valueOrPrevious()) {
        note(QStringLiteral("mobile-learning-plans-loading"), l.mobileLoading(), MobileCard::Tone::meta);
    } else if (plans.valueOrPrevious()->empty()) {
        note(QStringLiteral("mobile-learning-empty"), l.mobileLearningEmpty(), MobileCard::Tone::meta);
    } else {
        // The first listed title and the count of each material; the plans studied this week.
        std::unordered_map<std::string, std::pair<QString, int>> byMaterial;
        for (const auto& m : materials) {
            auto& entry = byMaterial[m.id];
            // Two entries with the same id, titled A and then B, give the title A and the count 2.
            if (entry.second++ == 0) entry.first = QString::fromStdString(m.title);
        }
        // A set, so several done sessions of one plan count once; sessions with another status do
        // not make a plan studied.
        std::set<std::string> studied;
        for (const auto& session : sessions)
            if (session.status == "done") studied.insert(session.planId);
        for (const auto& plan : *plans.valueOrPrevious()) {
            // A plan whose material is not in the list gets an empty title and the count 0; the
            // card then shows the material's id.
            const auto found = byMaterial.find(plan.materialId);
            const QString title = found == byMaterial.end() ? QString() : found->second.first;
            const int count = found == byMaterial.end() ? 0 : found->second.second;
            // Each card follows its plan's progress; a failed or pending progress reads 0/0.
            if (followedPlans_.insert(plan.id).second)
                container_.listen(learningPlanProgressProvider(plan.id), this, [this] { rebuild(); });
            const auto value = container_.read(learningPlanProgressProvider(plan.id)).valueOrPrevious();
            const LearningPlanProgress progress = value.value_or(LearningPlanProgress{});
            MobileCard c;
            c.id = "mobile-learning-plan-" + plan.id;
            c.tappable = true;
            c.title = title.isEmpty() ? QString::fromStdString(plan.materialId) : title;
            c.meta = l.mobileLearningProgress(static_cast<int>(progress.doneSections),
                                              static_cast<int>(progress.totalSections)) +
                     QStringLiteral(" · ") + l.mobileLearningMaterialCount(count) + QStringLiteral(" · ") +
                     (studied.count(plan.id) ? l.mobileLearningDoneThisWeek() : l.mobileLearningNotDoneThisWeek());
            c.metaLines = 3;
            // Set only with a known progress and a total above zero, which also avoids dividing by
            // zero. 3 of 4 sections give 0.75.
            if (value && progress.totalSections > 0)
                c.progress = static_cast<double>(progress.doneSections) / static_cast<double>(progress.totalSections);
            c.accessibleName = c.title + QStringLiteral(", ") + c.meta;
            // Recorded before the card is moved from, and with the title after the fallback, so
            // the sheet opens under the name the card shows.
            planTitles_[plan.id] = {plan.materialId, c.title.toStdString()};
            cards.push_back(std::move(c));
        }
    }

    heading(QStringLiteral("mobile-learning-favorites-title"), l.mobileLearningFavoritesTitle());
    bool anyFavorite = false;
    for (const auto& m : materials) {
        // The flag is a number and just the value 1 counts as favourite.
        if (m.favorite != 1) continue;
        anyFavorite = true;
        MobileCard c;
        c.id = "mobile-learning-favorite-" + m.id;
        c.kind = MobileCard::Kind::row;
        c.lead = MobileCard::Lead::star;
        c.title = QString::fromStdString(m.title);
        c.accessibleName = l.mobileLearningFavoritesTitle() + QStringLiteral(": ") + c.title;
        cards.push_back(std::move(c));
    }
    if (!anyFavorite)
        note(QStringLiteral("mobile-learning-favorites-empty"), l.mobileLearningFavoritesEmpty(), MobileCard::Tone::meta);

    heading(QStringLiteral("mobile-learning-downloaded-title"), l.mobileLearningDownloadedTitle());
    bool anyDownload = false;
    for (const auto& m : materials) {
        const QString path = trimmedPath(m);
        if (path.isEmpty()) continue;
        anyDownload = true;
        // Asked for non-empty paths only, so the disk is not touched for materials without a
        // download.
        const FileInfo& file = fileInfo(path);
        MobileCard c;
        c.id = "mobile-learning-downloaded-" + m.id;
        c.kind = MobileCard::Kind::row;
        c.lead = MobileCard::Lead::download;
        c.title = QString::fromStdString(m.title);
        c.meta = path;
        // The whole path stands on the line above, so the size line names the file only.
        c.detail = file.missing ? l.mobileLearningReaderNoBody()
                   : file.size  ? l.mobileLearningDownloadedInfo(QFileInfo(path).fileName(), *file.size)
                                : l.mobileLoading();
        c.accessibleName = c.title + QStringLiteral(", ") + c.detail;
        cards.push_back(std::move(c));
    }
    if (!anyDownload)
        note(QStringLiteral("mobile-learning-downloaded-empty"), l.mobileLearningDownloadedEmpty(), MobileCard::Tone::meta);
    // Passes the language flag on and resets it in one step, so the list is told of stale texts
    // once per language change and not on ordinary rebuilds.
    list_->setCards(std::move(cards), std::exchange(staleTexts_, false));
}

} // namespace zp
