#pragma once

#include "apps/desktop/src/app/GuardedAction.h"
#include "apps/desktop/src/mobile/MobileSheet.h"
#include "core_domain/Entities.h"

#include <QFrame>
#include <QPointer>
#include <QWidget>

#include <string>
#include <vector>

class QButtonGroup;
class QCheckBox;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

namespace zp {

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

// One card of the pool: a tap opens the details, the context-menu key asks for the actions.
class MobileTodoCard : public QFrame {
    Q_OBJECT
public:
    MobileTodoCard(const QString& key, QWidget* parent);

Q_SIGNALS:
    void tapped();
    void longPressed();

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
};

// The to-do pool tab: open to-dos (and on request the done ones), each as a card.
class MobileTodoTab : public QWidget {
    Q_OBJECT
public:
    explicit MobileTodoTab(ProviderContainer& container, QWidget* parent = nullptr);

    // Pull to refresh (also F5).
    void refresh();
    void rebuild();

protected:
    void changeEvent(QEvent* event) override;

private:
    QWidget* card(const Todo& todo, QWidget* parent);

    ProviderContainer& container_;
    QWidget* content_;
    QVBoxLayout* bodyLayout_;
    QPointer<QWidget> body_;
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
