/*
 * Lets the user add, rename, check in and delete habits, set their frequency, and see one habit's
 * completion as a chart. A notice from the list provider rebuilds the rows, which are kept by
 * habit id, and then the chart section. Edits run the other way: a row calls back, the page writes
 * to the repository, and after a successful write refresh() invalidates the check-in providers so
 * that their values are read again. A failed write ends in fail(), which shows its message above
 * the list. The page may be destroyed during a dialog or a write, so a QPointer is tested before
 * its members are used again.
 */
#include "apps/desktop/src/pages/habit_manager/HabitManagerPage.h"

#include "apps/desktop/src/app/GuardedAction.h"
#include "apps/desktop/src/l10n/L10nScope.h"
#include "apps/desktop/src/pages/habit_manager/HabitManagerRow.h"
#include "apps/desktop/src/state/HabitProviders.h"
#include "apps/desktop/src/theme/AppTheme.h"
#include "apps/desktop/src/theme/ThemeTokens.h"
#include "apps/desktop/src/widgets/common/ChipRow.h"
#include "apps/desktop/src/widgets/common/DialogChrome.h"
#include "apps/desktop/src/widgets/common/Dialogs.h"
#include "apps/desktop/src/widgets/habits/HabitCompletionChart.h"

#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace zp {

namespace {

// WindowText is the palette role a QLabel draws its text with; the rest of the palette stays as it
// was.
void setColor(QWidget* w, const QColor& c) {
    QPalette p = w->palette();
    p.setColor(QPalette::WindowText, c);
    w->setPalette(p);
}

QProgressBar* thinBar(QWidget* parent) {
    auto* bar = new QProgressBar(parent);
    // An empty range from 0 to 0 puts the bar in Qt's busy mode, for a wait whose length is not
    // known.
    bar->setRange(0, 0);
    bar->setTextVisible(false);
    bar->setFixedHeight(2);
    return bar;
}

QLabel* title(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setFont(fontOf(serifFamilies(), 18, QFont::DemiBold));
    setColor(label, ThemeTokens::of(parent).ink);
    return label;
}

QString rangeLabel(const AppLocalizations& l, int days) {
    return l.pick(QString::number(days) + QStringLiteral(" 天"),
                  QStringLiteral("Last ") + QString::number(days) + QStringLiteral(" days"));
}

} // namespace

HabitManagerPage::HabitManagerPage(ProviderContainer& container, QWidget* parent)
    : QWidget(parent), container_(container) {
    const AppLocalizations& l = L10nScope::of(parent);
    const ThemeTokens& t = ThemeTokens::of(parent);
    setObjectName(QStringLiteral("habit-manager-page"));
    auto* column = new QVBoxLayout(this);
    column->setSpacing(0);
    auto* header = new QHBoxLayout;
    header->addWidget(title(l.habitManagerTitle(), this), 1);
    auto* add = new QPushButton(l.habitManagerNew(), this);
    add->setObjectName(QStringLiteral("habit-manager-add"));
    add->setFlat(true);
    connect(add, &QPushButton::clicked, this, [this] { openEditor(); });
    header->addWidget(add);
    column->addLayout(header);
    error_ = new QLabel(this);
    error_->setObjectName(QStringLiteral("habit-manager-error"));
    error_->setFont(fontOf(sansFamilies(), 12));
    error_->setWordWrap(true);
    setColor(error_, t.accentInk);
    // Hidden until fail() has a message to show.
    error_->hide();
    column->addSpacing(6);
    column->addWidget(error_);
    column->addSpacing(22);

    listBox_ = new QFrame(this);
    listBox_->setObjectName(QStringLiteral("habit-manager-list"));
    // The selector names this one frame, so the border and background do not spread to the rows
    // inside it. HexArgb keeps the alpha of the theme colours.
    listBox_->setStyleSheet(QStringLiteral("#habit-manager-list { background: %1; border: 1px solid %2;"
                                           " border-radius: 4px; }")
                                .arg(t.paper.name(QColor::HexArgb), t.line.name(QColor::HexArgb)));
    listLayout_ = new QVBoxLayout(listBox_);
    listLayout_->setContentsMargins(14, 12, 14, 12);
    column->addWidget(listBox_);
    column->addSpacing(22);
    column->addWidget(title(l.habitChartTitle(), this));
    column->addSpacing(8);
    std::vector<ChipOption> ranges;
    for (int d : {7, 30, 90}) ranges.push_back({QString::number(d), rangeLabel(l, d)});
    // The chip values are day counts as text, turned back with toInt(). The 30 marked here is only
    // the look of the chips; the chart goes by rangeDays_, so the two have to start out equal.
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
    // The page watches the box for layout requests and resizes, which is how the fixed height
    // follows its content after the first fit.
    chartBox_->installEventFilter(this);
    column->addWidget(chartBox_);
    column->addStretch();

    // The chart depends on the list too: the switcher shows the habits' names, and the charted
    // habit may have left the list.
    container_.listen(habitManagerListProvider, this, [this] {
        rebuildList();
        rebuildChart();
    });
    rebuildList();
    rebuildChart();
}

