/*
 * Shows two study figures, the active plans, the favourite materials and the downloaded ones in
 * one scrolling column. Four providers feed the tab, and a change in one of them runs rebuild,
 * which updates the figures and then replaces the three lists only if their data differ from the
 * last shown. A plan card also listens to the progress of its own plan, so progress can change
 * without rebuilding the tab. Tapping a card opens its sections in a sheet hosted by the tab.
 */
#include "apps/desktop/src/mobile/MobileLearningTab.h"

#include "apps/desktop/src/l10n/L10nScope.h"
#include "apps/desktop/src/mobile/MobileLearningSectionsSheet.h"
#include "apps/desktop/src/mobile/MobileUi.h"
#include "apps/desktop/src/mobile/state/MobileProviders.h"
#include "apps/desktop/src/state/AppProviders.h"
#include "apps/desktop/src/state/LearningProviders.h"
#include "apps/desktop/src/theme/AppTheme.h"
#include "apps/desktop/src/theme/ThemeTokens.h"
#include "apps/desktop/src/widgets/common/FlowLayout.h"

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

// An absent path and one of blanks both come out empty, which rebuild takes as not downloaded.
QString trimmedPath(const LearningMaterialData& m) {
    return QString::fromStdString(m.downloadedPath.value_or("")).trimmed();
}

// Measures the font the label has at the time of the call, so set the font first. Two lines at a
// spacing of 20 allow 42 pixels; more text is cut off.
void capLines(QLabel* label, int lines) {
    label->setMaximumHeight(label->fontMetrics().lineSpacing() * lines + 2);
}

// done / total as a thin bar, full at most.
class ProgressBar : public QWidget {
public:
    // The clamp keeps the fill inside the track: 7 of 5 sections would be 1.4 and becomes 1.
    ProgressBar(double fraction, QWidget* parent) : QWidget(parent), fraction_(std::clamp(fraction, 0.0, 1.0)) {
        setFixedHeight(6);
    }
    double fraction() const { return fraction_; }

protected:
    // Paints the full track first and the done part over it. At a width of 200 and a fraction of
    // 0.25 the fill is 50 pixels wide. Colours are looked up on each paint, so a repaint picks up
    // the current theme.
    void paintEvent(QPaintEvent*) override {
        const ThemeTokens& t = ThemeTokens::of(this);
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(t.sunken);
        p.drawRoundedRect(QRectF(rect()), 3, 3);
        p.setBrush(t.accentLine);
        p.drawRoundedRect(QRectF(0, 0, width() * fraction_, height()), 3, 3);
    }

private:
    double fraction_;
};

// The star of a favourite row.
QWidget* star(QWidget* parent) {
    return mobile_ui::drawnMark({18, 18}, [](QPainter& p, const ThemeTokens& t) {
        p.setPen(Qt::NoPen);
        p.setBrush(t.accentLine);
        QPolygonF points;
        // Ten corners, 36 degrees apart, alternate between the outer radius 8.5 and the inner 3.6,
        // giving five points. The start angle of -90 degrees points up because y grows downward:
        // the first corner is (9, 1), the second about (11.1, 6.6).
        for (int i = 0; i < 10; ++i) {
            const double r = i % 2 ? 3.6 : 8.5;
            const double a = -M_PI / 2 + i * M_PI / 5;
            points << QPointF(9 + r * std::cos(a), 9.5 + r * std::sin(a));
        }
        p.drawPolygon(points);
    }, parent);
}

// A downward arrow on a line: the download-done mark.
QWidget* downloadedMark(QWidget* parent) {
    return mobile_ui::drawnMark({18, 18}, [](QPainter& p, const ThemeTokens& t) {
        QPen pen(t.accentLine);
        pen.setWidthF(1.8);
        pen.setCapStyle(Qt::RoundCap);
        p.setPen(pen);
        p.drawLine(QPointF(9, 3), QPointF(9, 12));
        // The head's tip at 12.5 lies just past the shaft's end and 3 above the base line, so
        // arrow and line stay apart.
        p.drawPolyline(QPolygonF({QPointF(5, 8.5), QPointF(9, 12.5), QPointF(13, 8.5)}));
        p.drawLine(QPointF(4, 15.5), QPointF(14, 15.5));
    }, parent);
}

} // namespace

