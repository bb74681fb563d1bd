#include "apps/desktop/src/pages/learning/LearningResourceSection.h"

#include "apps/desktop/src/app/GuardedAction.h"
#include "apps/desktop/src/l10n/L10nScope.h"
#include "apps/desktop/src/learning/LearningDownloads.h"
#include "apps/desktop/src/pages/learning/LearningLabels.h"
#include "apps/desktop/src/pages/learning/LearningListProviders.h"
#include "apps/desktop/src/state/LearningProviders.h"
#include "apps/desktop/src/theme/AppTheme.h"
#include "apps/desktop/src/theme/LiveRestyle.h"
#include "apps/desktop/src/widgets/shell/ShellStyle.h"
#include "apps/desktop/src/theme/ThemeTokens.h"
#include "apps/desktop/src/widgets/common/Dialogs.h"
#include "apps/desktop/src/widgets/common/OverlayHost.h"
#include "apps/desktop/src/widgets/learning/LearningModuleHeader.h"
#include "apps/desktop/src/widgets/learning/LearningTextButton.h"

#include <QCoreApplication>
#include <QEnterEvent>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QToolButton>
#include <QVBoxLayout>

namespace zp {

namespace {

QLabel* text(const QString& key, const QString& value, const QColor& color, const QFont& font, QWidget* parent) {
    return learningLabel(key, value, color, font, parent);
}

bool notBlank(const std::optional<std::string>& s) {
    return s && !QString::fromStdString(*s).trimmed().isEmpty();
}

QToolButton* iconAction(const QString& key, const QString& glyph, const QString& tip, const QColor& color,
                        QWidget* parent) {
    auto* b = new QToolButton(parent);
    b->setObjectName(key);
    b->setText(glyph);
    b->setToolTip(tip);
    b->setAutoRaise(true);
    b->setMinimumSize(30, 30);
    b->setCursor(Qt::PointingHandCursor);
    b->setFont(shellFont(parent, ShellFace::ui, 18));
    QPalette p = b->palette();
    p.setColor(QPalette::ButtonText, color);
    // A glyph that cannot be pressed reads as such in both themes.
    p.setColor(QPalette::Disabled, QPalette::ButtonText, ThemeTokens::of(parent).faint);
    b->setPalette(p);
    return b;
}

// A category entry: a text button with a 3-wide bar on its left in ink while selected.
QWidget* categoryTab(const QString& key, const QString& indicatorKey, const QString& label, bool selected,
                     std::function<void()> press, QWidget* parent) {
    const ThemeTokens& t = ThemeTokens::of(parent);
    auto* row = new QWidget(parent);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto* bar = new QWidget(row);
    bar->setObjectName(indicatorKey);
    bar->setFixedWidth(3);
    bar->setAutoFillBackground(selected);
    QPalette p = bar->palette();
    p.setColor(QPalette::Window, t.ink);
    bar->setPalette(p);
    layout->addWidget(bar);
    auto* button = new LearningTextButton(label, row);
    button->setObjectName(key);
    button->setActive(selected);
    QObject::connect(button, &LearningTextButton::clicked, row, std::move(press));
    layout->addWidget(button);
    layout->addStretch(1);
    return row;
}

} // namespace

void learningNotice(QWidget* context, const QString& text) {
    if (context) OverlayHost::of(context).showMessage(QStringLiteral("learning-notice"), text);
}

LearningMaterialCard::LearningMaterialCard(ProviderContainer& container, LearningMaterialData material,
                                           std::optional<std::string> categoryName,
                                           std::optional<LearningPlanData> activePlan, QWidget* parent)
    : QFrame(parent),
      container_(container),
      material_(std::move(material)),
      categoryName_(std::move(categoryName)),
      activePlan_(std::move(activePlan)) {
    const QString id = QString::fromStdString(material_.id);
    setObjectName(QStringLiteral("learning-material-item-") + id);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(12, 12, 12, 12);
    container_.listen(learningSectionsProvider(material_.id), this, [this] { rebuild(); });
    if (activePlan_) container_.listen(learningPlanProgressProvider(activePlan_->id), this, [this] { rebuild(); });
    restyle();
    rebuild();
}

void LearningMaterialCard::enterEvent(QEnterEvent* event) {
    hovered_ = true;
    restyle();
    QFrame::enterEvent(event);
}

void LearningMaterialCard::leaveEvent(QEvent* event) {
    hovered_ = false;
    restyle();
    QFrame::leaveEvent(event);
}

void LearningMaterialCard::restyle() {
    const ThemeTokens& t = ThemeTokens::of(this);
    setStyleSheet(QStringLiteral("#%1 { background: %2; border: 1px solid %3; border-radius: 4px; }")
                      .arg(objectName(), (hovered_ ? t.sunken : t.card).name(QColor::HexArgb),
                           (hovered_ ? t.lineStrong : t.line).name(QColor::HexArgb)));
}

void LearningMaterialCard::rebuild() {
    const AppLocalizations& l = L10nScope::of(this);
    const ThemeTokens& t = ThemeTokens::of(this);
    const QString id = QString::fromStdString(material_.id);
    // Later: the press that asked for this may come from a button inside the old body.
    if (body_) {
        body_->hide();
        body_->deleteLater();
    }
    body_ = new QWidget(this);
    layout()->addWidget(body_);
    auto* row = new QHBoxLayout(body_);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);
    auto* left = new QVBoxLayout;
    left->setSpacing(0);
    left->addWidget(text(QStringLiteral("learning-material-title-") + id, QString::fromStdString(material_.title), t.ink,
                         shellFont(body_, ShellFace::ui, 15, QFont::DemiBold), body_));
    left->addSpacing(6);
    auto* metaRow = new QHBoxLayout;
    metaRow->setSpacing(8);
    if (categoryName_) {
        auto* chip = text(QStringLiteral("learning-category-chip-") + id, QString::fromStdString(*categoryName_),
                          t.ink2, shellFont(body_, ShellFace::ui, 11), body_);
        chip->setStyleSheet(QStringLiteral("background: %1; border-radius: 8px; padding: 1px 8px;")
                                .arg(t.selectedFill.name(QColor::HexArgb)));
        metaRow->addWidget(chip);
    }
    const auto sections = container_.read(learningSectionsProvider(material_.id));
    const int count = sections.hasData() ? int(sections.value().size()) : 0;
    const QString meta = l.isEnglish() ? QString::number(count) + QStringLiteral(" sections · ") +
                                             QString::number(material_.totalMinutes) + QStringLiteral(" min total")
                                       : QStringLiteral("共 ") + QString::number(count) + QStringLiteral(" 节 · 总时长 ") +
                                             QString::number(material_.totalMinutes) + QStringLiteral(" 分钟");
    metaRow->addWidget(text(QStringLiteral("learning-material-meta-") + id, meta, t.meta, shellFont(body_, ShellFace::mono, 12), body_));
    metaRow->addStretch(1);
    left->addLayout(metaRow);
    if (activePlan_) {
        const auto progress = container_.read(learningPlanProgressProvider(activePlan_->id));
        if (progress.hasData()) {
            const LearningPlanProgress p = progress.value();
            const bool finished = p.totalSections >= 1 && p.doneSections >= p.totalSections;
            left->addSpacing(6);
            left->addWidget(text(QStringLiteral("learning-material-progress-") + QString::fromStdString(activePlan_->id),
                                 finished ? l.learningPlanProgressDone()
                                          : l.learningMaterialProgress(int(p.doneSections), int(p.totalSections)),
                                 t.ink2, shellFont(body_, ShellFace::ui, 12), body_));
        }
        left->addSpacing(2);
        left->addWidget(text(QStringLiteral("learning-material-in-plan-") + id, l.learningInPlan(), t.meta,
                             shellFont(body_, ShellFace::ui, 11.5), body_));
    }
    row->addLayout(left, 1);

