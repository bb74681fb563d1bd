#pragma once

#include <QWidget>

class QVBoxLayout;

namespace zp {

class ProviderContainer;

// Today's rail panel of open weekly goals of any week, oldest first; each title takes two
// lines at most. The tiles do nothing when tapped.
class WeekGoalRailPanel : public QWidget {
    Q_OBJECT
public:
    explicit WeekGoalRailPanel(ProviderContainer& container, QWidget* parent = nullptr);

protected:
    void changeEvent(QEvent* event) override;

private:
    void rebuild();

    ProviderContainer& container_;
    QVBoxLayout* column_;
    QWidget* content_ = nullptr;
};

// One goal title cut to two lines with an ellipsis.
class WeekGoalTile : public QWidget {
public:
    WeekGoalTile(const QString& key, const QString& title, QWidget* parent);
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    // The lines drawn at the width: two at most, the last one elided when the title runs on.
    QStringList linesAt(int width) const;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QString title_;
};

} // namespace zp
