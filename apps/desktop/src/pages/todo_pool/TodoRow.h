#pragma once

#include "core_domain/Entities.h"

#include <QWidget>

#include <functional>
#include <optional>

class QLineEdit;
class QLabel;
class QMenu;
class QPushButton;

namespace zp {

class LedgerCheckbox;
class PoolButton;

// The fixed column widths of the pool table; the title takes what is left.
struct PoolColumns {
    static constexpr int done = 34;
    static constexpr int importance = 80;
    static constexpr int urgency = 80;
    static constexpr int due = 96;
    static constexpr int action = 132;
};

// One editable row of the pool table. It writes nothing: it reports intents and the page
// hands back the busy flags. Its title text survives list reloads while the field is focused.
class TodoRow : public QWidget {
    Q_OBJECT
public:
    struct Callbacks {
        std::function<void()> plan, remove, complete, uncomplete;
        std::function<void(const QString&)> rename;
        std::function<void(bool)> importanceChanged, urgencyChanged;
        std::function<void()> pickDue;
    };
    struct Busy {
        bool planning = false, deleting = false, completing = false, editing = false;
        bool operator==(const Busy&) const = default;
    };

    TodoRow(const Todo& todo, Callbacks callbacks, QWidget* parent = nullptr);

    // A new configuration from the page.
    void update(const Todo& todo, const std::optional<QString>& scheduledLabel, bool isLast, const Busy& busy);
    void setBusy(const Busy& busy);
    const Todo& todo() const { return todo_; }
    QLineEdit* titleField() const { return title_; }
    QPushButton* importanceCell() const { return importance_; }
    QPushButton* urgencyCell() const { return urgency_; }
    // The two entries of an axis cell: the positive choice, then the negative one.
    QMenu* axisMenu(bool importance);
    // The look of the rows' cells, set once on the table that holds them.
    static QString tableStyle(const struct ThemeTokens& tokens);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent*) override;

private:
    void commitTitle();
    void refresh();

    Todo todo_;
    Callbacks callbacks_;
    Busy busy_;
    bool isLast_ = false;
    bool configured_ = false;
    std::optional<QString> scheduledLabel_;
    LedgerCheckbox* tick_;
    QPushButton* doneMark_;
    QLineEdit* title_;
    QLabel* scheduled_;
    QPushButton* importance_;
    QPushButton* urgency_;
    QPushButton* due_;
    PoolButton* plan_;
    PoolButton* delete_;
    QMenu* importanceMenu_ = nullptr;
    QMenu* urgencyMenu_ = nullptr;
};

} // namespace zp
