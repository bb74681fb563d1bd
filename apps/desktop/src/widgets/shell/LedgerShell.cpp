/*
 * Builds the window's frame around a page it is handed, in one of three arrangements chosen by
 * width. setConfig() stores the page, header and rail panels, and rebuild() makes a new chrome
 * widget and moves those into it. Before a chrome is thrown away, rescueContent() lifts the
 * borrowed widgets out and parks them, hidden, under the shell, since deleting the chrome would
 * delete its children too. Resizes and language changes lead to the same rebuild().
 */
#include "apps/desktop/src/widgets/shell/LedgerShell.h"

#include "apps/desktop/src/l10n/L10nScope.h"
#include "apps/desktop/src/widgets/shell/ShellStyle.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

#include <cmath>

namespace zp {

using namespace shell_metrics;

namespace {

// Out of the tree at once (so lookups no longer find it), deleted once the event that
// triggered the rebuild (a click on one of its rows, say) has finished.
void retire(QWidget* w) {
    // Callers pass fields that may be empty, so null is accepted and does nothing.
    if (!w) return;
    w->hide();
    w->setParent(nullptr);
    w->deleteLater();
}

// Lets the paper colour painted by the shell show through.
QWidget* plainBox(QWidget* parent) {
    auto* box = new QWidget(parent);
    box->setAutoFillBackground(false);
    return box;
}

// Centres the child at no more than maxWidth between the insets.
QHBoxLayout* centredRow(QWidget* child, std::optional<int> maxWidth) {
    // Without a limit the maximum is set back to Qt's default, which clears one left from an
    // earlier arrangement: the page widget itself outlives the chrome.
    child->setMaximumWidth(maxWidth ? *maxWidth : QWIDGETSIZE_MAX);
    QSizePolicy policy = child->sizePolicy();
    policy.setHorizontalPolicy(QSizePolicy::Preferred);
    child->setSizePolicy(policy);
    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    row->addStretch(0);
    // The child takes all the width until it reaches its maximum, and only the rest goes to the
    // two stretches. With a limit of 700 in a row of 1000, that leaves 150 on each side; without a
    // limit the child fills the row.
    row->addWidget(child, 1);
    row->addStretch(0);
    return row;
}

} // namespace

// Puts the header, if given, above the scroll area and the child inside it, both centred by the
// same rule so that their edges line up. Both become children of the paper and are deleted with it
// unless moved out first.
LedgerPaper::LedgerPaper(QWidget* child, std::optional<int> maxWidth, const QMargins& insets, QWidget* header,
                         QWidget* parent)
    : QWidget(parent), maxWidth_(maxWidth), insets_(insets) {
    setObjectName(QStringLiteral("shell-ledger-paper"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    if (header) {
        auto* headerBox = new QVBoxLayout;
        headerBox->setContentsMargins(insets.left(), insets.top(), insets.right(), 0);
        header->setParent(this);
        headerBox->addLayout(centredRow(header, maxWidth));
        // Changing a widget's parent hides it, so it has to be shown again here; the same holds
        // for the child below.
        header->show();
        column->addLayout(headerBox);
    }

    scroll_ = new QScrollArea(this);
    scroll_->setObjectName(QStringLiteral("shell-paper-scroll"));
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setWidgetResizable(true);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll_->viewport()->setAutoFillBackground(false);

    QWidget* content = plainBox(scroll_);
    auto* contentColumn = new QVBoxLayout(content);
    // The top inset is used once: by the header when there is one, otherwise by the content. With
    // insets of 20 above and 30 below and a header, the header gets the 20, and the content gets 0
    // and 30.
    contentColumn->setContentsMargins(insets.left(), header ? 0 : insets.top(), insets.right(), insets.bottom());
    contentColumn->setSpacing(0);

    QWidget* body = plainBox(content);
    body->setObjectName(QStringLiteral("shell-paper-body"));
    auto* bodyColumn = new QVBoxLayout(body);
    bodyColumn->setContentsMargins(0, 0, 0, 0);
    bodyColumn->setSpacing(0);
    if (child) {
        child->setParent(body);
        bodyColumn->addWidget(child);
        child->show();
    }
    contentColumn->addLayout(centredRow(body, maxWidth));
    // The scroll area stretches its content to the viewport's height; this takes up the spare
    // space so that a short page stays at the top.
    contentColumn->addStretch(1);
    scroll_->setWidget(content);
    column->addWidget(scroll_, 1);
}

LedgerShell::Arrangement LedgerShell::arrangementFor(double width) {
    // A width that cannot be compared counts as wide.
    if (std::isnan(width) || width >= wideFrom) return Arrangement::wide;
    // A width equal to a limit belongs to the larger arrangement: exactly mediumFrom is medium,
    // one less is narrow.
    return width >= mediumFrom ? Arrangement::medium : Arrangement::narrow;
}

LedgerShell::LedgerShell(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("ledger-shell"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // Lets arrangement() answer before the first build, which waits for setConfig() or the first
    // resize.
    arrangement_ = arrangementFor(width());
}

LedgerShell::~LedgerShell() = default;

// A widget that appears in both the old and the new config is kept, even if its role changes, say
// from page to panel body. The comparison needs the new config intact, so it runs before the move.
void LedgerShell::setConfig(LedgerShellConfig config) {
    rescueContent();
    auto kept = [&config](QWidget* w) {
        if (!w) return true;
        if (w == config.content || w == config.pinnedHeader) return true;
        for (const ShellRailPanel& p : config.railPanels)
            if (p.body == w) return true;
        return false;
    };
    if (!kept(config_.content)) retire(config_.content);
    if (!kept(config_.pinnedHeader)) retire(config_.pinnedHeader);
    for (const ShellRailPanel& p : config_.railPanels)
        if (!kept(p.body)) retire(p.body);
    config_ = std::move(config);
    rebuild();
}

void LedgerShell::rescueContent() {
    // The page, its header and the panel bodies outlive the chrome they sit in.
    auto rescue = [this](QWidget* w) {
        if (!w) return;
        w->hide();
        w->setParent(this);
    };
    rescue(config_.content);
    rescue(config_.pinnedHeader);
    for (const ShellRailPanel& p : config_.railPanels) rescue(p.body);
}

// The rescue has to come first: whatever is still inside the chrome is deleted with it.
void LedgerShell::retireChrome() {
    rescueContent();
    retire(chrome_);
    chrome_ = nullptr;
}

void LedgerShell::rebuild() {
    // From setConfig(), config_ already holds the new page here, so the rescue inside this call
    // also makes the shell the parent of the incoming widgets.
    retireChrome();
    arrangement_ = arrangementFor(width());
    // Matters only in the wide arrangement, where it picks the wider paper limit.
    large_ = width() >= largeFrom;

    QWidget* chrome = plainBox(this);
    chrome->setObjectName(QStringLiteral("ledger-shell-chrome"));
    layout()->addWidget(chrome);
    chrome_ = chrome;

    const AppLocalizations& l10n = l10nOf(this);
    const std::vector<ShellNavItem> items = shellNavItemsFor(l10n);
    const std::vector<ShellKeyHint> hints = config_.keyHints ? *config_.keyHints : shellKeyHintsFor(l10n);

    // A copy, so that the shortcuts panel added below never enters config_. It belongs to this
    // chrome, and a stored one would be added again at each rebuild.
    std::vector<ShellRailPanel> panels = config_.railPanels;
    // The shortcuts panel, when there is one, is always the last; it is rebuilt with the chrome.
    QWidget* hintsBody = nullptr;
    if (!hints.empty()) {
        hintsBody = new KeyHintList(hints, chrome);
        panels.push_back(ShellRailPanel{l10n.shellShortcutsTitle(), hintsBody, std::nullopt});
    }

    auto navRail = [&](bool bar) {
        return new NavRail(items, config_.nav, config_.onNavSelected, bar, chrome);
    };

    if (arrangement_ == Arrangement::wide) {
        auto* row = new QHBoxLayout(chrome);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(0);
        row->addWidget(navRail(false));
        row->addWidget(new LedgerPaper(config_.content, large_ ? paperMaxWidthLarge : paperMaxWidth,
                                       QMargins(26, 20, 26, 30), config_.pinnedHeader, chrome),
                       1);
        row->addWidget(new ToolRail(panels, false, toolRailWidth, chrome));
    } else {
        auto* column = new QVBoxLayout(chrome);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(0);
        column->addWidget(navRail(true));
        const QMargins insets(16, 16, 16, 22);
        if (arrangement_ == Arrangement::medium) {
            auto* row = new QHBoxLayout;
            row->setContentsMargins(0, 0, 0, 0);
            row->setSpacing(0);
            row->addWidget(new LedgerPaper(config_.content, std::nullopt, insets, config_.pinnedHeader, chrome), 1);
            row->addWidget(new ToolRail(panels, false, toolRailWidth, chrome));
            column->addLayout(row, 1);
        } else {
            // The stacked rail scrolls with the page.
            QWidget* stack = plainBox(chrome);
            stack->setObjectName(QStringLiteral("shell-paper-stack"));
            auto* stackColumn = new QVBoxLayout(stack);
            stackColumn->setContentsMargins(0, 0, 0, 0);
            stackColumn->setSpacing(0);
            // The page goes into the stack above the tool rail, and the stack takes the page's
            // place in the paper. The pinned header is still passed on its own, so it does not
            // scroll.
            if (config_.content) {
                config_.content->setParent(stack);
                stackColumn->addWidget(config_.content);
                config_.content->show();
            }
            stackColumn->addWidget(new ToolRail(panels, true, toolRailWidth, stack));
            column->addWidget(new LedgerPaper(stack, std::nullopt, insets, config_.pinnedHeader, chrome), 1);
        }
    }
    // A child added to a parent that is already visible stays hidden until it is shown.
    chrome->show();
}

void LedgerShell::resizeEvent(QResizeEvent*) {
    // Inside one width band the layouts adapt by themselves; only a missing chrome or a crossed
    // limit costs a rebuild.
    if (!chrome_ || arrangementFor(width()) != arrangement_ || (width() >= largeFrom) != large_) rebuild();
}

void LedgerShell::changeEvent(QEvent* event) {
    // Labels are fetched while building, so a new language needs new chrome. Before the first
    // build there is nothing to translate.
    if (event->type() == QEvent::LanguageChange && chrome_) rebuild();
    QWidget::changeEvent(event);
}

void LedgerShell::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), ThemeTokens::of(this).paper);
}

} // namespace zp
