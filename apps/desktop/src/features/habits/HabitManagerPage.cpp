/*
 * Builds the habit manager page: a list box, a row of range chips and a chart section, all filled
 * from what the provider container holds. A change of the habit list runs rebuildList() and
 * rebuildChart(); the chart also listens to the check-ins of the one habit and range it shows.
 * Clicks in the list come back as callbacks, which look the habit up by id and hand a copy to the
 * matching action. The actions put their repository call through write(), which invalidates the
 * check-in providers after a success, so redrawing is left to the listeners and not done by the
 * action.
 */
#include "apps/desktop/src/features/habits/HabitManagerPage.h"

#include "apps/desktop/src/foundation/GuardedAction.h"
#include "apps/desktop/src/foundation/controls/FramedBox.h"
#include "apps/desktop/src/foundation/l10n/L10nScope.h"
#include "apps/desktop/src/features/habits/HabitManagerList.h"
#include "apps/desktop/src/state/HabitProviders.h"
#include "apps/desktop/src/foundation/theme/AppTheme.h"
#include "apps/desktop/src/foundation/theme/ThemeTokens.h"
#include "apps/desktop/src/foundation/controls/ChipRow.h"
#include "apps/desktop/src/foundation/controls/DialogChrome.h"
#include "apps/desktop/src/foundation/dialogs/Dialogs.h"
#include "apps/desktop/src/foundation/dialogs/HabitLauncher.h"
#include "apps/desktop/src/features/habits/HabitChartSwitcher.h"
#include "apps/desktop/src/features/habits/HabitCompletionChart.h"
#include "apps/desktop/src/features/habits/TokenLabel.h"

#include <QEvent>
#include <QFocusEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace zp {

namespace {

// With minimum and maximum both 0, Qt shows a busy animation instead of a percentage. It stands in
// for the list and for the chart while their data loads.
QProgressBar* thinBar(QWidget* parent) {
    auto* bar = new QProgressBar(parent);
    bar->setRange(0, 0);
    bar->setTextVisible(false);
    bar->setFixedHeight(2);
    return bar;
}

// Starts empty because the text depends on the language; relabel() fills it in at the end of the
// constructor and again after a language change.
QLabel* title(QWidget* parent) {
    auto* label = new TokenLabel(QString(), &ThemeTokens::ink, parent);
    label->setFont(fontOf(serifFamilies(), 18, QFont::DemiBold));
    return label;
}

// A flat text button in the accent text colour, read when it paints.
class AccentButton : public QPushButton {
public:
    using QPushButton::QPushButton;

protected:
    // The ring shows for focus the keyboard brought, not for the window's first focus.
    void focusInEvent(QFocusEvent* event) override {
        const auto reason = event->reason();
        ring_ = reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason || reason == Qt::ShortcutFocusReason;
        QPushButton::focusInEvent(event);
    }
    // Replaces the push button's own drawing completely, so the hover fill, the focus ring and the
    // text all have to be drawn here.
    void paintEvent(QPaintEvent*) override {
        const ThemeTokens& t = ThemeTokens::of(this);
        QPainter p(this);
        // ring_ is set on focus-in and not cleared on focus-out, so hasFocus() is what takes the
        // ring away.
        const bool ring = ring_ && hasFocus();
        if (underMouse() || ring) {
            p.setRenderHint(QPainter::Antialiasing);
            // Hover alone fills without an outline, keyboard focus alone outlines without a fill,
            // and the two can show together.
            p.setPen(ring ? QPen(t.accentLine, 1.5) : Qt::NoPen);
            p.setBrush(underMouse() ? t.sunken : Qt::transparent);
            // The outline is 1.5 px wide and centred on its path, so it reaches 0.75 px outwards;
            // moving the path in by 1 px keeps the widget's edge from cutting it.
            p.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 4, 4);
        }
        p.setFont(font());
        p.setPen(t.accentInk);
        p.drawText(rect(), Qt::AlignCenter, text());
    }

private:
    bool ring_ = false;
};

} // namespace

