/*
 * Stacks one date's sections in a single column and keeps the same widgets when the date changes.
 * setDate() hands the new date to the grid and the add bar, and syncFuture() then chooses between
 * the future-day hint with its locked card and the open review and mood cards. Those open cards
 * wait for the first paint: paintEvent() queues a zero timer that clears cardsWait_ and runs
 * syncFuture() again. Texts are set in relabel(), which needs an L10nScope and so runs on show, on
 * a language change and after a late build.
 */
#include "apps/desktop/src/features/today/TodayBody.h"

#include "apps/desktop/src/foundation/l10n/AppLocalizations.h"
#include "apps/desktop/src/foundation/l10n/L10nScope.h"
#include "apps/desktop/src/features/today/AddPlanItemBar.h"
#include "apps/desktop/src/foundation/controls/GhostAction.h"
#include "apps/desktop/src/foundation/controls/TodayNotice.h"
#include "apps/desktop/src/foundation/controls/QuoteBanner.h"
#include "apps/desktop/src/foundation/controls/SectionCard.h"
#include "apps/desktop/src/foundation/dialogs/HabitLauncher.h"
#include "apps/desktop/src/features/today/MoodSection.h"
#include "apps/desktop/src/features/today/ReviewSection.h"
#include "apps/desktop/src/foundation/controls/ShellStyle.h"
#include "apps/desktop/src/features/today/DayGrid.h"
#include "apps/desktop/src/features/today/TodayHabitMarks.h"
#include "apps/desktop/src/features/today/UnscheduledStrip.h"
#include "apps/desktop/src/foundation/dialogs/TodoLauncher.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QPainter>
#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>

#include <vector>

namespace zp {

namespace {

// A one-pixel rule across the column. Its colour is looked up at each paint, so a repaint is
// enough to follow changed theme tokens.
class HandwrittenDivider : public QWidget {
public:
    explicit HandwrittenDivider(QWidget* parent) : QWidget(parent) {
        setObjectName(QStringLiteral("handwritten-divider"));
        setFixedHeight(1);
    }

protected:
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), ThemeTokens::of(this).line); }
};

} // namespace

// Hides and shows itself by the provider's value alone. The direct refresh() at the end sets the
// first state, after the label and the button it works with exist.
TodayNoticeBanner::TodayNoticeBanner(ProviderContainer& container, QWidget* parent)
    : QWidget(parent), container_(container) {
    setObjectName(QStringLiteral("today-notice"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(10, 8, 10, 8);
    row->setSpacing(8);
    text_ = new ShellLabel(QString(), &ThemeTokens::accentInk, this);
    text_->setObjectName(QStringLiteral("today-notice-text"));
    text_->setWordWrap(true);
    text_->setFont(shellFont(this, ShellFace::ui, 12.5));
    row->addWidget(text_, 1);
    // The click only empties the provider; the banner hides because its own listener then runs
    // refresh(). The lambda holds a reference to the container, which must therefore outlive the
    // button.
    dismiss_ = new GhostAction(QStringLiteral("today-notice-dismiss"), QString(),
                               [&container] { container.set(todayNoticeProvider, std::optional<QString>()); }, true,
                               this);
    row->addWidget(dismiss_, 0, Qt::AlignVCenter);
    container_.listen(todayNoticeProvider, this, [this] { refresh(); });
    refresh();
}

QString TodayNoticeBanner::text() const { return text_->text(); }

// Visibility follows whether a notice is present, not its text: an empty string still shows the
// banner, only an absent value hides it.
void TodayNoticeBanner::refresh() {
    const std::optional<QString> notice = container_.read(todayNoticeProvider);
    text_->setText(notice.value_or(QString()));
    setVisible(notice.has_value());
}

void TodayNoticeBanner::paintEvent(QPaintEvent*) {
    const ThemeTokens& t = ThemeTokens::of(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(t.accentLine, 1));
    p.setBrush(t.alertFill);
    // The one-pixel pen is centred on the path, so the half-pixel inset keeps the stroke inside
    // the widget. At a width of 100 the path runs from 0.5 to 99.5 and the stroke fills 0 to 1 and
    // 99 to 100.
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 4, 4);
}

void TodayNoticeBanner::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange) relabel();
}

// The constructor leaves the button without text, so the first show is what fills it in.
void TodayNoticeBanner::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    relabel();
}

// Does nothing while no scope is found; a later show or language change tries again.
void TodayNoticeBanner::relabel() {
    if (!L10nScope::find(this)) return;
    const QString label = L10nScope::of(this).todayNoticeDismiss();
    dismiss_->setText(label);
    dismiss_->setAccessibleName(label);
    // The new text may need another width, so the layout is told to ask for the size again.
    dismiss_->updateGeometry();
}

