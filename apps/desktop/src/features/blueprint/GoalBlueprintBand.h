#pragma once

#include "apps/desktop/src/foundation/l10n/AppLocalizations.h"

#include <QColor>
#include <QWidget>

namespace zp {

// The band's strip of ticks and two fixed polylines. It repaints only when a colour changes.
class GoalBlueprintWaveStrip : public QWidget {
public:
    static constexpr int kSeed = 0x1352906;
    explicit GoalBlueprintWaveStrip(QWidget* parent = nullptr);
    void setColours(const QColor& wave, const QColor& tick);
    int repaintRequests() const { return repaintRequests_; }
    // Draws the ticks and polylines into a canvas of the given size; nothing for an empty one.
    static void paintWave(QPainter& p, QSizeF size, const QColor& wave, const QColor& tick);

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QColor wave_;
    QColor tick_;
    int repaintRequests_ = 0;
};

// The dark title band at the top of the blueprint page.
class GoalBlueprintBand : public QWidget {
public:
    GoalBlueprintBand(const AppLocalizations& l10n, const QString& todayText, QWidget* parent = nullptr);
    GoalBlueprintWaveStrip* strip() const { return strip_; }

protected:
    void paintEvent(QPaintEvent*) override;
    void changeEvent(QEvent* event) override;

private:
    void applyColours();
    GoalBlueprintWaveStrip* strip_ = nullptr;
};

// The numbered list of the ten goal facets; the active one highlighted, the four the
// positioning panel keeps marked with a dot.
class GoalBlueprintFacetRail : public QWidget {
public:
    GoalBlueprintFacetRail(const AppLocalizations& l10n, int activeFacet, QWidget* parent = nullptr);
};

} // namespace zp
