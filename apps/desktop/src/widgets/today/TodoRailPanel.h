#pragma once

#include "core_domain/Entities.h"

#include <QWidget>

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <vector>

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

    // False while rows of a long pool are still to be built.
    bool isComplete() const { return next_ >= pending_.size(); }

    // Asks where to plan the to-do and pulls it there.
    void planToMain(const Todo& todo);

    // The pool's to-dos in the rail's order: by due date, undated last, else in pool order.
    static std::vector<Todo> railOrder(const std::vector<Todo>& pool);

protected:
    void changeEvent(QEvent* event) override;

private:
    static constexpr std::size_t firstRows = 60;
    static constexpr std::size_t laterRows = 200;

    // Rebuilds only when the rows would differ.
    void refresh();
    void rebuild();
    void buildRows(std::size_t count);
    // With startsGroup the row gets its due date's header (or the undated gap) above it.
    void addRow(QVBoxLayout* into, const Todo& todo, bool startsGroup);

    ProviderContainer& container_;
    QVBoxLayout* rows_;
    bool busy_ = false;
    std::vector<Todo> pending_;
    std::set<std::string> scheduled_;
    // The pool the rows were built from; none while a note shows.
    std::optional<std::vector<Todo>> shownPool_;
    std::size_t next_ = 0;
    std::uint64_t generation_ = 0;
};

} // namespace zp
