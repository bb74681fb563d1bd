/*
 * Shows today's habits as cards with a check, and builds the labels around them once while leaving
 * their content to rebuild. Two listened sources drive it, the habits and today's check-ins: a
 * change in either runs rebuild, which reads both again and replaces the cards. A press on a card
 * goes through toggle to mobileToggleHabitCheckin, and the new state comes back through the
 * listeners instead of being painted directly. staleTexts_ carries a language change over to the
 * next list that is handed to the cards.
 */
#include "apps/desktop/src/phone/MobileHabitsTab.h"

#include "apps/desktop/src/foundation/l10n/L10nScope.h"
#include "apps/desktop/src/phone/MobileCardList.h"
#include "apps/desktop/src/phone/MobileHabitSheets.h"
#include "apps/desktop/src/phone/MobileUi.h"
#include "apps/desktop/src/phone/state/MobileProviders.h"
#include "apps/desktop/src/state/DataProviders.h"
#include "apps/desktop/src/state/HabitProviders.h"
#include "apps/desktop/src/foundation/theme/AppTheme.h"
#include "apps/desktop/src/foundation/theme/ThemeTokens.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include <unordered_map>
#include <utility>
#include <vector>

namespace zp {

namespace {

// "次" is the stored unit for counts; English shows it as "times".
QString unitText(const AppLocalizations& l, const std::string& unit) {
    // A count target of 3 reads "3 times" in English through this, while another unit such as "km"
    // is shown as stored in both languages.
    const QString u = QString::fromStdString(unit);
    return u == QStringLiteral("次") ? l.pick(u, QStringLiteral("times")) : u;
}

} // namespace

MobileHabitsTab::MobileHabitsTab(ProviderContainer& container, QWidget* parent)
    : QWidget(parent), container_(container) {
    setObjectName(QStringLiteral("mobile-habits-tab"));
    const AppLocalizations& l = L10nScope::of(parent);
    const ThemeTokens& t = ThemeTokens::of(parent);
    QScrollArea* scroll = nullptr;
    // Sets scroll as well as returning the column; the pull gesture further down needs that scroll
    // area.
    auto* column = mobile_ui::tabColumn(this, QStringLiteral("mobile-habits-list"), 8, &scroll);
    QWidget* content = column->parentWidget();
    auto* head = new QHBoxLayout;
    // Starts without text because followLanguage supplies it, now and after a language change.
    auto* title = mobile_ui::label({}, 22, t.ink, content);
    mobile_ui::followLanguage(title, [](const AppLocalizations& al) { return al.mobileStatHabits(); });
    title->setFont(mobile_ui::font(title, sansFamilies(), 22, QFont::DemiBold));
    head->addWidget(title, 1);
    auto* manage = new QPushButton(mobile_ui::buttonText(l.mobileHabitManage()), content);
    manage->setObjectName(QStringLiteral("mobile-habits-manage"));
    mobile_ui::followLanguage(manage, [](const AppLocalizations& al) { return al.mobileHabitManage(); });
    manage->setFlat(true);
    connect(manage, &QPushButton::clicked, this,
            [this] { openMobileSheet(container_, this, new MobileHabitManagerSheet(container_, this)); });
    head->addWidget(manage);
    column->addLayout(head);
    auto* subtitle = mobile_ui::label({}, 12, t.meta, content, QStringLiteral("mobile-habits-subtitle"));
    mobile_ui::followLanguage(subtitle, [](const AppLocalizations& al) { return al.mobileHabitsSubtitle(); });
    column->addWidget(subtitle);
    // These four labels share the column with the list, and rebuild decides which of them show.
    // Their colours here are the first ones; rebuild sets them again from the current theme.
    loading_ = mobile_ui::label({}, 12, t.meta, content, QStringLiteral("mobile-habits-loading"));
    error_ = mobile_ui::label({}, 12, t.accentInk, content, QStringLiteral("mobile-habits-error"));
    summary_ = mobile_ui::label({}, 13, t.ink2, content, QStringLiteral("mobile-habits-summary"));
    empty_ = mobile_ui::label({}, 12, t.meta, content, QStringLiteral("mobile-habits-empty"));
    for (QLabel* label : {loading_, error_, summary_, empty_}) column->addWidget(label);
    list_ = new MobileCardList(content);
    list_->setObjectName(QStringLiteral("mobile-habits-cards"));
    column->addWidget(list_);
    column->addStretch();
    connect(list_, &MobileCardList::cardCheckRequested, this, [this](const QString& id) { toggle(id.toStdString()); });
    mobile_ui::pullToRefresh(scroll, [this] { refresh(); });
    mobile_ui::refreshShortcut(this, [this] { refresh(); });
    // Either source can arrive first or change alone, so both lead to the same full rebuild.
    // Passing this ties the listeners to the tab.
    container_.listen(mobileHabitsProvider, this, [this] { rebuild(); });
    container_.listen(habitManagerTodayCheckinsProvider, this, [this] { rebuild(); });
    // Comes last because rebuild uses the four labels and the list, all of which must exist by
    // then.
    rebuild();
}

void MobileHabitsTab::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange) {
        // Set before rebuild, which hands the flag to the list and clears it. If the habits are
        // loading or failed, rebuild returns early and the flag waits for the next list.
        staleTexts_ = true;
        rebuild();
    }
    QWidget::changeEvent(event);
}

