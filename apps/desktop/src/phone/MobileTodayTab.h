#pragma once

#include "core_data/repositories/ZenPlotRepositories.h"

#include <QPointer>
#include <QWidget>

#include <optional>

class QLabel;
class QScrollArea;
class QVBoxLayout;

namespace zp {

class MobileTimelineSection;
class ProviderContainer;

// The read-only row of one plan item: a status mark, the title and "date · status · note".
class MobileEntryRow : public QWidget {
    Q_OBJECT
public:
    MobileEntryRow(const PlanItemData& item, QWidget* parent = nullptr);
};

// The phone's first tab: three counts, today's timeline, the newest entries and today's habits.
// It keeps no state of its own: every build reads the providers.
class MobileTodayTab : public QWidget {
    Q_OBJECT
public:
    // Dragging the list this far past its top refreshes it.
    static constexpr int pullDistance = 60;

    explicit MobileTodayTab(ProviderContainer& container, QWidget* parent = nullptr);

    // Pull to refresh (also F5): reads today's entries, habits and check-ins again.
    void refresh();
    void rebuild();
    MobileTimelineSection* timeline() const { return timeline_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void rebuildLists();
    void toggleHabit(const std::string& habitId, bool ticked);

    ProviderContainer& container_;
    QScrollArea* scroll_;
    QLabel* dateLine_;
    QLabel* entriesValue_;
    QLabel* doneValue_;
    QLabel* habitsValue_;
    MobileTimelineSection* timeline_;
    QVBoxLayout* recentLayout_;
    QVBoxLayout* habitLayout_;
    QPointer<QWidget> recent_;
    QPointer<QWidget> habits_;
    std::optional<int> pressY_;
};

} // namespace zp
