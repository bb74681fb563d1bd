/*
 * Shows a heading and a flowing row of chips for the active habits done on the selected date.
 * rebuild() runs again when the habits, the date, that date's week sums or the language change; it
 * empties the column and notes each chip's key and name in pending_. makeChips() turns those notes
 * into widgets. Until the first paint of the parent or of this widget, waiting_ holds that step
 * back; afterwards rebuild() calls it directly.
 */
#include "apps/desktop/src/features/today/TodayHabitMarks.h"

#include "apps/desktop/src/foundation/l10n/L10nScope.h"
#include "apps/desktop/src/state/DataProviders.h"
#include "apps/desktop/src/state/HabitProviders.h"
#include "apps/desktop/src/foundation/controls/FlowLayout.h"
#include "apps/desktop/src/foundation/controls/ShellStyle.h"
#include "apps/desktop/src/features/today/TodayRailBits.h"

#include <QEvent>
#include <QPainter>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <set>

namespace zp {

namespace {

// A chip paints its own name: a label widget in each of a day's many chips would double the
// widgets built at start-up, most of them below the first frame.
class HabitMarkChip : public QWidget {
public:
    HabitMarkChip(const QString& key, const QString& name, QWidget* parent) : QWidget(parent), name_(name) {
        setObjectName(key);
        setFont(shellFont(this, ShellFace::ui, 12));
        // Painted, so a screen reader learns the name only from here.
        setAccessibleName(name);
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    }
    // Kept: the flow asks every chip at each width it tries.
    QSize sizeHint() const override {
        // An invalid size means not measured yet; a font change puts it back to that.
        if (!size_.isValid()) {
            const QFontMetrics fm(font());
            // With a 12-pixel font, a name 40 wide and a font height of at most 18, this gives 40
            // + 1 + 16 = 57 by 18 + 6 = 24.
            size_ = {fm.horizontalAdvance(name_) + 1 + 2 * marginX, lineHeight(fm) + 2 * marginY};
        }
        return size_;
    }
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void changeEvent(QEvent* event) override {
        QWidget::changeEvent(event);
        if (event->type() == QEvent::FontChange) {
            // The kept size must go before the layout is told to ask again, or it would be given
            // the old one.
            size_ = {};
            updateGeometry();
        }
    }

    void paintEvent(QPaintEvent*) override {
        const ThemeTokens& t = ThemeTokens::of(this);
        paintChipBox(this, t.sunken, t.line);
        QPainter p(this);
        p.setFont(font());
        p.setPen(t.ink);
        p.drawText(rect().adjusted(marginX, marginY, -marginX, -marginY), Qt::AlignLeft | Qt::AlignVCenter, name_);
    }

private:
    // 1.45 times the font's pixel size, never less than the font's own height.
    int lineHeight(const QFontMetrics& fm) const {
        // pixelSize() is -1 for a font set in points, which is then converted at 96 dots per inch:
        // 9 points make 12 pixels. Times 1.45 that is 17.4, rounded up to 18.
        const double px = font().pixelSize() > 0 ? font().pixelSize() : font().pointSizeF() * 96.0 / 72.0;
        return std::max(fm.height(), static_cast<int>(std::ceil(px * 1.45)));
    }

    static constexpr int marginX = 8, marginY = 3;
    QString name_;
    mutable QSize size_;
};

} // namespace

// The filter on the parent catches the page's first paint even while this widget is hidden and
// gets no paint of its own, as when no habit is done yet.
TodayHabitMarks::TodayHabitMarks(ProviderContainer& container, QWidget* parent)
    : QWidget(parent), container_(container) {
    setObjectName(QStringLiteral("today-habit-marks-section"));
    column_ = new QVBoxLayout(this);
    column_->setContentsMargins(0, 0, 0, 0);
    column_->setSpacing(0);
    if (parent) parent->installEventFilter(this);
    container_.listen(activeHabitsProvider, this, [this] { rebuild(); });
    container_.listen(selectedDateProvider, this, [this] { rebuild(); });
    rebuild();
}

// A language change needs a full rebuild because the heading's text is set only there. On a move
// to another parent the filter moves along: ParentAboutToChange still sees the old parent,
// ParentChange the new one, and it is put back only while chips are waiting.
void TodayHabitMarks::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange) rebuild();
    if (event->type() == QEvent::ParentAboutToChange && parentWidget()) parentWidget()->removeEventFilter(this);
    if (event->type() == QEvent::ParentChange && parentWidget() && waiting_) parentWidget()->installEventFilter(this);
}

