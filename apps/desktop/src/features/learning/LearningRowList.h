#pragma once

#include "apps/desktop/src/foundation/controls/PaintedRowList.h"
#include "apps/desktop/src/foundation/controls/ShellStyle.h"

#include <QFont>
#include <QWidget>

#include <functional>
#include <vector>

namespace zp {

// Rows of a learning rail list painted by one widget: a title cut with an ellipsis (its full
// text as tooltip) and text buttons in the learning style, beside the title or right-aligned
// under it. Only rows in the exposed area are drawn. Every row and button keeps the key its
// widget had, so callers and tests reach them by key (rectOf, click at rectOf).
// Keyboard: Up and Down (Home, End) choose the row, Left and Right its button, Return, Enter or Space press it
// (or activate the row while no button is chosen). Each row in sight is an accessible list item.
class LearningRowList : public PaintedRowList {
    Q_OBJECT
public:
    struct Button {
        QString key;
        QString label;
        bool active = false;
        bool enabled = true;
        std::function<void()> press;
    };
    // A text line under the title, cut with an ellipsis; its full text is its tooltip.
    struct Line {
        QString key;
        QString text;
        TokenRole colour = &ThemeTokens::meta;
        ShellFace face = ShellFace::ui;
        double size = 12;
        QFont::Weight weight = QFont::Normal;
    };
    struct Row {
        QString key;
        QString title; // none when empty
        QString titleKey; // the row's key when empty
        std::vector<Line> lines;
        QString toolTip; // the title when empty
        std::vector<Button> buttons;
        // A short faint text at the row's right, before its buttons (beside only).
        QString note;
        bool noteMuted = false; // the faint ink instead of the meta one
        // A press on the row itself (its title), when it has one.
        std::function<void()> activate;
    };

    explicit LearningRowList(bool buttonsBeside, double titleSize, QFont::Weight titleWeight, QWidget* parent = nullptr);

    void setRows(std::vector<Row> rows);
    // Buttons beside the texts only while the list is at least this wide, else under them.
    void setButtonsBesideFrom(int width);
    bool buttonsBeside() const { return beside_; }
    int rowCount() const { return int(rows_.size()); }

    bool hasKey(const QString& key) const;
    // Null when there is no row or button of that key.
    QRect rectOf(const QString& key) const;
    // A row's title or a button's label.
    QString textOf(const QString& key) const;
    QString toolTipOf(const QString& key) const;
    bool isEnabled(const QString& key) const;
    // The button the keyboard is on in currentRow(); -1 for none.
    int currentButton() const { return currentButton_; }

    int paintedRowCount() const override { return rowCount(); }
    QString paintedRowName(int row) const override;
    QRect paintedRowRect(int row) const override;
    int rowAt(QPoint pos) const override;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    int partAt(int row, QPoint pos) const override;
    void hoverChanged(PaintedHit before, PaintedHit now) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    struct Hit {
        int row = -1;
        int button = -1;
    };
    QFont titleFont() const;
    int buttonHeight() const;
    int textHeight(int row) const;
    int rowHeight(int row) const { return heightOf(row, beside_, width()); }
    int heightOf(int row, bool beside, int width) const;
    // Under the title the buttons take as many lines as the width needs, each right-aligned:
    // the buttons' boxes, in order, relative to the first line's top and the row's right edge.
    std::vector<QRect> buttonsUnder(int row, int width) const;
    int rowTop(int row) const { return tops_[std::size_t(row)]; }
    void place();
    QRect buttonRect(int row, int button) const;
    QRect titleRect(int row) const;
    QRect noteRect(int row) const;
    QFont noteFont() const;
    Hit hitAt(const QPoint& pos) const;
    Hit find(const QString& key) const;
    void setCurrent(int row, int button);
    void press(int row, int button);
    void activate(int row);
    void describe();

    bool beside_;
    int besideFrom_ = -1;
    std::vector<int> tops_; // each row's top, and the end after the last
    double titleSize_;
    QFont::Weight titleWeight_;
    std::vector<Row> rows_;
    Hit pressed_;
    int currentButton_ = -1;
};

} // namespace zp
