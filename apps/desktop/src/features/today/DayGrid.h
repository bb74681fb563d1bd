#pragma once

#include "apps/desktop/src/features/today/DayGridController.h"

#include "apps/desktop/src/foundation/theme/ThemeTokens.h"

#include <QPixmap>
#include <QPointer>
#include <QWidget>

#include <array>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <tuple>

class QLabel;
class QMimeData;

namespace zp {

class DayGrid;
class DayGridHandle;
class DayGridTile;
class ProviderBase;
class ProviderContainer;

// Whether two layouts draw the same rows, bands and conflict shading under their tiles.
bool sameFrame(const SlotLayout& a, const SlotLayout& b);

// The ruler beside the grid: hour labels, ticks and the marks at 06, 12 and 18.
class DayGridRuler : public QWidget {
    Q_OBJECT
public:
    explicit DayGridRuler(QWidget* parent);
    // Repaints only for a layout with other rows.
    void setSlotLayout(std::shared_ptr<const SlotLayout> layout);
    // Where the hour labels begin: clear of the segment marks and a gap.
    static constexpr int labelLeft = 8 + 4;
    // The width that fits a label between labelLeft and the 10 kept at the right.
    static int leastWidth();

protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;

private:
    void place();
    std::shared_ptr<const SlotLayout> layout_;
};

// The drawing area: bands, quarter lines and conflict shading under the tiles; right clicks
// and drops land here.
class DayGridArea : public QWidget {
    Q_OBJECT
public:
    DayGridArea(DayGrid* grid, QWidget* parent);
    void setSlotLayout(std::shared_ptr<const SlotLayout> layout);
    std::shared_ptr<const SlotLayout> slotLayout() const { return layout_; }
    // True while an accepted payload is over the area.
    bool isDropTarget() const { return dropping_; }
    QWidget* frameLayer() const { return frame_; }
    // What a drag entering or moving over the area does; true when the area takes it. The
    // drag events call these, and so can a driver that has no real drag.
    bool dragEntered(const QMimeData* data, const QObject* source);
    bool dragMoved(const QMimeData* data, const QObject* source) const;

protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;
    void mousePressEvent(QMouseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void setDropping(bool on);

    DayGrid* grid_;
    std::shared_ptr<const SlotLayout> layout_;
    QWidget* bands_;
    QWidget* frame_;
    bool dropping_ = false;
};

// One day's plan as tiles in hour rows, a ruler on the left; right-click to schedule, drop
// plan items, to-dos and habits onto it.
class DayGrid : public QWidget {
    Q_OBJECT
public:
    DayGrid(ProviderContainer& container, std::string date, bool minimal = false, QWidget* parent = nullptr);
    ~DayGrid() override;

    DayGridController& controller() { return controller_; }
    const DayGridController& controller() const { return controller_; }
    ProviderContainer& container() { return container_; }
    DayGridArea* area() const { return area_; }
    DayGridRuler* ruler() const { return ruler_; }
    // The tile keyed "day-grid-entry-<id>" or "…-seg-<row>", if shown. Asking for tiles or
    // handles first makes those left for after the first frame.
    DayGridTile* tile(const QString& key);
    std::vector<DayGridTile*> tiles();
    // The handle keyed "day-grid-handle-start-<id>", "day-grid-edge-handle-end-<id>" and so on.
    DayGridHandle* handle(const QString& key);
    // Tiles of the day not made yet: those below what the screen showed, made a batch per
    // turn of the event loop once the area has been painted.
    std::size_t tilesLeft() const { return tilesLeft_; }
    // How many tiles the last sync handed their segment again.
    std::size_t tilesSetLastSync() const { return tilesSet_; }
    // The area was painted: make the tiles left, a batch per turn.
    void areaPainted();
    // A tick box and a priority badge as their widgets draw them, for the tiles that draw their
    // own; made again after a change of theme, language or fonts.
    const QPixmap& tickPicture(bool done, bool active, qreal dpr);
    const QPixmap& badgePicture(Quadrant quadrant, qreal dpr);
    QSize badgeSize();
    // The continue arrow in the ink of the theme.
    const QPixmap& arrowPicture(bool up, qreal dpr);
    // A tile's fill, frame and edge bars by what they depend on: size, where the bars stand,
    // fill, kind, arrows and bars, scale.
    using FaceKey = std::array<qint64, 14>;
    // None the first time a face is asked for: the caller draws it itself.
    const QPixmap* facePicture(const FaceKey& key, qreal dpr, const std::function<void(QPainter&)>& paint);
    double gridWidth() const;

    void setMinimal(bool minimal);
    // Shows another day in place: the same grid, its tiles read again.
    void setDate(const std::string& date);
    std::optional<std::string> hoveredId() const { return hovered_; }
    std::optional<std::string> selectedId() const { return controller_.selectedId(); }
    // Whether the entry's handles are widgets: while it is hovered, selected or resized. Other
    // tiles draw their edge bars themselves.
    bool handlesShown(const std::string& id) const;
    // Sets the hovered entry; with only, nothing happens unless only is the hovered one.
    void setHovered(const std::optional<std::string>& id, const std::optional<std::string>& only = std::nullopt);

    // Reads the day again and updates the tiles in place. With rowsOnly, only the day's rows
    // may have changed: tiles whose inputs and row are the same are left be.
    void refresh(bool rowsOnly = false);

protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;
    void changeEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void place();
    // Makes the tiles on screen and up to extra others; keeps the rest for later.
    void syncTiles(std::size_t extra = 0, bool rowsOnly = false);
    void makeAllTiles();
    void makeNextTiles();
    bool onScreen(const QRectF& rect) const;
    DayGridTile* madeTile(const QString& key) const;
    std::vector<DayGridTile*> madeTiles() const;
    void selectionChanged(bool focus);
    // Only the handles of one entry with only; restack raises every handle, else only new ones
    // are stacked.
    void syncHandles(bool restack, const std::string* only = nullptr);
    void follow(const ProviderBase& provider);

    ProviderContainer& container_;
    DayGridController controller_;
    DayGridRuler* ruler_;
    DayGridArea* area_;
    QLabel* hint_;
    std::map<QString, QPointer<DayGridTile>> tiles_;
    std::map<QString, QPointer<DayGridHandle>> handles_;
    // The tiles in the stacking order they were last raised in.
    std::vector<DayGridTile*> stackOrder_;
    // The head tiles in the tab order last set.
    std::vector<QWidget*> tabChain_;
    std::optional<std::string> hovered_;
    std::set<const ProviderBase*> followed_;
    std::size_t tilesLeft_ = 0;
    std::size_t tilesSet_ = 0;
    // Clears the pictures when the theme's tokens moved (a switch blends over several frames).
    void checkPictures();
    std::map<std::tuple<int, int, int>, QPixmap> pictures_;
    std::map<FaceKey, QPixmap> faces_;
    std::set<FaceKey> facesSeen_;
    std::optional<QSize> badgeSize_;
    std::optional<ThemeTokens> picturesTokens_;
    bool batchQueued_ = false;
    // Until its first resize the grid does not know where it stands: no tile counts as on screen.
    bool placed_ = false;
};

} // namespace zp
