/*
 * Builds the phone's today page once and then redraws its changing parts from the providers. The
 * constructor lays out the fixed frame (title, date line, count chips, timeline, two list slots)
 * and registers listeners that lead to rebuildLists(). That method reads the providers afresh,
 * writes the date and counts, and swaps in newly built widgets for the recent entries and the
 * habits. A pull past the top goes through eventFilter() to refresh(), which invalidates the
 * providers instead of touching widgets. Habit ticks are written through toggleHabit(), which
 * redraws by itself when the write fails.
 */
#include "apps/desktop/src/phone/MobileTodayTab.h"

#include "apps/desktop/src/foundation/GuardedAction.h"
#include "apps/desktop/src/foundation/l10n/L10nScope.h"
#include "apps/desktop/src/phone/MobileHabitSheets.h"
#include "apps/desktop/src/phone/MobileSheet.h"
#include "apps/desktop/src/phone/MobileTimeline.h"
#include "apps/desktop/src/phone/MobileUi.h"
#include "apps/desktop/src/phone/state/MobileProviders.h"
#include "apps/desktop/src/state/DataProviders.h"
#include "apps/desktop/src/state/HabitProviders.h"
#include "apps/desktop/src/foundation/theme/AppTheme.h"
#include "apps/desktop/src/foundation/theme/ThemeTokens.h"
#include "apps/desktop/src/foundation/controls/FlowLayout.h"

#include <QCheckBox>
#include <QFrame>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include <algorithm>
#include <set>

namespace zp {

namespace {

using mobile_ui::heading;
using mobile_ui::statChip;

} // namespace

// The texts are set once here and nothing updates them later, so a changed item or language needs
// a new row. The item is not kept after construction.
MobileEntryRow::MobileEntryRow(const PlanItemData& item, QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("mobile-entry-row-") + QString::fromStdString(item.id));
    const AppLocalizations& l = L10nScope::of(parent);
    const ThemeTokens& t = ThemeTokens::of(parent);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 4, 0, 4);
    row->setSpacing(10);
    row->addWidget(mobile_ui::statusMark(item.status == "done", this), 0, Qt::AlignTop);
    auto* column = new QVBoxLayout;
    column->setSpacing(2);
    auto* title = mobile_ui::label(QString::fromStdString(item.title), 14, t.ink, this,
                                   QStringLiteral("mobile-entry-row-title-") + QString::fromStdString(item.id));
    // Caps the label at two lines of its own font: with a line spacing of 17 the limit is 17 * 2 +
    // 2 = 36 pixels. Without the cap a long title could push the other rows far down.
    title->setMaximumHeight(title->fontMetrics().lineSpacing() * 2 + 2);
    column->addWidget(title);
    QString meta = QString::fromStdString(item.date) + QStringLiteral(" · ") +
                   l.mobileStatusLabel(QString::fromStdString(item.status));
    // The separator is added together with the note, so an entry without one ends after its status
    // and shows no trailing dot.
    if (!item.detail.empty()) meta += QStringLiteral(" · ") + QString::fromStdString(item.detail);
    auto* line = mobile_ui::label(meta, 11, t.meta, this,
                                  QStringLiteral("mobile-entry-row-meta-") + QString::fromStdString(item.id));
    line->setMaximumHeight(line->fontMetrics().lineSpacing() * 2 + 2);
    column->addWidget(line);
    row->addLayout(column, 1);
}

