/*
 * Shows the learning materials as cards beside a column of category tabs, and filters the cards by
 * the chosen tab. The constructor builds the widgets once; after that, data flows one way, from
 * the providers through refill() into the tab strip, the note and the cards. Choosing a tab
 * changes the selected category id and then runs the same refill(). Colours, fonts and fixed
 * captions go through restyle(), which runs ahead of refill() at the start and on a theme or
 * language change.
 */
#include "apps/desktop/src/features/learning/LearningResourceSection.h"

#include "apps/desktop/src/foundation/l10n/L10nScope.h"
#include "apps/desktop/src/features/learning/LearningLabels.h"
#include "apps/desktop/src/features/learning/LearningListProviders.h"
#include "apps/desktop/src/state/LearningProviders.h"
#include "apps/desktop/src/foundation/theme/AppTheme.h"
#include "apps/desktop/src/foundation/theme/LiveRestyle.h"
#include "apps/desktop/src/foundation/controls/ShellStyle.h"
#include "apps/desktop/src/foundation/theme/ThemeTokens.h"
#include "apps/desktop/src/foundation/controls/OverlayHost.h"
#include "apps/desktop/src/features/learning/LearningCategoryStrip.h"
#include "apps/desktop/src/features/learning/LearningMaterialCardView.h"
#include "apps/desktop/src/features/learning/LearningModuleHeader.h"
#include "apps/desktop/src/features/learning/LearningTextButton.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include <map>

