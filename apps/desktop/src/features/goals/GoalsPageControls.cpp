/*
 * Holds the parts the goal tabs share. buildGoalsDropBlock assembles the card, input row, drop
 * target and split row, and reaches the tab's state only through the callbacks it is given.
 * goalsRowCalls and goalsUpstreamPanel likewise turn row actions and loaded goals into callbacks
 * and panel settings. Some callbacks can destroy or replace the widget they started from, so the
 * code checks a QPointer after such calls, and replaced widgets are hidden at once but deleted
 * later.
 */
#include "apps/desktop/src/features/goals/GoalsPageControls.h"

#include "apps/desktop/src/foundation/l10n/L10nScope.h"
#include "apps/desktop/src/foundation/theme/ThemeTokens.h"
#include "apps/desktop/src/foundation/controls/DialogButton.h"
#include "apps/desktop/src/foundation/controls/DialogChrome.h"
#include "apps/desktop/src/state/GoalsTabState.h"
#include "apps/desktop/src/features/goals/GoalCategories.h"
#include "apps/desktop/src/foundation/controls/GoalInlineEdit.h"
#include "apps/desktop/src/features/goals/GoalRowActions.h"
#include "apps/desktop/src/features/goals/GoalSectionList.h"
#include "apps/desktop/src/foundation/controls/GoalStyle.h"
#include "apps/desktop/src/features/goals/GoalUpstreamPanel.h"
#include "apps/desktop/src/foundation/dialogs/Dialogs.h"
#include "apps/desktop/src/foundation/dialogs/GoalLauncher.h"
#include "apps/desktop/src/foundation/controls/SectionCard.h"
#include "apps/desktop/src/features/goals/GoalDragPayload.h"

#include <QBoxLayout>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QResizeEvent>
#include <QTimer>

namespace zp {

GoalsSplitRow::GoalsSplitRow(QWidget* block, QWidget* panel, QWidget* parent) : QWidget(parent), panel_(panel) {
    layout_ = new QBoxLayout(QBoxLayout::LeftToRight, this);
    layout_->setContentsMargins(0, 0, 0, 0);
    layout_->addWidget(block, 1, Qt::AlignTop);
    layout_->addWidget(panel_, 0, Qt::AlignTop);
    // Only a first guess from the initial width; resizeEvent arranges again once the real size is
    // known.
    arrange(width());
}

// The index is read before the removal so the new panel lands in the same slot. The old one is
// hidden at once, as it would stay visible until its deferred deletion, and that deletion waits
// because the call may come from a click inside it. The final arrange gives the new panel the
// width rules it does not have yet.
void GoalsSplitRow::setPanel(QWidget* panel) {
    QWidget* old = panel_;
    const int index = layout_->indexOf(old);
    layout_->removeWidget(old);
    old->hide();
    old->deleteLater();
    panel_ = panel;
    layout_->insertWidget(index, panel_, 0, Qt::AlignTop);
    arrange(width());
}

void GoalsSplitRow::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    arrange(event->size().width());
}