std::string HabitManagerPage::today() const { return container_.read(todayProvider); }

// Empty until fail() has set a message.
QString HabitManagerPage::errorText() const { return error_->isVisible() || !error_->text().isEmpty() ? error_->text() : QString(); }

HabitManagerRow* HabitManagerPage::row(const std::string& id) const {
    auto it = rows_.find(id);
    return it == rows_.end() ? nullptr : it->second;
}

void HabitManagerPage::rebuildList() {
    const AppLocalizations& l = L10nScope::of(this);
    const ThemeTokens& t = ThemeTokens::of(this);
    const auto value = container_.read(habitManagerListProvider);
    // The old status goes first, since the new value may need another one or none. It is hidden at
    // once because deleteLater() waits for the event loop.
    if (listStatus_) {
        listStatus_->deleteLater();
        listStatus_->hide();
        listStatus_ = nullptr;
    }
    std::vector<HabitData> habits;
    if (value.hasData()) habits = value.value();
    // Rows are kept by habit id so that an open editor survives a refresh.
    for (auto it = rows_.begin(); it != rows_.end();) {
        // A value without data leaves habits empty, so every row goes and its open editor with it.
        // Only a refresh during which the value keeps its data leaves the rows standing.
        const bool kept = std::any_of(habits.begin(), habits.end(), [&](const HabitData& h) { return h.id == it->first; });
        if (kept && value.hasData()) {
            ++it;
            continue;
        }
        // deleteHabit() is started by the row's own button and its refresh can lead here, so the
        // row is hidden now and deleted only after its click handler has returned.
        it->second->hide();
        it->second->deleteLater();
        it = rows_.erase(it);
    }
    if (value.isLoading()) {
        listStatus_ = thinBar(listBox_);
    } else if (value.hasError()) {
        auto* label = new QLabel(l.habitLoadFailedPrefix() + value.errorText(), listBox_);
        setColor(label, t.accentInk);
        listStatus_ = label;
    } else if (habits.empty()) {
        auto* label = new QLabel(l.habitManagerEmpty(), listBox_);
        label->setObjectName(QStringLiteral("habit-manager-empty"));
        setColor(label, t.meta);
        listStatus_ = label;
    }
    // The rows are inserted from index 0 below, so a status shown together with rows ends up
    // beneath them.
    if (listStatus_) listLayout_->addWidget(listStatus_);
    int index = 0;
    const std::string day = today();
    for (const HabitData& habit : habits) {
        HabitManagerRow* r = row(habit.id);
        if (r) {
            r->setHabit(habit);
        } else {
            const std::string id = habit.id;
            // Looks the habit up by id at the time of the call. A habit captured here would go
            // stale with the next setHabit(), and a row that has left the map gives no habit, so
            // its callback does nothing. The result is a copy, which stays valid when a refresh
            // changes or drops the row during the call.
            auto find = [this, id]() -> std::optional<HabitData> {
                if (auto* found = row(id)) return found->habit();
                return std::nullopt;
            };
            // The two callbacks that return bool tell the row whether its editor may close; a
            // missing habit counts as a failure.
            HabitManagerRow::Callbacks callbacks{
                [this, find] {
                    if (auto h = find()) deleteHabit(*h);
                },
                [this, find](bool undo) {
                    if (auto h = find()) toggleCheckin(*h, undo);
                },
                [this, find](const QString& text) {
                    auto h = find();
                    return h && rename(*h, text);
                },
                [this, find](std::optional<HabitFrequencyUnit> unit, std::optional<int> times) {
                    auto h = find();
                    return h && setFrequency(*h, unit, times);
                }};
            r = new HabitManagerRow(container_, habit, day, std::move(callbacks), listBox_);
            // The map only points to the row; listBox_ owns it as its Qt parent.
            rows_[habit.id] = r;
        }
        // Taking each row out and putting it back at its index makes the layout follow the
        // provider's order. With rows A, B and a new list B, A, B goes to 0 and then A to 1.
        listLayout_->removeWidget(r);
        listLayout_->insertWidget(index++, r);
        r->show();
    }
}

