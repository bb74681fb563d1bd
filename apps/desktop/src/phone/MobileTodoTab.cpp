#include "apps/desktop/src/phone/MobileTodoTab.h"

#include "apps/desktop/src/foundation/l10n/L10nScope.h"
#include "apps/desktop/src/phone/MobileUi.h"
#include "apps/desktop/src/phone/state/MobileProviders.h"
#include "apps/desktop/src/phone/state/MobileTodoPages.h"
#include "apps/desktop/src/state/AppProviders.h"
#include "apps/desktop/src/state/DataProviders.h"
#include "apps/desktop/src/foundation/theme/AppTheme.h"
#include "apps/desktop/src/foundation/theme/ThemeTokens.h"
#include "apps/desktop/src/foundation/dialogs/Dialogs.h"
#include "core_domain/EnumTraits.h"

#include <QContextMenuEvent>
#include <QEvent>
#include <QFontMetricsF>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QPaintEvent>
#include <QToolTip>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QTextLayout>
#include <QVBoxLayout>

#include <algorithm>
#include <array>
#include <limits>
#include <optional>
#include <unordered_map>
#include <unordered_set>
#include <utility>

namespace zp {

namespace {

// Called after the repository write, so a write that throws leaves both providers as they were.
void invalidateTodoViews(ProviderContainer& container) {
    container.invalidate(mobileTodosProvider);
    container.invalidate(mobileTodayEntriesProvider);
}

} // namespace

// The direction comes from the copy passed in, not from a fresh read: a copy that says done is
// marked undone. Every status other than done counts as open here.
void mobileToggleTodoDone(ProviderContainer& container, const Todo& todo) {
    auto repos = container.read(repositoriesProvider);
    if (todo.status == TodoStatus::done) repos->todo.markUndone(todo.id);
    else repos->todo.markDone(todo.id);
    invalidateTodoViews(container);
}

void mobilePullTodoToDate(ProviderContainer& container, const Todo& todo, const std::string& isoDate) {
    container.read(repositoriesProvider)->todo.pullToPlan(todo.id, isoDate);
    invalidateTodoViews(container);
}

// Deletes without asking. A caller that wants a confirmation calls mobileConfirmTodoDelete() first
// and goes on only when it returns true.
void mobileDeleteTodo(ProviderContainer& container, const Todo& todo) {
    container.read(repositoriesProvider)->todo.softDelete(todo.id);
    invalidateTodoViews(container);
}

// Only asks; nothing is written here, whatever the answer.
bool mobileConfirmTodoDelete(ProviderContainer& container, QWidget* context, const Todo& todo) {
    const AppLocalizations& l = L10nScope::of(context);
    ConfirmRequest request;
    request.title = l.mobileTodoDeleteTitle();
    request.message = l.mobileTodoDeleteBody(QString::fromStdString(todo.title));
    request.confirmLabel = l.mobileEntryDelete();
    request.cancelLabel = l.mobileEntryCancel();
    request.confirmKey = QStringLiteral("mobile-todo-delete-confirm");
    request.cancelKey = QStringLiteral("mobile-todo-delete-cancel");
    return container.read(dialogsProvider)->confirm(context, request);
}

void showMobileTodoCreateSheet(ProviderContainer& container, QWidget* context) {
    openMobileSheet(container, context, new MobileTodoCreateSheet(container, context));
}

// The sheet takes the to-do by value, so the reference has to live only for this call.
void showMobileTodoDetailSheet(ProviderContainer& container, QWidget* context, const Todo& todo) {
    openMobileSheet(container, context, new MobileTodoDetailSheet(container, todo, context));
}

void showMobileTodoActions(ProviderContainer& container, QWidget* context, const Todo& todo) {
    openMobileSheet(container, context, new MobileTodoActionSheet(container, todo, context));
}

MobileTodoList::MobileTodoList(QWidget* parent) : MobileCardList(parent) {
    setObjectName(QStringLiteral("mobile-todo-cards"));
    // The card's own copy is what a press acts on: the list may be read again before it.
    auto relay = [this](void (MobileTodoList::*signal)(const Todo&)) {
        return [this, signal](const QString& id) {
            // An id that is no longer in shown_ emits nothing. The to-do is copied for the emit
            // because a slot may lead to setTodos(), which can overwrite or erase the map entry
            // while later slots still use the reference.
            if (const Todo* todo = todoOf(id)) Q_EMIT(this->*signal)(Todo(*todo));
        };
    };
    connect(this, &MobileCardList::cardTapped, this, relay(&MobileTodoList::tapped));
    connect(this, &MobileCardList::cardLongPressed, this, relay(&MobileTodoList::longPressed));
    connect(this, &MobileCardList::cardCheckRequested, this, relay(&MobileTodoList::toggleRequested));
    connect(this, &MobileCardList::cardMoreRequested, this, relay(&MobileTodoList::moreRequested));
}

// Absent fields add no part and so no separator: a to-do with a due date and an estimate but no
// quadrant gets three parts and two dots.
MobileCard MobileTodoList::makeCard(const Todo& todo) {
    const AppLocalizations& l = L10nScope::of(this);
    const bool done = todo.status == TodoStatus::done;
    MobileCard card;
    card.id = todo.id;
    card.lead = done ? MobileCard::Lead::done : MobileCard::Lead::open;
    card.more = true;
    card.tappable = true;
    // The tip names what a press will do, not the present state.
    card.checkTip = done ? l.mobileTodoActionUndone() : l.mobileEntryMarkDone();
    card.moreTip = l.mobileTimelineActionDetail();
    // fromLatin1() gets a bare pointer here and reads up to the first zero byte, so code() has to
    // return zero-terminated text.
    QStringList parts{l.mobileTodoStatusLabel(QString::fromLatin1(code(todo.status).data()))};
    if (todo.quadrant) parts << l.mobileQuadrantLabel(QString::fromLatin1(code(*todo.quadrant).data()));
    if (todo.dueDate) parts << QString::fromStdString(*todo.dueDate);
    if (todo.estMinutes) parts << l.mobileTodoMinutes(static_cast<int>(*todo.estMinutes));
    card.title = QString::fromStdString(todo.title);
    card.meta = parts.join(QStringLiteral(" · "));
    // Its accessible name is the list's default, the title and the line under it.
    return card;
}

// Gives the base list three callbacks by index: the id, whether the to-do differs from the kept
// copy, and the card itself. Building a card also stores the to-do in shown_, so the kept copy and
// the painted card change together.
void MobileTodoList::setTodos(const std::vector<Todo>& todos, bool force) {
    // Texts are built only for a to-do that is new or changed; the list keeps the others' cards.
    bool added = false;
    shown_.reserve(todos.size());
    setCards(
        todos.size(), [&todos](std::size_t i) { return std::string_view(todos[i].id); },
        [this, &todos](std::size_t i) {
            // The whole to-do is compared, not just what the card shows, since a press hands out
            // the kept copy and must not carry an outdated field.
            const auto it = shown_.find(todos[i].id);
            return it == shown_.end() || !(it->second == todos[i]);
        },
        [this, &todos, &added](std::size_t i) {
            // insert_or_assign() reports true for a new id and false for an overwritten one, so
            // added stays false when only fields changed.
            added |= shown_.insert_or_assign(todos[i].id, todos[i]).second;
            return makeCard(todos[i]);
        },
        force);
    // Those no longer listed.
    if (added || shown_.size() != todos.size()) {
        std::unordered_set<std::string_view> listed;
        listed.reserve(todos.size());
        for (const auto& todo : todos) listed.insert(todo.id);
        std::erase_if(shown_, [&listed](const auto& entry) { return !listed.count(entry.first); });
    }
}

// The pointer leads into shown_ and holds until setTodos() erases that id; null means the id is
// not listed.
const Todo* MobileTodoList::todoOf(const QString& id) const {
    const auto it = shown_.find(id.toStdString());
    return it == shown_.end() ? nullptr : &it->second;
}

// Read from the card as it was last built, so the text is in the language of that moment. An id
// without a card gives an empty string; the three readers below work alike.
QString MobileTodoList::titleText(const QString& id) const {
    const MobileCard* card = cardOf(id);
    return card ? card->title : QString();
}

QString MobileTodoList::metaText(const QString& id) const {
    const MobileCard* card = cardOf(id);
    return card ? card->meta : QString();
}

QString MobileTodoList::checkToolTip(const QString& id) const {
    const MobileCard* card = cardOf(id);
    return card ? card->checkTip : QString();
}

QString MobileTodoList::moreToolTip(const QString& id) const {
    const MobileCard* card = cardOf(id);
    return card ? card->moreTip : QString();
}

MobileTodoTab::MobileTodoTab(ProviderContainer& container, QWidget* parent) : QWidget(parent), container_(container) {
    setObjectName(QStringLiteral("mobile-todo-tab"));
    QScrollArea* scroll = nullptr;
    auto* column = mobile_ui::tabColumn(this, QStringLiteral("mobile-todo-list"), 8, &scroll);
    // tabColumn() returns the layout of the scrolled content, so its parent widget is the one the
    // rows belong to.
    QWidget* content = column->parentWidget();
    const ThemeTokens& t = ThemeTokens::of(parent);
    header_ = new QWidget(content);
    auto* head = new QVBoxLayout(header_);
    head->setContentsMargins(0, 0, 0, 0);
    head->setSpacing(8);
    title_ = mobile_ui::label({}, 22, t.ink, header_);
    title_->setFont(mobile_ui::font(title_, sansFamilies(), 22, QFont::DemiBold));
    head->addWidget(title_);
    subtitle_ = mobile_ui::label({}, 12, t.meta, header_);
    head->addWidget(subtitle_);
    auto* row = new QHBoxLayout;
    add_ = new QPushButton(header_);
    add_->setObjectName(QStringLiteral("mobile-todo-new"));
    add_->setMinimumHeight(40);
    connect(add_, &QPushButton::clicked, this, [this] { showMobileTodoCreateSheet(container_, this); });
    row->addWidget(add_);
    showDone_ = new QPushButton(header_);
    showDone_->setObjectName(QStringLiteral("mobile-todo-show-done"));
    showDone_->setCheckable(true);
    // clicked, unlike toggled, is not emitted by setChecked(). That lets rebuild() set the button
    // from the flag without writing the flag back.
    connect(showDone_, &QPushButton::clicked, this,
            [this](bool on) { container_.set(mobileTodoShowDoneProvider, on); });
    row->addWidget(showDone_);
    row->addStretch();
    head->addLayout(row);
    summary_ = mobile_ui::label({}, 13, t.ink2, header_, QStringLiteral("mobile-todo-summary"));
    head->addWidget(summary_);
    column->addWidget(header_);
    empty_ = mobile_ui::label({}, 12, t.meta, content, QStringLiteral("mobile-todo-empty"));
    error_ = mobile_ui::label({}, 12, t.accentInk, content, QStringLiteral("mobile-todo-error"));
    loading_ = mobile_ui::label({}, 12, t.meta, content, QStringLiteral("mobile-todo-loading"));
    column->addWidget(empty_);
    column->addWidget(error_);
    column->addWidget(loading_);
    list_ = new MobileTodoList(content);
    column->addWidget(list_);
    column->addStretch();
    // The row's own copy is what a press acts on: the list may be read again before it.
    connect(list_, &MobileTodoList::toggleRequested, this, [this](const Todo& todo) {
        GuardedAction(QStringLiteral("mobile-todo-toggle"),
                      [](const AppLocalizations& al, const QString& e) { return al.mobileTodoToggleFailed(e); })
            .run(this, [&] { mobileToggleTodoDone(container_, todo); });
    });
    connect(list_, &MobileTodoList::moreRequested, this,
            [this](const Todo& todo) { showMobileTodoActions(container_, this, todo); });
    connect(list_, &MobileTodoList::longPressed, this,
            [this](const Todo& todo) { showMobileTodoActions(container_, this, todo); });
    connect(list_, &MobileTodoList::tapped, this,
            [this](const Todo& todo) { showMobileTodoDetailSheet(container_, this, todo); });
    mobile_ui::pullToRefresh(scroll, [this] { refresh(); });
    mobile_ui::refreshShortcut(this, [this] { refresh(); });
    scroll_ = scroll;
    QScrollBar* bar = scroll->verticalScrollBar();
    connect(bar, &QScrollBar::valueChanged, this, [this] { fetchNearEnd(); });
    // A new batch lengthens the range without moving the value. Following the range as well lets
    // the next batch be read when the end is still near and nobody scrolls.
    connect(bar, &QScrollBar::rangeChanged, this, [this] { fetchNearEnd(); });
    // follow() has to come first: rebuild() chooses its source by whether pages_ is set.
    container_.listen(mobileTodoShowDoneProvider, this, [this] {
        follow();
        rebuild();
    });
    relabel();
    follow();
    rebuild();
}

// Leaves one source active: either pages_ is set and the pool is not listened to, or the pool is
// and pages_ is null. The other methods tell the mode from pages_, so both must change here
// together.
void MobileTodoTab::follow() {
    const bool withDone = container_.read(mobileTodoShowDoneProvider);
    if (withDone) {
        // The open list is not followed meanwhile: each write would read it again for nothing.
        disconnect(openList_);
        openList_ = {};
        if (!pages_) {
            pages_ = new MobileTodoPages(*container_.read(databaseProvider), this);
            // Connected before start(), so a change reported during that call is not missed.
            connect(pages_, &MobileTodoPages::changed, this, [this] { rebuild(); });
        }
        pages_->start();
        return;
    }
    if (pages_) {
        // Deleted at once rather than later, so no changed signal from it can reach rebuild()
        // after the switch.
        delete pages_;
        pages_ = nullptr;
    }
    // The open list mobileTodosProvider shows while the flag is off. The tab follows the pool
    // itself: following mobileTodosProvider would read every done to-do the moment the flag is set.
    if (!openList_) openList_ = container_.listen(todoPoolProvider, this, [this] { rebuild(); });
}

// The list's y and the scroll value are both measured in the scrolled content. With a viewport of
// 700 scrolled to 500, seen is 1200: an end at 1800 is 600 away and fetches, an end at 2000 is 800
// away and does not. A hidden list fetches nothing.
void MobileTodoTab::fetchNearEnd() {
    if (!pages_ || !pages_->hasMore() || !list_->isVisible()) return;
    const int viewport = scroll_->viewport()->height();
    const int seen = scroll_->verticalScrollBar()->value() + viewport;
    // Asks for the height the list needs at its width, which is right even before the layout has
    // resized it.
    const int end = list_->y() + list_->heightForWidth(list_->width());
    // A screen's height ahead, so a fling does not reach the end before the next batch.
    if (end - seen < std::max(viewport, 400)) pages_->fetchMore();
}

void MobileTodoTab::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange) {
        relabel();
        // Every row shows its texts again, also those of a list that comes later.
        staleTexts_ = true;
        rebuild();
    }
    QWidget::changeEvent(event);
}