MobileTodayTab::MobileTodayTab(ProviderContainer& container, QWidget* parent) : QWidget(parent), container_(container) {
    setObjectName(QStringLiteral("mobile-today-tab"));
    const AppLocalizations& l = L10nScope::of(parent);
    const ThemeTokens& t = ThemeTokens::of(parent);
    // tabColumn() also hands back the scroll area through scroll_, which the event filter below
    // depends on. This call must therefore come before scroll_ is used.
    auto* column = mobile_ui::tabColumn(this, QStringLiteral("mobile-today-list"), 10, &scroll_);
    // The column's owner is the scrolled page, so the widgets made below take it as parent and not
    // the tab itself.
    QWidget* content = column->parentWidget();
    auto* title = mobile_ui::label({}, 22, t.ink, content, QStringLiteral("mobile-today-title"));
    mobile_ui::followLanguage(title, [](const AppLocalizations& al) { return al.mobileTodayTitle(); });
    title->setFont(mobile_ui::font(title, sansFamilies(), 22, QFont::DemiBold));
    column->addWidget(title);
    dateLine_ = mobile_ui::label({}, 12, t.meta, content, QStringLiteral("mobile-today-date"));
    column->addWidget(dateLine_);
    auto* chips = new QWidget(content);
    auto* flow = new FlowLayout(chips, 8, 8);
    // statChip() returns the label of the number. The three pointers are kept because
    // rebuildLists() writes the values later, while the captions are left alone there.
    entriesValue_ = statChip(flow, QStringLiteral("mobile-today-stat-entries"), &MobileStrings::mobileStatEntries, chips);
    doneValue_ = statChip(flow, QStringLiteral("mobile-today-stat-done"), &MobileStrings::mobileStatDone, chips);
    habitsValue_ = statChip(flow, QStringLiteral("mobile-today-stat-habits"), &MobileStrings::mobileStatHabits, chips);
    column->addWidget(chips);
    timeline_ = new MobileTimelineSection(container_, content);
    column->addWidget(timeline_);
    column->addWidget(heading(&MobileStrings::mobileRecentTitle, content));
    // This layout and habitLayout_ stay for the life of the tab and hold the place of their lists
    // in the column. rebuildLists() exchanges the widget inside them.
    recentLayout_ = new QVBoxLayout;
    column->addLayout(recentLayout_);
    auto* habitHead = new QHBoxLayout;
    habitHead->addWidget(heading(&MobileStrings::mobileHabitTitle, content), 1);
    auto* manage = new QPushButton(l.mobileHabitManage(), content);
    manage->setObjectName(QStringLiteral("mobile-habit-manage"));
    mobile_ui::followLanguage(manage, [](const AppLocalizations& al) { return al.mobileHabitManage(); });
    manage->setFlat(true);
    connect(manage, &QPushButton::clicked, this,
            [this] { openMobileSheet(container_, this, new MobileHabitManagerSheet(container_, this)); });
    habitHead->addWidget(manage);
    column->addLayout(habitHead);
    habitLayout_ = new QVBoxLayout;
    column->addLayout(habitLayout_);
    column->addStretch();
    // The filter sits on the viewport because a scroll area receives its mouse events there and
    // not on the outer widget.
    scroll_->viewport()->installEventFilter(this);
    mobile_ui::refreshShortcut(this, [this] { refresh(); });
    // The timeline follows today's entries by itself.
    container_.listen(mobileTodayEntriesProvider, this, [this] { rebuildLists(); });
    container_.listen(mobileHabitsProvider, this, [this] { rebuildLists(); });
    container_.listen(habitManagerTodayCheckinsProvider, this, [this] { rebuildLists(); });
    container_.listen(todayProvider, this, [this] { rebuildLists(); });
    // Fills the page at once, without waiting for a provider to change. It runs last because it
    // writes to labels and layouts created above.
    rebuildLists();
}

