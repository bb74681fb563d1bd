#pragma once

#include "apps/desktop/src/foundation/controls/ShellStyle.h"

#include <QPixmap>
#include <QPoint>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <optional>

class QLayout;
class QMimeData;

namespace zp {

// Takes every item out of the layout; its widgets go at the next turn of the event loop, so
// a button whose tap caused the rebuild may finish its handler.
void clearRows(QLayout* layout);

// A chip's box over the whole widget: 1-pixel border, corner radius 4.
void paintChipBox(QWidget* widget, const QColor& fill, const QColor& border);

// A one-line note of a rail panel: faint, or in the accent ink for an error.
ShellLabel* makeRailNote(const QString& key, const QString& text, bool error, double size, QWidget* parent);

// Text in a theme colour on at most maxLines lines (0: as many as it needs), the last one cut
// with an ellipsis when the row is narrow; the whole text is its tooltip.
class ElidedLabel : public QWidget {
    Q_OBJECT
public:
    ElidedLabel(const QString& text, TokenRole colour, QWidget* parent = nullptr, int maxLines = 1);
    const QString& text() const { return text_; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return maxLines_ != 1; }
    int heightForWidth(int width) const override;
    // The lines as shown at width, the last one elided.
    QStringList linesAt(int width) const;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    int lineHeight() const;

    QString text_;
    TokenRole colour_;
    int maxLines_;
};

// The image a rail row drags: the title on one line in a card box, at most 220 wide.
QPixmap dragChipPixmap(const QWidget* context, const QString& title);

// What a drag started with the pointer at pressAt carries, and where the image hangs from
// the pointer.
struct DragStart {
    QMimeData* data; // owned by the caller (or the QDrag it is given to)
    QPoint hotSpot;
};

// Wraps a row's content and drags "kind:id" out of it in the grid's private type once the
// pointer moved far enough with the left button held. Rail rows hang their image from its
// top-left corner; strip chips keep the offset at which they were grabbed, since the grid
// places each kind by that.
class DragSourceRow : public QWidget {
    Q_OBJECT
public:
    enum class Grab { topLeftAtPointer, keepOffset };
    using Feedback = std::function<QPixmap()>;

    DragSourceRow(const QString& key, const QString& payload, Grab grab, Feedback feedback, QWidget* parent = nullptr);

    const QString& payload() const { return payload_; }
    // A press and release without a drag in between.
    void setOnTap(std::function<void()> onTap) { onTap_ = std::move(onTap); }
    void setFeedback(Feedback feedback) { feedback_ = std::move(feedback); }
    DragStart dragStart(QPoint pressAt) const;
    // A press and a move to at: true when that starts a drag.
    bool startsDrag(QPoint pressAt, QPoint at, Qt::MouseButtons held) const;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QString payload_;
    Grab grab_;
    Feedback feedback_;
    std::function<void()> onTap_;
    std::optional<QPoint> pressAt_;
};

} // namespace zp
