#pragma once

#include "core_db/tables/HabitTables.h"

#include <QWidget>

#include <string>

class QVBoxLayout;

namespace zp {

class GhostAction;
class ProviderContainer;
class ShellLabel;

// One habit's progress and its check-in and undo buttons; the buttons are disabled unless
// check-in is allowed on the date.
class RailHabitCheckin : public QWidget {
    Q_OBJECT
public:
    RailHabitCheckin(ProviderContainer& container, const HabitData& habit, std::string date, bool allowCheckin,
                     QWidget* parent = nullptr);

    // One check-in more, or with undo one less; a failure goes to the page notice.
    void apply(bool undo);

private:
    void refresh();

    ProviderContainer& container_;
    HabitData habit_;
    std::string date_;
    bool allow_;
    ShellLabel* progress_;
    GhostAction* checkin_;
    GhostAction* undo_;
};

// The Today rail's "Habit overview": every active habit with its done mark on the selected
// date, draggable onto the grid as "habit:<id>", with its own check-in row.
class HabitOverviewPanel : public QWidget {
    Q_OBJECT
public:
    explicit HabitOverviewPanel(ProviderContainer& container, QWidget* parent = nullptr);

protected:
    void changeEvent(QEvent* event) override;

private:
    void rebuild();

    ProviderContainer& container_;
    QVBoxLayout* rows_;
};

} // namespace zp