// Takes the title, the studied flag and the material count as fixed values, since the tab makes
// new cards when these change. Only the progress is live, through the listener set up at the end;
// line_ must exist before showProgress runs.
MobileLearningPlanCard::MobileLearningPlanCard(ProviderContainer& container, const LearningPlanData& plan, QString title,
                                               bool studiedThisWeek, int materialCount, QWidget* sheetHost,
                                               QWidget* parent)
    : QFrame(parent), container_(container), sheetHost_(sheetHost), plan_(plan), title_(std::move(title)), studied_(studiedThisWeek),
      materialCount_(materialCount) {
    const QString key = QStringLiteral("mobile-learning-plan-") + QString::fromStdString(plan.id);
    setObjectName(key);
    setCursor(Qt::PointingHandCursor);
    const ThemeTokens& t = ThemeTokens::of(parent);
    // The style selects by object name, so the border and background apply to the card and not to
    // the labels inside it. Setting it through followTheme lets the card take new colours on a
    // theme change.
    mobile_ui::followTheme(this, [key](QWidget* w, const ThemeTokens& tokens) {
        w->setStyleSheet(QStringLiteral("#%1 { background: %2; border: 1px solid %3; border-radius: 12px; }")
                             .arg(key, tokens.card.name(QColor::HexArgb), tokens.line.name(QColor::HexArgb)));
    });
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(14, 12, 14, 12);
    column->setSpacing(6);
    // An empty title means no material matched the plan; the material id then stands in for it, as
    // it does in openSections.
    const QString shown = title_.isEmpty() ? QString::fromStdString(plan.materialId) : title_;
    auto* name = mobile_ui::label(shown, 15, t.ink, this, key + QStringLiteral("-title"));
    name->setFont(mobile_ui::font(name, sansFamilies(), 15, QFont::DemiBold));
    capLines(name, 2);
    column->addWidget(name);
    line_ = mobile_ui::label({}, 12, t.meta, this, key + QStringLiteral("-line"));
    capLines(line_, 3);
    column->addWidget(line_);
    // Keyed by plan id, so progress in another plan does not touch this card.
    container_.listen(learningPlanProgressProvider(plan_.id), this, [this] { showProgress(); });
    showProgress();
}

// Rewrites the whole line and remakes the bar on each call, so it can run any number of times,
// from the constructor and from the listener.
void MobileLearningPlanCard::showProgress() {
    const AppLocalizations& l = L10nScope::of(this);
    // A failed or pending progress reads 0/0.
    const auto value = container_.read(learningPlanProgressProvider(plan_.id)).valueOrPrevious();
    const LearningPlanProgress progress = value.value_or(LearningPlanProgress{});
    line_->setText(l.mobileLearningProgress(static_cast<int>(progress.doneSections),
                                            static_cast<int>(progress.totalSections)) +
                   QStringLiteral(" · ") + l.mobileLearningMaterialCount(materialCount_) + QStringLiteral(" · ") +
                   (studied_ ? l.mobileLearningDoneThisWeek() : l.mobileLearningNotDoneThisWeek()));
    // Deleting the child also takes it out of the layout, so there is at most one bar. bar_ is
    // cleared because the next step may not make a new one.
    delete bar_;
    bar_ = nullptr;
    // No bar without a value or with zero sections, which also avoids dividing by zero. 3 of 12
    // sections give a fraction of 0.25.
    if (value && progress.totalSections > 0) {
        bar_ = new ProgressBar(static_cast<double>(progress.doneSections) / static_cast<double>(progress.totalSections),
                               this);
        bar_->setObjectName(objectName() + QStringLiteral("-bar"));
        layout()->addWidget(bar_);
    }
}

// Opens on release rather than press, and only if the pointer is still over the card, so sliding
// off before letting go cancels the tap.
void MobileLearningPlanCard::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) openSections();
    QFrame::mouseReleaseEvent(event);
}

// The sheet is given the host instead of the card, because a rebuild of the tab's lists replaces
// the cards. Without a host the tap does nothing.
void MobileLearningPlanCard::openSections() {
    if (!sheetHost_) return;
    const QString title = title_.isEmpty() ? QString::fromStdString(plan_.materialId) : title_;
    openMobileSheet(container_, sheetHost_,
                    new MobileLearningSectionsSheet(container_, plan_.id, plan_.materialId, title, sheetHost_));
}

