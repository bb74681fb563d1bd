#pragma once

#include "apps/desktop/src/foundation/theme/ThemeTokens.h"

#include <QDialog>
#include <QPointer>

class QFrame;
class QVBoxLayout;

namespace zp {

// A modal dialog inside its window: a dimmed layer over the window's content with a card in
// the middle. Shown over a visible window it becomes a child of the widget it covers (the
// interface root, else the window), so no window manager can place it elsewhere and it follows
// every move and resize; modality is its own event loop (exec) and the input it keeps from the
// widgets behind. A press on the dim part rejects, as Escape does; Tab stays inside. On a live
// theme switch the body follows: every colour of the old theme that a widget inside set for
// itself (palette or style sheet) becomes the same colour of the new theme.
class ScrimDialog : public QDialog {
    Q_OBJECT
public:
    explicit ScrimDialog(QWidget* context);
    ~ScrimDialog() override;

    // The card that holds the content (object name "dialog-card").
    QFrame* card() const { return card_; }
    QVBoxLayout* cardLayout() const { return cardLayout_; }

    // The innermost scrim dialog open now, or none.
    static ScrimDialog* active();

    void setVisible(bool visible) override;
    // Puts the focus back on the card, where it was last inside it.
    void takeFocusBack();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void enterWindow();
    void focusInside(QWidget* intended);
    void followTheme();

    QPointer<QWidget> context_;
    QPointer<QWidget> cover_;
    QPointer<QWidget> focusBefore_;
    QFrame* card_;
    QVBoxLayout* cardLayout_;
    // The colours the body was styled with.
    ThemeTokens styledWith_;
};

} // namespace zp
