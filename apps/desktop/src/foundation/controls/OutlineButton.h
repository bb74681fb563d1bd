#pragma once

#include <QAbstractButton>

#include <functional>
#include <initializer_list>

class QHBoxLayout;

namespace zp {

// A bordered text button of the settings and about pages. Disabled it is dimmed and takes no
// keyboard focus; while it has the focus its border is drawn in the strong ink.
class OutlineButton : public QAbstractButton {
    Q_OBJECT
public:
    OutlineButton(const QString& key, const QString& text, QWidget* parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent*) override;
    void changeEvent(QEvent* event) override;
    void enterEvent(QEnterEvent*) override;
    void leaveEvent(QEvent*) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    QFont labelFont() const;
    bool hovered_ = false;
};

// Buttons side by side, left-aligned.
QHBoxLayout* buttonLine(std::initializer_list<QWidget*> buttons);

// A press runs step as a guarded action of view, tagged tag.
void onGuardedPress(QAbstractButton* button, QWidget* view, const char* tag, std::function<void()> step);

} // namespace zp
