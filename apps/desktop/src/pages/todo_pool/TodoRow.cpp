#include "apps/desktop/src/pages/todo_pool/TodoRow.h"

#include "apps/desktop/src/l10n/L10nScope.h"
#include "apps/desktop/src/theme/AppTheme.h"
#include "apps/desktop/src/theme/ThemeTokens.h"
#include "apps/desktop/src/widgets/common/LedgerCheckbox.h"
#include "apps/desktop/src/widgets/todos/TodoPoolControls.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPushButton>

namespace zp {

namespace {

QString key(const char* prefix, const std::string& id) {
    return QLatin1String(prefix) + QString::fromStdString(id);
}

QWidget* fixed(QWidget* w, int width) {
    w->setFixedWidth(width);
    return w;
}

// Tags a widget for the selectors in tableStyle(). It is done while the row is being built, since
// Qt does not restyle an already polished widget when a property changes.
void markFlat(QWidget* w) { w->setProperty("poolCell", true); }

// Showing or hiding a widget polishes it; most refreshes change neither.
void showIf(QWidget* w, bool visible) {
    // isHidden() reads the widget's own flag, while isVisible() is also false whenever an ancestor
    // is not shown, as during construction.
    if (w->isHidden() == visible) w->setVisible(visible);
}

} // namespace

// Fills one sheet with four theme colours: button text, disabled button text, title text and the
// line under a focused title. HexArgb keeps the alpha channel. The unfocused title has a
// transparent border of the same 1px, so gaining focus does not shift its text.
QString TodoRow::tableStyle(const ThemeTokens& t) {
    // Set once on the table: two thousand rows each parsing a sheet of their own cost seconds.
    return QStringLiteral("QPushButton[poolCell=\"true\"] { border: none; background: transparent; color: %1;"
                          " text-align: left; padding: 0; }"
                          "QPushButton[poolCell=\"true\"]:disabled { color: %2; }"
                          "QLineEdit[poolCell=\"true\"] { background: transparent; border: none;"
                          " border-bottom: 1px solid transparent; color: %3; }"
                          "QLineEdit[poolCell=\"true\"]:focus { border-bottom: 1px solid %4; }")
        .arg(t.meta.name(QColor::HexArgb), t.faint.name(QColor::HexArgb), t.ink.name(QColor::HexArgb),
             t.lineStrong.name(QColor::HexArgb));
}

TodoRow::TodoRow(const Todo& todo, Callbacks callbacks, QWidget* parent)
    : QWidget(parent), todo_(todo), callbacks_(std::move(callbacks)) {
    const AppLocalizations& l = L10nScope::of(parent);
    const ThemeTokens& t = ThemeTokens::of(parent);
    const std::string& id = todo.id;
    setObjectName(key("todo-row-", id));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(10, 6, 10, 6);
    row->setSpacing(0);

    auto* doneCell = new QWidget(this);
    auto* doneLayout = new QHBoxLayout(doneCell);
    doneLayout->setContentsMargins(0, 0, 0, 0);
    tick_ = new LedgerCheckbox(false, {}, l.poolHeadDone(), LedgerCheckboxShape::square, doneCell);
    tick_->setObjectName(key("todo-done-", id));
    doneMark_ = new QPushButton(QStringLiteral("✅"), doneCell);
    doneMark_->setObjectName(key("todo-done-mark-", id));
    doneMark_->setFlat(true);
    markFlat(doneMark_);
    connect(doneMark_, &QPushButton::clicked, this, [this] {
        // The mark stays enabled while a completion runs, so the flag is tested at the click.
        if (!busy_.completing && callbacks_.uncomplete) callbacks_.uncomplete();
    });
    doneLayout->addWidget(tick_);
    doneLayout->addWidget(doneMark_);
    doneLayout->addStretch();
    row->addWidget(fixed(doneCell, PoolColumns::done));

    auto* titleCell = new QWidget(this);
    auto* titleLayout = new QHBoxLayout(titleCell);
    titleLayout->setContentsMargins(0, 0, 8, 0);
    titleLayout->setSpacing(8);
    title_ = new QLineEdit(QString::fromStdString(todo.title), titleCell);
    title_->setObjectName(key("todo-title-", id));
    title_->setFrame(false);
    title_->setPlaceholderText(l.poolRowTitleHint());
    {
        QPalette p = title_->palette();
        p.setColor(QPalette::Text, t.ink);
        p.setColor(QPalette::PlaceholderText, t.faint);
        p.setColor(QPalette::Base, Qt::transparent);
        title_->setPalette(p);
    }
    markFlat(title_);
    title_->installEventFilter(this);
    connect(title_, &QLineEdit::returnPressed, this, [this] {
        commitTitle();
        // Ending the edit commits once more on the focus loss; the page ignores the repeat.
        title_->clearFocus();
    });
    scheduled_ = new QLabel(titleCell);
    scheduled_->setObjectName(key("todo-scheduled-", id));
    scheduled_->setFont(fontOf(sansFamilies(), 11));
    setTextColor(scheduled_, t.meta);
    titleLayout->addWidget(title_, 1);
    titleLayout->addWidget(scheduled_);
    row->addWidget(titleCell, 1);

    // The builder runs inside the constructor and may capture locals by reference; the click
    // handler outlives it, so it copies cell and importance.
    auto axisCell = [&](const char* prefix, bool importance, const QString& tip) {
        auto* cell = new QPushButton(this);
        cell->setObjectName(key(prefix, id));
        cell->setToolTip(tip);
        cell->setFlat(true);
        cell->setCursor(Qt::PointingHandCursor);
        markFlat(cell);
        cell->setFont(fontOf(sansFamilies(), 12));
        // The menu is made on first use; most rows never open one.
        connect(cell, &QPushButton::clicked, this, [this, cell, importance] {
            axisMenu(importance)->popup(cell->mapToGlobal(QPoint(0, cell->height())));
        });
        row->addWidget(fixed(cell, importance ? PoolColumns::importance : PoolColumns::urgency));
        return cell;
    };
    importance_ = axisCell("todo-important-", true, l.poolChangeImportance());
    urgency_ = axisCell("todo-urgent-", false, l.poolChangeUrgency());

    due_ = new QPushButton(this);
    due_->setObjectName(key("todo-due-", id));
    due_->setFlat(true);
    due_->setToolTip(l.poolPickDue());
    due_->setFont(poolMonoFont());
    markFlat(due_);
    due_->setCursor(Qt::PointingHandCursor);
    connect(due_, &QPushButton::clicked, this, [this] {
        if (!busy_.editing && callbacks_.pickDue) callbacks_.pickDue();
    });
    row->addWidget(fixed(due_, PoolColumns::due));

    auto* actions = new QWidget(this);
    plan_ = new PoolButton(key("todo-plan-", id), l.poolAddToPlan(), false, actions);
    delete_ = new PoolButton(key("todo-delete-", id), l.poolDelete(), false, actions);
    connect(plan_, &QAbstractButton::clicked, this, [this] {
        if (callbacks_.plan) callbacks_.plan();
    });
    connect(delete_, &QAbstractButton::clicked, this, [this] {
        if (callbacks_.remove) callbacks_.remove();
    });
    // The labels are fixed, so whether the two buttons wrap is known now; a wrapping layout
    // in each of thousands of rows makes every relayout ask each of them for its height.
    const bool fits = plan_->sizeHint().width() + 4 + delete_->sizeHint().width() <= PoolColumns::action;
    // Width hints of 60 and 64 plus the gap make 128, within the 132 of PoolColumns::action, so
    // the buttons sit side by side; 70 and 64 make 138 and they are stacked. The 4 in that sum
    // must match the spacing set below.
    auto* actionLayout = new QBoxLayout(fits ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom, actions);
    actionLayout->setContentsMargins(0, 0, 0, 0);
    actionLayout->setSpacing(4);
    actionLayout->addWidget(plan_, 0, Qt::AlignLeft);
    actionLayout->addWidget(delete_, 0, Qt::AlignLeft);
    if (fits) actionLayout->addStretch();
    row->addWidget(fixed(actions, PoolColumns::action));
    refresh();
}

// The configured_ flag lets the first call through even if its arguments equal the stored values,
// because the scheduled label's visibility has not been set yet.
void TodoRow::update(const Todo& todo, const std::optional<QString>& scheduledLabel, bool isLast, const Busy& busy) {
    // A reload hands every row its configuration again; most have not changed.
    if (configured_ && todo == todo_ && scheduledLabel == scheduledLabel_ && isLast == isLast_ && busy == busy_) return;
    configured_ = true;
    scheduledLabel_ = scheduledLabel;
    todo_ = todo;
    busy_ = busy;
    if (isLast_ != isLast) {
        isLast_ = isLast;
        QWidget::update();
    }
    scheduled_->setText(scheduledLabel.value_or(QString()));
    showIf(scheduled_, scheduledLabel.has_value());
    // Typing in progress wins over the stored title.
    const QString stored = QString::fromStdString(todo.title);
    if (!title_->hasFocus() && title_->text() != stored) title_->setText(stored);
    refresh();
}

void TodoRow::setBusy(const Busy& busy) {
    if (busy_ == busy) return;
    busy_ = busy;
    refresh();
}

void TodoRow::refresh() {
    const AppLocalizations& l = L10nScope::of(this);
    const bool done = todo_.status == TodoStatus::done;
    showIf(tick_, !done);
    showIf(doneMark_, done);
    // The box is cleared on each refresh: completion is shown by the done status, which swaps
    // tick_ for doneMark_, not by a ticked box.
    tick_->setValue(false);
    if (busy_.completing) tick_->setOnChanged({});
    else
        tick_->setOnChanged([this](bool) {
            if (!busy_.completing && callbacks_.complete) callbacks_.complete();
        });
    title_->setReadOnly(busy_.editing);
    // q1 is important and urgent, q2 just important, q3 just urgent, and another value neither. An
    // empty quadrant makes both flags false too, so the texts below test for it first and show a
    // dash.
    const bool important = todo_.quadrant == Quadrant::q1 || todo_.quadrant == Quadrant::q2;
    const bool urgent = todo_.quadrant == Quadrant::q1 || todo_.quadrant == Quadrant::q3;
    const QString none = QStringLiteral("—");
    importance_->setText(!todo_.quadrant ? none : important ? l.poolImportant() : l.poolNotImportant());
    urgency_->setText(!todo_.quadrant ? none : urgent ? l.poolUrgent() : l.poolNotUrgent());
    importance_->setEnabled(!busy_.editing);
    urgency_->setEnabled(!busy_.editing);
    due_->setText(todo_.dueDate ? QString::fromStdString(*todo_.dueDate) : none);
    due_->setEnabled(!busy_.editing);
    showIf(plan_, !done);
    // The plan and delete handlers do not test busy_; these enabled states are what holds back a
    // second click.
    plan_->setEnabled(!busy_.planning);
    delete_->setEnabled(!busy_.deleting);
}

// The reference binds to the member for the chosen axis, so assigning through it caches the menu.
// The row is the menu's parent and destroys it.
QMenu* TodoRow::axisMenu(bool importance) {
    QMenu*& menu = importance ? importanceMenu_ : urgencyMenu_;
    if (menu) return menu;
    const AppLocalizations& l = L10nScope::of(this);
    menu = new QMenu(this);
    for (bool value : {true, false}) {
        QAction* action = menu->addAction(importance ? (value ? l.poolImportant() : l.poolNotImportant())
                                                     : (value ? l.poolUrgent() : l.poolNotUrgent()));
        connect(action, &QAction::triggered, this, [this, value, importance] {
            const auto& callback = importance ? callbacks_.importanceChanged : callbacks_.urgencyChanged;
            // Tested when an entry is chosen, because an edit may have started while the menu was
            // open.
            if (!busy_.editing && callback) callback(value);
        });
    }
    return menu;
}

void TodoRow::commitTitle() {
    if (callbacks_.rename) callbacks_.rename(title_->text());
}

bool TodoRow::eventFilter(QObject* watched, QEvent* event) {
    if (watched == title_ && event->type() == QEvent::FocusOut) {
        // The commit comes first, since the reset below would overwrite the typed text.
        commitTitle();
        // A refused or failed rename shows the stored title again.
        const QString stored = QString::fromStdString(todo_.title);
        if (!title_->hasFocus() && title_->text() != stored) title_->setText(stored);
    }
    return QWidget::eventFilter(watched, event);
}

// Draws the separator on the bottom pixel line, y = 39 for a height of 40.
void TodoRow::paintEvent(QPaintEvent*) {
    if (isLast_) return;
    QPainter p(this);
    p.setPen(ThemeTokens::of(this).lineSoft);
    p.drawLine(0, height() - 1, width(), height() - 1);
}

} // namespace zp
