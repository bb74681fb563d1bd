#pragma once

#include "core_domain/Enums.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class QLabel;

namespace zp {

class PriorityMarks;
class UiTimer;

enum class PriorityAxis { importance, urgency };

// The regrading quadrant for a click on an axis chip: the other axis stays.
Quadrant regraded(Quadrant current, PriorityAxis axis, bool on);

// The badge of a quadrant's two marks before an item's title. Pointing at it (or clicking it)
// opens a bubble beside it in the window's overlay layer that spells the quadrant out; with
// onChanged its axis chips regrade the item, without it the bubble is read-only. The bubble
// closes 200 ms after the pointer left both badge and bubble, on a click on the badge, on
// Escape, and when the quadrant goes; the focus it took goes back where it was.
class PriorityHoverBubble : public QWidget {
    Q_OBJECT
public:
    using Changed = std::function<void(Quadrant)>;
    static constexpr std::chrono::milliseconds hideDelay{200};
    static constexpr int cardWidth = 344;
    static constexpr int pointerWidth = 7;

    PriorityHoverBubble(std::optional<Quadrant> quadrant, const QString& title, Changed onChanged = {},
                        double size = 10, const QString& keyPrefix = {}, QWidget* parent = nullptr);
    ~PriorityHoverBubble() override;

    void setQuadrant(std::optional<Quadrant> quadrant);
    std::optional<Quadrant> quadrant() const { return quadrant_; }
    void setTitle(const QString& title);
    bool isReadOnly() const { return !onChanged_; }

    bool isOpen() const { return open_; }
    bool opensLeft() const { return flip_; }
    // The bubble in the window layer (its card has the key "priority-hover-bubble"); none
    // before the first opening.
    QWidget* bubble() const { return bubble_; }
    void openBubble();
    void close();

    // True when a bubble beside a badge whose right edge is at badgeRight would not fit.
    static bool shouldFlipLeft(int badgeRight, int windowWidth);

protected:
    void enterEvent(QEnterEvent*) override;
    void leaveEvent(QEvent*) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void changeEvent(QEvent* event) override;
    QSize sizeHint() const override;

private:
    friend class PriorityBubbleShell;
    void handleEnter();
    void handleExit();
    void cancelHide();
    void pick(PriorityAxis axis, bool on);
    void ensureBubble();
    void refreshBubble();

    std::optional<Quadrant> quadrant_;
    QString title_;
    Changed onChanged_;
    QString keyPrefix_;
    PriorityMarks* marks_;
    UiTimer* hideTimer_;
    QPointer<QWidget> bubble_;
    QPointer<QWidget> restoreFocus_;
    bool open_ = false;
    bool flip_ = false;
};

} // namespace zp