HabitManagerPage::HabitManagerPage(ProviderContainer& container, QWidget* parent)
    : QWidget(parent), container_(container) {
    setObjectName(QStringLiteral("habit-manager-page"));
    // Registers notice_ for this page, so that a failure reported to it ends in showError(). The
    // destructor takes it off again.
    FailureNotice::attach(this, &notice_);
    auto* column = new QVBoxLayout(this);
    column->setSpacing(0);
    auto* header = new QHBoxLayout;
    title_ = title(this);
    title_->setObjectName(QStringLiteral("habit-manager-title"));
    header->addWidget(title_, 1);
    add_ = new AccentButton(this);
    add_->setObjectName(QStringLiteral("habit-manager-add"));
    add_->setFlat(true);
    connect(add_, &QPushButton::clicked, this, [this] { openEditor(); });
    header->addWidget(add_);
    column->addLayout(header);
    error_ = new TokenLabel(QString(), &ThemeTokens::accentInk, this);
    error_->setObjectName(QStringLiteral("habit-manager-error"));
    error_->setFont(fontOf(sansFamilies(), 12));
    error_->setWordWrap(true);
    error_->hide();
    column->addSpacing(6);
    column->addWidget(error_);
    column->addSpacing(22);

    listBox_ = new PaperFrame(4, this);
    listBox_->setObjectName(QStringLiteral("habit-manager-list"));
    listLayout_ = new QVBoxLayout(listBox_);
    listLayout_->setContentsMargins(14, 12, 14, 12);
    // The callbacks work on their own copy of the habit, because a successful write can reload the
    // list and replace its rows while the action still holds a reference. list_ is assigned after
    // this block, so none of them may run before the list's constructor has returned.
    HabitManagerList::Callbacks callbacks{
        [this](const std::string& id) {
            if (auto h = list_->habit(id)) deleteHabit(*h);
        },
        [this](const std::string& id, bool undo) {
            if (auto h = list_->habit(id)) toggleCheckin(*h, undo);
        },
        [this](const std::string& id, const QString& text) {
            auto h = list_->habit(id);
            // When the habit has gone from the list, nothing is written and the result is false,
            // which leaves the list's editor open.
            return h && rename(*h, text);
        },
        [this](const std::string& id, std::optional<HabitFrequencyUnit> unit, std::optional<int> times) {
            auto h = list_->habit(id);
            return h && setFrequency(*h, unit, times);
        }};
    list_ = new HabitManagerList(container_, std::move(callbacks), listBox_);
    listLayout_->addWidget(list_);
    column->addWidget(listBox_);
    column->addSpacing(22);
    chartTitle_ = title(this);
    chartTitle_->setObjectName(QStringLiteral("habit-chart-title"));
    column->addWidget(chartTitle_);
    column->addSpacing(8);
    // The chip values are the day counts as text and are turned back into numbers when picked. The
    // labels stay empty until relabel(). The chip selected at first has to match the initial
    // rangeDays_, which is 30.
    std::vector<ChipOption> ranges;
    for (int d : {7, 30, 90}) ranges.push_back({QString::number(d), QString()});
    rangeChips_ = new ChipRow(ranges, {QStringLiteral("30")}, false,
                              [this](const QSet<QString>& picked) {
                                  if (!picked.isEmpty()) setRangeDays(picked.begin()->toInt());
                              },
                              this);
    for (int d : {7, 30, 90})
        rangeChips_->chip(QString::number(d))->setObjectName(QStringLiteral("habit-chart-range-") + QString::number(d));
    column->addWidget(rangeChips_);
    column->addSpacing(12);
    chartBox_ = new QWidget(this);
    chartBox_->setObjectName(QStringLiteral("habit-chart-section"));
    chartLayout_ = new QVBoxLayout(chartBox_);
    chartLayout_->setContentsMargins(0, 0, 0, 0);
    switcher_ = new HabitChartSwitcher([this](const std::string& id) { setChartHabit(id); }, chartBox_);
    switcher_->setObjectName(QStringLiteral("habit-chart-habit-switch"));
    switcher_->hide();
    chartLayout_->addWidget(switcher_);
    // Lets eventFilter() see the section's own layout and resize events, which is how its fixed
    // height follows its content.
    chartBox_->installEventFilter(this);
    column->addWidget(chartBox_);
    column->addStretch();
    relabel();
    restyle();

    // From here on a changed habit list redraws both halves; the chart needs it too, because the
    // charted habit may have been renamed or removed.
    container_.listen(habitManagerListProvider, this, [this] {
        rebuildList();
        rebuildChart();
    });
    // The first fill, which shows the present state without waiting for a change.
    rebuildList();
    rebuildChart();
}

std::string HabitManagerPage::today() const { return container_.read(todayProvider); }

QString HabitManagerPage::errorText() const { return error_->isVisible() || !error_->text().isEmpty() ? error_->text() : QString(); }