    const bool favorite = material_.favorite == 1;
    const bool hasSource = notBlank(material_.sourceUrl) && isLearningDownloadSource(material_.sourceUrl);
    const bool downloaded = notBlank(material_.downloadedPath);
    auto* add = iconAction(QStringLiteral("learning-material-add-") + id, QStringLiteral("+"), l.learningPlanAdd(),
                           t.ink2, body_);
    connect(add, &QToolButton::clicked, this, [this] { openDialog(); });
    const QString downloadTip = downloading_ ? l.learningDownloading()
                                : !hasSource ? l.learningDownloadNoSource()
                                : downloaded ? l.learningDownloaded()
                                             : l.learningDownloadHint();
    auto* get = iconAction(QStringLiteral("learning-material-download-") + id,
                           downloading_ ? QStringLiteral("…") : downloaded ? QStringLiteral("✓") : QStringLiteral("↓"),
                           downloadTip, t.ink2, body_);
    get->setEnabled(hasSource && !downloading_);
    connect(get, &QToolButton::clicked, this, [this] { download(); });
    auto* star = iconAction(QStringLiteral("learning-material-favorite-") + id,
                            favorite ? QStringLiteral("★") : QStringLiteral("☆"),
                            favorite ? l.learningUnfavorite() : l.learningFavorite(), favorite ? t.accentInk : t.ink2,
                            body_);
    connect(star, &QToolButton::clicked, this, [this] { toggleFavorite(); });
    row->addWidget(add, 0, Qt::AlignTop);
    row->addWidget(get, 0, Qt::AlignTop);
    row->addWidget(star, 0, Qt::AlignTop);
}

