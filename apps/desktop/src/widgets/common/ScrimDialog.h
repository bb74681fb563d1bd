#pragma once

#include <QDialog>
#include <QImage>

class QFrame;
class QVBoxLayout;

namespace zp {

// A modal dialog drawn over its window: the window's picture dimmed behind a card in the
// middle. A press on the dim part rejects, as Escape does. The picture stands in for a
// translucent window, which needs a compositor the platform may not have.
class ScrimDialog : public QDialog {
    Q_OBJECT
public:
    explicit ScrimDialog(QWidget* context);

    // The card that holds the content (object name "dialog-card").
    QFrame* card() const { return card_; }
    QVBoxLayout* cardLayout() const { return cardLayout_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    QWidget* window_;
    QImage behind_;
    QFrame* card_;
    QVBoxLayout* cardLayout_;
};

} // namespace zp
