/*
 * Handles a goal's text in place: a label whose words react to a tap, and a line edit that reports
 * its text or a cancel through callbacks. Neither changes the goal or swaps widgets itself; that
 * is left to the callbacks.
 */
#include "apps/desktop/src/foundation/controls/GoalInlineEdit.h"

#include <QKeyEvent>
#include <QMouseEvent>

namespace zp {

GoalTextTap::GoalTextTap(const QString& text, std::function<void()> onTap, QWidget* parent, TokenRole colour)
    : ShellLabel(text, colour, parent), onTap_(std::move(onTap)) {
    setCursor(Qt::IBeamCursor);
    // Without tracking, moves arrive only while a button is held, and the cursor would not follow
    // the pointer on and off the words.
    setMouseTracking(true);
}

QRect GoalTextTap::textBounds() const {
    return textRect().adjusted(-2, -2, 2, 2);
}

void GoalTextTap::mouseReleaseEvent(QMouseEvent* event) {
    // Only the words themselves: the rest of the label belongs to what it sits on.
    if (event->button() == Qt::LeftButton && textBounds().contains(event->position().toPoint()) && onTap_) {
        onTap_();
        return;
    }
    // An ignored event travels on to the parent widget.
    event->ignore();
}

void GoalTextTap::mouseMoveEvent(QMouseEvent* event) {
    setCursor(textBounds().contains(event->position().toPoint()) ? Qt::IBeamCursor : Qt::PointingHandCursor);
    event->ignore();
}

GoalTitleEditor::GoalTitleEditor(const QString& text, std::function<void(const QString&)> onSubmit,
                                 std::function<void()> onCancel, QWidget* parent)
    : QLineEdit(text, parent), onSubmit_(std::move(onSubmit)), onCancel_(std::move(onCancel)) {
    connect(this, &QLineEdit::returnPressed, this, [this] {
        if (onSubmit_) onSubmit_(this->text());
    });
}

void GoalTitleEditor::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        if (onCancel_) onCancel_();
        // Escape stops here, so a dialog around the editor does not get it and close.
        event->accept();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

void GoalTitleEditor::showEvent(QShowEvent* event) {
    QLineEdit::showEvent(event);
    setFocus(Qt::OtherFocusReason);
}

} // namespace zp
