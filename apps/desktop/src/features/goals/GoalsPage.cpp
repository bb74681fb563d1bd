/*
 * Shows one of three goal pages under a title and a tab bar. A click goes through selectTab, which
 * marks the choice as the user's, shows the page and then saves the key; until such a click, a
 * changed preference calls showTab directly. showTab builds a page on first use, keeps it in
 * pages_ and shelves the others, so hidden pages can skip their rebuilds.
 */
#include "apps/desktop/src/features/goals/GoalsPage.h"

#include "apps/desktop/src/foundation/GuardedAction.h"
#include "apps/desktop/src/foundation/l10n/L10nScope.h"
#include "apps/desktop/src/features/goals/GoalsMonthPage.h"
#include "apps/desktop/src/features/goals/GoalsPageControls.h"
#include "apps/desktop/src/features/goals/GoalsWeekPage.h"
#include "apps/desktop/src/features/goals/GoalsYearPage.h"
#include "apps/desktop/src/state/AppProviders.h"
#include "apps/desktop/src/foundation/theme/ThemeTokens.h"
#include "apps/desktop/src/foundation/controls/FlowLayout.h"
#include "apps/desktop/src/foundation/controls/ReviewStyle.h"

#include <QEvent>
#include <QFontMetrics>
#include <QPainter>
#include <QVBoxLayout>