// Gives the picked habit while it is in the list, else the first one, and an empty id when there
// is no habit to chart. The pick itself is kept, so it counts again should that habit come back.
std::string HabitManagerPage::chartedHabitId() const {
    const auto value = container_.read(habitManagerListProvider);
    if (!value.hasData() || value.value().empty()) return {};
    const auto& habits = value.value();
    if (chartHabitId_)
        for (const auto& h : habits)
            if (h.id == *chartHabitId_) return h.id;
    return habits.front().id;
}

void HabitManagerPage::rebuildChart() {
    fillChart();
    fitChartBox();
}

// The section keeps a fixed height, so that a new chart of the same size lays out only itself,
// not the page with every habit row above it.
void HabitManagerPage::fitChartBox() {
    // Layouts leave hidden widgets out of their size, so a part not shown yet would add no height.
    // A part hidden by an explicit call carries WA_WState_ExplicitShowHide and stays hidden.
    QLayout* layout = chartBox_->layout();
    // New parts count at once rather than when their deferred show arrives.
    if (chartBox_->isVisible())
        for (int i = 0; i < layout->count(); ++i)
            if (QWidget* w = layout->itemAt(i)->widget(); w && w->isHidden() && !w->testAttribute(Qt::WA_WState_ExplicitShowHide))
                w->show();
    // The width is at least 1 so that a box without a size yet can still be measured.
    const int w = std::max(1, chartBox_->width());
    const int h = layout->hasHeightForWidth() ? layout->totalHeightForWidth(w) : layout->totalSizeHint().height();
    // Setting the height resizes the box, which leads back here through eventFilter(). On that
    // pass the height already matches, and the round ends.
    if (chartBox_->minimumHeight() != h || chartBox_->maximumHeight() != h) chartBox_->setFixedHeight(h);
}

// Only looks on: the event still goes to the box. A resize counts as well as a layout request,
// because a new width can change the height the content needs.
bool HabitManagerPage::eventFilter(QObject* watched, QEvent* event) {
    if (watched == chartBox_ && (event->type() == QEvent::LayoutRequest || event->type() == QEvent::Resize))
        fitChartBox();
    return QWidget::eventFilter(watched, event);
}

