#pragma once

#include "core_domain/Enums.h"

#include <QColor>
#include <QWidget>

#include <array>
#include <functional>
#include <optional>
#include <vector>

namespace zp {

// One of the four marks of a quadrant's two axes: a star for importance, a bell for urgency,
// filled when the quadrant has the axis and in outline when it lacks it.
struct PriorityMark {
    enum class Symbol { star, bell };
    const char* key;
    bool filled;
    Symbol symbol;

    static const PriorityMark important;
    static const PriorityMark notImportant;
    static const PriorityMark urgent;
    static const PriorityMark notUrgent;
};

inline bool isImportant(Quadrant q) { return q == Quadrant::q1 || q == Quadrant::q2; }
inline bool isUrgent(Quadrant q) { return q == Quadrant::q1 || q == Quadrant::q3; }
inline Quadrant quadrantOf(bool important, bool urgent) {
    if (important) return urgent ? Quadrant::q1 : Quadrant::q2;
    return urgent ? Quadrant::q3 : Quadrant::q4;
}

// Importance mark first, urgency mark second.
std::array<const PriorityMark*, 2> marksOf(Quadrant quadrant);

// "#RRGGBB" or "AARRGGBB" (one leading "#", spaces around allowed) as a colour; anything else
// (other lengths, "0x", a sign, non-hex characters) gives the fallback.
QColor colorFromHex(const QString& text, const QColor& fallback);

// The mark's symbol at a size in one colour, for the device pixel ratio.
QPixmap markPixmap(const PriorityMark& mark, double size, const QColor& color, double devicePixelRatio);

// One mark's icon (object name: the mark's key).
class MarkIcon : public QWidget {
    Q_OBJECT
public:
    MarkIcon(const PriorityMark& mark, double size, QWidget* parent);
    const PriorityMark& mark() const { return *mark_; }
    void setMark(const PriorityMark& mark);
    QColor color() const { return color_; }
    void setColor(const QColor& color);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    const PriorityMark* mark_;
    double size_;
    QColor color_;
};

// The pair of marks of a quadrant (accent when filled, faint in outline); nothing without one.
class PriorityMarks : public QWidget {
    Q_OBJECT
public:
    explicit PriorityMarks(std::optional<Quadrant> quadrant, double size = 10, QWidget* parent = nullptr);
    std::optional<Quadrant> quadrant() const { return quadrant_; }
    void setQuadrant(std::optional<Quadrant> quadrant);
    MarkIcon* importanceIcon() const { return icons_[0]; }
    MarkIcon* urgencyIcon() const { return icons_[1]; }
    QSize sizeHint() const override;

protected:
    void changeEvent(QEvent* event) override;

private:
    void refresh();

    std::optional<Quadrant> quadrant_;
    double size_;
    std::array<MarkIcon*, 2> icons_;
};

// Chooses a quadrant by its two axes, or clears it. Holds no value: every tap reports the
// quadrant it asks for, and the caller sets the value it wants shown.
class PriorityMarkPicker : public QWidget {
    Q_OBJECT
public:
    using Changed = std::function<void(std::optional<Quadrant>)>;
    PriorityMarkPicker(std::optional<Quadrant> value, Changed onChanged, bool enabled, QWidget* parent = nullptr);

    void setValue(std::optional<Quadrant> value);
    std::optional<Quadrant> value() const { return value_; }
    void setActive(bool enabled);
    bool isActive() const { return enabled_; }
    // The chip colour of the value: ink2 without one, the quadrant's own colour otherwise.
    QColor accentColor() const;

protected:
    void changeEvent(QEvent* event) override;

private:
    void refresh();
    void tap(const QString& key);

    std::optional<Quadrant> value_;
    Changed onChanged_;
    bool enabled_;
    std::vector<QWidget*> chips_;
    QWidget* clear_;
};

} // namespace zp
