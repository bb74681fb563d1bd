#pragma once

#include <QAbstractButton>
#include <QPointer>
#include <QRect>
#include <QWidget>

#include <functional>

namespace zp {

class WindowControls;

enum class TopBarGlyph { minimize, maximize, restore, close };

// Draws a window glyph as thin strokes in a 16 by 16 box.
void paintTopBarGlyph(QPainter& painter, const QPointF& boxTopLeft, TopBarGlyph glyph, const QColor& colour);

// One window button: a 44 by 32 hit area with the glyph at its centre. Never takes focus.
class TopBarButton : public QAbstractButton {
    Q_OBJECT
public:
    TopBarButton(TopBarGlyph glyph, const QString& label, std::function<void()> onPressed, const QString& key,
                 QWidget* parent = nullptr);
    void setGlyph(TopBarGlyph glyph, const QString& label);
    TopBarGlyph glyph() const { return glyph_; }
    bool hovered() const { return hovered_; }
    QSize sizeHint() const override { return {44, 32}; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

    TopBarGlyph glyph_;
    bool hovered_ = false;
};

// The maximise button also tells the native window where it is, once the shell has switched
// that on: after a paint that moved it, and an empty rectangle when it leaves the screen.
class MaximizeButton : public TopBarButton {
    Q_OBJECT
public:
    MaximizeButton(WindowControls& controls, QWidget* parent = nullptr);
    ~MaximizeButton() override;
    void relabel();

protected:
    void paintEvent(QPaintEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void reportBounds(const QRect& bounds);

    QPointer<WindowControls> controls_;
    QRect lastReported_;
    QPointer<QWidget> lastWindow_;
    bool reported_ = false;
};

// The strip that moves the window: a drag starting on it moves the window, a double click
// maximises or restores it.
class TopBarDragArea : public QWidget {
    Q_OBJECT
public:
    TopBarDragArea(WindowControls& controls, QWidget* parent = nullptr);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    QPointer<WindowControls> controls_;
    QPoint pressedAt_;
    bool pressed_ = false;
    bool dragging_ = false;
};

// The brand picture of the current theme.
class TopBarBrandMark : public QWidget {
    Q_OBJECT
public:
    explicit TopBarBrandMark(QWidget* parent = nullptr);
    // "assets/brand_tile.png" on a dark theme, "assets/brand_tile_dark.png" on a light one.
    QString assetPath() const;
    QSize sizeHint() const override { return {32, 32}; }

protected:
    void paintEvent(QPaintEvent* event) override;
};

// The program's own title bar, 32 pixels high, above the ledger shell.
class AppTopBar : public QWidget {
    Q_OBJECT
public:
    AppTopBar(WindowControls& controls, QWidget* parent = nullptr);

protected:
    void changeEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void relabel();

    TopBarButton* minimize_;
    MaximizeButton* maximize_;
    TopBarButton* close_;
};

} // namespace zp
