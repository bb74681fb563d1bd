#pragma once

#include <QPointer>
#include <QWidget>

namespace zp {

class Fade;

// The keyboard-focus frame over a control: a 2-pixel ink border with corner radius 4 over
// exactly the framed widget's bounds, letting every pointer event through. It shows while the
// node has the focus; with primaryFocusOnly only while the node itself is the focus widget,
// otherwise also while a widget inside it has the focus. The ring never owns the node.
class FocusRing : public QWidget {
    Q_OBJECT
public:
    // The ring lies over framed (its child in the widget tree) and follows its size.
    FocusRing(QWidget* framed, QWidget* focusNode, const QString& ringKey, bool primaryFocusOnly);

    // Binds to another node or mode; the same node and mode change nothing.
    void rebind(QWidget* focusNode, bool primaryFocusOnly);
    bool isShown() const { return shown_; }
    QWidget* focusNode() const { return node_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent*) override;

private:
    bool resolveFocused() const;
    void syncFocus();

    QPointer<QWidget> node_;
    bool primaryOnly_;
    bool shown_ = false;
    Fade* fade_;
};

} // namespace zp