namespace zp {

namespace {

struct TabText {
    const char* key;
    QString (GoalsL10n::*label)() const;
};
// The order matters: the constructor pushes one button per entry into tabs_, and showTab and
// relabel pair tabs_[i] with kTabs[i]. The keys are also the values that are saved and the keys of
// pages_.
const TabText kTabs[] = {
    {"week", &GoalsL10n::goalsTabWeek}, {"month", &GoalsL10n::goalsTabMonth}, {"year", &GoalsL10n::goalsTabYear}};

QFont tabFont(const QWidget* context, bool selected) {
    return shellFont(context, ShellFace::ui, 13, selected ? QFont::DemiBold : QFont::Normal);
}

std::string storedTab(ProviderContainer& container) {
    return AppPreferences::parseGoalsTab(container.read(currentPreferencesProvider).goalsTab);
}

} // namespace

GoalsTab::GoalsTab(const QString& key, QWidget* parent) : QAbstractButton(parent) {
    setObjectName(key);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
}

void GoalsTab::setSelected(bool selected) {
    selected_ = selected;
    updateGeometry();
    update();
}

// Measured with the selected, bolder font whatever the state, so selecting a tab does not change
// its width. The text is centred, which leaves 14 px on each side: a 40 px label gives a 68 px
// tab.
QSize GoalsTab::sizeHint() const {
    const QFontMetrics m(tabFont(this, true));
    return {m.horizontalAdvance(text()) + 28, m.height() + 12};
}

void GoalsTab::paintEvent(QPaintEvent*) {
    const ThemeTokens& t = ThemeTokens::of(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The half-pixel inset keeps the whole 1 px border inside the widget.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    p.setPen(QPen(selected_ ? t.accentLine : t.line, 1));
    p.setBrush(selected_ ? QBrush(t.selectedFill) : QBrush(Qt::NoBrush));
    p.drawRoundedRect(box, 6, 6);
    p.setFont(tabFont(this, selected_));
    p.setPen(selected_ ? t.ink : t.ink2);
    p.drawText(rect(), Qt::AlignCenter, text());
}

GoalsPage::GoalsPage(ProviderContainer& container, QWidget* parent) : QWidget(parent), container_(container) {
    setObjectName(QStringLiteral("goals-page"));
    column_ = new QVBoxLayout(this);
    column_->setContentsMargins(0, 0, 0, 0);
    column_->setSpacing(12);
    title_ = reviewLabel(QStringLiteral("goals-title"), &ThemeTokens::ink, 22, this, QFont::DemiBold);
    title_->setFont(shellFont(this, ShellFace::display, textSizeOf(this, &AppTextTheme::titleLarge, 22), QFont::DemiBold));
    column_->addWidget(title_);
    auto* bar = new QWidget(this);
    bar->setObjectName(QStringLiteral("goals-tab-bar"));
    auto* flow = new FlowLayout(bar, 8, 8);
    flow->setContentsMargins(0, 0, 0, 0);
    for (const TabText& tab : kTabs) {
        auto* button = new GoalsTab(QStringLiteral("goals-tab-") + QLatin1String(tab.key), bar);
        const std::string key = tab.key;
        connect(button, &QAbstractButton::clicked, this, [this, key] { selectTab(key); });
        flow->addWidget(button);
        tabs_.push_back(button);
    }
    column_->addWidget(bar);
    column_->addStretch(1);

    container_.listen(currentPreferencesProvider, this, [this] {
        // Once the user has picked a tab, preference changes no longer move the page, including
        // the one its own save may cause.
        if (userChose_) return;
        const std::string stored = storedTab(container_);
        // Other preferences can change too; calling showTab for the same tab would start a new
        // visit and clear what the user has typed.
        if (stored != tabId_) showTab(stored);
    });
    // The buttons must exist by now, since showTab marks one as selected. relabel then gives them
    // and the title their first text.
    showTab(storedTab(container_));
    relabel();
}

// A click on the current tab neither saves nor restarts the visit. userChose_ is set before the
// save, so the listener is already off when the preference changes.
void GoalsPage::selectTab(const std::string& key) {
    if (key == tabId_) return;
    userChose_ = true;
    showTab(key);
    // Not awaited: a failed save leaves the tab switched, the next visit shows the stored one.
    const auto save = container_.read(goalsTabSaverProvider);
    if (auto failure = attempt([&] { save(key); })) printFailure(QStringLiteral("goals.rememberTab"), *failure);
}

void GoalsPage::showTab(const std::string& key) {
    // Any other key falls back to week, so pages_ holds at most three entries.
    tabId_ = key == "month" || key == "year" ? key : "week";
    // Each tab is built once and kept; shown again, it starts a new visit on what it built.
    QWidget*& page = pages_[tabId_];
    // page refers to the map's own slot, so the assignment below also stores the new page.
    const bool built = page != nullptr;
    if (!built) {
        if (tabId_ == "month") page = new GoalsMonthPage(container_, this);
        else if (tabId_ == "year") page = new GoalsYearPage(container_, this);
        else page = new GoalsWeekPage(container_, this);
        // Index 2 is just after the title and the tab bar, and keeps the pages above the trailing
        // stretch.
        column_->insertWidget(2, page);
    }
    for (auto& [id, other] : pages_)
        if (other != page) {
            setGoalsTabShelved(other, true);
            other->hide();
        }
    // Cleared before startVisit, so that changes signalled during the new visit are drawn.
    setGoalsTabShelved(page, false);
    page->show();
    // A page built just now is left out: its first visit begins with its construction.
    if (built) {
        if (auto* week = qobject_cast<GoalsWeekPage*>(page)) week->startVisit();
        else if (auto* month = qobject_cast<GoalsMonthPage*>(page)) month->startVisit();
        else if (auto* year = qobject_cast<GoalsYearPage*>(page)) year->startVisit();
    }
    body_ = page;
    for (std::size_t i = 0; i < tabs_.size(); ++i) tabs_[i]->setSelected(tabId_ == kTabs[i].key);
}

void GoalsPage::relabel() {
    const AppLocalizations& l10n = l10nOf(this);
    title_->setText(l10n.goalsGoals());
    for (std::size_t i = 0; i < tabs_.size(); ++i)
        tabs_[i]->setText((l10n.*kTabs[i].label)());
}

void GoalsPage::changeEvent(QEvent* event) {
    // Labels are read from the translations only in relabel, so a language switch has to run it
    // again.
    if (event->type() == QEvent::LanguageChange) relabel();
    QWidget::changeEvent(event);
}

} // namespace zp
