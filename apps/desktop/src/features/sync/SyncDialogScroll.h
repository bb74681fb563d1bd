#pragma once

#include <QScrollArea>

class QVBoxLayout;

namespace zp {

class ScrimDialog;

// The scrolling body of a sync dialog: as tall as its content while the window has room, then
// squeezed by the dialog's layout and scrolled, so no control falls off a short window. The
// title and the actions stay outside it.
class SyncDialogScroll : public QScrollArea {
    Q_OBJECT
public:
    // Made in the dialog's card, laid out at the card's inner width, which decides how tall its
    // wrapped lines are; the caller adds it to the card's layout.
    explicit SyncDialogScroll(ScrimDialog* dialog);
    QWidget* body() const { return widget(); }
    QVBoxLayout* column() const { return column_; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    int contentHeight() const;

    int contentWidth_;
    QVBoxLayout* column_;
};

} // namespace zp