void HabitManagerPage::fillChart() {
    const AppLocalizations& l = L10nScope::of(this);
    const ThemeTokens& t = ThemeTokens::of(this);
    const auto list = container_.read(habitManagerListProvider);
    // Ids and names in list order, so that adding, removing, renaming or reordering a habit
    // changes the text. The separators keep id "a" with name "bc" apart from id "ab" with name
    // "c".
    QString signature;
    if (list.hasData())
        for (const auto& h : list.value())
            signature += QString::fromStdString(h.id) + QLatin1Char('\x1f') + QString::fromStdString(h.name) +
                         QLatin1Char('\x1e');
    // Everything but a switcher that still fits goes.
    const bool keepSwitcher = switcher_ && list.hasData() && !list.value().empty() && signature == switcherSignature_;
    // The switcher is added to an empty layout and so sits at index 0. Taking items from the end
    // down to a count of 1 leaves just the switcher. It is worth keeping because a click on one of
    // its chips leads here while its callback is still running.
    while (chartLayout_->count() > (keepSwitcher ? 1 : 0)) {
        QLayoutItem* item = chartLayout_->takeAt(chartLayout_->count() - 1);
        if (QWidget* w = item->widget()) {
            // Cleared so that the next fill does not take a widget waiting for deletion for a live
            // switcher.
            if (w == switcher_) switcher_ = nullptr;
            w->hide();
            w->deleteLater();
        }
        // takeAt() hands over the layout item but not its widget, so the two are deleted apart. A
        // spacer has no widget and goes with its item.
        delete item;
    }
    if (list.isLoading()) {
        chartLayout_->addWidget(thinBar(chartBox_));
        return;
    }
    // rebuildList() already shows the failure, so the section stays empty.
    if (list.hasError()) return;
    const auto& habits = list.value();
    if (habits.empty()) {
        auto* empty = new QLabel(l.habitChartEmpty(), chartBox_);
        empty->setObjectName(QStringLiteral("habit-chart-empty"));
        empty->setFont(fontOf(sansFamilies(), 12));
        setColor(empty, t.meta);
        chartLayout_->addWidget(empty);
        return;
    }
    const std::string charted = chartedHabitId();
    if (!keepSwitcher) {
        std::vector<ChipOption> options;
        for (const auto& h : habits) options.push_back({QString::fromStdString(h.id), QString::fromStdString(h.name)});
        // Made without a selection, since setSelected() below marks the charted habit for a kept
        // switcher and a new one alike.
        switcher_ = new ChipRow(options, {}, false,
                                [this](const QSet<QString>& picked) {
                                    if (!picked.isEmpty()) setChartHabit(picked.begin()->toStdString());
                                },
                                chartBox_);
        switcher_->setObjectName(QStringLiteral("habit-chart-habit-switch"));
        for (const auto& o : options)
            switcher_->chip(o.value)->setObjectName(QStringLiteral("habit-chart-habit-") + o.value);
        switcherSignature_ = signature;
        chartLayout_->addWidget(switcher_);
    }
    switcher_->setSelected({QString::fromStdString(charted)});
    chartLayout_->addSpacing(10);
    // Only the charted habit's rows: a switch reads one habit's range, not every habit's.
    const HabitChartQuery query{charted, rangeDays_};
    // Listens anew only when the habit or the range changes. The listener calls rebuildChart(), so
    // without this test each notice would drop its own connection and make another. The query and
    // the connection are replaced together, so that chartQuery_ names what is being listened to.
    if (!chartQuery_ || *chartQuery_ != query) {
        QObject::disconnect(chartConnection_);
        chartQuery_ = query;
        chartConnection_ = container_.listen(habitManagerChartCheckinsProvider(query), this, [this] { rebuildChart(); });
    }
    const auto checkins = container_.read(habitManagerChartCheckinsProvider(query));
    if (checkins.isLoading()) {
        chartLayout_->addWidget(thinBar(chartBox_));
    } else if (checkins.hasError()) {
        auto* label = new QLabel(l.habitLoadFailedPrefix() + checkins.errorText(), chartBox_);
        setColor(label, t.accentInk);
        chartLayout_->addWidget(label);
    } else {
        const std::string day = today();
        // The slot inks rather than their pale tints: a 1.6 px line in a tint is hard to see.
        const std::vector<QColor> palette{t.slotHabitInk, t.slotPlanInk, t.slotDoneInk, t.slotBackfillInk,
                                          t.accentLine, t.ink2};
        auto series = buildHabitChartSeries(checkins.value(), day, charted, habits, palette, rangeDays_);
        // Both ends of the range count: for 7 days the shift is 1 - 7 = -6, and the days from -6
        // to 0 are seven.
        chartLayout_->addWidget(new HabitCompletionChart(
            std::move(series), QString::fromStdString(habit_dates::shiftIsoDate(day, 1 - rangeDays_)),
            QString::fromStdString(day), l, chartBox_));
    }
}

// Marks the chip as well, so that the chips also agree with a call that did not come from them.
void HabitManagerPage::setRangeDays(int days) {
    rangeDays_ = days;
    rangeChips_->setSelected({QString::number(days)});
    rebuildChart();
}

// The id is not checked here; chartedHabitId() falls back to the first habit when the list does
// not hold it.
void HabitManagerPage::setChartHabit(const std::string& id) {
    chartHabitId_ = id;
    rebuildChart();
}

void HabitManagerPage::refresh() { invalidateHabitCheckinProviders(container_); }

// Takes an exception_ptr so that a catch (...) block can pass on whatever was thrown. The same
// message goes to printFailure() and to the label.
void HabitManagerPage::fail(const QString& prefix, std::exception_ptr error) {
    const QString message = prefix + errorMessage(error);
    printFailure(QStringLiteral("habit-manager"), message);
    error_->setText(message);
    error_->show();
}