namespace zp {

// A null context drops the message, so a caller whose widget may be gone can pass what it has.
void learningNotice(QWidget* context, const QString& text) {
    if (context) OverlayHost::of(context).showMessage(QStringLiteral("learning-notice"), text);
}

// Qt's parent chain owns the widgets, so the raw pointer members need no deletion. They must all
// exist before the closing restyle() and refill(), which use them unchecked.
LearningResourceSection::LearningResourceSection(ProviderContainer& container, QWidget* parent)
    : QWidget(parent), container_(container) {
    setObjectName(QStringLiteral("learning-resource-section"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    header_ = new LearningModuleHeader(QString(), this);
    column->addWidget(header_);

    auto* row = new QHBoxLayout;
    row->setSpacing(12);
    list_ = new QWidget(this);
    list_->setFixedWidth(168);
    list_->setObjectName(QStringLiteral("learning-category-list"));
    auto* tabs = new QVBoxLayout(list_);
    tabs->setContentsMargins(0, 0, 12, 0);
    tabs->setSpacing(2);
    tabsTitle_ = new QLabel(list_);
    // The column keeps its width; a longer caption (a larger text scale) takes a second line.
    tabsTitle_->setWordWrap(true);
    tabs->addWidget(tabsTitle_);
    tabs_ = new LearningCategoryStrip(list_);
    connect(tabs_, &LearningCategoryStrip::chosen, this, [this](int tab) { choose(tab); });
    tabs->addWidget(tabs_);
    tabs->addStretch(1);
    row->addWidget(list_, 0);

    auto* materialsBox = new QWidget(this);
    auto* cards = new QVBoxLayout(materialsBox);
    cards->setContentsMargins(0, 0, 0, 0);
    cards->setSpacing(12);
    retry_ = new LearningTextButton(QString(), materialsBox);
    retry_->setObjectName(QStringLiteral("learning-material-error"));
    // The invalidation is queued so that it runs after the click handler has returned, since the
    // refill it leads to can hide this very button. With the section as its context, a queued call
    // is dropped if the section is destroyed first.
    connect(retry_, &LearningTextButton::clicked, this, [this] {
        QMetaObject::invokeMethod(
            this, [this] { container_.invalidate(learningMaterialsProvider(LearningCategoryKey{})); },
            Qt::QueuedConnection);
    });
    cards->addWidget(retry_, 0, Qt::AlignLeft);
    note_ = new QLabel(materialsBox);
    cards->addWidget(note_);
    cards_ = new LearningMaterialCardView(container_, materialsBox);
    cards->addWidget(cards_);
    cards->addStretch(1);
    row->addWidget(materialsBox, 1);
    column->addLayout(row);

    // The three sources share one handler because a card joins a material with its category name
    // and its plan, so a change in one of them can alter the cards.
    container_.listen(learningCategoriesProvider, this, [this] { refill(); });
    container_.listen(learningMaterialsProvider(LearningCategoryKey{}), this, [this] { refill(); });
    container_.listen(learningActivePlansProvider, this, [this] { refill(); });
    restyle();
    refill();
    onThemeOrLanguageChange(this, [this] {
        restyle();
        refill();
    });
}

void LearningResourceSection::restyle() {
    const AppLocalizations& l = L10nScope::of(this);
    const ThemeTokens& t = ThemeTokens::of(this);
    header_->setTitle(l.learningResourcesModuleTitle());
    // The id selector keeps the border on the column itself and off its children; HexArgb carries
    // the alpha of the line colour along.
    list_->setStyleSheet(QStringLiteral("#learning-category-list { border-right: 1px solid %1; }")
                             .arg(t.line.name(QColor::HexArgb)));
    tabsTitle_->setText(l.learningCategoryTabsTitle());
    styleLearningLabel(tabsTitle_, QString(), t.meta, shellFont(list_, ShellFace::ui, 11.5));
    retry_->setText(l.learningErrorRetry());
    styleLearningLabel(note_, QString(), t.meta, shellFont(note_, ShellFace::ui, 13));
}

// Tab 0 stands for all categories and clears the selection; tab 3 takes tabIds_[2]. An index past
// the end leaves the selection as it was.
void LearningResourceSection::choose(int tab) {
    if (tab == 0) selectedCategoryId_.reset();
    else if (tab - 1 < int(tabIds_.size())) selectedCategoryId_ = tabIds_[std::size_t(tab - 1)];
    refill();
}

// Categories and plans without data count as empty, so cards can appear before their names and
// plans do. The materials value is kept whole, because its error and its lack of data are shown
// differently.
void LearningResourceSection::refill() {
    const AppLocalizations& l = L10nScope::of(this);
    const auto categoriesValue = container_.read(learningCategoriesProvider);
    const std::vector<LearningCategoryData> categories =
        categoriesValue.hasData() ? categoriesValue.value() : std::vector<LearningCategoryData>{};
    const auto materialsValue = container_.read(learningMaterialsProvider(LearningCategoryKey{}));
    const auto plansValue = container_.read(learningActivePlansProvider);
    const std::vector<LearningPlanData> plans =
        plansValue.hasData() ? plansValue.value() : std::vector<LearningPlanData>{};

    std::vector<LearningCategoryStrip::Tab> tabs;
    tabs.push_back({QStringLiteral("learning-category-all"), QStringLiteral("learning-category-tab-indicator-all"),
                    l.learningCategoryAll(), !selectedCategoryId_});
    // Refilled in the same loop as the tabs, so that position i here matches tab i + 1, as
    // choose() expects.
    tabIds_.clear();
    for (const LearningCategoryData& c : categories) {
        const QString qid = QString::fromStdString(c.id);
        tabs.push_back({QStringLiteral("learning-category-chip-") + qid,
                        QStringLiteral("learning-category-tab-indicator-") + qid, QString::fromStdString(c.name),
                        selectedCategoryId_ == c.id});
        tabIds_.push_back(c.id);
    }
    tabs_->setTabs(std::move(tabs));

    std::vector<LearningMaterialCard> shown;
    QString note, noteKey;
    if (materialsValue.hasData()) {
        const std::vector<LearningMaterialData> all = materialsValue.value();
        std::map<std::string, std::string> names;
        for (const auto& c : categories) names.emplace(c.id, c.name);
        std::map<std::string, LearningPlanData> planOf;
        for (const auto& p : plans) planOf.emplace(p.materialId, p); // the first plan of a material stays
        for (const auto& m : all) {
            // The selection is compared by id, so it survives a reordering or renaming of the
            // categories.
            if (selectedCategoryId_ && m.categoryId != *selectedCategoryId_) continue;
            LearningMaterialCard card{m, std::nullopt, std::nullopt};
            // A material whose category is not found still gets a card, just without a category
            // name.
            if (const auto it = names.find(m.categoryId); it != names.end()) card.categoryName = it->second;
            if (const auto it = planOf.find(m.id); it != planOf.end()) card.activePlan = it->second;
            shown.push_back(std::move(card));
        }
        // An empty table and a category without materials get different notes. While there is no
        // data at all, neither applies and the note stays hidden.
        if (all.empty()) {
            noteKey = QStringLiteral("learning-material-empty");
            note = l.learningNoMaterials();
        } else if (shown.empty()) {
            noteKey = QStringLiteral("learning-category-empty");
            note = l.learningCategoryEmpty();
        }
    }
    retry_->setVisible(materialsValue.hasError());
    // The object name follows the note, so the single label can be found under the name of the
    // case it shows.
    note_->setObjectName(noteKey);
    note_->setText(note);
    note_->setVisible(!note.isEmpty());
    // Visibility is decided before the move in the next statement, after which the contents of
    // shown can't be relied on.
    cards_->setVisible(!shown.empty());
    cards_->setCards(std::move(shown));
}

} // namespace zp
