#pragma once

#include <QStringList>
#include <QWidget>

namespace zp {

// The brand mark of the phone's app bar: the 28 px tile and, 10 px to its right, the product
// name ("禅划手账" over a small mono "ZenPlot" in Chinese, the one line "zenplot" in English),
// drawn smaller as a whole when the bar is too narrow.
class MobileBrandHead : public QWidget {
    Q_OBJECT
public:
    static constexpr int tileSize = 28;
    static constexpr int gap = 10;

    explicit MobileBrandHead(QWidget* parent = nullptr);

    // "assets/brand_tile.png" on a dark theme, "assets/brand_tile_dark.png" on a light one.
    QString tileAsset() const;
    // The name's lines, top first.
    QStringList lines() const;
    // The factor the whole mark is drawn at: 1 when it fits.
    double fitScale() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return {0, tileSize}; }

protected:
    void paintEvent(QPaintEvent* event) override;
    bool event(QEvent* event) override;

private:
    QFont titleFont() const;
    QFont monoLineFont() const;
    QSize naturalSize() const;
};

} // namespace zp