void HabitManagerPage::openEditor() {
    QPointer<HabitManagerPage> self(this);
    auto draft = container_.read(dialogsProvider)->habitEditor(this);
    // The page is tested first: once it is gone, nothing below may touch container_. No draft
    // means there is nothing to create.
    if (!self || !draft) return;
    try {
        container_.read(repositoriesProvider)
            ->habit.createHabit({draft->name.toStdString(), draft->description.toStdString(), draft->unit,
                                 draft->times ? std::optional<std::int64_t>(*draft->times) : std::nullopt, today()});
    } catch (...) {
        if (self) fail(L10nScope::of(this).habitWriteFailedPrefix(), std::current_exception());
        return;
    }
    if (self) refresh();
}

// Stores a unit with its times, or clears the frequency when no unit is given; times without a
// unit are ignored. True lets the row close its editor, false keeps it open with what was typed.
bool HabitManagerPage::setFrequency(const HabitData& habit, std::optional<HabitFrequencyUnit> unit,
                                    std::optional<int> times) {
    HabitUpdate update;
    if (unit) {
        update.frequencyUnit = unit;
        if (times) update.frequencyTimes = *times;
    } else {
        // Clearing needs its own flag: an unset frequencyUnit also occurs in an update that only
        // renames.
        update.clearFrequency = true;
    }
    QPointer<HabitManagerPage> self(this);
    try {
        container_.read(repositoriesProvider)->habit.updateHabit(habit.id, update);
    } catch (...) {
        if (self) fail(L10nScope::of(this).habitWriteFailedPrefix(), std::current_exception());
        return false;
    }
    if (self) refresh();
    return true;
}

bool HabitManagerPage::rename(const HabitData& habit, const QString& text) {
    // An unchanged name counts as success, so the editor closes without a write or a refresh.
    if (text.toStdString() == habit.name) return true;
    QPointer<HabitManagerPage> self(this);
    try {
        HabitUpdate update;
        update.name = text.toStdString();
        container_.read(repositoriesProvider)->habit.updateHabit(habit.id, update);
    } catch (...) {
        if (self) fail(L10nScope::of(this).habitWriteFailedPrefix(), std::current_exception());
        return false;
    }
    if (self) refresh();
    return true;
}

void HabitManagerPage::toggleCheckin(const HabitData& habit, bool undo) {
    // Today as the container has it now, so that a tap after midnight lands on the new day.
    const std::string day = today();
    QPointer<HabitManagerPage> self(this);
    try {
        auto& repo = container_.read(repositoriesProvider)->habit;
        // Both calls get the day read above, so the undo acts on the container's current day too.
        if (undo) repo.decrementCheckinAndBackfill(day, habit.id);
        else repo.incrementCheckinAndBackfill(day, habit.id);
    } catch (...) {
        if (self) fail(L10nScope::of(this).habitWriteFailedPrefix(), std::current_exception());
        return;
    }
    if (self) refresh();
}

void HabitManagerPage::deleteHabit(const HabitData& habit) {
    const AppLocalizations& l = L10nScope::of(this);
    const QString name = QString::fromStdString(habit.name);
    ConfirmRequest request;
    request.title = l.habitDelete();
    request.message = l.pick(QStringLiteral("删除「") + name + QStringLiteral("」？历史打卡会保留。"),
                             QStringLiteral("Delete \"") + name + QStringLiteral("\"? Past check-ins are kept."));
    request.confirmLabel = l.habitDelete();
    request.cancelLabel = l.habitCancel();
    request.confirmKey = QStringLiteral("habit-manager-delete-confirm");
    request.cancelKey = QStringLiteral("habit-manager-delete-cancel");
    // The dialog may stay open for long, and the list can refresh meanwhile. A habit handed on by
    // a row's callback is that call's own copy, so it is still valid if the row goes.
    QPointer<HabitManagerPage> self(this);
    const bool yes = container_.read(dialogsProvider)->confirm(this, request);
    if (!self || !yes) return;
    try {
        // A soft delete, in keeping with the dialog's promise that past check-ins stay.
        container_.read(repositoriesProvider)->habit.softDeleteHabit(habit.id);
    } catch (...) {
        if (self) fail(l.habitDeleteFailedPrefix(), std::current_exception());
        return;
    }
    if (self) refresh();
}

} // namespace zp
