#pragma once

#include "apps/desktop/src/foundation/GuardedAction.h"
#include "apps/desktop/src/phone/MobileCardList.h"
#include "apps/desktop/src/phone/MobileSheet.h"
#include "apps/desktop/src/phone/MobileUi.h"
#include "core_domain/Entities.h"

#include <QPointer>
#include <QWidget>

#include <array>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

class QButtonGroup;
class QCheckBox;
class QLineEdit;
class QPushButton;
class QScrollArea;
class QVBoxLayout;

namespace zp {

class MobileTodoPages;
class ProviderContainer;

// The writes of the to-do screens; each marks the to-do list and today's entries stale.
// Repository errors pass to the caller.
void mobileToggleTodoDone(ProviderContainer& container, const Todo& todo);
void mobilePullTodoToDate(ProviderContainer& container, const Todo& todo, const std::string& isoDate);
void mobileDeleteTodo(ProviderContainer& container, const Todo& todo);
// True only when Delete was pressed.
bool mobileConfirmTodoDelete(ProviderContainer& container, QWidget* context, const Todo& todo);

void showMobileTodoCreateSheet(ProviderContainer& container, QWidget* context);
void showMobileTodoDetailSheet(ProviderContainer& container, QWidget* context, const Todo& todo);
void showMobileTodoActions(ProviderContainer& container, QWidget* context, const Todo& todo);

// The pool's cards in one painted card list. The check and the more button are areas of the
// card. A tap on the card opens the details, a long press (500 ms, or the context-menu key) the
// actions.
class MobileTodoList : public MobileCardList {
    Q_OBJECT
public:
    explicit MobileTodoList(QWidget* parent);

    // Shows todos in this order; cards of to-dos that did not change keep their measurements
    // (all are measured again when force is set, after a language change).
    void setTodos(const std::vector<Todo>& todos, bool force = false);
    const Todo* todoOf(const QString& id) const;
    QString titleText(const QString& id) const;
    QString metaText(const QString& id) const;
    QString checkToolTip(const QString& id) const;
    QString moreToolTip(const QString& id) const;

Q_SIGNALS:
    void tapped(const Todo& todo);
    void longPressed(const Todo& todo);
    void toggleRequested(const Todo& todo);
    void moreRequested(const Todo& todo);

private:
    MobileCard makeCard(const Todo& todo);

    std::unordered_map<std::string, Todo> shown_;
};

// The to-do pool tab: open to-dos (and on request the done ones), each as a card of one
// painted list. A change to one to-do measures its card alone; the list paints what is on
// screen, however long it is. With the done ones shown the list is read a batch at a time as
// it is scrolled toward its end, and the summary from the two counts.
class MobileTodoTab : public QWidget {
    Q_OBJECT
public:
    explicit MobileTodoTab(ProviderContainer& container, QWidget* parent = nullptr);

    // Pull to refresh (also F5).
    void refresh();
    void rebuild();
    MobileTodoList* list() const { return list_; }
    // The open and done to-dos read so far while completed ones are shown; null otherwise.
    MobileTodoPages* pages() const { return pages_; }

protected:
    void changeEvent(QEvent* event) override;

private:
    void relabel();
    void showState(QLabel* only);
    // Follows the open list, or reads the open and done ones in batches, as the flag says.
    void follow();
    // Reads the next batch when the end of what was read comes near the screen.
    void fetchNearEnd();

    ProviderContainer& container_;
    QScrollArea* scroll_ = nullptr;
    MobileTodoPages* pages_ = nullptr;
    QMetaObject::Connection openList_;
    QWidget* header_;
    QLabel* title_;
    QLabel* subtitle_;
    QPushButton* add_;
    QPushButton* showDone_;
    QLabel* summary_;
    QLabel* empty_;
    QLabel* error_;
    QLabel* loading_;
    MobileTodoList* list_;
    bool staleTexts_ = false;
};

// Five entries for one to-do, captured with today's date when it opens.
class MobileTodoActionSheet : public MobileSheet {
    Q_OBJECT
public:
    MobileTodoActionSheet(ProviderContainer& container, Todo todo, QWidget* parent);

private:
    ProviderContainer& container_;
    Todo todo_;
    std::string today_;
    bool done_;
};

// The to-do's fields and its toggle, pull and delete buttons; follows the list while it holds the to-do.
class MobileTodoDetailSheet : public MobileSheet {
    Q_OBJECT
public:
    MobileTodoDetailSheet(ProviderContainer& container, Todo todo, QWidget* parent);

    const Todo& shown() const { return shown_; }
    void rebuild();

private:
    void write(const QString& tag, const std::function<void()>& step,
               const std::function<QString(const AppLocalizations&)>& done,
               const std::function<QString(const AppLocalizations&, const QString&)>& failed);

    ProviderContainer& container_;
    Todo given_;
    Todo shown_;
    QPointer<QWidget> content_;
    QString error_;
};

// Adds a to-do and by default pulls it into today. A create that went through is kept: a second
// Save after a failed pull only pulls.
class MobileTodoCreateSheet : public MobileSheet {
    Q_OBJECT
public:
    MobileTodoCreateSheet(ProviderContainer& container, QWidget* parent);

    void save();

private:
    void setBusy(bool busy);
    void setError(const QString& text);

    ProviderContainer& container_;
    GuardedAction action_;
    QString lastError_;
    QLineEdit* title_;
    QLineEdit* estimate_;
    QLineEdit* due_;
    QButtonGroup* quadrants_;
    QCheckBox* pullToday_;
    QLabel* error_;
    QPushButton* save_;
    QPushButton* cancel_;
};

} // namespace zp