// Looks at the file once, while being built, and shows its name and size or a notice that it is
// gone. Later changes on disk do not reach an existing row.
MobileLearningDownloadedRow::MobileLearningDownloadedRow(const LearningMaterialData& material, QWidget* parent)
    : QWidget(parent) {
    const QString id = QString::fromStdString(material.id);
    setObjectName(QStringLiteral("mobile-learning-downloaded-") + id);
    const AppLocalizations& l = L10nScope::of(parent);
    const ThemeTokens& t = ThemeTokens::of(parent);
    const QString path = trimmedPath(material);
    const QFileInfo file(path);
    if (!path.isEmpty()) {
        // A folder at the path counts as missing too. An empty file does not: size_ then holds 0,
        // and the text below tests whether a size is present, not whether it is above zero.
        if (!file.isFile()) missing_ = true;
        else size_ = file.size();
    }
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 4, 0, 4);
    row->setSpacing(10);
    row->addWidget(downloadedMark(this), 0, Qt::AlignTop);
    auto* column = new QVBoxLayout;
    column->setSpacing(2);
    auto* title = mobile_ui::label(QString::fromStdString(material.title), 14, t.ink, this);
    capLines(title, 2);
    column->addWidget(title);
    column->addWidget(mobile_ui::label(path, 11, t.meta, this, QStringLiteral("mobile-learning-downloaded-path-") + id));
    // The whole path stands on the line above, so the size line names the file only.
    const QString info = missing_ ? l.mobileLearningReaderNoBody()
                         : size_  ? l.mobileLearningDownloadedInfo(file.fileName(), *size_)
                                  : l.mobileLoading();
    column->addWidget(mobile_ui::label(info, 11, missing_ ? t.accentInk : t.ink2, this,
                                       QStringLiteral("mobile-learning-downloaded-size-") + id));
    row->addLayout(column, 1);
}

// Builds the fixed parts, whose texts follow the language by themselves, and leaves the figures
// and lists to rebuild. weekValue_, todayValue_ and listsLayout_ must be set before the first
// rebuild.
MobileLearningTab::MobileLearningTab(ProviderContainer& container, QWidget* parent)
    : QWidget(parent), container_(container) {
    setObjectName(QStringLiteral("mobile-learning-tab"));
    const ThemeTokens& t = ThemeTokens::of(parent);
    auto* column = mobile_ui::tabColumn(this, QStringLiteral("mobile-learning-list"), 10);
    // The widgets are parented to the widget that owns the column, not to the tab itself.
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
    listsLayout_ = new QVBoxLayout;
    column->addLayout(listsLayout_);
    column->addStretch();
    container_.listen(mobileLearningWeekSessionsProvider, this, [this] { rebuild(); });
    container_.listen(learningActivePlansProvider, this, [this] { rebuild(); });
    // rebuild reads the materials with the same default key; the two have to match, or changes to
    // the list shown would go unnoticed.
    container_.listen(learningMaterialsProvider(LearningCategoryKey{}), this, [this] { rebuild(); });
    // When the day changes, today's count has to be worked out again even if the sessions stay the
    // same.
    container_.listen(todayProvider, this, [this] { rebuild(); });
    rebuild();
}

// The figures and list texts are plain strings set by rebuild, so they need a new pass in the new
// language.
void MobileLearningTab::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange) rebuild();
    QWidget::changeEvent(event);
}

// The sheet's opener comes from a provider, and without one the button does nothing. The callback
// holds a QPointer because the tab may be gone by the time a material is saved; the notice is then
// dropped.
void MobileLearningTab::openMaterialSheet() {
    const auto openers = container_.read(mobileLearningSheetOpenersProvider);
    if (!openers.openMaterial) return;
    QPointer<MobileLearningTab> self(this);
    openers.openMaterial(container_, this, [self](const QString& title) {
        if (self) mobile_ui::snack(self, QStringLiteral("mobile-learning-saved"), L10nScope::of(self).mobileHabitSaved(title));
    });
}