// The texts that do not come from the data.
void HabitManagerPage::relabel() {
    const AppLocalizations& l = L10nScope::of(this);
    title_->setText(l.habitManagerTitle());
    chartTitle_->setText(l.habitChartTitle());
    add_->setText(l.habitManagerNew());
    std::vector<ChipOption> ranges;
    // The same values in the same order as in the constructor, now with their localized labels.
    for (int d : {7, 30, 90}) ranges.push_back({QString::number(d), l.habitChartRange(d)});
    rangeChips_->setLabels(ranges);
}

// Everything on the page reads its colours when it paints; the chart's lines take theirs when built.
void HabitManagerPage::restyle() { update(); }

void HabitManagerPage::changeEvent(QEvent* event) {
    if (event->type() == QEvent::PaletteChange) {
        restyle();
        // The chart takes its line colours when it is built.
        rebuildChart();
    } else if (event->type() == QEvent::LanguageChange) {
        // The status line and the chart take their strings when they are built, so new titles
        // alone would leave them in the old language.
        relabel();
        rebuildList();
        rebuildChart();
    }
    QWidget::changeEvent(event);
}

// Shows either the list or one status line in its place, never both. The rows are handed to the
// list in either case, so it does not keep habits that are no longer there.
void HabitManagerPage::rebuildList() {
    const AppLocalizations& l = L10nScope::of(this);
    const auto value = container_.read(habitManagerListProvider);
    if (listStatus_) {
        // The old line is deleted later, from the event loop, so it is hidden now; otherwise it
        // could still show next to its successor.
        listStatus_->deleteLater();
        listStatus_->hide();
        listStatus_ = nullptr;
    }
    std::vector<HabitData> habits;
    if (value.hasData()) habits = value.value();
    // The order matters: while loading or after an error the local vector can be empty as well,
    // and testing for that first would tell the user there are no habits.
    if (value.isLoading()) {
        listStatus_ = thinBar(listBox_);
    } else if (value.hasError()) {
        listStatus_ = new TokenLabel(l.habitLoadFailedPrefix() + value.errorText(), &ThemeTokens::accentInk, listBox_);
    } else if (habits.empty()) {
        listStatus_ = new TokenLabel(l.habitManagerEmpty(), &ThemeTokens::meta, listBox_);
        listStatus_->setObjectName(QStringLiteral("habit-manager-empty"));
    }
    if (listStatus_) listLayout_->addWidget(listStatus_);
    list_->setVisible(!listStatus_);
    list_->setHabits(std::move(habits), today());
}

// Falls back to the first habit when none was picked or the picked one is no longer listed: with
// "b" picked and only "a" and "c" left, the answer is "a". chartHabitId_ is not changed by this,
// so "b" is charted again if it returns.
std::string HabitManagerPage::chartedHabitId() const {
    const auto value = container_.read(habitManagerListProvider);
    if (!value.hasData() || value.value().empty()) return {};
    const auto& habits = value.value();
    if (chartHabitId_)
        for (const auto& h : habits)
            if (h.id == *chartHabitId_) return h.id;
    return habits.front().id;
}

// The height is measured from the parts now in the layout, so the fitting has to come after the
// filling.
void HabitManagerPage::rebuildChart() {
    fillChart();
    fitChartBox();
}

// The section keeps a fixed height, so that a new chart of the same size lays out only itself,
// not the page with every habit row above it.
void HabitManagerPage::fitChartBox() {
    QLayout* layout = chartBox_->layout();
    // New parts count at once rather than when their deferred show arrives.
    if (chartBox_->isVisible())
        for (int i = 0; i < layout->count(); ++i)
            if (QWidget* w = layout->itemAt(i)->widget(); w && w->isHidden() && !w->testAttribute(Qt::WA_WState_ExplicitShowHide))
                w->show();
    // The width can still be 0 before the first layout, and a height for width needs a positive
    // one.
    const int w = std::max(1, chartBox_->width());
    // Wrapping content gets taller as the section gets narrower, so its height is asked for at the
    // present width; other content has one preferred height.
    const int h = layout->hasHeightForWidth() ? layout->totalHeightForWidth(w) : layout->totalSizeHint().height();
    // Setting the height causes a resize event, which leads back here through eventFilter(). The
    // second pass finds the same height and stops, so the comparison is what ends the loop.
    if (chartBox_->minimumHeight() != h || chartBox_->maximumHeight() != h) chartBox_->setFixedHeight(h);
}

// A layout request means that a part changed its size, a resize that the width may have changed;
// both can alter the height needed. The event is passed on either way.
bool HabitManagerPage::eventFilter(QObject* watched, QEvent* event) {
    if (watched == chartBox_ && (event->type() == QEvent::LayoutRequest || event->type() == QEvent::Resize))
        fitChartBox();
    return QWidget::eventFilter(watched, event);
}

