#pragma once

#include "core_domain/Entities.h"

#include <QWidget>

class QVBoxLayout;

namespace zp {

class ProviderContainer;

// The Today rail's "To-do list": the pool's open to-dos grouped by due date (dated first).
// A to-do without a timed plan item drags onto the grid as "todo:<id>" or opens "Add to main
// plan"; one that has a timed item is shown read-only as scheduled.
class TodoRailPanel : public QWidget {
    Q_OBJECT
public:
    explicit TodoRailPanel(ProviderContainer& container, QWidget* parent = nullptr);

    // Asks where to plan the to-do and pulls it there.
    void planToMain(const Todo& todo);

    // The pool's to-dos in the rail's order: by due date, undated last, else in pool order.
    static std::vector<Todo> railOrder(const std::vector<Todo>& pool);

protected:
    void changeEvent(QEvent* event) override;

private:
    void rebuild();

    ProviderContainer& container_;
    QVBoxLayout* rows_;
    bool busy_ = false;
};

} // namespace zp
