#pragma once

#include <QAbstractButton>
#include <QPointer>
#include <QString>
#include <QWidget>

class QVBoxLayout;

#include <functional>
#include <optional>
#include <vector>

namespace zp {

class ShellLabel;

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
    QWidget* body() const { return body_; }
    // The panel's texts in another language; the body stays.
    void relabel(const ShellRailPanel& panel);
    // Takes the body back when another card showed it meanwhile (the shortcuts panel).
    void adoptBody();

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    bool hovered_ = false;
    ShellLabel* title_;
    RailAddButton* button_ = nullptr;
    QPointer<QWidget> body_;
    QVBoxLayout* column_;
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

// The column of panels beside the page (side) or the block under it (stacked). It lives as
// long as the shell; the panel bodies belong to their pages and outlive the cards around them.
class ToolRail : public QWidget {
    Q_OBJECT
public:
    ToolRail(const std::vector<ShellRailPanel>& panels, bool stacked, int width, QWidget* parent = nullptr);
    bool isStacked() const { return stacked_; }
    int panelCount() const { return int(panels_.size()); }

    // The same bodies in the same order only re-title the cards. Other panels get cards of
    // their own, which are kept hidden in the rail: a page shown again finds its cards as they
    // were laid out.
    void setPanels(const std::vector<ShellRailPanel>& panels);
    void setStacked(bool stacked);

protected:
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Built {
        std::vector<QPointer<QWidget>> bodies;
        std::vector<bool> actions;
        QPointer<QWidget> content;
        std::vector<RailPanelChrome*> cards;
    };

    // Drops every kept set of cards and builds the current one.
    void build();
    void buildCurrent();
    void stash(QWidget* content);
    void fitScrollBar();
    static bool matches(const Built& built, const std::vector<ShellRailPanel>& panels);

    std::vector<ShellRailPanel> panels_;
    bool stacked_;
    int width_;
    QWidget* content_ = nullptr;
    std::vector<RailPanelChrome*> cards_;
    std::vector<Built> built_;
};

} // namespace zp