// Clears the section and builds it again from the current state: a busy bar, nothing, an empty
// note, or the switcher with a chart below it. It can run at any time, since it keeps no part of
// the old chart.
void HabitManagerPage::fillChart() {
    const AppLocalizations& l = L10nScope::of(this);
    const ThemeTokens& t = ThemeTokens::of(this);
    const auto list = container_.read(habitManagerListProvider);
    // Everything but the switcher goes; the switcher stays and takes the new chips.
    while (chartLayout_->count() > 1) {
        // Taken from the end, so index 0, the switcher, is never reached.
        QLayoutItem* item = chartLayout_->takeAt(chartLayout_->count() - 1);
        if (QWidget* w = item->widget()) {
            w->hide();
            w->deleteLater();
        }
        // takeAt() gives up ownership of the layout item, and deleting the item does not delete
        // its widget, so the two are disposed of separately. A spacing entry has no widget and
        // needs just this.
        delete item;
    }
    const bool listed = list.hasData() && !list.value().empty();
    switcher_->setVisible(listed);
    if (list.isLoading()) {
        chartLayout_->addWidget(thinBar(chartBox_));
        return;
    }
    // The list box already shows the error text, so the chart section stays empty.
    if (list.hasError()) return;
    const auto& habits = list.value();
    if (habits.empty()) {
        auto* empty = new TokenLabel(l.habitChartEmpty(), &ThemeTokens::meta, chartBox_);
        empty->setObjectName(QStringLiteral("habit-chart-empty"));
        empty->setFont(fontOf(sansFamilies(), 12));
        chartLayout_->addWidget(empty);
        return;
    }
    const std::string charted = chartedHabitId();
    std::vector<HabitChartSwitcher::Chip> chips;
    chips.reserve(habits.size());
    for (const auto& h : habits) chips.push_back({h.id, QString::fromStdString(h.name)});
    switcher_->setChips(std::move(chips));
    // Marks the habit really charted, which may be the fallback and not the one in chartHabitId_.
    switcher_->setSelected(charted);
    chartLayout_->addSpacing(10);
    // Only the charted habit's rows: a switch reads one habit's range, not every habit's.
    const HabitChartQuery query{charted, rangeDays_};
    // The listener's callback comes back into this function, so it is renewed only when the habit
    // or the range differs. The old connection has to go first, or check-ins of the previous habit
    // would keep rebuilding this chart. On the first run there is none, and disconnecting an empty
    // connection does nothing.
    if (!chartQuery_ || *chartQuery_ != query) {
        QObject::disconnect(chartConnection_);
        chartQuery_ = query;
        chartConnection_ = container_.listen(habitManagerChartCheckinsProvider(query), this, [this] { rebuildChart(); });
    }
    const auto checkins = container_.read(habitManagerChartCheckinsProvider(query));
    if (checkins.isLoading()) {
        chartLayout_->addWidget(thinBar(chartBox_));
    } else if (checkins.hasError()) {
        chartLayout_->addWidget(new TokenLabel(l.habitLoadFailedPrefix() + checkins.errorText(), &ThemeTokens::accentInk, chartBox_));
    } else {
        // Read once, so that the series and both ends of the axis agree on the last day. The range
        // includes today, hence the shift by 1 - rangeDays_: for 7 days that is -6, and a range
        // ending on the 10th begins on the 4th.
        const std::string day = today();
        // The slot inks rather than their pale tints: a 1.6 px line in a tint is hard to see.
        const std::vector<QColor> palette{t.slotHabitInk, t.slotPlanInk, t.slotDoneInk, t.slotBackfillInk,
                                          t.accentLine, t.ink2};
        auto series = buildHabitChartSeries(checkins.value(), day, charted, habits, palette, rangeDays_);
        chartLayout_->addWidget(new HabitCompletionChart(
            std::move(series), QString::fromStdString(habit_dates::shiftIsoDate(day, 1 - rangeDays_)),
            QString::fromStdString(day), l, chartBox_));
    }
}

// Also sets the chips, so that a call from elsewhere leaves them in step with the chart. The new
// range makes a new query, and fillChart() moves the listener to it.
void HabitManagerPage::setRangeDays(int days) {
    rangeDays_ = days;
    rangeChips_->setSelected({QString::number(days)});
    rebuildChart();
}