// Both slots and their layouts must exist before the closing syncFuture(), which casts and fills
// them. The buttons start without text and get it from relabel() at the first show.
TodayBody::TodayBody(ProviderContainer& container, const std::string& date, bool future, bool minimal,
                     QWidget* parent)
    : QWidget(parent), container_(container), date_(date), future_(future) {
    setObjectName(QStringLiteral("today-body"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addSpacing(12);
    column->addWidget(new QuoteBanner(this));
    column->addSpacing(8);
    column->addWidget(new TodayNoticeBanner(container, this));
    column->addWidget(new UnscheduledStrip(container, this));
    grid_ = new DayGrid(container, date, minimal, this);
    column->addWidget(grid_);
    // Being the marks' parent matters beyond layout: they watch this body's paint to know when to
    // make their chips. They take no date, since they follow selectedDateProvider themselves, and
    // setDate() need not reach them.
    column->addWidget(new TodayHabitMarks(container, this));
    column->addSpacing(34);
    column->addWidget(new HandwrittenDivider(this));
    column->addSpacing(12);
    addPlan_ = new AddPlanItemBar(container, date, this);
    column->addWidget(addPlan_);
    // Both open their dialogs over the page, on every day.
    auto* actions = new QHBoxLayout;
    actions->setSpacing(8);
    // The launcher is read at the click, not when the button is built, so the one then held by the
    // container is used.
    addHabit_ = new GhostAction(QStringLiteral("today-add-habit"), QString(), [this, &container] {
        container.read(habitLauncherProvider)->habitQuick(this);
    }, true, this);
    addTodo_ = new GhostAction(QStringLiteral("today-add-todo"), QString(), [this, &container] {
        container.read(todoLauncherProvider)->quickTodo(this);
    }, true, this);
    actions->addWidget(addHabit_);
    actions->addWidget(addTodo_);
    actions->addStretch();
    column->addSpacing(10);
    column->addLayout(actions);
    // The future-day hint and the cards under it change with the date; each kind is built
    // the first time a date needs it and kept.
    futureSlot_ = new QWidget(this);
    auto* futureColumn = new QVBoxLayout(futureSlot_);
    futureColumn->setContentsMargins(0, 12, 0, 0);
    futureColumn->setSpacing(0);
    column->addWidget(futureSlot_);
    column->addSpacing(22);
    // The locked card and the open cards share this slot, so they take the same place in the
    // column and only their visibility differs.
    cardsSlot_ = new QWidget(this);
    auto* cardsColumn = new QVBoxLayout(cardsSlot_);
    cardsColumn->setContentsMargins(0, 0, 0, 0);
    cardsColumn->setSpacing(0);
    column->addWidget(cardsSlot_);
    syncFuture();
}

// Both values are compared because the flag can change alone: when the day rolls over, tomorrow's
// date stays the same string but stops being in the future. The fields are set first, as
// syncFuture() reads future_.
void TodayBody::setDate(const std::string& date, bool future) {
    if (date == date_ && future == future_) return;
    date_ = date;
    future_ = future;
    grid_->setDate(date);
    addPlan_->setDate(date);
    syncFuture();
}

// Can be called any number of times: each kind of content is built once, guarded by its null
// pointer, and later calls only switch visibility. The casts rely on the constructor giving both
// slots a QVBoxLayout.
void TodayBody::syncFuture() {
    auto* futureColumn = static_cast<QVBoxLayout*>(futureSlot_->layout());
    auto* cardsColumn = static_cast<QVBoxLayout*>(cardsSlot_->layout());
    // The hint and the locked card are made together, so testing the hint covers both.
    if (future_ && !futureHint_) {
        futureHint_ = new ShellLabel(QString(), &ThemeTokens::meta, futureSlot_);
        futureHint_->setObjectName(QStringLiteral("future-plan-hint"));
        futureHint_->setWordWrap(true);
        futureHint_->setFont(shellFont(this, ShellFace::ui, 12));
        futureColumn->addWidget(futureHint_);
        auto* inner = new QWidget;
        auto* innerColumn = new QVBoxLayout(inner);
        innerColumn->setContentsMargins(0, 8, 0, 8);
        lockedText_ = new ShellLabel(QString(), &ThemeTokens::meta, inner);
        lockedText_->setObjectName(QStringLiteral("today-future-locked-text"));
        lockedText_->setWordWrap(true);
        lockedText_->setFont(shellFont(this, ShellFace::ui, 12));
        innerColumn->addWidget(lockedText_);
        locked_ = new SectionCard(QString(), QString(), inner, cardsSlot_);
        locked_->setObjectName(QStringLiteral("today-future-locked"));
        cardsColumn->addWidget(locked_);
        // This may run long after the body was shown, when no show event would come to fill the
        // new labels. When called from the constructor it may find no scope, and the first show
        // does the work.
        relabel();
    }
    // In the constructor cardsWait_ is still true, so nothing is built here then. If the first
    // frame shows a future day, the timer clears the flag without building, and the first later
    // setDate() to a day that is not in the future builds the cards at once.
    if (!future_ && !openCards_ && !cardsWait_) {
        openCards_ = new QWidget(cardsSlot_);
        auto* open = new QVBoxLayout(openCards_);
        open->setContentsMargins(0, 0, 0, 0);
        open->setSpacing(0);
        open->addWidget(new ReviewSection(container_, openCards_));
        open->addSpacing(12);
        open->addWidget(new MoodSection(container_, openCards_));
        cardsColumn->addWidget(openCards_);
        keepCardsInTabOrder();
    }
    futureSlot_->setVisible(future_);
    if (locked_) locked_->setVisible(future_);
    if (openCards_) openCards_->setVisible(!future_);
}

// Finds the nearest tab stop before the slot, collects the tab stops inside the cards and links
// them on behind it one by one. Needs openCards_ to be complete, children included.
void TodayBody::keepCardsInTabOrder() {
    // Made after the rails, the cards would come last in the window's Tab order; they follow
    // the controls above them, as when they were made with the body.
    auto tabStop = [](QWidget* w) { return (w->focusPolicy() & Qt::TabFocus) == Qt::TabFocus; };
    // The focus chain is a ring, so walking back ends at the slot itself when no other widget
    // takes Tab. In that case, or when the stop found lies inside the slot, there is nothing to
    // hang the cards on and the order is left alone.
    QWidget* before = cardsSlot_->previousInFocusChain();
    while (before && before != cardsSlot_ && !tabStop(before)) before = before->previousInFocusChain();
    if (!before || before == cardsSlot_ || cardsSlot_->isAncestorOf(before)) return;
    std::vector<QWidget*> stops;
    // The stops are gathered before any is moved, because setTabOrder() relinks the very chain
    // this loop walks. It ends at the first widget outside the cards.
    for (QWidget* w = openCards_->nextInFocusChain(); w && w != openCards_ && openCards_->isAncestorOf(w);
         w = w->nextInFocusChain())
        if (tabStop(w)) stops.push_back(w);
    // With stops A and B this links before to A, then A to B, so the cards keep their own inner
    // order.
    for (QWidget* w : stops) {
        QWidget::setTabOrder(before, w);
        before = w;
    }
}

// Draws nothing; the event only tells that a frame is under way. The zero timer fires once control
// is back in the event loop, so no widgets are built in the middle of painting. cardsQueued_ stops
// further paints from queueing a second build, and with this as context the timer is dropped if
// the body goes first.
void TodayBody::paintEvent(QPaintEvent*) {
    if (!cardsWait_ || cardsQueued_) return;
    cardsQueued_ = true;
    QTimer::singleShot(0, this, [this] {
        cardsWait_ = false;
        syncFuture();
    });
}

// TodayPage calls this on each refresh that has a log, so the grid is touched only when the mode
// really differs.
void TodayBody::setMinimal(bool minimal) {
    if (grid_->controller().isMinimal() != minimal) grid_->setMinimal(minimal);
}

void TodayBody::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange) relabel();
}

void TodayBody::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    relabel();
}

// The two buttons exist from construction, but the future-day widgets may not have been built yet
// and are checked first.
void TodayBody::relabel() {
    if (!L10nScope::find(this)) return;
    const AppLocalizations& l = L10nScope::of(this);
    addHabit_->setText(l.todayAddHabit());
    addHabit_->setAccessibleName(l.todayAddHabit());
    addTodo_->setText(l.todayAddTodo());
    addTodo_->setAccessibleName(l.todayAddTodo());
    addHabit_->updateGeometry();
    addTodo_->updateGeometry();
    if (futureHint_) futureHint_->setText(l.todayFuturePlanHint());
    if (locked_) {
        locked_->setTexts(l.todayReviewFutureTitle(), l.todayFutureLockedSubtitle());
        lockedText_->setText(l.todayReviewFutureDetail());
    }
}

} // namespace zp