void LearningMaterialCard::toggleFavorite() {
    GuardedAction action(QStringLiteral("learning.favorite"),
                         [](const AppLocalizations& l, const QString&) { return l.learningOperationFailed(); });
    action.run(this, [&] {
        container_.read(learningRepositoryProvider)->setFavorite(material_.id, material_.favorite != 1);
        container_.invalidate(learningFavoritesProvider);
    });
}

void LearningMaterialCard::download() {
    if (downloading_) return;
    downloading_ = true;
    rebuild();
    QPointer<LearningMaterialCard> self(this);
    const QString done = L10nScope::of(this).learningDownloaded();
    const QString failed = L10nScope::of(this).learningDownloadFailed();
    auto finish = [self](const QString& notice) {
        if (!self) return;
        self->downloading_ = false;
        learningNotice(self, notice);
        self->rebuild();
    };
    QFuture<QString> transfer;
    try {
        transfer = downloadLearningMaterial(categoryName_, container_.read(learningHttpClientProvider).get(), material_,
                                            *container_.read(learningRepositoryProvider),
                                            container_.read(learningDownloadRootProvider));
    } catch (const std::exception& e) {
        printFailure(QStringLiteral("learning.download"), QString::fromUtf8(e.what()));
        finish(failed);
        return;
    }
    ProviderContainer* container = &container_;
    transfer
        .then(qApp,
              [self, container, finish, done](const QString&) {
                  if (!self) return;
                  container->invalidate(learningDownloadedProvider);
                  finish(done);
              })
        .onFailed(qApp, [finish, failed] { finish(failed); });
}

void LearningMaterialCard::openDialog() {
    QPointer<LearningMaterialCard> self(this);
    bool added = false;
    runLogged(QStringLiteral("learning.add_plan"), [&] {
        added = container_.read(dialogsProvider)->learningAddToPlan(this, container_, material_);
    });
    if (self && added) learningNotice(self, L10nScope::of(self).learningAddedToPlan());
}

