#pragma once

#include "apps/desktop/src/foundation/theme/ThemeTokens.h"

#include <QFont>
#include <QWidget>

#include "apps/desktop/src/foundation/controls/HeightsByWidth.h"

class QAbstractScrollArea;
class QScrollArea;

namespace zp {

// The shell chrome's fixed geometry, in logical pixels.
namespace shell_metrics {
inline constexpr int wideFrom = 1280;
inline constexpr int mediumFrom = 960;
inline constexpr int largeFrom = 1920;
inline constexpr int paperMaxWidth = 770;
inline constexpr int paperMaxWidthLarge = 860;
inline constexpr int toolRailWidth = 290;
inline constexpr int navColumnWidth = 196;
inline constexpr int topBarHeight = 32;
inline constexpr int panelGap = 14;
} // namespace shell_metrics

// The scale the app root gives every text; 1.0 outside it.
double textScaleOf(const QWidget* context);
void setTextScale(QWidget* root, double scale);

enum class ShellFace { ui, display, mono };

// A face at a design size, scaled by the context's text scale. letterSpacing in pixels.
QFont shellFont(const QWidget* context, ShellFace face, double size, int weight = QFont::Normal,
                double letterSpacing = 0);

// A colour of the current theme, chosen by name.
using TokenRole = QColor ThemeTokens::*;

// A text drawn in a theme colour read at paint time, so it follows theme changes without
// palette juggling. Wraps when asked; the line height is a factor of the font's pixel size.
class ShellLabel : public QWidget {
    Q_OBJECT
public:
    ShellLabel(const QString& text, TokenRole colour, QWidget* parent = nullptr);

    void setText(const QString& text);
    QString text() const { return text_; }
    void setWordWrap(bool wrap);
    void setLineHeight(double factor);
    void setAlignment(Qt::Alignment alignment);
    void setColour(TokenRole colour);
    // Where the text is drawn inside the label.
    QRect textRect() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return wrap_; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int lineHeight() const;
    int textFlags() const;
    // Starts the measures over when the font changed since they were taken.
    void syncMeasures() const;
    void forgetHeights() const;
    // The text's one-line advance in the current font.
    int advance() const;
    int measureAt(int width) const;

    QString text_;
    TokenRole colour_;
    bool wrap_ = false;
    double lineHeightFactor_ = 0;
    Qt::Alignment alignment_ = Qt::AlignLeft | Qt::AlignVCenter;
    // Wrapped heights by width, the one-line advance and that line's height, for the font they
    // were measured in: one layout pass asks the same few widths and every size hint many
    // times, and each answer lays the whole text out.
    mutable QFont measuresFont_;
    mutable HeightsByWidth<4> heights_;
    mutable int advance_ = -1;
    mutable int oneLineHeight_ = -1;
};

// Fills a widget with a vertical gradient from the sunken colour to the paper colour (which
// holds from stop on) and draws a one-pixel rule along one edge.
void paintRailBackground(QWidget* widget, double paperFrom, Qt::Edge ruleEdge);

// Scroll bars in the theme's colours, read at paint time so they follow a theme switch: no
// groove, a rounded handle in `line`, in `lineStrong` while hovered or dragged.
void useThemedScrollBars(QAbstractScrollArea* area);

// Puts content into the scroll area with nothing filled behind it (the scroll area would fill
// it with the window colour), so a rail's gradient or the paper shows through.
void setBareScrollContent(QScrollArea* area, QWidget* content);

} // namespace zp
