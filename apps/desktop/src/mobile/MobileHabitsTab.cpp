/*
 * Shows the habits with a check-in box each, under a fixed heading and a button for the manager
 * sheet. Changes to the habit or check-in provider and a language switch all lead to rebuild,
 * which reads both providers and brings the widgets in line with them. The body is either a
 * one-line message or a list; rows of the list are reused by habit id. A click on a box goes out
 * through mobileToggleHabitCheckin, and the rows themselves hold no state of their own.
 */
#include "apps/desktop/src/mobile/MobileHabitsTab.h"

#include "apps/desktop/src/l10n/L10nScope.h"
#include "apps/desktop/src/mobile/MobileHabitSheets.h"
#include "apps/desktop/src/mobile/MobileUi.h"
#include "apps/desktop/src/mobile/state/MobileProviders.h"
#include "apps/desktop/src/state/DataProviders.h"
#include "apps/desktop/src/theme/AppTheme.h"
#include "apps/desktop/src/theme/ThemeTokens.h"

#include <QCheckBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <map>

namespace zp {

namespace {

// "次" is the stored unit for counts; English shows it as "times".
QString unitText(const AppLocalizations& l, const std::string& unit) {
    const QString u = QString::fromStdString(unit);
    return u == QStringLiteral("次") ? l.pick(u, QStringLiteral("times")) : u;
}

} // namespace

// The heading texts follow the language by themselves, whereas the body is filled by rebuild.
// bodyLayout_ must exist before the first rebuild, which is called directly so that the tab does
// not wait for a change to show something.
MobileHabitsTab::MobileHabitsTab(ProviderContainer& container, QWidget* parent)
    : QWidget(parent), container_(container) {
    setObjectName(QStringLiteral("mobile-habits-tab"));
    const AppLocalizations& l = L10nScope::of(parent);
    const ThemeTokens& t = ThemeTokens::of(parent);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(8);
    auto* head = new QHBoxLayout;
    auto* title = mobile_ui::label({}, 22, t.ink, this);
    mobile_ui::followLanguage(title, [](const AppLocalizations& al) { return al.mobileStatHabits(); });
    title->setFont(mobile_ui::font(title, sansFamilies(), 22, QFont::DemiBold));
    head->addWidget(title, 1);
    auto* manage = new QPushButton(mobile_ui::buttonText(l.mobileHabitManage()), this);
    manage->setObjectName(QStringLiteral("mobile-habits-manage"));
    mobile_ui::followLanguage(manage, [](const AppLocalizations& al) { return al.mobileHabitManage(); });
    manage->setFlat(true);
    connect(manage, &QPushButton::clicked, this,
            [this] { openMobileSheet(container_, this, new MobileHabitManagerSheet(container_, this)); });
    head->addWidget(manage);
    column->addLayout(head);
    auto* subtitle = mobile_ui::label({}, 12, t.meta, this, QStringLiteral("mobile-habits-subtitle"));
    mobile_ui::followLanguage(subtitle, [](const AppLocalizations& al) { return al.mobileHabitsSubtitle(); });
    column->addWidget(subtitle);
    bodyLayout_ = new QVBoxLayout;
    column->addLayout(bodyLayout_);
    column->addStretch();
    mobile_ui::refreshShortcut(this, [this] { refresh(); });
    container_.listen(mobileHabitsProvider, this, [this] { rebuild(); });
    container_.listen(mobileCheckinsProvider, this, [this] { rebuild(); });
    rebuild();
}

// Summary, status and message texts are set once per rebuild, so a language switch has to run it
// again.
void MobileHabitsTab::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange) rebuild();
    QWidget::changeEvent(event);
}

// Both providers are invalidated before the read, so habits and check-ins are renewed together;
// reading the habits at once asks for them without waiting for a rebuild.
void MobileHabitsTab::refresh() {
    container_.invalidate(mobileHabitsProvider);
    container_.invalidate(mobileCheckinsProvider);
    container_.read(mobileHabitsProvider);
}

// Builds the widgets with empty texts; rebuild fills them in the same pass, for new and reused
// rows alike. The id is fixed for the row's life because the click handler and object names carry
// it.
MobileHabitsTab::HabitRow MobileHabitsTab::makeRow(const std::string& habitId, QWidget* body) {
    const ThemeTokens& t = ThemeTokens::of(this);
    const QString id = QString::fromStdString(habitId);
    HabitRow r;
    r.row = new QWidget(body);
    auto* row = new QHBoxLayout(r.row);
    row->setContentsMargins(0, 0, 0, 0);
    r.check = new QCheckBox(r.row);
    r.check->setObjectName(QStringLiteral("mobile-habits-checkin-") + id);
    // Uses clicked, not toggled: setChecked in rebuild emits no clicked, so showing stored state
    // never writes a check-in. The id is captured by value because the row outlives this call, and
    // the QPointer covers the tab being destroyed during the toggle.
    connect(r.check, &QCheckBox::clicked, this, [this, habitId](bool v) {
        QPointer<MobileHabitsTab> self(this);
        // Unchanged data announces nothing: after a failure the box must show the stored state.
        if (!mobileToggleHabitCheckin(container_, this, habitId, v) && self) rebuild();
    });
    row->addWidget(r.check, 0, Qt::AlignTop);
    auto* text = new QVBoxLayout;
    r.name = mobile_ui::label({}, 14, t.ink, r.row);
    // Caps a long name at two lines; with a line spacing of 18 the limit is 38 pixels.
    r.name->setMaximumHeight(r.name->fontMetrics().lineSpacing() * 2 + 2);
    text->addWidget(r.name);
    r.status = mobile_ui::label({}, 11, t.meta, r.row, QStringLiteral("mobile-habits-status-") + id);
    text->addWidget(r.status);
    row->addLayout(text, 1);
    return r;
}

