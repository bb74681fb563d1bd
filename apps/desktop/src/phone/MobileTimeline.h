#pragma once

#include "apps/desktop/src/phone/MobileUi.h"
#include "apps/desktop/src/features/today/SlotLayout.h"
#include "core_data/repositories/ZenPlotRepositories.h"

#include <QAbstractButton>
#include <QFont>
#include <QPen>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <array>
#include <chrono>
#include <optional>
#include <functional>
#include <vector>

class QLabel;
class QVBoxLayout;

namespace zp {

class ProviderContainer;

enum class MobileSlotIntent { planned, backfill };

// Backfill when the slot has already begun (or the date is past), else planned.
MobileSlotIntent mobileSlotIntentOf(const std::string& date, int nowMinute, int startMinute, const std::string& today);
// A quarter for planned slots; backfill keeps at least one minute; never past 24:00.
int mobileDefaultEndMinute(MobileSlotIntent intent, int startMinute);
std::array<double, 3> mobileQuarterLineXPositions(double width);
QPen mobileGridLinePaint(const QColor& color, bool hourLine);

// A tile of the grid: a tap opens it, a long press asks for its actions.
class MobileSlotTile : public QAbstractButton {
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds longPressAfter = mobile_ui::LongPress::after;
    MobileSlotTile(const SlotSegment& segment, QWidget* parent);
    const GridEntry& entry() const { return segment_.entry; }

Q_SIGNALS:
    void tapped();
    void longPressed();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    SlotSegment segment_;
    mobile_ui::LongPress* longPress_;
    QString elidedFrom_;
    QFont elidedFont_;
    int elidedWidth_ = -1;
    QString elided_;
};

// Today's grid over the fixed window 06:00..24:00: 44 px hour axis, 72 quarter targets, the
// tiles above them and the now line.
class MobileDayTimeline : public QWidget {
    Q_OBJECT
public:
    static constexpr double axisWidth = 44;
    using MinuteCallback = std::function<void(int minute)>;
    using EntryCallback = std::function<void(const GridEntry&)>;

    MobileDayTimeline(std::vector<GridEntry> entries, int nowMinute, MinuteCallback onFreeSlot,
                      EntryCallback onTile, EntryCallback onLongPress, QWidget* parent = nullptr);

    const SlotLayout& layout() const { return layout_; }
    QSize sizeHint() const override;
    // Narrower than its wish: the quarters shrink to fit the phone, the height stays.
    QSize minimumSizeHint() const override { return {static_cast<int>(axisWidth) + 4 * 16, sizeHint().height()}; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int) const override { return static_cast<int>(layout_.totalHeight()); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void place();
    double yOfMinute(int minute) const;

    DayWindow window_;
    SlotLayout layout_;
    int nowMinute_;
    std::vector<QAbstractButton*> targets_;
    std::vector<MobileSlotTile*> tiles_;
    QWidget* nowLine_ = nullptr;
};

// The timeline part of the Today tab; rebuilt from today's entries, with the now minute read
// from the clock at each build.
class MobileTimelineSection : public QWidget {
    Q_OBJECT
public:
    explicit MobileTimelineSection(ProviderContainer& container, QWidget* parent = nullptr);
    void rebuild();
    int nowMinute() const { return nowMinute_; }

protected:
    void changeEvent(QEvent* event) override;

private:
    std::optional<PlanItemData> rowOf(const std::string& id) const;
    void openDetail(const GridEntry& entry);
    void openActions(const GridEntry& entry);
    void openCreateSheet(int startMinute);
    void completeEntry(const PlanItemData& item);
    void moveEntry(const PlanItemData& item);

    ProviderContainer& container_;
    QLabel* nowLabel_;
    QVBoxLayout* bodyLayout_;
    QPointer<QWidget> body_;
    int nowMinute_ = 0;
};

} // namespace zp