LearningResourceSection::LearningResourceSection(ProviderContainer& container, QWidget* parent)
    : QWidget(parent), container_(container) {
    setObjectName(QStringLiteral("learning-resource-section"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    container_.listen(learningCategoriesProvider, this, [this] { rebuild(); });
    container_.listen(learningMaterialsProvider(LearningCategoryKey{}), this, [this] { rebuild(); });
    container_.listen(learningActivePlansProvider, this, [this] { rebuild(); });
    rebuild();
    // Built from the theme and the table throughout: made again on a change of either.
    onThemeOrLanguageChange(this, [this] { rebuild(); });
}

void LearningResourceSection::rebuild() {
    const AppLocalizations& l = L10nScope::of(this);
    const ThemeTokens& t = ThemeTokens::of(this);
    if (content_) {
        content_->hide();
        content_->deleteLater();
    }
    content_ = new QWidget(this);
    layout()->addWidget(content_);
    auto* column = new QVBoxLayout(content_);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    column->addWidget(new LearningModuleHeader(l.learningResourcesModuleTitle(), content_));

    const auto categoriesValue = container_.read(learningCategoriesProvider);
    const std::vector<LearningCategoryData> categories =
        categoriesValue.hasData() ? categoriesValue.value() : std::vector<LearningCategoryData>{};
    const auto materialsValue = container_.read(learningMaterialsProvider(LearningCategoryKey{}));
    const auto plansValue = container_.read(learningActivePlansProvider);
    const std::vector<LearningPlanData> plans =
        plansValue.hasData() ? plansValue.value() : std::vector<LearningPlanData>{};

    auto* row = new QHBoxLayout;
    row->setSpacing(12);
    auto* list = new QWidget(content_);
    list->setFixedWidth(168);
    list->setObjectName(QStringLiteral("learning-category-list"));
    list->setStyleSheet(QStringLiteral("#learning-category-list { border-right: 1px solid %1; }")
                            .arg(t.line.name(QColor::HexArgb)));
    auto* tabs = new QVBoxLayout(list);
    tabs->setContentsMargins(0, 0, 12, 0);
    tabs->setSpacing(2);
    tabs->addWidget(text(QString(), l.learningCategoryTabsTitle(), t.meta, shellFont(list, ShellFace::ui, 11.5), list));
    tabs->addWidget(categoryTab(QStringLiteral("learning-category-all"),
                                QStringLiteral("learning-category-tab-indicator-all"), l.learningCategoryAll(),
                                !selectedCategoryId_,
                                [this] {
                                    selectedCategoryId_.reset();
                                    QMetaObject::invokeMethod(this, [this] { rebuild(); }, Qt::QueuedConnection);
                                },
                                list));
    for (const LearningCategoryData& c : categories) {
        const std::string cid = c.id;
        const QString qid = QString::fromStdString(cid);
        tabs->addWidget(categoryTab(QStringLiteral("learning-category-chip-") + qid,
                                    QStringLiteral("learning-category-tab-indicator-") + qid,
                                    QString::fromStdString(c.name), selectedCategoryId_ == cid,
                                    [this, cid] {
                                        selectedCategoryId_ = cid;
                                        // Not from inside the pressed button, which the rebuild deletes.
                                        QMetaObject::invokeMethod(this, [this] { rebuild(); }, Qt::QueuedConnection);
                                    },
                                    list));
    }
    tabs->addStretch(1);
    row->addWidget(list, 0);

    auto* materialsBox = new QWidget(content_);
    auto* cards = new QVBoxLayout(materialsBox);
    cards->setContentsMargins(0, 0, 0, 0);
    cards->setSpacing(12);
    const QFont noteFont = shellFont(materialsBox, ShellFace::ui, 13);
    if (materialsValue.hasError()) {
        auto* retry = new LearningTextButton(l.learningErrorRetry(), materialsBox);
        retry->setObjectName(QStringLiteral("learning-material-error"));
        connect(retry, &LearningTextButton::clicked, this, [this] {
            QMetaObject::invokeMethod(
                this, [this] { container_.invalidate(learningMaterialsProvider(LearningCategoryKey{})); },
                Qt::QueuedConnection);
        });
        cards->addWidget(retry, 0, Qt::AlignLeft);
    } else if (materialsValue.hasData()) {
        const std::vector<LearningMaterialData> all = materialsValue.value();
        std::vector<LearningMaterialData> shown;
        for (const auto& m : all)
            if (!selectedCategoryId_ || m.categoryId == *selectedCategoryId_) shown.push_back(m);
        if (all.empty()) {
            cards->addWidget(text(QStringLiteral("learning-material-empty"), l.learningNoMaterials(), t.meta, noteFont,
                                  materialsBox));
        } else if (shown.empty()) {
            cards->addWidget(text(QStringLiteral("learning-category-empty"), l.learningCategoryEmpty(), t.meta,
                                  noteFont, materialsBox));
        } else {
            for (const auto& m : shown) {
                std::optional<std::string> categoryName;
                for (const auto& c : categories)
                    if (c.id == m.categoryId) categoryName = c.name;
                std::optional<LearningPlanData> plan;
                for (const auto& p : plans)
                    if (!plan && p.materialId == m.id) plan = p;
                cards->addWidget(new LearningMaterialCard(container_, m, categoryName, plan, materialsBox));
            }
        }
    }
    cards->addStretch(1);
    row->addWidget(materialsBox, 1);
    column->addLayout(row);
}

} // namespace zp