// Recognises the pull by remembering the y of the press and comparing later moves with it. With a
// press at y = 100 and the list at its top, a move to 159 does nothing and a move to 160 reaches
// pullDistance and refreshes. The events are passed on in either case, so normal scrolling keeps
// working.
bool MobileTodayTab::eventFilter(QObject* watched, QEvent* event) {
    if (watched == scroll_->viewport()) {
        if (event->type() == QEvent::MouseButtonPress) {
            pressY_ = static_cast<QMouseEvent*>(event)->position().toPoint().y();
        } else if (event->type() == QEvent::MouseButtonRelease) {
            pressY_.reset();
        } else if (event->type() == QEvent::MouseMove && pressY_ && scroll_->verticalScrollBar()->value() == 0) {
            const int y = static_cast<QMouseEvent*>(event)->position().toPoint().y();
            if (y - *pressY_ >= pullDistance) {
                // Forgetting the press makes one drag refresh once. Otherwise further moves beyond
                // the distance would each start another refresh until the button is released.
                pressY_.reset();
                refresh();
            }
        }
    }
    return QWidget::eventFilter(watched, event);
}

void MobileTodayTab::changeEvent(QEvent* event) {
    // The rows, the habit texts and the date line are plain strings set during a build, so a new
    // language reaches them only through another build. The title, headings and manage button
    // follow the language on their own.
    if (event->type() == QEvent::LanguageChange) rebuildLists();
    QWidget::changeEvent(event);
}

// Invalidates the three sources of the lists but leaves todayProvider alone, so a pull does not by
// itself change the date. Redrawing is left to the listeners set up in the constructor.
void MobileTodayTab::refresh() {
    container_.invalidate(mobileTodayEntriesProvider);
    container_.invalidate(mobileHabitsProvider);
    container_.invalidate(habitManagerTodayCheckinsProvider);
    // Errors stay in the providers, where the lists show them.
    container_.read(mobileTodayEntriesProvider);
}

// Redraws the timeline as well as the lists. The listeners call rebuildLists() directly, since the
// timeline follows its own data.
void MobileTodayTab::rebuild() {
    timeline_->rebuild();
    rebuildLists();
}

