#pragma once

#include "apps/desktop/src/foundation/controls/ShellStyle.h"

#include <QLineEdit>

#include <functional>

namespace zp {

// A goal's text as a tap area (a title that starts its inline edit, a cell that opens a dialog).
class GoalTextTap : public ShellLabel {
public:
    GoalTextTap(const QString& text, std::function<void()> onTap, QWidget* parent, TokenRole colour = &ThemeTokens::ink);
    // Where the text is drawn, with a little slack: the part that takes the tap.
    QRect textBounds() const;

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    std::function<void()> onTap_;
};

// The inline title editor: Enter submits, Escape cancels, and it takes the focus when shown.
class GoalTitleEditor : public QLineEdit {
public:
    GoalTitleEditor(const QString& text, std::function<void(const QString&)> onSubmit, std::function<void()> onCancel,
                    QWidget* parent);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    std::function<void(const QString&)> onSubmit_;
    std::function<void()> onCancel_;
};

} // namespace zp
