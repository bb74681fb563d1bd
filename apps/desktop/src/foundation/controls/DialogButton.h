#pragma once

#include <QAbstractButton>

namespace zp {

// The buttons of the program's dialogs: a text button (ink, or the error colour for a
// destructive answer) and a filled one (ink box, paper text). Disabled, either shows a faint label
// (the filled one on a sunken box), so it never reads as ready in either theme.
class DialogButton : public QAbstractButton {
    Q_OBJECT
public:
    enum class Look { text, danger, filled };
    DialogButton(const QString& key, const QString& text, Look look, QWidget* parent = nullptr);

    Look look() const { return look_; }
    // The colour the label is drawn in.
    QColor labelColor() const;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;
    void enterEvent(QEnterEvent*) override;
    void leaveEvent(QEvent*) override;
    void keyPressEvent(QKeyEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    Look look_;
    bool hovered_ = false;
};

} // namespace zp
