#include "apps/desktop/src/features/today/TodayHabitMarks.h"

#include "apps/desktop/src/foundation/l10n/L10nScope.h"
#include "apps/desktop/src/state/DataProviders.h"
#include "apps/desktop/src/foundation/controls/FlowLayout.h"
#include "apps/desktop/src/foundation/controls/ShellStyle.h"
#include "apps/desktop/src/features/today/TodayRailBits.h"

#include <QEvent>
#include <QPainter>
#include <QVBoxLayout>

#include <set>

namespace zp {

namespace {

class HabitMarkChip : public QWidget {
public:
    HabitMarkChip(const QString& key, const QString& name, QWidget* parent) : QWidget(parent) {
        setObjectName(key);
        label_ = new ShellLabel(name, &ThemeTokens::ink, this);
        label_->setFont(shellFont(this, ShellFace::ui, 12));
        label_->setLineHeight(1.45);
    }
    // The label sits in fixed margins, placed by hand: a layout in each of a day's many chips
    // would cost a layout pass apiece.
    QSize sizeHint() const override { return label_->sizeHint() + QSize(2 * marginX, 2 * marginY); }
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void resizeEvent(QResizeEvent*) override {
        label_->setGeometry(rect().adjusted(marginX, marginY, -marginX, -marginY));
    }

    void paintEvent(QPaintEvent*) override {
        const ThemeTokens& t = ThemeTokens::of(this);
        paintChipBox(this, t.sunken, t.line);
    }

private:
    static constexpr int marginX = 8, marginY = 3;
    ShellLabel* label_;
};

} // namespace

TodayHabitMarks::TodayHabitMarks(ProviderContainer& container, QWidget* parent)
    : QWidget(parent), container_(container) {
    setObjectName(QStringLiteral("today-habit-marks-section"));
    column_ = new QVBoxLayout(this);
    column_->setContentsMargins(0, 0, 0, 0);
    column_->setSpacing(0);
    container_.listen(activeHabitsProvider, this, [this] { rebuild(); });
    container_.listen(habitCheckinsProvider, this, [this] { rebuild(); });
    rebuild();
}

void TodayHabitMarks::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange) rebuild();
}

void TodayHabitMarks::rebuild() {
    clearRows(column_);
    const auto habitsValue = container_.read(activeHabitsProvider);
    const auto checkinsValue = container_.read(habitCheckinsProvider);
    std::vector<HabitData> habits;
    std::set<std::string> done;
    if (habitsValue.hasData()) habits = habitsValue.value();
    if (checkinsValue.hasData())
        for (const HabitCheckinData& checkin : checkinsValue.value())
            if (checkin.status == "done") done.insert(checkin.habitId);
    std::erase_if(habits, [&](const HabitData& h) { return !done.count(h.id); });
    setVisible(!habits.empty());
    if (habits.empty()) return;
    column_->addSpacing(12);
    auto* heading = new ShellLabel(l10nOf(this).habitManagerCheckinToday(), &ThemeTokens::faint, this);
    heading->setObjectName(QStringLiteral("today-habit-marks-heading"));
    heading->setFont(shellFont(this, ShellFace::mono, 11));
    column_->addWidget(heading);
    column_->addSpacing(6);
    auto* chips = new QWidget(this);
    chips->setObjectName(QStringLiteral("today-habit-marks"));
    auto* flow = new FlowLayout(chips, 6, 6);
    for (const HabitData& habit : habits)
        flow->addWidget(new HabitMarkChip(QStringLiteral("today-habit-mark-") + QString::fromStdString(habit.id),
                                          QString::fromStdString(habit.name), chips));
    column_->addWidget(chips);
}

} // namespace zp