// At 514 px the panel takes 290 and the gap 14, leaving the block 210 px; at 513 px the two are
// stacked and each gets the full width.
void GoalsSplitRow::arrange(int width) {
    const bool beside = width >= besideFrom;
    beside_ = beside;
    layout_->setDirection(beside ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
    layout_->setSpacing(beside ? 14 : 12);
    if (beside) {
        panel_->setFixedWidth(290);
    } else {
        // Undoes setFixedWidth, which set both limits; without this a stacked panel would stay 290
        // px wide.
        panel_->setMinimumWidth(0);
        panel_->setMaximumWidth(QWIDGETSIZE_MAX);
    }
    // Side by side, each item keeps its own height at the top; stacked, the alignment is cleared
    // so each fills its cell.
    for (int i = 0; i < layout_->count(); ++i)
        layout_->setAlignment(layout_->itemAt(i)->widget(), beside ? Qt::AlignTop : Qt::Alignment());
}

GoalsDropBlock buildGoalsDropBlock(QWidget* page, const QString& prefix, const QString& title, int bottomGap,
                                   std::function<bool(const QString&)> add,
                                   std::function<std::vector<GoalRow>()> upstream,
                                   std::function<void(const GoalRow&)> onAdd) {
    GoalsDropBlock b;
    auto* block = new QWidget(page);
    block->setObjectName(prefix + QStringLiteral("-drop-target"));
    auto* blockColumn = new QVBoxLayout(block);
    blockColumn->setContentsMargins(0, 0, 0, bottomGap);
    auto* cardBody = new QWidget(block);
    b.cardColumn = new QVBoxLayout(cardBody);
    b.cardColumn->setContentsMargins(0, 0, 0, 0);
    b.cardColumn->setSpacing(12);
    b.input = new GoalsInputRow(prefix, std::move(add), cardBody);
    b.cardColumn->addWidget(b.input);
    b.card = new SectionCard(title, QString(), cardBody, block);
    b.input->relabel(title);
    blockColumn->addWidget(b.card);
    // The hover callback keeps a bare pointer to the input row, so the target must not report
    // hovering after the row is gone.
    b.drop = std::make_shared<GoalDropTarget>(std::move(upstream), std::move(onAdd),
                                              [row = b.input](bool hovering) { row->setHovering(hovering); });
    new GoalDropFilter(block, b.drop);
    // The empty widget holds the panel's slot until the first setPanel, which finds the position
    // by looking up the panel it replaces.
    b.split = new GoalsSplitRow(block, new QWidget(page), page);
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(b.split);
    return b;
}

// The callbacks capture state and container by reference and view as a bare pointer, so all three
// must outlive every copy of the result. openPeriod stays empty, which GoalsPeriodTable takes as
// the sign to leave out the period column.
GoalsRowCalls goalsRowCalls(QWidget* view, ProviderContainer& container, GoalsTabState& state) {
    GoalsRowCalls calls;
    calls.startEdit = [&state](const GoalRow& g) { state.startTitleEdit(g); };
    calls.submitEdit = [&state](const GoalRow& g, const QString& t) { state.submitTitleEdit(g, t); };
    calls.cancelEdit = [&state] { state.cancelTitleEdit(); };
    calls.openForm = [view, &container, &state](const GoalRow& g) { goalsEditInForm(view, container, state, g); };
    calls.remove = [view, &container, &state](const GoalRow& g) { goalsConfirmDelete(view, container, state, g); };
    calls.toggle = [&state](const GoalRow& g) { state.toggleDone(g); };
    return calls;
}

void goalsEditInForm(QWidget* view, ProviderContainer& container, GoalsTabState& state, const GoalRow& goal) {
    // The view may be destroyed while the form is open, and a state that is a member of the page,
    // as in GoalsMonthPage, goes with it. So alive is tested before state is touched.
    QPointer<QWidget> alive(view);
    const auto result = container.read(goalLauncherProvider)->goalForm(view, {.existing = goal});
    if (!alive || !result) return;
    state.saveForm(goal, *result);
}

void goalsConfirmDelete(QWidget* view, ProviderContainer& container, GoalsTabState& state, const GoalRow& goal) {
    QPointer<QWidget> alive(view);
    const bool yes = container.read(goalLauncherProvider)->confirmDeleteGoal(view);
    // A refusal and a vanished view end the same way, with nothing deleted.
    if (!alive || !yes) return;
    state.deleteGoal(goal);
}

GoalUpstreamPanel* goalsUpstreamPanel(QWidget* parent, GoalKind kind, const QString& title,
                                      const AsyncValue<std::vector<GoalRow>>& open,
                                      std::function<void(const GoalRow&)> onPick) {
    GoalUpstreamPanel::Config config;
    config.kind = kind;
    config.title = title;
    config.hint = goalsDropHint(parent);
    config.emptyLabel = goalsNoOpenGoals(parent);
    if (open.hasData()) config.goals = open.value();
    // The ring needs both a running load and no earlier value, so a reload over known goals does
    // not bring it back.
    config.loading = open.isLoading() && !open.valueOrPrevious();
    if (open.hasError()) config.errorText = goalsFailureText(l10nOf(parent));
    config.onPick = std::move(onPick);
    return new GoalUpstreamPanel(std::move(config), parent);
}

QString goalsDropHint(QWidget* context) {
    return l10nOf(context).goalsClickOrDragTo();
}

QString goalsNoOpenGoals(QWidget* context) {
    return l10nOf(context).goalsNoOpenGoals();
}

GoalsInputRow::GoalsInputRow(const QString& prefix, std::function<bool(const QString&)> add, QWidget* parent)
    : QFrame(parent), add_(std::move(add)) {
    setObjectName(prefix + QStringLiteral("-input-row"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(8, 6, 8, 6);
    column->setSpacing(4);
    auto* line = new QHBoxLayout;
    line->setSpacing(6);
    field_ = new QLineEdit(this);
    field_->setObjectName(prefix + QStringLiteral("-input"));
    field_->setFont(goalFont(this, GoalText::body));
    // The remembered colours start out invalid, so this first call gets past the equality check
    // and decorates the field.
    restyleField();
    plus_ = new DialogButton(prefix + QStringLiteral("-input-add"), QStringLiteral("+"), DialogButton::Look::text, this);
    line->addWidget(field_, 1);
    line->addWidget(plus_);
    column->addLayout(line);
    hint_ = goalLabel(prefix + QStringLiteral("-drop-hint"), goalsDropHint(this), GoalText::meta, this);
    error_ = goalLabel(prefix + QStringLiteral("-input-error"), QString(), GoalText::warning, this);
    column->addWidget(hint_);
    column->addWidget(error_);
    connect(field_, &QLineEdit::returnPressed, this, &GoalsInputRow::submit);
    connect(plus_, &QAbstractButton::clicked, this, &GoalsInputRow::submit);
    // With no hover and an empty error text, both lines start hidden.
    updateLine();
}

// Serves both Enter and the plus button. add_ may run code that deletes this row, hence the check
// before any member is used again. When no goal was made the text stays for another try, and the
// focus returns to the field either way.
void GoalsInputRow::submit() {
    if (busy_ || !add_) return;
    QPointer<GoalsInputRow> alive(this);
    const bool made = add_(field_->text());
    if (!alive) return;
    if (made) field_->clear();
    field_->setFocus(Qt::OtherFocusReason);
}

// Only the button is disabled; the field stays editable, and Enter is held back by the busy_ test
// in submit.
void GoalsInputRow::setBusy(bool busy) {
    busy_ = busy;
    plus_->setEnabled(!busy);
}

void GoalsInputRow::setHovering(bool hovering) {
    hovering_ = hovering;
    updateLine();
    update();
}

// No value and an empty string both clear the line.
void GoalsInputRow::setError(std::optional<QString> error) {
    error_->setText(error.value_or(QString()));
    updateLine();
}

void GoalsInputRow::relabel(const QString& cardTitle) {
    hint_->setText(goalsDropHint(this));
    field_->setAccessibleName(cardTitle);
}

// Hovering hides an error without erasing its text, so the error line returns when the drag
// leaves.
void GoalsInputRow::updateLine() {
    hint_->setVisible(hovering_);
    error_->setVisible(!hovering_ && !error_->text().isEmpty());
}

// Does nothing while the colours match the last decoration, so the event handlers can call it
// freely. The current placeholder is handed back to applyFieldDecoration to keep it unchanged.
void GoalsInputRow::restyleField() {
    const ThemeTokens& t = ThemeTokens::of(this);
    if (t.ink == fieldInk_ && t.sunken == fieldFill_) return;
    fieldInk_ = t.ink;
    fieldFill_ = t.sunken;
    applyFieldDecoration(field_, field_->placeholderText());
    // A new style sheet puts back the palette the field had before its first one: the text
    // colours go on after it.
    QPalette p = field_->palette();
    p.setColor(QPalette::Text, t.ink);
    p.setColor(QPalette::PlaceholderText, t.faint);
    field_->setPalette(p);
}

void GoalsInputRow::changeEvent(QEvent* event) {
    QFrame::changeEvent(event);
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange) restyleField();
}

void GoalsInputRow::paintEvent(QPaintEvent*) {
    // The restyle waits for the event loop because a new style sheet and palette would ask for
    // another paint in the middle of this one. If several paints queue it, the later calls return
    // early, and a row deleted meanwhile cancels the timer call.
    const ThemeTokens& t = ThemeTokens::of(this);
    // A theme switch may change the tokens without a palette change reaching here; the field
    // is decorated again before the next frame.
    if (t.ink != fieldInk_ || t.sunken != fieldFill_)
        QTimer::singleShot(0, this, [this] { restyleField(); });
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The inset is half the pen width, 1 px while hovering and 0.5 px otherwise, so the stroke is
    // not cut at the edge.
    const double w = hovering_ ? 2 : 1;
    const QRectF box = QRectF(rect()).adjusted(w / 2, w / 2, -w / 2, -w / 2);
    p.setPen(QPen(hovering_ ? t.ink : t.line, w));
    p.setBrush(hovering_ ? QBrush(t.selectedFill) : QBrush(Qt::NoBrush));
    p.drawRoundedRect(box, 4, 4);
}

void setGoalsTabShelved(QWidget* tab, bool shelved) { tab->setProperty("goalsTabShelved", shelved); }

// A page whose property was never set reads as false, so a page under construction counts as
// shown.
bool goalsTabShelved(const QWidget* tab) { return tab->property("goalsTabShelved").toBool(); }

// current is the host's own pointer and is updated here. With a negative index the new widget
// takes the old one's place; if there was no old one either, it goes to the end of the layout, so
// a host with a fixed last item must pass an index the first time.
void replaceContent(QWidget*& current, QWidget* next, QBoxLayout* layout, int index) {
    if (current) {
        if (index < 0) index = layout->indexOf(current);
        layout->removeWidget(current);
        current->hide();
        current->deleteLater();
    }
    current = next;
    layout->insertWidget(index, current);
}

} // namespace zp
