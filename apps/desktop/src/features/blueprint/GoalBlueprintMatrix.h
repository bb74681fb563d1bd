#pragma once

#include "apps/desktop/src/foundation/l10n/AppLocalizations.h"
#include "core_data/stores/GoalStore.h"
#include "core_data/stores/GoalYearView.h"

#include <QLineEdit>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

class QGridLayout;
class QVBoxLayout;

namespace zp {

class RuledPad;

// One life domain: its goals per horizon. The short list also carries the near goals and this
// year's yearly goals of the domain.
struct GoalBlueprintRow {
    QString domain;
    std::map<GoalHorizon, std::vector<GoalRow>> goalsByHorizon;
};

struct GoalBlueprintCallbacks {
    std::function<void(const GoalRow&)> onSplit;
    std::function<void(const QString& domain, GoalHorizon, const QString& title)> onCreate;
    std::function<void(const GoalRow&)> onEdit;
    std::function<void(const GoalRow&)> onDelete;
    std::function<void(const GoalRow&, bool done)> onToggleDone;
    std::function<void(const GoalRow&, std::int64_t start, std::optional<std::int64_t> end)> onEditPeriod;
    std::function<void(const GoalRow&, const QString& title)> onRename;
};

// "YYYY-MM-DD" of an instant in local time or UTC; "—" for none or 0 and below.
QString blueprintDayText(std::optional<std::int64_t> millis, bool local);
// A goal's period line: start ~ end when it has a start, else its due day, else "—".
// Blueprint goals read local days, other goals UTC days.
QString blueprintPeriodText(const GoalRow& goal);

// A one-line editor that commits on Enter (not while an input method composes) and on losing
// the focus, and cancels on Escape. A retired editor calls nothing any more.
class BlueprintInlineEditor : public QLineEdit {
public:
    BlueprintInlineEditor(const QString& text, std::function<void()> onCommit, std::function<void()> onCancel,
                          QWidget* parent);
    void retire();
    bool composing() const { return composing_; }

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    std::function<void()> onCommit_;
    std::function<void()> onCancel_;
    bool composing_ = false;
};

// The domain × horizon table of the blueprint goals. It changes nothing itself: every change
// goes to a callback. Its tab, expanded goals and open editors stay across setData.
class GoalBlueprintMatrix : public QWidget {
    Q_OBJECT
public:
    GoalBlueprintMatrix(const AppLocalizations& l10n, GoalBlueprintCallbacks callbacks, QWidget* parent = nullptr);
    ~GoalBlueprintMatrix() override;

    void setData(std::vector<GoalBlueprintRow> rows, GoalServesIndex servesIndex);
    void setLocalizations(const AppLocalizations& l10n);
    const std::vector<GoalBlueprintRow>& rows() const { return rows_; }

    GoalHorizon selectedHorizon() const { return selected_; }
    void selectHorizon(GoalHorizon horizon);
    void startRename(const GoalRow& goal);
    void startCreate(const QString& domain, GoalHorizon horizon);
    void toggleExpanded(const std::string& goalId);
    bool isExpanded(const std::string& goalId) const { return expanded_.count(goalId) > 0; }

    // The four tabs; near goals share the short tab.
    static const std::vector<GoalHorizon>& tabHorizons();
    static QString horizonName(GoalHorizon horizon);

private:
    void rebuild();
    void commitRename();
    void cancelRename();
    void commitCreate();
    void cancelCreate();
    RuledPad* buildGoalsCell(const GoalBlueprintRow& row, const std::vector<GoalRow>& goals);
    RuledPad* buildDatesCell(const std::vector<GoalRow>& goals);
    QWidget* buildGoalLine(const GoalRow& goal, QWidget* parent);
    const std::vector<GoalRow>& cellOf(const GoalBlueprintRow& row) const;
    void retireEditors();

    const AppLocalizations* l10n_;
    GoalBlueprintCallbacks callbacks_;
    std::vector<GoalBlueprintRow> rows_;
    GoalServesIndex servesIndex_;

    std::set<std::string> expanded_;
    GoalHorizon selected_ = GoalHorizon::ultimate;
    std::optional<std::string> inlineGoalId_;
    QString renameText_;
    std::optional<QString> createDomain_;
    std::optional<GoalHorizon> createHorizon_;
    QString createText_;

    QVBoxLayout* column_ = nullptr;
    QWidget* body_ = nullptr;
    QGridLayout* grid_ = nullptr;
    BlueprintInlineEditor* renameEditor_ = nullptr;
    BlueprintInlineEditor* createEditor_ = nullptr;
};

} // namespace zp
