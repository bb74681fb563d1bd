/*
 * Shows a two-tab strip and, beneath it, the view of the chosen tab. A click only tells the page
 * controller; its stateChanged comes back to showTab(), which marks the tabs and swaps the
 * content, so the controller's state alone decides the selection. Theme or language changes go
 * through restyle() and retitle() and leave the content widget in place. One content view exists
 * at a time, the former being destroyed before the next is built.
 */
#include "apps/desktop/src/features/learning/LearningPage.h"

#include "apps/desktop/src/foundation/l10n/L10nScope.h"
#include "apps/desktop/src/features/learning/LearningResourceSection.h"
#include "apps/desktop/src/features/learning/LearningStudyView.h"
#include "apps/desktop/src/state/LearningProviders.h"
#include "apps/desktop/src/foundation/theme/AppTheme.h"
#include "apps/desktop/src/foundation/theme/LiveRestyle.h"
#include "apps/desktop/src/foundation/theme/ThemeTokens.h"
#include "apps/desktop/src/foundation/controls/ShellStyle.h"

#include <QEvent>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include <algorithm>

namespace zp {

LearningTab::LearningTab(const QString& key, const QString& indicatorKey, QWidget* parent)
    : QAbstractButton(parent) {
    setObjectName(key);
    setCursor(Qt::PointingHandCursor);
    indicator_ = new QWidget(this);
    indicator_->setObjectName(indicatorKey);
    // The bar lies over the tab's top edge, so without this attribute it would take clicks meant
    // for the button.
    indicator_->setAttribute(Qt::WA_TransparentForMouseEvents);
    indicator_->setAutoFillBackground(true);
    indicator_->hide();
}

QFont LearningTab::labelFont() const {
    return shellFont(this, ShellFace::display, 15, selected_ ? QFont::DemiBold : QFont::Medium);
}

// Also serves restyling: passing the current value again reads the ink colour afresh. The geometry
// is updated because the selected label is DemiBold and may need another width.
void LearningTab::setSelected(bool selected) {
    selected_ = selected;
    const ThemeTokens& t = ThemeTokens::of(this);
    QPalette p = indicator_->palette();
    p.setColor(QPalette::Window, t.ink);
    indicator_->setPalette(p);
    indicator_->setVisible(selected);
    updateGeometry();
    update();
}

QSize LearningTab::sizeHint() const {
    const QFontMetrics fm(labelFont());
    // The 32 and 8 are the 16 and 4 pixel insets that paintEvent takes off on both sides: a label
    // 60 wide and 20 high asks for 92 by 34, since 28 is under the floor.
    return {fm.horizontalAdvance(text()) + 32, std::max(34, fm.height() + 8)};
}

void LearningTab::resizeEvent(QResizeEvent* event) {
    indicator_->setGeometry(0, 0, width(), 3);
    QAbstractButton::resizeEvent(event);
}

void LearningTab::paintEvent(QPaintEvent*) {
    const ThemeTokens& t = ThemeTokens::of(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    const QRectF r = rect();
    const double radius = 8;
    // Runs from the bottom left up and round to the bottom right. Each top corner is a curve with
    // the corner itself as control point; the bottom corners stay square.
    path.moveTo(r.bottomLeft());
    path.lineTo(r.left(), r.top() + radius);
    path.quadTo(r.topLeft(), {r.left() + radius, r.top()});
    path.lineTo(r.right() - radius, r.top());
    path.quadTo(r.topRight(), {r.right(), r.top() + radius});
    path.lineTo(r.bottomRight());
    path.closeSubpath();
    painter.fillPath(path, selected_ ? t.card : t.sunken);
    painter.setFont(labelFont());
    painter.setPen(selected_ ? t.ink : t.meta);
    painter.drawText(rect().adjusted(16, 4, -16, -4), Qt::AlignCenter, text());
}

LearningPage::LearningPage(ProviderContainer& container, QWidget* parent) : QWidget(parent), container_(container) {
    setObjectName(QStringLiteral("learning-page-root"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    strip_ = new QWidget(this);
    QWidget* strip = strip_;
    strip->setObjectName(QStringLiteral("learning-tab-strip"));
    strip->setAutoFillBackground(true);
    auto* tabs = new QHBoxLayout(strip);
    tabs->setContentsMargins(0, 6, 0, 0);
    tabs->setSpacing(6);
    manage_ = new LearningTab(QStringLiteral("learning-tab-manage"), QStringLiteral("learning-tab-indicator-manage"), strip);
    study_ = new LearningTab(QStringLiteral("learning-tab-study"), QStringLiteral("learning-tab-indicator-study"), strip);
    tabs->addWidget(manage_, 0, Qt::AlignBottom);
    tabs->addWidget(study_, 0, Qt::AlignBottom);
    tabs->addStretch(1);
    column->addWidget(strip);
    column->addSpacing(22);
    auto controller = container_.read(learningPageControllerProvider);
    connect(manage_, &QAbstractButton::clicked, this, [controller] { controller->selectTab(LearningPageTab::manage); });
    connect(study_, &QAbstractButton::clicked, this, [controller] { controller->selectTab(LearningPageTab::study); });
    connect(controller.get(), &LearningPageController::stateChanged, this, [this] { showTab(); });
    restyle();
    retitle();
    showTab();
    onThemeOrLanguageChange(this, [this] {
        restyle();
        retitle();
    });
}

void LearningPage::restyle() {
    QPalette p = strip_->palette();
    p.setColor(QPalette::Window, ThemeTokens::of(this).sunken);
    strip_->setPalette(p);
    manage_->setSelected(manage_->isSelected());
    study_->setSelected(study_->isSelected());
}

void LearningPage::retitle() {
    const AppLocalizations& l = L10nScope::of(this);
    manage_->setText(l.learningTabManage());
    study_->setText(l.learningTabStudy());
    manage_->updateGeometry();
    study_->updateGeometry();
}

void LearningPage::showTab() {
    const LearningPageTab tab = container_.read(learningPageControllerProvider)->state().tab;
    manage_->setSelected(tab == LearningPageTab::manage);
    study_->setSelected(tab == LearningPageTab::study);
    // The tabs are marked before this test, so a state change that keeps the tab refreshes them
    // without rebuilding the content. shownTab_ starts at -1, so the constructor's call falls
    // through and builds the first view.
    if (shownTab_ == int(tab)) return;
    shownTab_ = int(tab);
    // The study view's destruction closes its session gate.
    delete content_;
    if (tab == LearningPageTab::manage) content_ = new LearningResourceSection(container_, this);
    else content_ = new LearningStudyView(container_, this);
    // The cast relies on the constructor having installed a QVBoxLayout. Qt takes a deleted widget
    // out of its layout by itself, so the new view lands in the same place, last below the strip
    // and the gap.
    static_cast<QVBoxLayout*>(layout())->addWidget(content_);
    content_->show();
}

} // namespace zp
