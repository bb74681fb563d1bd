#pragma once

#include "apps/desktop/src/foundation/AsyncValue.h"
#include "core_data/stores/GoalStore.h"

#include <QFrame>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QBoxLayout;
class QLineEdit;

namespace zp {

class DialogButton;
class GoalDropTarget;
class SectionCard;
class GoalUpstreamPanel;
class GoalsTabState;
class ProviderContainer;
class ShellLabel;

// A goal tab's own block and its upstream panel: side by side (panel 290 px, gap 14) from a
// width of 514 px, stacked (gap 12) below it.
class GoalsSplitRow : public QWidget {
public:
    static constexpr int besideFrom = 514;
    GoalsSplitRow(QWidget* block, QWidget* panel, QWidget* parent);
    // The panel slot keeps its place; the old panel is deleted later.
    void setPanel(QWidget* panel);
    bool panelBeside() const { return beside_; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void arrange(int width);

    QBoxLayout* layout_;
    QWidget* panel_;
    bool beside_ = true;
};

// The add-by-title row of the week and month tabs (keys "<prefix>-input-row", "-input",
// "-input-add", "-drop-hint", "-input-error"). While a drag hovers it is highlighted and shows
// the hint instead of the error line. A goal made empties the field, which keeps the focus.
class GoalsInputRow : public QFrame {
    Q_OBJECT
public:
    // add: true when a goal was made.
    GoalsInputRow(const QString& prefix, std::function<bool(const QString&)> add, QWidget* parent);

    QLineEdit* field() const { return field_; }
    void setBusy(bool busy);
    void setHovering(bool hovering);
    void setError(std::optional<QString> error);
    // The field has no caption of its own: a screen reader names it after the card it adds to.
    void relabel(const QString& cardTitle);

protected:
    void paintEvent(QPaintEvent*) override;
    void changeEvent(QEvent* event) override;

private:
    void updateLine();
    void submit();

    // The field's colours as last decorated, to notice a theme switch.
    void restyleField();
    QColor fieldInk_, fieldFill_;
    QLineEdit* field_;
    DialogButton* plus_;
    ShellLabel* hint_;
    ShellLabel* error_;
    std::function<bool(const QString&)> add_;
    bool hovering_ = false;
    bool busy_ = false;
};

// What the rows of the month and year tables report back to their page.
struct GoalsRowCalls {
    std::function<void(const GoalRow&)> startEdit, openForm, openPeriod, remove, toggle;
    std::function<void(const GoalRow&, const QString&)> submitEdit;
    std::function<void()> cancelEdit;
};

class GoalsInputRow;

// The week and month tabs' skeleton: a drop target ("<prefix>-drop-target") around the titled
// card that ends in the input row, beside the upstream panel's slot.
struct GoalsDropBlock {
    SectionCard* card;
    QBoxLayout* cardColumn; // the content goes in at index 0, above the input row
    GoalsInputRow* input;
    GoalsSplitRow* split;
    std::shared_ptr<GoalDropTarget> drop;
};
GoalsDropBlock buildGoalsDropBlock(QWidget* page, const QString& prefix, const QString& title, int bottomGap,
                                   std::function<bool(const QString&)> add,
                                   std::function<std::vector<GoalRow>()> upstream,
                                   std::function<void(const GoalRow&)> onAdd);

// Every row action of a tab's table but the period: the title edit and the toggle go to the
// state, the form and the delete confirmation open first.
GoalsRowCalls goalsRowCalls(QWidget* view, ProviderContainer& container, GoalsTabState& state);
// The goal form over an existing goal; a result the view outlived is dropped.
void goalsEditInForm(QWidget* view, ProviderContainer& container, GoalsTabState& state, const GoalRow& goal);
// Deletes only after the user said yes, and only while the view still exists.
void goalsConfirmDelete(QWidget* view, ProviderContainer& container, GoalsTabState& state, const GoalRow& goal);
// The upstream panel over a provider's open goals: a ring while nothing came yet, the failure line
// and an empty list after a failed read.
GoalUpstreamPanel* goalsUpstreamPanel(QWidget* parent, GoalKind kind, const QString& title,
                                      const AsyncValue<std::vector<GoalRow>>& open,
                                      std::function<void(const GoalRow&)> onPick);

// "Click or drag to add to this period" / "点击或拖拽添加到当前周期".
QString goalsDropHint(QWidget* context);
// "No open goals" / "暂无未完成目标".
QString goalsNoOpenGoals(QWidget* context);

// A tab the goals page keeps built while another is shown: it leaves its rows alone until it
// is shown again and starts a new visit.
void setGoalsTabShelved(QWidget* tab, bool shelved);
bool goalsTabShelved(const QWidget* tab);

// Swaps the content widget of a host's layout: the old one hides and goes later, so a handler
// running inside it may finish.
void replaceContent(QWidget*& current, QWidget* next, QBoxLayout* layout, int index = -1);

} // namespace zp
