#pragma once

#include "apps/desktop/src/foundation/GuardedAction.h"
#include "core_domain/Entities.h"

#include <QWidget>

#include <functional>
#include <optional>
#include <string>

class QBoxLayout;
class QLineEdit;
class QVBoxLayout;

namespace zp {

class AppLocalizations;
class ChipRow;
class PoolButton;
class PoolErrorBanner;
class PoolHead;
class PoolNote;
class ProviderContainer;
class TodoPoolModel;
class TodoPoolTable;

// The quadrant of the form's two axes; an axis not chosen counts as the negative choice.
Quadrant quadrantOfAxes(std::optional<bool> important, std::optional<bool> urgent);
// The quadrant after one axis of a row was chosen; the other axis is read from the current
// quadrant, and no quadrant counts as neither.
Quadrant reclassifiedQuadrant(std::optional<Quadrant> current, bool importanceAxis, bool chosen);

// The to-do pool: a create form that also pulls the new to-do into the selected day, the
// recurring rules, and a table of open and done to-dos edited in place. The table reads the
// pool a batch at a time as it scrolls into view; writes to the to-do and plan-item tables
// update the rows they touch.
class TodoPoolPage : public QWidget {
    Q_OBJECT
public:
    TodoPoolPage(ProviderContainer& container, QWidget* parent = nullptr);
    ~TodoPoolPage() override;

    void submit();
    void cancel();
    void pickDue();
    void pickDueFor(const std::string& id);
    void reclassify(const std::string& id, bool importanceAxis, bool chosen);
    void renameTodo(const std::string& id, const QString& text);
    void complete(const std::string& id);
    void uncomplete(const std::string& id);
    void deleteTodo(const std::string& id);
    void planToMain(const std::string& id);

    // The banner's text, empty while it is hidden.
    QString errorText() const;
    bool isSubmitting() const { return submitting_; }
    TodoPoolModel& model() const { return *model_; }
    TodoPoolTable* table() const { return table_; }

private:
    class BannerNotice;
    enum class Busy { completing, planning, deleting, editing };

    QWidget* buildForm(const AppLocalizations& l);
    QWidget* buildFormAxes(const AppLocalizations& l);
    QWidget* buildFormActions(const AppLocalizations& l);
    void buildLists(QVBoxLayout* column, const AppLocalizations& l);
    void setError(const std::optional<QString>& text);
    void syncForm();
    // Shows the table, the empty state or the load failure, and the heading's count.
    void refreshBody();
    // Hands one row its busy flags again.
    void refreshRow(const std::string& id);
    void refreshHead();
    void relayoutForm();
    // Every text and style-sheet colour of the page outside its table, for the current language and theme.
    void restyle();
    std::optional<Todo> todoOf(const std::string& id);
    // Runs one action of a row under its busy tracker; the text of a failure goes to the banner.
    void runTracked(Busy kind, const std::string& id, const QString& tag, bool stateAsMessage, bool argumentAsMessage,
                    const std::function<void()>& steps);
    void applyEdit(const std::string& id, const std::function<void()>& action);
    void invalidateLists(bool slotted);
    std::string today() const;

    ProviderContainer& container_;
    std::unique_ptr<BannerNotice> notice_;
    PoolHead* head_;
    QWidget* form_;
    QBoxLayout* formRow_;
    QLineEdit* titleInput_;
    QLineEdit* dueInput_;
    ChipRow* urgentChip_;
    ChipRow* notUrgentChip_;
    ChipRow* importantChip_;
    ChipRow* notImportantChip_;
    PoolButton* submit_;
    PoolButton* cancel_;
    PoolErrorBanner* error_;
    TodoPoolModel* model_;
    TodoPoolTable* table_;
    PoolNote* empty_;
    PoolErrorBanner* loadError_;

    std::optional<bool> urgency_;
    std::optional<bool> importance_;
    bool submitting_ = false;
    std::optional<std::string> completingId_, planningId_, deletingId_, editingId_;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

} // namespace zp
