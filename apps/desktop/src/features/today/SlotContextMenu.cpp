/*
 * Builds a dialog that lists what can go into an empty slot, in three groups, and keeps the entry
 * picked. Small helpers make the headings, placeholder lines and tiles, and the constructor stacks
 * them in a scroll area on the dialog's card. A click on a tile goes through choose, which stores
 * the value and accepts the dialog; Cancel rejects it and leaves the choice empty. The tiles
 * capture copies of their to-do or habit, so the caller's lists need not outlive the constructor.
 */
#include "apps/desktop/src/features/today/SlotContextMenu.h"

#include "apps/desktop/src/foundation/l10n/L10nScope.h"
#include "apps/desktop/src/foundation/theme/AppTheme.h"
#include "apps/desktop/src/foundation/controls/DialogButton.h"
#include "apps/desktop/src/foundation/controls/ShellNavIcons.h"
#include "core_data/stores/SlotModel.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace zp {

namespace {

// Sets both text roles, because labels draw with WindowText and tool buttons with ButtonText. It
// starts from the widget's own palette, so the other roles stay as they are.
void colour(QWidget* w, const QColor& c) {
    QPalette p = w->palette();
    p.setColor(QPalette::WindowText, c);
    p.setColor(QPalette::ButtonText, c);
    w->setPalette(p);
}

QLabel* header(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    QFont f = fontOf(sansFamilies(), 12.5);
    f.setLetterSpacing(QFont::AbsoluteSpacing, 0.6);
    label->setFont(f);
    colour(label, ThemeTokens::of(parent).meta);
    label->setContentsMargins(0, 0, 0, 4);
    return label;
}

QLabel* emptyLine(const QString& key, const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(key);
    label->setFont(fontOf(sansFamilies(), 13));
    colour(label, ThemeTokens::of(parent).faint);
    label->setContentsMargins(0, 6, 0, 6);
    return label;
}

// The platform's stock icons differ by desktop (or are missing); ours are drawn in the theme's ink.
QIcon lineIcon(ShellNavIcon kind, const QColor& colour, qreal dpr) {
    // Sized in device pixels: at a ratio of 2 the pixmap is 30 by 30. Once the ratio is set, the
    // painter still works in 15 by 15 units and the icon stays sharp.
    QPixmap pixmap(QSize(15, 15) * dpr);
    pixmap.setDevicePixelRatio(dpr);
    // A new pixmap has undefined content, so it must be cleared before the icon is drawn.
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    paintShellNavIcon(painter, QRectF(0, 0, 15, 15), kind, colour);
    return QIcon(pixmap);
}

QToolButton* tile(const QString& key, ShellNavIcon icon, const QString& text, QWidget* parent) {
    auto* b = new QToolButton(parent);
    b->setObjectName(key);
    b->setAutoRaise(true);
    b->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    // Drawn once, with the parent's ink and pixel ratio at this moment.
    b->setIcon(lineIcon(icon, ThemeTokens::of(parent).ink2, parent->devicePixelRatioF()));
    b->setIconSize({15, 15});
    b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // The font must be set before the text is cut, as fontMetrics measures with the button's
    // current font. The cut at 300 leaves 60 of the list's 360 pixels for the icon and the
    // button's margins.
    b->setFont(fontOf(sansFamilies(), 13.5));
    b->setCursor(Qt::PointingHandCursor);
    // One line with an ellipsis: the full title stays in the tooltip.
    b->setText(b->fontMetrics().elidedText(text, Qt::ElideRight, 300));
    b->setToolTip(text);
    colour(b, ThemeTokens::of(parent).ink);
    return b;
}

} // namespace