void MobileHabitsTab::refresh() {
    // Both sources are made stale together, so the ticks are not left older than the habits they
    // belong to. The read then asks for the habits again.
    container_.invalidate(mobileHabitsProvider);
    container_.invalidate(habitManagerTodayCheckinsProvider);
    container_.read(mobileHabitsProvider);
}

void MobileHabitsTab::toggle(const std::string& habitId) {
    const MobileCard* card = list_->cardOf(QString::fromStdString(habitId));
    // The habit may have left the list between the press and this call; then nothing is written.
    if (!card) return;
    // The direction comes from the card as the user sees it: an open card asks for a tick, a done
    // one takes it away.
    const bool on = card->lead != MobileCard::Lead::done;
    // The call below is given this widget as context and may outlast it, so the tab is checked
    // before it is touched again.
    QPointer<MobileHabitsTab> self(this);
    // Unchanged data announces nothing: after a failure the card must show the stored state.
    if (!mobileToggleHabitCheckin(container_, this, habitId, on) && self) rebuild();
}

void MobileHabitsTab::rebuild() {
    const AppLocalizations& l = L10nScope::of(this);
    const ThemeTokens& t = ThemeTokens::of(this);
    mobile_ui::setTextColor(loading_, t.meta);
    mobile_ui::setTextColor(error_, t.accentInk);
    mobile_ui::setTextColor(summary_, t.ink2);
    mobile_ui::setTextColor(empty_, t.meta);
    const auto habitsValue = container_.read(mobileHabitsProvider);
    const auto checkinsValue = container_.read(habitManagerTodayCheckinsProvider);
    const bool failed = habitsValue.hasError();
    // A failure wins over loading, and loading means that no earlier value exists either. During a
    // reload the previous habits therefore stay on screen instead of giving way to the loading
    // text.
    const bool loading = !failed && !habitsValue.valueOrPrevious();
    loading_->setVisible(loading);
    error_->setVisible(failed);
    if (failed) error_->setText(l.mobileLoadFailed(habitsValue.errorText()));
    if (loading) loading_->setText(l.mobileLoading());
    // The cards stay, hidden, for the next list.
    summary_->setVisible(!failed && !loading);
    list_->setVisible(!failed && !loading);
    if (failed || loading) {
        // The early return skips the line that sets this label's visibility, so an "empty" text
        // from the previous list has to be hidden here.
        empty_->hide();
        return;
    }
    const auto& habits = *habitsValue.valueOrPrevious();
    // A later row of the same habit replaces an earlier one.
    std::unordered_map<std::string, double> valueOf;
    // Check-ins that are still loading or have failed without an earlier value count as none: the
    // habits appear at once, unticked, and the listener corrects them later.
    for (const auto& c : checkinsValue.valueOrPrevious().value_or(std::vector<HabitCheckinData>()))
        valueOf[c.habitId] = c.value;
    int ticked = 0;
    std::vector<MobileCard> cards;
    cards.reserve(habits.size());
    for (const auto& habit : habits) {
        const auto it = valueOf.find(habit.id);
        const double value = it == valueOf.end() ? 0.0 : it->second;
        // Any amount above zero ticks the card, whether or not the target is reached. With a
        // target of 3 and a value of 1 the card is done, shows 1 against 3 and counts in the
        // summary.
        const bool on = value > 0;
        if (on) ++ticked;
        MobileCard card;
        card.id = habit.id;
        card.lead = on ? MobileCard::Lead::done : MobileCard::Lead::open;
        card.title = QString::fromStdString(habit.name);
        // A missing or zero target has no amount worth showing, so the card falls back to the
        // checked or unchecked words.
        if (habit.targetCount && *habit.targetCount > 0)
            card.meta = l.mobileHabitsCountValue(mobileFormatNumber(on ? value : 0.0),
                                                 mobileFormatNumber(*habit.targetCount), unitText(l, habit.targetUnit));
        else card.meta = on ? l.mobileHabitsChecked() : l.mobileHabitsUnchecked();
        card.checkTip = l.mobileHabitsSubtitle();
        card.accessibleName = card.title + QStringLiteral(", ") + card.meta;
        cards.push_back(std::move(card));
    }
    summary_->setText(l.mobileHabitsSummary(ticked, static_cast<int>(habits.size())));
    empty_->setText(l.mobileHabitEmpty());
    empty_->setVisible(habits.empty());
    // The exchange passes the stale flag on once and resets it, so later rebuilds in the same
    // language do not ask for it again.
    list_->setCards(std::move(cards), std::exchange(staleTexts_, false));
}

} // namespace zp
