#pragma once

#include "apps/desktop/src/widgets/shell/KeyHints.h"
#include "apps/desktop/src/widgets/shell/NavRail.h"
#include "apps/desktop/src/widgets/shell/ToolRail.h"

#include <QMargins>
#include <QPointer>
#include <QWidget>

#include <optional>
#include <vector>

class QScrollArea;

namespace zp {

// The centred paper column: a scroll view whose content is at most maxWidth wide, with an
// optional header that stays in place above it.
class LedgerPaper : public QWidget {
    Q_OBJECT
public:
    // maxWidth none: as wide as the space allows.
    LedgerPaper(QWidget* child, std::optional<int> maxWidth, const QMargins& insets, QWidget* header,
                QWidget* parent = nullptr);
    std::optional<int> maxWidth() const { return maxWidth_; }
    QMargins insets() const { return insets_; }
    QScrollArea* scrollArea() const { return scroll_; }

private:
    std::optional<int> maxWidth_;
    QMargins insets_;
    QScrollArea* scroll_ = nullptr;
};

// What the shell host hands the layout for the current page.
struct LedgerShellConfig {
    QPointer<QWidget> content;
    QString nav;
    NavSelected onNavSelected;
    std::vector<ShellRailPanel> railPanels;
    // None: the default hints of the current language; an empty list: no shortcuts panel.
    std::optional<std::vector<ShellKeyHint>> keyHints;
    QPointer<QWidget> pinnedHeader;
};

// The frame below the title bar: navigation rail, paper and tool rail, arranged by width.
// It keeps nothing of its own between builds: a width across 960, 1280 or 1920, a new page
// or a language change builds the chrome again around the same page, header and panel bodies.
class LedgerShell : public QWidget {
    Q_OBJECT
public:
    enum class Arrangement { wide, medium, narrow };
    static Arrangement arrangementFor(double width);

    explicit LedgerShell(QWidget* parent = nullptr);
    ~LedgerShell() override;

    // Takes over the content, header and panel bodies; those of the previous page go.
    void setConfig(LedgerShellConfig config);
    Arrangement arrangement() const { return arrangement_; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void rebuild();
    void rescueContent();
    void retireChrome();

    LedgerShellConfig config_;
    Arrangement arrangement_ = Arrangement::wide;
    bool large_ = false;
    QPointer<QWidget> chrome_;
};

} // namespace zp
