#pragma once

#include "apps/desktop/src/foundation/controls/ShellStyle.h"

#include <QAbstractButton>

class QPainter;

namespace zp {

// The text roles of the goal views.
enum class GoalText {
    meta,       // small label, meta colour
    head,       // small label, faint colour
    body,       // body, ink
    bodyMedium, // medium body, ink
    sectionTitle, // small title at weight 600
    warning,    // small label, warning colour
    heading,    // a panel heading
};

QFont goalFont(const QWidget* context, GoalText role);
ShellLabel* goalLabel(const QString& key, const QString& text, GoalText role, QWidget* parent);

// A small painted icon button of the goal rows: its glyph drawn in the theme's ink.
class GoalIconButton : public QAbstractButton {
    Q_OBJECT
public:
    enum class Glyph { edit, remove, circle, checkedCircle, plus, split };
    GoalIconButton(const QString& key, Glyph glyph, const QString& tooltip, QSize size, QWidget* parent);
    Glyph glyph() const { return glyph_; }
    QSize sizeHint() const override { return size_; }

protected:
    void paintEvent(QPaintEvent*) override;
    void enterEvent(QEnterEvent*) override;
    void leaveEvent(QEvent*) override;

private:
    Glyph glyph_;
    QSize size_;
    bool hovered_ = false;
};

// A goal row icon in a box of the button's size; highlighted draws the hover wash behind it.
void paintGoalGlyph(QPainter& p, const QRectF& rect, GoalIconButton::Glyph glyph, bool highlighted,
                    const ThemeTokens& tokens);

} // namespace zp

namespace zp {

// A one-pixel rule in the soft line colour.
class GoalRule : public QWidget {
public:
    explicit GoalRule(QWidget* parent);

protected:
    void paintEvent(QPaintEvent*) override;
};

} // namespace zp

#include <QScrollArea>

class QVBoxLayout;

namespace zp {

// The scrolling middle of a goal dialog: as tall as its content up to a limit taken from the
// window the dialog covers, scrolling beyond it.
class GoalScrollBody : public QScrollArea {
public:
    GoalScrollBody(QWidget* context, QWidget* parent);
    QVBoxLayout* column() const { return column_; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

private:
    int maxHeight_;
    QVBoxLayout* column_;
};

} // namespace zp
