#pragma once

#include <QWidget>

#include <string>

class QVBoxLayout;

namespace zp {

class AddPlanItemBar;
class DayGrid;
class GhostAction;
class ProviderContainer;
class SectionCard;
class ShellLabel;

// The notice line over the grid: the text and "Got it", which clears it for every date.
class TodayNoticeBanner : public QWidget {
    Q_OBJECT
public:
    TodayNoticeBanner(ProviderContainer& container, QWidget* parent);
    QString text() const;

protected:
    void paintEvent(QPaintEvent*) override;
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void refresh();
    void relabel();

    ProviderContainer& container_;
    ShellLabel* text_;
    GhostAction* dismiss_;
};

// One date's sections of the Today page, top to bottom.
class TodayBody : public QWidget {
    Q_OBJECT
public:
    TodayBody(ProviderContainer& container, const std::string& date, bool future, bool minimal,
              QWidget* parent = nullptr);

    const std::string& date() const { return date_; }
    bool isFuture() const { return future_; }
    DayGrid* grid() const { return grid_; }
    AddPlanItemBar* addPlanBar() const { return addPlan_; }
    void setMinimal(bool minimal);
    // Shows another date with the same widgets, so the focus and the page keys stay.
    void setDate(const std::string& date, bool future);

protected:
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void relabel();
    void syncFuture();
    void keepCardsInTabOrder();

    ProviderContainer& container_;
    std::string date_;
    bool future_;
    DayGrid* grid_;
    AddPlanItemBar* addPlan_;
    GhostAction* addHabit_;
    GhostAction* addTodo_;
    QWidget* futureSlot_;
    QWidget* cardsSlot_;
    QWidget* openCards_ = nullptr;
    ShellLabel* futureHint_ = nullptr;
    SectionCard* locked_ = nullptr;
    ShellLabel* lockedText_ = nullptr;
    // The review and mood cards sit below the fold: they are built right after the body's
    // first frame, not before it.
    bool cardsWait_ = true;
    bool cardsQueued_ = false;
};

} // namespace zp
