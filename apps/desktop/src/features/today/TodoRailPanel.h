#pragma once

#include "core_domain/Entities.h"

#include <QWidget>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

class QVBoxLayout;

namespace zp {

class ProviderContainer;

class TodoRailFeed;
class TodoRailModel;
class TodoRailView;

// The Today rail's "To-do list": the pool's open to-dos grouped by due date (dated first), as
// one list view over a model of rows, read a batch at a time as the list scrolls. A to-do without a timed plan item drags onto the grid as
// "todo:<id>" or opens "Add to main plan"; one that has a timed item is shown read-only as
// scheduled. A change of the pool touches only the rows it changes.
class TodoRailPanel : public QWidget {
    Q_OBJECT
public:
    explicit TodoRailPanel(ProviderContainer& container, QWidget* parent = nullptr);

    // Asks where to plan the to-do and pulls it there.
    void planToMain(const Todo& todo);

    // The pool's to-dos in the rail's order: by due date, undated last, else in pool order.
    static std::vector<Todo> railOrder(const std::vector<Todo>& pool);
    // The same order as positions in the pool.
    static std::vector<std::size_t> railOrderOf(const std::vector<Todo>& pool);

    TodoRailModel* model() const { return model_; }
    // What the rows are read from; null without a database.
    TodoRailFeed* feed() const { return feed_; }
    // The list, while there are to-dos to show.
    TodoRailView* list() const { return list_; }
    // The note shown instead of the list (loading, failure, none); null while the list shows.
    QWidget* note() const { return note_; }

protected:
    void changeEvent(QEvent* event) override;

private:
    void refresh();
    void showNote(const QString& key, const QString& text, bool error);
    void planById(const std::string& id);

    ProviderContainer& container_;
    QVBoxLayout* column_;
    TodoRailModel* model_;
    TodoRailFeed* feed_ = nullptr;
    TodoRailView* list_ = nullptr;
    QWidget* note_ = nullptr;
    QString noteKey_;
    bool busy_ = false;
};

} // namespace zp
