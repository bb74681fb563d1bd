#include "apps/desktop/src/mobile/MobileTodoTab.h"

#include "apps/desktop/src/l10n/L10nScope.h"
#include "apps/desktop/src/mobile/MobileUi.h"
#include "apps/desktop/src/mobile/state/MobileProviders.h"
#include "apps/desktop/src/state/DataProviders.h"
#include "apps/desktop/src/theme/AppTheme.h"
#include "apps/desktop/src/theme/ThemeTokens.h"
#include "apps/desktop/src/widgets/common/Dialogs.h"
#include "core_domain/EnumTraits.h"

#include <QContextMenuEvent>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace zp {

namespace {

void invalidateTodoViews(ProviderContainer& container) {
    container.invalidate(mobileTodosProvider);
    container.invalidate(mobileTodayEntriesProvider);
}

QString idOf(const Todo& todo) { return QString::fromStdString(todo.id); }

} // namespace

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

void mobileDeleteTodo(ProviderContainer& container, const Todo& todo) {
    container.read(repositoriesProvider)->todo.softDelete(todo.id);
    invalidateTodoViews(container);
}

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

void showMobileTodoDetailSheet(ProviderContainer& container, QWidget* context, const Todo& todo) {
    openMobileSheet(container, context, new MobileTodoDetailSheet(container, todo, context));
}

void showMobileTodoActions(ProviderContainer& container, QWidget* context, const Todo& todo) {
    openMobileSheet(container, context, new MobileTodoActionSheet(container, todo, context));
}

MobileTodoCard::MobileTodoCard(const QString& key, QWidget* parent) : QFrame(parent) {
    setObjectName(key);
    setFrameShape(QFrame::StyledPanel);
}

void MobileTodoCard::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) Q_EMIT tapped();
    QFrame::mouseReleaseEvent(event);
}

void MobileTodoCard::contextMenuEvent(QContextMenuEvent* event) {
    event->accept();
    Q_EMIT longPressed();
}

