#pragma once

#include <QAbstractButton>
#include <QColor>
#include <QFont>
#include <QMargins>

namespace zp {

// The flat text buttons of the learning views.
struct LearningTextButtonStyle {
    QColor text;
    QColor disabledText;
    QColor background; // transparent when inactive
    QMargins padding{10, 6, 10, 6};
    double radius = 4;
    QFont font;
    Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter;
};

// Ink and the soft accent fill, semibold, when active; secondary ink on nothing, medium
// weight, when not; faint ink when disabled either way. 13 px in the running-text faces.
LearningTextButtonStyle learningTextButtonStyle(const QWidget* context, bool active = false,
                                                Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter);

// A text button drawn in that style; the style follows the theme of where it sits.
class LearningTextButton : public QAbstractButton {
    Q_OBJECT
public:
    explicit LearningTextButton(const QString& text, QWidget* parent = nullptr);

    void setActive(bool active);
    bool isActive() const { return active_; }
    void setContentAlignment(Qt::Alignment alignment);
    LearningTextButtonStyle currentStyle() const { return learningTextButtonStyle(this, active_, alignment_); }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool active_ = false;
    Qt::Alignment alignment_ = Qt::AlignLeft | Qt::AlignVCenter;
};

} // namespace zp