void MobileTodayTab::rebuildLists() {
    const AppLocalizations& l = L10nScope::of(this);
    const ThemeTokens& t = ThemeTokens::of(this);
    const std::string today = container_.read(todayProvider);
    dateLine_->setText(QString::fromStdString(today) + QStringLiteral(" · ") + l.mobilePullToRefresh());
    const auto entriesValue = container_.read(mobileTodayEntriesProvider);
    const auto habitsValue = container_.read(mobileHabitsProvider);
    const auto checkinsValue = container_.read(habitManagerTodayCheckinsProvider);
    // valueOrPrevious() keeps the last known data during a reload, so the counts and rows do not
    // drop to nothing in between. With no data yet an empty list is used and the counts show zero.
    // The copy is not const because it is sorted below.
    auto entries = entriesValue.valueOrPrevious().value_or(std::vector<PlanItemData>());
    const auto habits = habitsValue.valueOrPrevious().value_or(std::vector<HabitData>());
    const auto checkins = checkinsValue.valueOrPrevious().value_or(std::vector<HabitCheckinData>());
    // Newest first. The stable sort leaves entries with the same createdAt in the order the
    // provider gave them, so they do not swap places between two builds.
    std::stable_sort(entries.begin(), entries.end(),
                     [](const PlanItemData& a, const PlanItemData& b) { return a.createdAt > b.createdAt; });
    // A set, so several check-ins of one habit count once. A check-in whose value is 0 does not
    // tick its habit.
    std::set<std::string> ticked;
    for (const auto& c : checkins)
        if (c.value > 0) ticked.insert(c.habitId);
    const auto done = std::count_if(entries.begin(), entries.end(), [](const auto& e) { return e.status == "done"; });
    entriesValue_->setText(QString::number(entries.size()));
    doneValue_->setText(QString::number(done));
    habitsValue_->setText(l.mobileHabitCount(static_cast<int>(ticked.size()), static_cast<int>(habits.size())));

    // Hides the old widget at once and deletes it later from the event loop. An immediate delete
    // would be wrong here: a failed tick reaches this code from inside the clicked signal of a
    // check box that lives in the old widget. The QPointer slot is empty on the first build, when
    // there is nothing to remove.
    auto replace = [](QPointer<QWidget>& slot, QVBoxLayout* layout, QWidget* next) {
        if (slot) {
            slot->hide();
            slot->deleteLater();
        }
        slot = next;
        layout->addWidget(next);
    };
    auto* recent = new QWidget(this);
    recent->setObjectName(QStringLiteral("mobile-today-recent"));
    auto* recentColumn = new QVBoxLayout(recent);
    recentColumn->setContentsMargins(0, 0, 0, 0);
    // The order of the cases matters. An error is shown even if older entries exist, while the
    // loading line appears only when there is nothing older to show, so a reload does not make the
    // rows flicker.
    if (entriesValue.hasError()) {
        recentColumn->addWidget(mobile_ui::label(l.mobileLoadFailed(entriesValue.errorText()), 12, t.accentInk, recent,
                                                 QStringLiteral("mobile-today-recent-error")));
    } else if (entriesValue.isLoading() && !entriesValue.valueOrPrevious()) {
        recentColumn->addWidget(mobile_ui::label(l.mobileLoading(), 12, t.meta, recent));
    } else if (!entries.empty()) {
        // Takes the front of the sorted list: entries made at 9, 10, 11 and 12 o'clock give rows
        // for 12, 11 and 10. With fewer than three entries the size is the limit.
        for (std::size_t i = 0; i < std::min<std::size_t>(3, entries.size()); ++i)
            recentColumn->addWidget(new MobileEntryRow(entries[i], recent));
    } else {
        recentColumn->addWidget(
            mobile_ui::label(l.mobileTodayEmpty(), 12, t.meta, recent, QStringLiteral("mobile-today-empty")));
    }
    replace(recent_, recentLayout_, recent);

    auto* box = new QWidget(this);
    box->setObjectName(QStringLiteral("mobile-today-habits"));
    auto* habitColumn = new QVBoxLayout(box);
    habitColumn->setContentsMargins(0, 0, 0, 0);
    // Same order of cases as for the entries, judged by the habits alone. A failed load of the
    // check-ins does not show an error line here.
    if (habitsValue.hasError()) {
        habitColumn->addWidget(mobile_ui::label(l.mobileLoadFailed(habitsValue.errorText()), 12, t.accentInk, box,
                                                QStringLiteral("mobile-today-habits-error")));
    } else if (habitsValue.isLoading() && !habitsValue.valueOrPrevious()) {
        habitColumn->addWidget(mobile_ui::label(l.mobileLoading(), 12, t.meta, box));
    } else if (!habits.empty()) {
        for (const auto& habit : habits) {
            auto* check = new QCheckBox(QString::fromStdString(habit.name), box);
            check->setObjectName(QStringLiteral("mobile-habit-") + QString::fromStdString(habit.id));
            check->setChecked(ticked.count(habit.id) > 0);
            check->setMinimumHeight(36);
            mobile_ui::setTextColor(check, t.ink);
            // Uses clicked and not toggled, because clicked is not sent by setChecked(); filling
            // the box from stored data must not write a check-in. The id is captured by value
            // since the habit list ends with this method.
            connect(check, &QCheckBox::clicked, this, [this, id = habit.id](bool on) { toggleHabit(id, on); });
            habitColumn->addWidget(check);
        }
    } else {
        habitColumn->addWidget(
            mobile_ui::label(l.mobileHabitEmpty(), 12, t.meta, box, QStringLiteral("mobile-today-habits-empty")));
    }
    replace(habits_, habitLayout_, box);
}

// The write comes first in the condition and the pointer is tested after it, because the tab may
// be gone by the time the call returns.
void MobileTodayTab::toggleHabit(const std::string& habitId, bool ticked) {
    QPointer<MobileTodayTab> self(this);
    // Unchanged data announces nothing: after a failure the box must show the stored state.
    if (!mobileToggleHabitCheckin(container_, this, habitId, ticked) && self) rebuildLists();
}

} // namespace zp
