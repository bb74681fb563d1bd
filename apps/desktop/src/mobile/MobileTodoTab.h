#pragma once

#include "apps/desktop/src/app/GuardedAction.h"
#include "apps/desktop/src/mobile/MobileSheet.h"
#include "apps/desktop/src/mobile/MobileUi.h"
#include "core_domain/Entities.h"

#include <QPointer>
#include <QWidget>

#include <string>
#include <unordered_map>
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

// One card of the pool, painted: the title and the status line are clamped labels, the check
// and the more button the only other children. A tap opens the details, a long press (500 ms,
// or the context-menu key) the actions.
class MobileTodoCard : public QWidget {
    Q_OBJECT
public:
    MobileTodoCard(const Todo& todo, QWidget* parent);

    const Todo& todo() const { return todo_; }
    // Shows todo; does nothing and answers false when the card shows it already (unless forced,
    // after a language change).
    bool present(const Todo& todo, bool force = false);
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    mobile_ui::LongPress* longPress() const { return longPress_; }

Q_SIGNALS:
    void tapped();
    void longPressed();
    void toggleRequested();
    void moreRequested();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void place();

    Todo todo_;
    QPushButton* check_;
    QPushButton* more_;
    QLabel* title_;
    QLabel* meta_;
    mobile_ui::LongPress* longPress_;
    mutable int heightWidth_ = -1;
    mutable int height_ = 0;
};

class MobileTodoCardColumn;

// The to-do pool tab: open to-dos (and on request the done ones), each as a card. Cards are kept
// by id across reloads, so a change to one to-do touches one card; a long list is built in
// slices from the event loop, so the first frame does not wait for it.
class MobileTodoTab : public QWidget {
    Q_OBJECT
public:
    static constexpr std::size_t firstCards = 16;
    static constexpr std::size_t laterCards = 100;

    explicit MobileTodoTab(ProviderContainer& container, QWidget* parent = nullptr);

    // Pull to refresh (also F5).
    void refresh();
    void rebuild();
    // Cards shown now, in list order; a long list grows turn by turn to the whole list.
    std::size_t shownCards() const;

protected:
    void changeEvent(QEvent* event) override;

private:
    void relabel();
    void showState(QLabel* only);
    void reconcile(std::size_t budget);
    MobileTodoCard* makeCard(const Todo& todo);

    ProviderContainer& container_;
    QWidget* header_;
    QLabel* title_;
    QLabel* subtitle_;
    QPushButton* add_;
    QPushButton* showDone_;
    QLabel* summary_;
    QLabel* empty_;
    QLabel* error_;
    QLabel* loading_;
    MobileTodoCardColumn* column_;
    std::vector<Todo> listed_;
    std::unordered_map<std::string, MobileTodoCard*> cards_;
    bool listShown_ = false;
    bool slicePending_ = false;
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
