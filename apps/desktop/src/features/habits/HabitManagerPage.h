#pragma once

#include "apps/desktop/src/foundation/GuardedAction.h"
#include "apps/desktop/src/state/HabitProviders.h"
#include "core_db/tables/HabitTables.h"
#include "core_domain/Enums.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <map>
#include <optional>

class QLabel;
class QPushButton;
class QVBoxLayout;

namespace zp {

class ChipRow;
class HabitChartSwitcher;
class HabitManagerList;
class ProviderContainer;

// Lists the active habits with today's progress and charts one of them over 7, 30 or 90 days.
// Every write goes through the habit repository and is followed by the shared habit reset.
class HabitManagerPage : public QWidget {
    Q_OBJECT
public:
    HabitManagerPage(ProviderContainer& container, QWidget* parent = nullptr);
    ~HabitManagerPage() override;

    void openEditor();
    bool setFrequency(const HabitData& habit, std::optional<HabitFrequencyUnit> unit, std::optional<int> times);
    bool rename(const HabitData& habit, const QString& text);
    void toggleCheckin(const HabitData& habit, bool undo);
    void deleteHabit(const HabitData& habit);
    void setRangeDays(int days);
    void setChartHabit(const std::string& id);

    int rangeDays() const { return rangeDays_; }
    // The habit the chart shows now, empty without habits.
    std::string chartedHabitId() const;
    QString errorText() const;
    HabitManagerList* list() const { return list_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void fillChart();
    void fitChartBox();
    void refresh();
    // Shows a failed write on the page's error line.
    void showError(const QString& message);
    // Runs a write; on success the habit views read again. False when it failed.
    bool write(const QString& tag, bool deleting, const std::function<void()>& step);
    void rebuildList();
    void rebuildChart();
    std::string today() const;
    void restyle();
    void relabel();

    ProviderContainer& container_;
    int rangeDays_ = 30;
    std::optional<std::string> chartHabitId_;
    struct ErrorNotice : FailureNotice {
        explicit ErrorNotice(HabitManagerPage* p) : page(p) {}
        void show(QWidget*, const QString& message) override { page->showError(message); }
        HabitManagerPage* page;
    };
    ErrorNotice notice_{this};
    QLabel* title_;
    QLabel* chartTitle_;
    QPushButton* add_;
    QLabel* error_;
    QWidget* listBox_;
    HabitManagerList* list_;
    QVBoxLayout* listLayout_;
    QWidget* listStatus_ = nullptr;
    ChipRow* rangeChips_;
    QWidget* chartBox_;
    QVBoxLayout* chartLayout_;
    HabitChartSwitcher* switcher_ = nullptr;
    std::optional<HabitChartQuery> chartQuery_;
    QMetaObject::Connection chartConnection_;
};

} // namespace zp
