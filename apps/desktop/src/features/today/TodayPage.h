#pragma once

#include "apps/desktop/src/features/today/TodayBody.h"

#include <QPointer>
#include <QWidget>

#include <optional>
#include <string>
#include <vector>

class QLabel;
class QProgressBar;
class QShortcut;

namespace zp {

class DayGrid;
class ProviderContainer;
class ShellLabel;

// The page behind "today": the selected day's grid, notice and cards, shown by the state of
// the day's log. Built once; a new date builds a new body.
class TodayPage : public QWidget {
    Q_OBJECT
public:
    explicit TodayPage(ProviderContainer& container, QWidget* parent = nullptr);

    // The body of the shown date, if the log has loaded.
    TodayBody* body() const { return body_; }
    DayGrid* grid() const;

    // The actions of the page keys.
    void newTodo();
    void checkInFirstHabit();
    void goToday();
    void shiftDay(int days);

protected:
    void changeEvent(QEvent* event) override;

private:
    void refresh();
    void relabel();
    bool keysApply() const;
    void syncKeys();
    void keepFocus(bool hadIt);

    ProviderContainer& container_;
    QProgressBar* loading_;
    QLabel* error_;
    ShellLabel* note_;
    QPointer<TodayBody> body_;
    std::string bodyDate_;
    std::optional<bool> bodyFuture_;
    std::vector<QShortcut*> keys_;
    std::vector<QShortcut*> arrowKeys_;
};

} // namespace zp