SlotContextMenu::SlotContextMenu(QWidget* context, const std::vector<HabitData>& habits,
                                 const std::set<std::string>& slottedTodoIds, int minute,
                                 const std::vector<Todo>& todos)
    : ScrimDialog(context) {
    setObjectName(QStringLiteral("slot-menu"));
    const AppLocalizations& l10n = L10nScope::of(context);
    // The minute serves the title alone and is held to 360 to 1440, so 300 is shown as 360. The
    // choice does not carry it.
    auto* title = new QLabel(l10n.slotMenuTitle(QString::fromStdString(formatMinute(std::clamp(minute, 360, 1440)))),
                             card());
    title->setObjectName(QStringLiteral("slot-menu-title"));
    title->setFont(fontOf(sansFamilies(), 16));
    colour(title, ThemeTokens::of(context).ink);

    auto* scroll = new QScrollArea(card());
    scroll->setFrameShape(QFrame::NoFrame);
    // Lets the body follow the viewport's width, which the fixed 360 and the missing horizontal
    // bar rely on.
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setFixedWidth(360);
    auto* body = new QWidget(card());
    auto* col = new QVBoxLayout(body);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);

    col->addWidget(header(l10n.slotMenuManualGroup(), body));
    auto* manual = tile(QStringLiteral("slot-menu-manual"), ShellNavIcon::pencil, l10n.slotMenuManual(), body);
    connect(manual, &QToolButton::clicked, this, [this] { choose(SlotMenuManual{}); });
    col->addWidget(manual);

    col->addSpacing(12);
    col->addWidget(header(l10n.slotMenuTodos(), body));
    // Counts the rows shown, not the to-dos received: if three come in and all three are already
    // slotted, the placeholder line still appears.
    bool anyTodo = false;
    for (const Todo& todo : todos) {
        if (slottedTodoIds.count(todo.id)) continue;
        anyTodo = true;
        auto* t = tile(QStringLiteral("slot-menu-todo-") + QString::fromStdString(todo.id), ShellNavIcon::checkBox,
                       QString::fromStdString(todo.title), body);
        connect(t, &QToolButton::clicked, this, [this, todo] { choose(SlotMenuTodo{todo}); });
        col->addWidget(t);
    }
    if (!anyTodo) col->addWidget(emptyLine(QStringLiteral("slot-menu-no-todos"), l10n.slotMenuNoTodos(), body));

    col->addSpacing(12);
    col->addWidget(header(l10n.slotMenuHabits(), body));
    // Habits are not filtered, so an empty list is the only case that needs the placeholder.
    for (const HabitData& habit : habits) {
        auto* h = tile(QStringLiteral("slot-menu-habit-") + QString::fromStdString(habit.id),
                       ShellNavIcon::repeat, QString::fromStdString(habit.name), body);
        connect(h, &QToolButton::clicked, this, [this, habit] { choose(SlotMenuHabit{habit}); });
        col->addWidget(h);
    }
    if (habits.empty()) col->addWidget(emptyLine(QStringLiteral("slot-menu-no-habits"), l10n.slotMenuNoHabits(), body));
    col->addStretch();
    scroll->setWidget(body);
    scroll->viewport()->setAutoFillBackground(false);
    // Has to follow setWidget, which turns the background fill of its widget on; otherwise the
    // body would paint over the card.
    body->setAutoFillBackground(false);

    auto* cancel = new DialogButton(QStringLiteral("slot-menu-cancel"), l10n.controlsCancel(), DialogButton::Look::text,
                                    card());
    connect(cancel, &QAbstractButton::clicked, this, &QDialog::reject);
    auto* actions = new QHBoxLayout;
    actions->addStretch();
    actions->addWidget(cancel);
    cardLayout()->addWidget(title);
    // Only the list scrolls. The title and the Cancel button lie outside it and stay in view
    // however long it grows.
    cardLayout()->addWidget(scroll, 1);
    cardLayout()->addLayout(actions);
}

void SlotContextMenu::choose(SlotMenuChoice choice) {
    // Stored before accept, so that the choice is in place when the caller learns that the dialog
    // has closed.
    choice_ = std::move(choice);
    accept();
}

} // namespace zp