// Sets the fixed texts only. The summary and the error line depend on data and are written by
// rebuild().
void MobileTodoTab::relabel() {
    const AppLocalizations& l = L10nScope::of(this);
    title_->setText(l.mobileTodoTitle());
    subtitle_->setText(l.mobileTodoSubtitle());
    add_->setText(l.mobileTodoNew());
    showDone_->setText(l.mobileTodoShowDone());
    empty_->setText(l.mobileTodoEmpty());
    loading_->setText(l.mobileLoading());
}

void MobileTodoTab::refresh() {
    if (pages_) {
        pages_->reload();
        return;
    }
    // The pool itself reads again, not only the phone's choice between its two lists.
    container_.invalidate(todoPoolProvider);
    container_.invalidate(todoPoolWithDoneProvider);
    container_.invalidate(mobileTodosProvider);
    container_.read(mobileTodosProvider);
}

// Pass error_ or loading_ to show that line alone, or null for the list. In the list state empty_
// is left as it is, so the caller sets it afterwards.
void MobileTodoTab::showState(QLabel* only) {
    // Loading and failure show their line alone; the rows stay, hidden, for the next list.
    for (QLabel* l : {error_, loading_}) l->setVisible(l == only);
    header_->setVisible(!only);
    list_->setVisible(!only);
    if (only) empty_->hide();
}