// Only looks on; the event goes on to the parent as usual.
bool TodayHabitMarks::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Paint && watched == parentWidget()) painted();
    return QWidget::eventFilter(watched, event);
}

void TodayHabitMarks::paintEvent(QPaintEvent*) { painted(); }

// Reached from both paint routes, so queued_ lets just the first one start the timer. The filter
// has done its work by then and is taken off.
void TodayHabitMarks::painted() {
    if (!waiting_ || queued_) return;
    queued_ = true;
    if (parentWidget()) parentWidget()->removeEventFilter(this);
    // Queued, so the frame being painted is finished first.
    QTimer::singleShot(0, this, [this] {
        waiting_ = false;
        makeChips();
    });
}

// Starts from nothing each time. pending_ is cleared with the rows, so chips noted for an earlier
// date are not made for this one.
void TodayHabitMarks::rebuild() {
    clearRows(column_);
    pending_.clear();
    const std::string date = container_.read(selectedDateProvider);
    // The day's done marks come with the week's sums the habit overview reads for the day.
    if (date != sumsDate_ || !sumsFollow_) {
        // The earlier date's subscription is dropped so its changes no longer cause rebuilds. For
        // an unchanged date the subscription stays, also when it is the one that called rebuild().
        // On the first run there is no connection and this has no effect.
        QObject::disconnect(sumsFollow_);
        sumsFollow_ = container_.listen(habitWeekSumsProvider(date), this, [this] { rebuild(); });
        sumsDate_ = date;
    }
    const auto habitsValue = container_.read(activeHabitsProvider);
    const auto sumsValue = container_.read(habitWeekSumsProvider(date));
    std::vector<HabitData> habits;
    std::set<std::string> done;
    if (habitsValue.hasData()) habits = habitsValue.value();
    if (sumsValue.hasData())
        for (const auto& [habitId, sums] : sumsValue.value().byHabit)
            if (sums.done) done.insert(habitId);
    // Erasing from the habit list keeps that list's order and drops done ids that are not active.
    // Sums without data leave done empty, so all habits go and the section hides.
    std::erase_if(habits, [&](const HabitData& h) { return !done.count(h.id); });
    setVisible(!habits.empty());
    // pending_ is empty here, so a makeChips() still queued does nothing, even if chips_ points at
    // an old row awaiting deletion.
    if (habits.empty()) return;
    column_->addSpacing(12);
    auto* heading = new ShellLabel(l10nOf(this).habitManagerCheckinToday(), &ThemeTokens::faint, this);
    heading->setObjectName(QStringLiteral("today-habit-marks-heading"));
    heading->setFont(shellFont(this, ShellFace::mono, 11));
    column_->addWidget(heading);
    column_->addSpacing(6);
    chips_ = new QWidget(this);
    chips_->setObjectName(QStringLiteral("today-habit-marks"));
    new FlowLayout(chips_, 6, 6);
    for (const HabitData& habit : habits)
        pending_.emplace_back(QStringLiteral("today-habit-mark-") + QString::fromStdString(habit.id),
                              QString::fromStdString(habit.name));
    column_->addWidget(chips_);
    if (!waiting_) makeChips();
}

// Harmless to call twice, since pending_ is emptied at the end. The cast relies on rebuild()
// giving the row a FlowLayout.
void TodayHabitMarks::makeChips() {
    if (!chips_ || pending_.empty()) return;
    auto* flow = static_cast<FlowLayout*>(chips_->layout());
    // Into a shown row a chip must be shown itself.
    const bool shown = chips_->isVisible();
    for (const auto& [key, name] : pending_) {
        auto* chip = new HabitMarkChip(key, name, chips_);
        flow->addWidget(chip);
        if (shown) chip->show();
    }
    pending_.clear();
}

} // namespace zp