void MobileHabitsTab::rebuild() {
    const AppLocalizations& l = L10nScope::of(this);
    const ThemeTokens& t = ThemeTokens::of(this);
    const auto habitsValue = container_.read(mobileHabitsProvider);
    const auto checkinsValue = container_.read(mobileCheckinsProvider);
    // An error takes precedence even if earlier habits are still at hand. Loading shows only when
    // there is no earlier value, so a reload keeps the present list on screen.
    if (habitsValue.hasError() || !habitsValue.valueOrPrevious()) {
        auto* body = mobile_ui::replaceBody(body_, bodyLayout_, this);
        auto* column = new QVBoxLayout(body);
        column->setContentsMargins(0, 0, 0, 0);
        // The list and its rows belonged to the replaced body. Clearing both pointers and map
        // makes the next successful pass build a new list instead of touching old widgets.
        listColumn_ = nullptr;
        rows_.clear();
        if (habitsValue.hasError())
            column->addWidget(mobile_ui::label(l.mobileLoadFailed(habitsValue.errorText()), 12, t.accentInk, body,
                                               QStringLiteral("mobile-habits-error")));
        else column->addWidget(mobile_ui::label(l.mobileLoading(), 12, t.meta, body));
        return;
    }
    // Runs only on the first list or after a message; otherwise the existing column stays and its
    // rows are adjusted in place.
    if (!listColumn_) {
        auto* body = mobile_ui::replaceBody(body_, bodyLayout_, this);
        listColumn_ = new QVBoxLayout(body);
        listColumn_->setContentsMargins(0, 0, 0, 0);
        summary_ = mobile_ui::label({}, 13, t.ink2, body, QStringLiteral("mobile-habits-summary"));
        listColumn_->addWidget(summary_);
        empty_ = mobile_ui::label({}, 12, t.meta, body, QStringLiteral("mobile-habits-empty"));
        listColumn_->addWidget(empty_);
    }
    QWidget* body = body_;
    const auto& habits = *habitsValue.valueOrPrevious();
    // A later row of the same habit replaces an earlier one.
    std::map<std::string, HabitCheckinData> byHabit;
    // Check-ins without a value count as none, so the habits still appear, unticked, while these
    // load or after they fail.
    for (const auto& c : checkinsValue.valueOrPrevious().value_or(std::vector<HabitCheckinData>()))
        byHabit[c.habitId] = c;
    int ticked = 0;
    // Counts listed habits only. With three habits whose check-ins are 2, 0 and absent, ticked is
    // 1 and the summary gets 1 and 3.
    for (const auto& h : habits)
        if (byHabit.count(h.id) && byHabit[h.id].value > 0) ++ticked;
    mobile_ui::setTextColor(summary_, t.ink2);
    summary_->setText(l.mobileHabitsSummary(ticked, static_cast<int>(habits.size())));
    mobile_ui::setTextColor(empty_, t.meta);
    empty_->setText(l.mobileHabitEmpty());
    empty_->setVisible(habits.empty());
    // All present rows move to old, and the loop takes back those still wanted. Whatever is left
    // in old afterwards belongs to habits no longer listed.
    std::unordered_map<std::string, HabitRow> old;
    old.swap(rows_);
    int position = 2; // after the summary and the empty line
    for (const auto& habit : habits) {
        HabitRow r;
        if (auto it = old.find(habit.id); it != old.end()) {
            r = it->second;
            old.erase(it);
        } else {
            r = makeRow(habit.id, body);
        }
        rows_[habit.id] = r;
        const auto it = byHabit.find(habit.id);
        const double value = it == byHabit.end() ? 0.0 : it->second.value;
        // Any value above zero ticks the box, even short of the target: 3 of 8 is ticked and its
        // status still shows 3 and 8.
        const bool on = value > 0;
        r.check->setChecked(on);
        const QString name = QString::fromStdString(habit.name);
        if (r.name->text() != name) r.name->setText(name);
        QString status;
        // A missing or zero target means a plain yes/no habit, which gets a checked or unchecked
        // text instead of a count.
        if (habit.targetCount && *habit.targetCount > 0)
            status = l.mobileHabitsCountValue(mobileFormatNumber(on ? value : 0.0), mobileFormatNumber(*habit.targetCount),
                                              unitText(l, habit.targetUnit));
        else status = on ? l.mobileHabitsChecked() : l.mobileHabitsUnchecked();
        if (r.status->text() != status) r.status->setText(status);
        mobile_ui::setTextColor(r.name, t.ink);
        mobile_ui::setTextColor(r.status, t.meta);
        // Moves a row only when it is out of place. If A, B, C at 2, 3, 4 become C, A, B, only C
        // is moved, which pushes the others to 3 and 4. A new row has index -1 and is therefore
        // inserted.
        if (listColumn_->indexOf(r.row) != position) {
            listColumn_->removeWidget(r.row);
            listColumn_->insertWidget(position, r.row);
        }
        ++position;
    }
    for (auto& [id, r] : old) {
        // Later: its box may be what asked for this list.
        r.row->hide();
        // Deletion is deferred, so the row leaves the layout now to keep the positions right for a
        // rebuild that comes before it.
        listColumn_->removeWidget(r.row);
        r.row->deleteLater();
    }
}

} // namespace zp