// May run at any time and as often as needed, since it derives everything from the current source.
// The error and loading exits leave staleTexts_ set, so the forced measuring waits for the next
// list that is really shown.
void MobileTodoTab::rebuild() {
    const AppLocalizations& l = L10nScope::of(this);
    const ThemeTokens& t = ThemeTokens::of(this);
    mobile_ui::setTextColor(title_, t.ink);
    mobile_ui::setTextColor(subtitle_, t.meta);
    mobile_ui::setTextColor(summary_, t.ink2);
    mobile_ui::setTextColor(empty_, t.meta);
    mobile_ui::setTextColor(error_, t.accentInk);
    mobile_ui::setTextColor(loading_, t.meta);
    if (pages_) {
        // A failed read hides the rows even when earlier batches are there.
        if (pages_->error()) {
            error_->setText(l.mobileLoadFailed(*pages_->error()));
            showState(error_);
            return;
        }
        showState(nullptr);
        // pages_ exists only while the flag is on, so the flag need not be read.
        showDone_->setChecked(true);
        summary_->setText(l.mobileTodoSummary(static_cast<int>(pages_->openCount()),
                                              static_cast<int>(pages_->doneCount())));
        // Nothing read yet but more to come is not an empty pool, so the line waits until both are
        // settled.
        empty_->setVisible(pages_->todos().empty() && !pages_->hasMore());
        // Reads the flag and clears it in one step: the cards are forced once per language change.
        list_->setTodos(pages_->todos(), std::exchange(staleTexts_, false));
        return;
    }
    const auto value = container_.read(mobileTodosProvider);
    // Checked before the previous value: a failure replaces an older list, while a reload in
    // progress keeps it on screen.
    if (value.hasError()) {
        error_->setText(l.mobileLoadFailed(value.errorText()));
        showState(error_);
        return;
    }
    if (!value.valueOrPrevious()) {
        showState(loading_);
        return;
    }
    const std::vector<Todo>& listed = *value.valueOrPrevious();
    showState(nullptr);
    showDone_->setChecked(container_.read(mobileTodoShowDoneProvider));
    int done = 0;
    // The whole list is at hand in this mode, so it is counted directly: five listed with two done
    // gives 3 open and 2 done.
    for (const auto& todo : listed)
        if (todo.status == TodoStatus::done) ++done;
    summary_->setText(l.mobileTodoSummary(static_cast<int>(listed.size()) - done, done));
    empty_->setVisible(listed.empty());
    list_->setTodos(listed, std::exchange(staleTexts_, false));
}

} // namespace zp
