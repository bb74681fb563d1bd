#pragma once

#include <QAbstractButton>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

namespace zp {

// The small "＋" button in a panel's header. The label is its accessible name, not drawn.
class RailAddButton : public QAbstractButton {
    Q_OBJECT
public:
    RailAddButton(const QString& label, std::function<void()> onPressed, const QString& key, QWidget* parent = nullptr);
    QSize sizeHint() const override { return {22, 22}; }
    bool hovered() const { return hovered_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    bool hovered_ = false;
};

// The description of a panel's add button; the rail builds the button.
struct RailAddAction {
    QString label;
    std::function<void()> onPressed;
    QString key;
};

// One panel of the tool rail. The body belongs to the page that made it and survives the
// rail being built again.
struct ShellRailPanel {
    QString title;
    QPointer<QWidget> body;
    std::optional<RailAddAction> action;
};

// Columns of the stacked grid for an available width: one up to 210 (or unbounded, or not
// a number), else as many 210-wide cells with 14 between as fit.
int panelGridColumns(double availableWidth);

// One panel card: title, optional add button, then the body.
class RailPanelChrome : public QWidget {
    Q_OBJECT
public:
    RailPanelChrome(const ShellRailPanel& panel, QWidget* parent = nullptr);
    bool hovered() const { return hovered_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    bool hovered_ = false;
};

// Panels in rows of equal cells; a row is as tall as its tallest panel.
class PanelGrid : public QWidget {
    Q_OBJECT
public:
    PanelGrid(const std::vector<ShellRailPanel>& panels, QWidget* parent = nullptr);
    int columns() const { return panelGridColumns(width()); }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    int layoutFor(int width, bool apply) const;

    std::vector<RailPanelChrome*> cells_;
};

// The column of panels beside the page (side) or the block under it (stacked).
class ToolRail : public QWidget {
    Q_OBJECT
public:
    ToolRail(const std::vector<ShellRailPanel>& panels, bool stacked, int width, QWidget* parent = nullptr);
    bool isStacked() const { return stacked_; }
    int panelCount() const { return panelCount_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool stacked_;
    int panelCount_;
};

} // namespace zp
