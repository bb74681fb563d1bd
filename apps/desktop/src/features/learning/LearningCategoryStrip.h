#pragma once

#include "apps/desktop/src/foundation/controls/PaintedRowList.h"

#include <vector>

namespace zp {

// The resource section's category tabs painted by one widget, one under the other: a text
// button in the learning style with a 3-wide ink bar on its left while chosen. Only tabs in the
// exposed area are drawn, so a long list of categories costs what is on screen. Each tab keeps
// the keys its widgets had (the button's and its bar's). Keyboard: Up and Down (Home, End) move
// between tabs, Return, Enter or Space choose one.
class LearningCategoryStrip : public PaintedRowList {
    Q_OBJECT
public:
    struct Tab {
        QString key;
        QString indicatorKey;
        QString label;
        bool selected = false;
    };

    explicit LearningCategoryStrip(QWidget* parent = nullptr);

    void setTabs(std::vector<Tab> tabs);
    int tabCount() const { return int(tabs_.size()); }

    bool hasKey(const QString& key) const { return find(key) >= 0; }
    // The button, or for an indicator key its bar; null when no tab has that key.
    QRect rectOf(const QString& key) const;
    QString textOf(const QString& key) const;
    bool isSelected(const QString& key) const;
    int currentTab() const { return currentRow(); }

    int paintedRowCount() const override { return tabCount(); }
    QString paintedRowName(int row) const override;
    QRect paintedRowRect(int row) const override { return rowRect(row); }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

Q_SIGNALS:
    void chosen(int index);

protected:
    void paintEvent(QPaintEvent* event) override;
    int partAt(int row, QPoint pos) const override;
    void hoverChanged(PaintedHit before, PaintedHit now) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    int rowHeight() const;
    QRect rowRect(int tab) const;
    QRect buttonRect(int tab) const;
    int find(const QString& key) const;
    // The tab whose button lies under pos, or -1: the rest of a row is no button.
    int tabAt(QPoint pos) const;

    std::vector<Tab> tabs_;
    int pressed_ = -1;
};

} // namespace zp
