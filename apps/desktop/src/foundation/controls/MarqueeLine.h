#pragma once

#include <QColor>
#include <QFont>
#include <QPointer>
#include <QWidget>

#include <optional>

class QLabel;
class QVariantAnimation;

namespace zp {

// One line of text: still and centred when it fits, otherwise scrolling sideways in an endless
// seamless loop (the text, a 48-pixel gap, the text again) at 40 pixels per second. Reduced
// motion keeps every line still. Changes found while laying out reach the animation only after
// the current frame.
class MarqueeLine : public QWidget {
    Q_OBJECT
public:
    static constexpr double speed = 40;
    static constexpr double gap = 48;

    MarqueeLine(const QString& key, const QString& text, const QFont& font, const QColor& color, QWidget* parent = nullptr);

    // Whether text of this width scrolls in that room: more than half a pixel too wide.
    static bool scrolls(double textWidth, double available, bool reducedMotion);
    // (W + 48) / 40 s, to the nearest millisecond.
    static int cycleMillis(double textWidth);

    void setText(const QString& text);
    void setStyle(const QFont& font, const QColor& color);
    QString text() const { return text_; }
    double textWidth() const;

    // The controller as last applied: running, its cycle and its value 0..1.
    bool isScrolling() const;
    int cycleDuration() const;
    double offset() const;
    // The scroll animation itself, for tests that move it along.
    QVariantAnimation* controller() const { return controller_; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent*) override;
    void showEvent(QShowEvent*) override;

private:
    void build();
    void syncController(bool scroll, std::optional<int> duration);
    void applyToController(std::optional<int> duration, bool restart, bool scroll);
    void place();

    QString text_;
    QFont font_;
    QColor color_;
    QLabel* still_;
    QLabel* a_;
    QLabel* b_;
    QVariantAnimation* controller_;
    std::optional<bool> lastScroll_;
    std::optional<std::optional<int>> lastDuration_;
    bool restart_ = false;
};

} // namespace zp