MobileTodoTab::MobileTodoTab(ProviderContainer& container, QWidget* parent) : QWidget(parent), container_(container) {
    setObjectName(QStringLiteral("mobile-todo-tab"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("mobile-todo-list"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    outer->addWidget(scroll);
    content_ = new QWidget(scroll);
    auto* column = new QVBoxLayout(content_);
    column->setContentsMargins(16, 16, 16, 24);
    bodyLayout_ = new QVBoxLayout;
    column->addLayout(bodyLayout_);
    column->addStretch();
    scroll->setWidget(content_);
    mobile_ui::pullToRefresh(scroll, [this] { refresh(); });
    mobile_ui::refreshShortcut(this, [this] { refresh(); });
    container_.listen(mobileTodosProvider, this, [this] { rebuild(); });
    container_.listen(mobileTodoShowDoneProvider, this, [this] { rebuild(); });
    rebuild();
}

void MobileTodoTab::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange) rebuild();
    QWidget::changeEvent(event);
}

void MobileTodoTab::refresh() {
    container_.invalidate(mobileTodosProvider);
    container_.read(mobileTodosProvider);
}

void MobileTodoTab::rebuild() {
    const AppLocalizations& l = L10nScope::of(this);
    const ThemeTokens& t = ThemeTokens::of(this);
    auto* body = mobile_ui::replaceBody(body_, bodyLayout_, content_);
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    const auto value = container_.read(mobileTodosProvider);
    if (value.hasError()) {
        column->addWidget(mobile_ui::label(l.mobileLoadFailed(value.errorText()), 12, t.accentInk, body,
                                           QStringLiteral("mobile-todo-error")));
        return;
    }
    if (!value.valueOrPrevious()) {
        column->addWidget(mobile_ui::label(l.mobileLoading(), 12, t.meta, body, QStringLiteral("mobile-todo-loading")));
        return;
    }
    const auto todos = *value.valueOrPrevious();
    auto* title = mobile_ui::label(l.mobileTodoTitle(), 22, t.ink, body);
    title->setFont(fontOf(sansFamilies(), 22, QFont::DemiBold));
    column->addWidget(title);
    column->addWidget(mobile_ui::label(l.mobileTodoSubtitle(), 12, t.meta, body));
    auto* row = new QHBoxLayout;
    auto* add = new QPushButton(l.mobileTodoNew(), body);
    add->setObjectName(QStringLiteral("mobile-todo-new"));
    add->setMinimumHeight(40);
    connect(add, &QPushButton::clicked, this, [this] { showMobileTodoCreateSheet(container_, this); });
    row->addWidget(add);
    auto* showDone = new QPushButton(l.mobileTodoShowDone(), body);
    showDone->setObjectName(QStringLiteral("mobile-todo-show-done"));
    showDone->setCheckable(true);
    showDone->setChecked(container_.read(mobileTodoShowDoneProvider));
    connect(showDone, &QPushButton::clicked, this,
            [this](bool on) { container_.set(mobileTodoShowDoneProvider, on); });
    row->addWidget(showDone);
    row->addStretch();
    column->addLayout(row);
    int done = 0;
    for (const auto& todo : todos)
        if (todo.status == TodoStatus::done) ++done;
    column->addWidget(mobile_ui::label(l.mobileTodoSummary(static_cast<int>(todos.size()) - done, done), 13, t.ink2,
                                       body, QStringLiteral("mobile-todo-summary")));
    if (todos.empty()) {
        column->addWidget(mobile_ui::label(l.mobileTodoEmpty(), 12, t.meta, body, QStringLiteral("mobile-todo-empty")));
        return;
    }
    for (const auto& todo : todos) column->addWidget(card(todo, body));
}

QWidget* MobileTodoTab::card(const Todo& todo, QWidget* parent) {
    const AppLocalizations& l = L10nScope::of(this);
    const ThemeTokens& t = ThemeTokens::of(this);
    const QString id = idOf(todo);
    const bool done = todo.status == TodoStatus::done;
    auto* card = new MobileTodoCard(QStringLiteral("mobile-todo-card-") + id, parent);
    auto* row = new QHBoxLayout(card);
    row->setContentsMargins(10, 8, 6, 8);
    auto* check = new QPushButton(done ? QStringLiteral("●") : QStringLiteral("○"), card);
    check->setObjectName(QStringLiteral("mobile-todo-check-") + id);
    check->setFlat(true);
    check->setFixedSize(36, 36);
    check->setToolTip(done ? l.mobileTodoActionUndone() : l.mobileEntryMarkDone());
    check->setAccessibleName(check->toolTip());
    mobile_ui::setTextColor(check, done ? t.accentInk : t.lineStrong);
    connect(check, &QPushButton::clicked, this, [this, todo] {
        GuardedAction(QStringLiteral("mobile-todo-toggle"),
                      [](const AppLocalizations& al, const QString& e) { return al.mobileTodoToggleFailed(e); })
            .run(this, [&] { mobileToggleTodoDone(container_, todo); });
    });
    row->addWidget(check, 0, Qt::AlignTop);
    auto* text = new QVBoxLayout;
    auto* name = mobile_ui::label(QString::fromStdString(todo.title), 14, t.ink, card,
                                  QStringLiteral("mobile-todo-title-") + id);
    name->setMaximumHeight(name->fontMetrics().lineSpacing() * 2 + 2);
    text->addWidget(name);
    QStringList parts{l.mobileTodoStatusLabel(QString::fromLatin1(code(todo.status).data()))};
    if (todo.quadrant) parts << l.mobileQuadrantLabel(QString::fromLatin1(code(*todo.quadrant).data()));
    if (todo.dueDate) parts << QString::fromStdString(*todo.dueDate);
    if (todo.estMinutes) parts << l.mobileTodoMinutes(static_cast<int>(*todo.estMinutes));
    auto* meta = mobile_ui::label(parts.join(QStringLiteral(" · ")), 11, t.meta, card,
                                  QStringLiteral("mobile-todo-meta-") + id);
    meta->setMaximumHeight(meta->fontMetrics().lineSpacing() * 2 + 2);
    text->addWidget(meta);
    row->addLayout(text, 1);
    auto* more = new QPushButton(QStringLiteral("⋮"), card);
    more->setObjectName(QStringLiteral("mobile-todo-more-") + id);
    more->setFlat(true);
    more->setFixedSize(36, 36);
    more->setToolTip(l.mobileTimelineActionDetail());
    connect(more, &QPushButton::clicked, this, [this, todo] { showMobileTodoActions(container_, this, todo); });
    row->addWidget(more, 0, Qt::AlignTop);
    connect(card, &MobileTodoCard::tapped, this, [this, todo] { showMobileTodoDetailSheet(container_, this, todo); });
    connect(card, &MobileTodoCard::longPressed, this, [this, todo] { showMobileTodoActions(container_, this, todo); });
    return card;
}

} // namespace zp
