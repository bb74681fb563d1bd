#pragma once

#include "apps/desktop/src/foundation/controls/PaintedRowList.h"

#include "apps/desktop/src/foundation/theme/ThemeTokens.h"

#include <QPixmap>
#include <QStaticText>
#include <QWidget>

#include <functional>
#include <string>
#include <tuple>
#include <vector>

namespace zp {

// The chart's row of habit chips, painted by one widget: a page of many habits would otherwise
// hold a chip widget (and its focus ring) per habit, and repaint them all on every switch.
// Looks like a row of choice chips; Left/Right move between chips, Enter or Space picks one.
class HabitChartSwitcher : public PaintedRowList {
    Q_OBJECT
public:
    struct Chip {
        std::string id;
        QString label;
        bool operator==(const Chip&) const = default;
    };
    using Picked = std::function<void(const std::string& id)>;

    explicit HabitChartSwitcher(Picked onPicked, QWidget* parent = nullptr);

    void setChips(std::vector<Chip> chips);
    const std::vector<Chip>& chips() const { return chips_; }
    void setSelected(const std::string& id);
    const std::string& selected() const { return selected_; }
    // In the switcher's coordinates; empty for an id it does not show.
    QRect chipRect(const std::string& id) const;
    int currentChip() const { return currentRow(); }

    int paintedRowCount() const override { return static_cast<int>(chips_.size()); }
    QString paintedRowName(int row) const override;
    QRect paintedRowRect(int row) const override;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void hoverChanged(PaintedHit before, PaintedHit now) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void changeEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void measure();
    void paintChip(class QPainter& p, int index, bool selected, bool hovered, bool current, const ThemeTokens& t) const;
    void prepareSelected();
    // Places the chips for a width and gives the height they take; rects may be null.
    int arrange(int width, std::vector<QRect>* rects) const;
    void repaintChip(int index);
    int indexOf(const std::string& id) const;

    Picked onPicked_;
    std::vector<Chip> chips_;
    std::vector<int> widths_;
    std::vector<QStaticText> texts_;
    std::vector<QRect> rects_;
    QFont font_, selectedFont_;
    QStaticText selectedText_;
    // The chips at rest, and the size, pixel ratio and colours it was drawn for.
    mutable QPixmap rest_;
    mutable std::tuple<QSize, qreal, ThemeTokens> restKey_;
    int chipHeight_ = 26;
    int laidWidth_ = -1;
    std::string selected_;
    int pressed_ = -1;
};

} // namespace zp