// Sets the figures on each call, but replaces the lists as a whole and only when their inputs
// changed. Replacing makes new plan cards, each with its own progress listener.
void MobileLearningTab::rebuild() {
    const AppLocalizations& l = L10nScope::of(this);
    const ThemeTokens& t = ThemeTokens::of(this);
    // Failed or pending sessions and materials count as empty lists.
    const auto sessions = container_.read(mobileLearningWeekSessionsProvider).valueOrPrevious().value_or(
        std::vector<LearningSessionData>{});
    const auto materials = container_.read(learningMaterialsProvider(LearningCategoryKey{})).valueOrPrevious().value_or(
        std::vector<LearningMaterialData>{});
    const std::string today = container_.read(todayProvider);
    // The figures come before the early return below, so they are refreshed even when the lists
    // stay.
    weekValue_->setText(l.mobileLearningMinutesValue(static_cast<int>(mobileLearningDoneMinutes(sessions))));
    todayValue_->setText(l.mobileLearningCountValue(mobileLearningDoneCount(sessions, today)));

    // The snapshot holds all that the lists are built from. Its state number is 2 for an error, 0
    // when plans are at hand and 1 while loading, which tells a pending list from an empty one.
    // The address of the localizations is included so that switching to another language object
    // counts as a change.
    const auto plans = container_.read(learningActivePlansProvider);
    Shown now{sessions, materials, plans.valueOrPrevious().value_or(std::vector<LearningPlanData>{}), today,
              plans.hasError() ? 2 : plans.valueOrPrevious() ? 0 : 1, plans.hasError() ? plans.errorText() : QString(),
              &l};
    // A change elsewhere (another day's session, a provider read again unchanged) leaves the rows be.
    if (shown_ && *shown_ == now) return;
    shown_ = std::move(now);

    // The old lists go as one body, so no row needs to be matched or removed singly.
    auto* lists = mobile_ui::replaceBody(lists_, listsLayout_, listsLayout_->parentWidget());
    auto* column = new QVBoxLayout(lists);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    column->addWidget(mobile_ui::heading(&MobileStrings::mobileLearningPlansTitle, lists));
    // The order matters: an error hides plans from an earlier load, and the empty text appears
    // only once a value has really arrived.
    if (plans.hasError()) {
        column->addWidget(mobile_ui::label(l.mobileLoadFailed(plans.errorText()), 12, t.accentInk, lists,
                                           QStringLiteral("mobile-learning-plans-error")));
    } else if (!plans.valueOrPrevious()) {
        column->addWidget(mobile_ui::label(l.mobileLoading(), 12, t.meta, lists));
    } else if (plans.valueOrPrevious()->empty()) {
        column->addWidget(mobile_ui::label(l.mobileLearningEmpty(), 12, t.meta, lists, QStringLiteral("mobile-learning-empty")));
    } else {
        // The plans are copied into a local, so the loop does not depend on how long the result of
        // valueOrPrevious lives.
        const auto planRows = *plans.valueOrPrevious();
        for (const auto& plan : planRows) {
            QString title;
            int count = 0;
            // Counts all materials with the plan's material id but takes the title of the first.
            // Two matches titled A and B give A and 2; no match leaves the title empty and the
            // count 0.
            for (const auto& m : materials) {
                if (m.id != plan.materialId) continue;
                if (count++ == 0) title = QString::fromStdString(m.title);
            }
            // One done session of this plan is enough; sessions with another status do not count.
            const bool studied = std::any_of(sessions.begin(), sessions.end(), [&](const LearningSessionData& s) {
                return s.planId == plan.id && s.status == "done";
            });
            // The tab is the sheet host and lists is the parent, so the card goes with the lists
            // while the host stays.
            column->addWidget(new MobileLearningPlanCard(container_, plan, title, studied, count, this, lists));
        }
    }

    column->addWidget(mobile_ui::heading(&MobileStrings::mobileLearningFavoritesTitle, lists));
    bool anyFavorite = false;
    for (const auto& m : materials) {
        // Only the value 1 marks a favourite. This loop and the download loop are independent, so
        // one material can appear in both lists.
        if (m.favorite != 1) continue;
        anyFavorite = true;
        auto* row = new QWidget(lists);
        row->setObjectName(QStringLiteral("mobile-learning-favorite-") + QString::fromStdString(m.id));
        auto* line = new QHBoxLayout(row);
        line->setContentsMargins(0, 2, 0, 2);
        line->setSpacing(10);
        line->addWidget(star(row), 0, Qt::AlignTop);
        auto* name = mobile_ui::label(QString::fromStdString(m.title), 14, t.ink, row);
        capLines(name, 2);
        line->addWidget(name, 1);
        column->addWidget(row);
    }
    if (!anyFavorite)
        column->addWidget(mobile_ui::label(l.mobileLearningFavoritesEmpty(), 12, t.meta, lists,
                                           QStringLiteral("mobile-learning-favorites-empty")));

    column->addWidget(mobile_ui::heading(&MobileStrings::mobileLearningDownloadedTitle, lists));
    bool anyDownload = false;
    for (const auto& m : materials) {
        // A non-empty path is enough to be listed; whether the file still exists is decided by the
        // row, so a lost file shows as missing instead of vanishing.
        if (trimmedPath(m).isEmpty()) continue;
        anyDownload = true;
        column->addWidget(new MobileLearningDownloadedRow(m, lists));
    }
    if (!anyDownload)
        column->addWidget(mobile_ui::label(l.mobileLearningDownloadedEmpty(), 12, t.meta, lists,
                                           QStringLiteral("mobile-learning-downloaded-empty")));
}

} // namespace zp
