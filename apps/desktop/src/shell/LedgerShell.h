#pragma once

#include "apps/desktop/src/shell/KeyHints.h"
#include "apps/desktop/src/shell/NavRail.h"
#include "apps/desktop/src/shell/ToolRail.h"

#include <QHash>
#include <QMargins>
#include <QPointer>
#include <QWidget>

#include <optional>
#include <vector>

class QBoxLayout;
class QScrollArea;

namespace zp {

// The built pages, one shown. A stacked layout would turn updates off and on again over every
// widget of every kept page at each switch; this only shows one paper and hides the other.
class PaperStack : public QWidget {
    Q_OBJECT
public:
    explicit PaperStack(QWidget* parent = nullptr);
    void addWidget(QWidget* page);
    void removeWidget(QWidget* page);
    void setCurrentWidget(QWidget* page);
    QWidget* currentWidget() const { return current_; }

private:
    QPointer<QWidget> current_;
};

// The centred paper column: a scroll view whose content is at most maxWidth wide, with an
// optional header that stays in place above it. Each page has its own, so its scroll
// position stays with it.
class LedgerPaper : public QWidget {
    Q_OBJECT
public:
    // maxWidth none: as wide as the space allows.
    LedgerPaper(QWidget* child, std::optional<int> maxWidth, const QMargins& insets, QWidget* header,
                QWidget* parent = nullptr);
    std::optional<int> maxWidth() const { return maxWidth_; }
    QMargins insets() const { return insets_; }
    QScrollArea* scrollArea() const { return scroll_; }
    QWidget* child() const { return child_; }

    void setFrame(std::optional<int> maxWidth, const QMargins& insets);
    // A widget under the child that scrolls with it (the stacked tool rail); none takes it out
    // (it stays a child until its new place takes it).
    void setBelow(QWidget* below);
    QWidget* below() const { return below_; }
    // The widget that had the focus when the page was left; it gets it back when it returns.
    QPointer<QWidget> lastFocus;

private:
    std::optional<int> maxWidth_;
    QMargins insets_;
    QPointer<QWidget> child_;
    QPointer<QWidget> header_;
    QPointer<QWidget> below_;
    QBoxLayout* headerBox_ = nullptr;
    QBoxLayout* contentColumn_ = nullptr;
    QBoxLayout* bodyColumn_ = nullptr;
    QWidget* body_ = nullptr;
    QScrollArea* scroll_ = nullptr;
};

// A page whose content sets this property to true gets the whole width between the rails in
// the wide arrangement instead of the centred paper's limit: its tables need more.
inline constexpr char widePaperProperty[] = "zenplotWidePaper";

// What the shell host hands the layout for the current page.
struct LedgerShellConfig {
    QPointer<QWidget> content;
    QString nav;
    NavSelected onNavSelected;
    std::vector<ShellRailPanel> railPanels;
    // None: the default hints of the current language; an empty list: no shortcuts panel.
    std::optional<std::vector<ShellKeyHint>> keyHints;
    QPointer<QWidget> pinnedHeader;
    // The paper the content is kept on; the nav id when empty.
    QString pageKey;
};

// The frame below the title bar: navigation rail, paper and tool rail, arranged by width.
// Everything in it is built once: a width across 960, 1280 or 1920 moves the same rails and
// papers into the other arrangement, a language change relabels them, and each page keeps
// its own paper (scroll position, focus, whatever the page holds) while another is shown.
class LedgerShell : public QWidget {
    Q_OBJECT
public:
    enum class Arrangement { wide, medium, narrow };
    static Arrangement arrangementFor(double width);

    // The rail shows the entries it is given, in their order.
    explicit LedgerShell(std::vector<NavEntry> navEntries, QWidget* parent = nullptr);
    ~LedgerShell() override;

    // Shows the paper kept under the config's key, making it around the content and header
    // the first time (or when the key comes with other content: the old paper goes).
    void setConfig(LedgerShellConfig config);
    // The page's panels again, with texts in another language.
    void setRailPanels(std::vector<ShellRailPanel> panels);
    Arrangement arrangement() const { return arrangement_; }
    LedgerPaper* currentPaper() const;
    LedgerPaper* paperOf(const QString& pageKey) const { return papers_.value(pageKey); }

protected:
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void arrange(int width);
    void showRail();
    // Below 960 the rail sits under the current page, inside its paper; none: beside it.
    void placeRailIn(LedgerPaper* paper);
    std::optional<int> paperWidthLimit(const QWidget* content) const;
    QMargins paperInsets() const;

    LedgerShellConfig config_;
    Arrangement arrangement_ = Arrangement::wide;
    bool large_ = false;
    NavRail* nav_;
    PaperStack* stack_;
    // While the stack switches pages, Qt moves the focus on by itself: nobody chose that field.
    bool switching_ = false;
    ToolRail* rail_;
    KeyHintList* hints_;
    QHash<QString, QPointer<LedgerPaper>> papers_;
    QPointer<LedgerPaper> railPaper_;
};

} // namespace zp
