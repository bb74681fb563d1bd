#pragma once

#include <QAbstractButton>
#include <QString>
#include <QWidget>

#include <functional>
#include <vector>

class QPainter;

namespace zp {

class AppLocalizations;

enum class MobileTabIcon { calendarDay, checkCircle, openBook, checklist, sync, dots };

// One tab of the phone's bottom bar.
struct MobileTabSpec {
    QString id;
    MobileTabIcon icon;
};

// The six tabs in bar order: today, habits, learning, todo, sync, more.
const std::vector<MobileTabSpec>& mobileTabs();
inline constexpr int kMobileTabCount = 6;
// The label of a tab id; any id but the first five gives the More label.
QString mobileTabLabel(const AppLocalizations& l10n, const QString& tabId);
// The tab's icon in the box: outlined, or filled for the selected tab (the dots have one form).
void paintMobileTabIcon(QPainter& painter, const QRectF& box, MobileTabIcon icon, bool filled, const QColor& colour,
                        const QColor& background);

// One cell of the bar: the 22 px icon over its one-line label, shrunk to fit the cell.
class MobileTabCell : public QAbstractButton {
    Q_OBJECT
public:
    MobileTabCell(const MobileTabSpec& tab, QWidget* parent);

    void setSelected(bool selected);
    bool isSelected() const { return selected_; }
    // The label's pixel size as drawn at the current width.
    double labelPixelSize() const;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return {0, 56}; }

protected:
    void paintEvent(QPaintEvent* event) override;
    bool event(QEvent* event) override;

private:
    void relabel();

    MobileTabSpec tab_;
    bool selected_ = false;
};

// Six cells of equal width; a tap reports the cell's index. The bar only shows the current
// index; the home screen sets it.
class MobileBottomBar : public QWidget {
    Q_OBJECT
public:
    MobileBottomBar(int current, std::function<void(int index)> onSelect, QWidget* parent = nullptr);

    void setCurrent(int index);
    int current() const { return current_; }
    MobileTabCell* cell(int index) const { return cells_.at(static_cast<std::size_t>(index)); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int current_;
    std::function<void(int)> onSelect_;
    std::vector<MobileTabCell*> cells_;
};

} // namespace zp