// The id is not checked here; chartedHabitId() falls back to the first habit if it is unknown.
void HabitManagerPage::setChartHabit(const std::string& id) {
    chartHabitId_ = id;
    rebuildChart();
}

void HabitManagerPage::refresh() { invalidateHabitCheckinProviders(container_); }

// Runs before notice_ is destroyed, so the registration does not outlive the object it points to.
HabitManagerPage::~HabitManagerPage() { FailureNotice::attach(this, nullptr); }

void HabitManagerPage::showError(const QString& message) {
    error_->setText(message);
    error_->show();
}

// Runs the step before returning, which is why callers may capture their locals by reference.
// deleting only selects the wording of the failure message.
bool HabitManagerPage::write(const QString& tag, bool deleting, const std::function<void()>& step) {
    QPointer<HabitManagerPage> self(this);
    const bool done = GuardedAction(tag, [deleting](const AppLocalizations& l, const std::exception_ptr& e) {
                          return deleting ? l.habitDeleteFailed(errorMessage(e)) : l.habitWriteFailed(errorMessage(e));
                      }).run(this, step);
    // The page may be destroyed while the step runs, and refresh() uses its members. The result is
    // still reported to the caller.
    if (done && self) refresh();
    return done;
}

// Waits for the editor dialog, during which the page can go away; a cancelled editor gives no
// draft and nothing is written.
void HabitManagerPage::openEditor() {
    QPointer<HabitManagerPage> self(this);
    auto draft = container_.read(habitLauncherProvider)->habitEditor(this);
    if (!self || !draft) return;
    // today() is read when the step runs, after the editor has closed, not when it was opened.
    write(QStringLiteral("habit-manager-create"), false, [&] {
        container_.read(repositoriesProvider)
            ->habit.createHabit({draft->name.toStdString(), draft->description.toStdString(), draft->unit,
                                 draft->times ? std::optional<std::int64_t>(*draft->times) : std::nullopt, today()});
    });
}

// Without a unit the frequency is cleared and times is ignored. With a unit but no times, the
// update carries the unit alone.
bool HabitManagerPage::setFrequency(const HabitData& habit, std::optional<HabitFrequencyUnit> unit,
                                    std::optional<int> times) {
    HabitUpdate update;
    if (unit) {
        update.frequencyUnit = unit;
        if (times) update.frequencyTimes = *times;
    } else {
        update.clearFrequency = true;
    }
    return write(QStringLiteral("habit-manager-frequency"), false,
                 [&] { container_.read(repositoriesProvider)->habit.updateHabit(habit.id, update); });
}

bool HabitManagerPage::rename(const HabitData& habit, const QString& text) {
    // An unchanged name counts as success, so the editor closes without a write or a reload.
    if (text.toStdString() == habit.name) return true;
    return write(QStringLiteral("habit-manager-rename"), false, [&] {
        HabitUpdate update;
        update.name = text.toStdString();
        container_.read(repositoriesProvider)->habit.updateHabit(habit.id, update);
    });
}

void HabitManagerPage::toggleCheckin(const HabitData& habit, bool undo) {
    // Today as the container has it now, so that a tap after midnight lands on the new day.
    const std::string day = today();
    write(QStringLiteral("habit-manager-checkin"), false, [&] {
        auto& repo = container_.read(repositoriesProvider)->habit;
        if (undo) repo.decrementCheckinAndBackfill(day, habit.id);
        else repo.incrementCheckinAndBackfill(day, habit.id);
    });
}

// The reference has to stay valid while the confirmation is open, and the list may reload in that
// time; the list's callback therefore passes a copy of its own.
void HabitManagerPage::deleteHabit(const HabitData& habit) {
    const AppLocalizations& l = L10nScope::of(this);
    const QString name = QString::fromStdString(habit.name);
    ConfirmRequest request;
    request.title = l.habitDelete();
    request.message = l.habitDeleteMessage(name);
    request.confirmLabel = l.habitDelete();
    request.cancelLabel = l.habitCancel();
    request.confirmKey = QStringLiteral("habit-manager-delete-confirm");
    request.cancelKey = QStringLiteral("habit-manager-delete-cancel");
    QPointer<HabitManagerPage> self(this);
    const bool yes = container_.read(dialogsProvider)->confirm(this, request);
    // The page is checked first because write() works on its members; a refusal ends here too.
    if (!self || !yes) return;
    write(QStringLiteral("habit-manager-delete"), true,
          [&] { container_.read(repositoriesProvider)->habit.softDeleteHabit(habit.id); });
}

} // namespace zp
