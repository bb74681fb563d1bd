#pragma once

#include <QWidget>

#include <functional>

namespace zp {

enum class LedgerCheckboxShape { circle, square };

// The program's tick box, 22 x 22: "○" that becomes "✓". It never changes its own value: a tap
// or an activate key asks for the negation through onChanged, and the caller sets the value.
// Without onChanged it is disabled: no focus, taps and keys ignored.
class LedgerCheckbox : public QWidget {
    Q_OBJECT
public:
    using Changed = std::function<void(bool)>;
    LedgerCheckbox(bool value, Changed onChanged, const QString& label, LedgerCheckboxShape shape,
                   QWidget* parent = nullptr);

    bool value() const { return value_; }
    void setValue(bool value);
    void setOnChanged(Changed onChanged);
    bool isActive() const { return bool(onChanged_); }
    LedgerCheckboxShape shape() const { return shape_; }
    // "✓" or "○" and the colour it is drawn in.
    QString glyph() const;
    QColor glyphColor() const;
    QSize sizeHint() const override { return {22, 22}; }

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void activate();
    void applyEnabled();

    bool value_;
    Changed onChanged_;
    LedgerCheckboxShape shape_;
};

} // namespace zp
