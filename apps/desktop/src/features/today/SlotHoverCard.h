#pragma once

#include <QObject>
#include <QPointer>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>

#include <chrono>
#include <optional>

class QLabel;
class QWidget;

namespace zp {

class UiTimer;

// What the card of one tile shows.
struct SlotHoverContent {
    QString title;
    int startMinute = 0;
    int endMinute = 0;
    QString details;
    QString note;
    QString stateLabel;
    QString levelLabel;
    bool showNote = true;
    std::optional<QString> progress;
    bool operator==(const SlotHoverContent&) const = default;
};

// Where the card goes: its top-left corner, and the corner it was placed by.
struct HoverCardPlacement {
    QPointF topLeft;
    bool rightAnchor = false;
    bool bottomAnchor = false;
};
// The tile's and pointer's positions and the screen (the window) in the same coordinates;
// the card is 260 wide and, until measured, 120 high.
HoverCardPlacement placeHoverCard(const std::optional<QRectF>& tile, const std::optional<QPointF>& pointer,
                                  const std::optional<double>& cardHeight, const QSizeF& screen);

// The card beside the pointer while it rests on a tile: opened on entering the tile, kept
// while the pointer crosses to the card, closed 200 ms after it left both, or by Escape. It
// lives in the window's overlay layer and gives the focus back to where it was when it closes.
class SlotHoverCard : public QObject {
    Q_OBJECT
public:
    static constexpr int cardWidth = 260;
    static constexpr double defaultHeight = 120;
    static constexpr std::chrono::milliseconds hideDelay{200};

    explicit SlotHoverCard(QWidget* tile);
    ~SlotHoverCard() override;

    void setContent(const SlotHoverContent& content);
    const SlotHoverContent& content() const { return content_; }

    // Pointer positions in the tile's window coordinates.
    void handleEnter(const QPointF& pointer);
    void handleHover(const QPointF& pointer);
    void handleExit();
    void cancelHide();

    bool isOpen() const { return open_; }
    // The card widget (key "slot-hover-card"); none before the first opening.
    QWidget* card() const { return card_; }
    std::optional<QPointF> pointer() const { return pointer_; }
    std::optional<double> cardHeight() const { return height_; }
    void close();
    // Stores a height that differs by 0.5 px or more and places the card again; true then.
    bool measureCardHeight(double height);

private:
    friend class SlotHoverCardWidget;
    void open();
    void setPointer(const QPointF& pointer, bool force);
    void refreshCard();

    QWidget* tile_;
    SlotHoverContent content_;
    QPointer<QWidget> card_;
    QPointer<QWidget> restoreFocus_;
    UiTimer* hideTimer_;
    std::optional<QPointF> pointer_;
    std::optional<double> height_;
    bool open_ = false;
};

} // namespace zp
