/*
 * Lays out navigation, the current page and the tool rail for the available width, and keeps each
 * page in a paper of its own between visits. A config picks or makes the paper for its key, the
 * stack shows it, and then the rail panels are filled in. Crossing a width threshold rebuilds only
 * the layouts; the same widgets move into them. The tool rail is shared by the pages: in the
 * narrow arrangement it lives inside the current paper, so it has to be taken out before that
 * paper is deleted or another arrangement is built.
 */
#include "apps/desktop/src/shell/LedgerShell.h"

#include "apps/desktop/src/foundation/l10n/L10nScope.h"
#include "apps/desktop/src/foundation/controls/ShellStyle.h"

#include <QApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

#include <cmath>

namespace zp {

using namespace shell_metrics;

namespace {

QWidget* plainBox(QWidget* parent) {
    auto* box = new QWidget(parent);
    box->setAutoFillBackground(false);
    return box;
}

// Centres the child at no more than maxWidth between the insets.
QHBoxLayout* centredRow(QWidget* child) {
    QSizePolicy policy = child->sizePolicy();
    policy.setHorizontalPolicy(QSizePolicy::Preferred);
    child->setSizePolicy(policy);
    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    // The child has the only stretch factor, so it takes the spare width first, and what is left
    // beyond its maximum is split between the two sides. In a row of 1000 with a maximum of 720,
    // each side gets 140.
    row->addStretch(0);
    row->addWidget(child, 1);
    row->addStretch(0);
    return row;
}

QBoxLayout* bareBox(QBoxLayout::Direction direction, QWidget* owner = nullptr) {
    auto* box = owner ? new QBoxLayout(direction, owner) : new QBoxLayout(direction);
    box->setContentsMargins(0, 0, 0, 0);
    box->setSpacing(0);
    return box;
}

// Moving widgets between places takes the focus out of them; the field the user was typing
// in gets it back.
class FocusKeeper {
public:
    // Only a focus inside the area is remembered; a focus elsewhere in the window is not touched
    // by the move.
    explicit FocusKeeper(QWidget* area) {
        QWidget* focused = area->window()->focusWidget();
        if (focused && area->isAncestorOf(focused)) focused_ = focused;
    }
    // Runs when the scope ends, after the widgets have their new places. A field that was deleted
    // or is now hidden does not get the focus back.
    ~FocusKeeper() {
        if (focused_ && focused_->isVisibleTo(focused_->window()) && focused_->window()->focusWidget() != focused_)
            focused_->setFocus(Qt::OtherFocusReason);
    }

private:
    QPointer<QWidget> focused_;
};

} // namespace

LedgerPaper::LedgerPaper(QWidget* child, std::optional<int> maxWidth, const QMargins& insets, QWidget* header,
                         QWidget* parent)
    : QWidget(parent), maxWidth_(maxWidth), insets_(insets), child_(child), header_(header) {
    setObjectName(QStringLiteral("shell-ledger-paper"));
    auto* column = bareBox(QBoxLayout::TopToBottom, this);

    // The header goes into the outer column, outside the scroll view, while the child and whatever
    // setBelow adds share the body column inside it.
    if (header) {
        headerBox_ = bareBox(QBoxLayout::TopToBottom);
        header->setParent(this);
        headerBox_->addLayout(centredRow(header));
        header->show();
        column->addLayout(headerBox_);
    }

    scroll_ = new QScrollArea(this);
    scroll_->setObjectName(QStringLiteral("shell-paper-scroll"));
    scroll_->setFrameShape(QFrame::NoFrame);
    // The page's own controls take the focus, never the scroll view around them.
    scroll_->setFocusPolicy(Qt::NoFocus);
    scroll_->setWidgetResizable(true);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);

    QWidget* content = plainBox(scroll_);
    contentColumn_ = bareBox(QBoxLayout::TopToBottom, content);

    body_ = plainBox(content);
    body_->setObjectName(QStringLiteral("shell-paper-body"));
    bodyColumn_ = bareBox(QBoxLayout::TopToBottom, body_);
    if (child) {
        child->setParent(body_);
        bodyColumn_->addWidget(child);
        child->show();
    }
    contentColumn_->addLayout(centredRow(body_));
    // The content is stretched to the height of the view, so this spare space keeps a short page
    // at the top.
    contentColumn_->addStretch(1);
    setBareScrollContent(scroll_, content);
    column->addWidget(scroll_, 1);
    // Comes last because setFrame uses the content column and the body without checking them.
    setFrame(maxWidth, insets);
}

void LedgerPaper::setFrame(std::optional<int> maxWidth, const QMargins& insets) {
    maxWidth_ = maxWidth;
    insets_ = insets;
    // QWIDGETSIZE_MAX is Qt's value for no maximum, so passing none also lifts a limit set
    // earlier.
    const int widest = maxWidth ? *maxWidth : QWIDGETSIZE_MAX;
    if (headerBox_) headerBox_->setContentsMargins(insets.left(), insets.top(), insets.right(), 0);
    if (header_) header_->setMaximumWidth(widest);
    // The top inset is used once, above whatever comes first. With insets 16, 16, 16, 22 and a
    // header, the header gets 16 on top and the content 0; without a header the content gets the
    // 16.
    contentColumn_->setContentsMargins(insets.left(), header_ ? 0 : insets.top(), insets.right(), insets.bottom());
    body_->setMaximumWidth(widest);
}

void LedgerPaper::setBelow(QWidget* below) {
    if (below == below_) return;
    if (below_) bodyColumn_->removeWidget(below_);
    below_ = below;
    if (below) {
        below->setParent(body_);
        bodyColumn_->addWidget(below);
        below->show();
    }
}

PaperStack::PaperStack(QWidget* parent) : QWidget(parent) { bareBox(QBoxLayout::TopToBottom, this); }

void PaperStack::addWidget(QWidget* page) {
    page->setParent(this);
    layout()->addWidget(page);
    // The explicit hide keeps the layout from showing the page later by itself, and a hidden page
    // takes no room in the column.
    if (page != current_) page->hide();
}

void PaperStack::removeWidget(QWidget* page) {
    layout()->removeWidget(page);
    // The page is neither hidden nor deleted here; that is left to the caller. Forgetting it means
    // that the next switch has no page to leave.
    if (current_ == page) current_ = nullptr;
}

void PaperStack::setCurrentWidget(QWidget* page) {
    if (page->parentWidget() != this) return;
    QWidget* leaving = current_ != page ? current_.data() : nullptr;
    current_ = page;
    // The focus moves as a stacked layout moves it: to the new page's own field, else its first
    // field in the focus chain, else the page itself.
    QWidget* focused = window()->focusWidget();
    const bool focusLeaves = focused && leaving && leaving->isAncestorOf(focused);
    // Hiding a widget that has the focus makes Qt pass it along the focus chain, so the focus is
    // dropped before the page is hidden.
    if (focusLeaves) focused->clearFocus();
    if (leaving) leaving->hide();
    page->show();
    // A focus outside the page being left, such as in a dialog field or another part of the
    // window, stays where it is.
    if (!focusLeaves) return;
    if (QWidget* own = page->focusWidget()) {
        own->setFocus();
        return;
    }
    // The chain is a ring, so the walk starts after the old field and ends when it comes round to
    // it again. A field has to accept the Tab key, be enabled, be visible within the page and not
    // hand its focus to a proxy.
    for (QWidget* w = focused->nextInFocusChain(); w && w != focused; w = w->nextInFocusChain())
        if ((w->focusPolicy() & Qt::TabFocus) == Qt::TabFocus && !w->focusProxy() && w->isVisibleTo(page) &&
            w->isEnabled() && page->isAncestorOf(w)) {
            w->setFocus();
            return;
        }
    page->setFocus();
}

LedgerShell::Arrangement LedgerShell::arrangementFor(double width) {
    // A width that cannot be compared counts as wide.
    if (std::isnan(width) || width >= wideFrom) return Arrangement::wide;
    // Both limits are inclusive: a width equal to mediumFrom is already medium.
    return width >= mediumFrom ? Arrangement::medium : Arrangement::narrow;
}

LedgerShell::LedgerShell(std::vector<NavEntry> navEntries, QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("ledger-shell"));
    // Built inside a window that has its size already, the shell starts in the arrangement that
    // width gives, so the rails are not built once for a narrow shell and again when it is laid out.
    const int guess = window() != this ? window()->width() : width();
    arrangement_ = arrangementFor(guess);
    large_ = guess >= largeFrom;
    const AppLocalizations& l10n = l10nOf(this);
    // The current entry and the callback are filled in by setConfig.
    nav_ = new NavRail(std::move(navEntries), QString(), {}, arrangement_ != Arrangement::wide, this);
    stack_ = new PaperStack(this);
    stack_->setObjectName(QStringLiteral("shell-page-stack"));
    rail_ = new ToolRail({}, arrangement_ == Arrangement::narrow, toolRailWidth, this);
    hints_ = new KeyHintList(shellKeyHintsFor(l10n), this);
    hints_->hide();
    // The rails and the stack have to exist by now, since arrange uses them unchecked.
    arrange(guess);
    // The field is noted whenever the focus moves, not at the page switch, because by then the
    // focus may already have gone elsewhere.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
        // Switching pages parks the focus on the paper itself; that is nobody's field.
        if (switching_ || !now || now->focusPolicy() == Qt::NoFocus) return;
        for (LedgerPaper* paper : std::as_const(papers_))
            if (paper && paper->isAncestorOf(now)) paper->lastFocus = now;
    });
}

LedgerShell::~LedgerShell() = default;

LedgerPaper* LedgerShell::currentPaper() const { return qobject_cast<LedgerPaper*>(stack_->currentWidget()); }

std::optional<int> LedgerShell::paperWidthLimit(const QWidget* content) const {
    // Outside the wide arrangement no paper is limited, so the property of the content and the
    // large width matter only there.
    if (arrangement_ != Arrangement::wide) return std::nullopt;
    if (content && content->property(widePaperProperty).toBool()) return std::nullopt;
    return large_ ? paperMaxWidthLarge : paperMaxWidth;
}

QMargins LedgerShell::paperInsets() const {
    return arrangement_ == Arrangement::wide ? QMargins(26, 20, 26, 30) : QMargins(16, 16, 16, 22);
}

void LedgerShell::setConfig(LedgerShellConfig config) {
    const QString key = config.pageKey.isEmpty() ? config.nav : config.pageKey;
    QPointer<LedgerPaper> paper = papers_.value(key);
    // Content that was deleted in the meantime reads as null here, so its old paper is replaced
    // when new content comes under the same key.
    if (paper && paper->child() != config.content) {
        // The same place with another page: the old one goes.
        if (railPaper_ == paper) placeRailIn(nullptr);
        stack_->removeWidget(paper);
        paper->hide();
        paper->setParent(nullptr);
        // Deleting waits for the event loop, so a handler inside the old page that led to this
        // call can still finish.
        paper->deleteLater();
        paper = nullptr;
    }
    if (!paper) {
        paper = new LedgerPaper(config.content, paperWidthLimit(config.content), paperInsets(), config.pinnedHeader, stack_);
        papers_.insert(key, paper);
        stack_->addWidget(paper);
    }
    // Read before the stack switches, as it decides below whether the page changed at all.
    LedgerPaper* leaving = currentPaper();
    config_ = std::move(config);
    nav_->setCurrent(config_.nav);
    nav_->setOnSelected(config_.onNavSelected);
    switching_ = true;
    stack_->setCurrentWidget(paper);
    switching_ = false;
    showRail();
    // The remembered widget may have been in the tool rail, which can since have moved to another
    // paper, so it must still be inside this one.
    if (leaving != paper && paper->lastFocus && paper->isAncestorOf(paper->lastFocus))
        paper->lastFocus->setFocus(Qt::OtherFocusReason);
}

void LedgerShell::setRailPanels(std::vector<ShellRailPanel> panels) {
    config_.railPanels = std::move(panels);
    showRail();
}

void LedgerShell::showRail() {
    const AppLocalizations& l10n = l10nOf(this);
    // Default hints are made anew at each call, which is how they follow a language change; hints
    // given in the config are used as they are.
    const std::vector<ShellKeyHint> hints = config_.keyHints ? *config_.keyHints : shellKeyHintsFor(l10n);
    // A copy, so that repeated calls do not pile up shortcuts panels in the config.
    std::vector<ShellRailPanel> panels = config_.railPanels;
    // The shortcuts panel, when there is one, is always the last.
    if (!hints.empty()) {
        hints_->setHints(hints);
        panels.push_back(ShellRailPanel{l10n.shellShortcutsTitle(), hints_, std::nullopt});
    } else {
        hints_->hide();
        // Without a panel to hold it, the list goes back to the shell and is ready for a later
        // page that has hints.
        hints_->setParent(this);
    }
    rail_->setPanels(panels);
    if (arrangement_ == Arrangement::narrow) placeRailIn(currentPaper());
}

void LedgerShell::placeRailIn(LedgerPaper* paper) {
    // The old paper lets go first, then the new place takes the rail as its child. Changing the
    // parent hides a widget, which is why arrange shows the rail again at its end.
    if (railPaper_ && railPaper_ != paper) railPaper_->setBelow(nullptr);
    railPaper_ = paper;
    if (paper)
        paper->setBelow(rail_);
    else if (rail_->parentWidget() != this)
        rail_->setParent(this);
}

void LedgerShell::arrange(int width) {
    // Declared first so that its destructor runs last, once everything has been placed and shown.
    FocusKeeper keeper(this);
    arrangement_ = arrangementFor(width);
    large_ = width >= largeFrom;

    // A widget accepts a new layout only when the old one is gone. Deleting the layout leaves the
    // widgets in it alive.
    delete layout();
    // The rail is taken out of the paper before the new layouts are built; only the narrow branch
    // puts it back into one.
    placeRailIn(nullptr);
    for (LedgerPaper* paper : papers_)
        if (paper) paper->setFrame(paperWidthLimit(paper->child()), paperInsets());
    nav_->setBar(arrangement_ != Arrangement::wide);
    rail_->setStacked(arrangement_ == Arrangement::narrow);

    if (arrangement_ == Arrangement::wide) {
        auto* row = bareBox(QBoxLayout::LeftToRight, this);
        row->addWidget(nav_);
        row->addWidget(stack_, 1);
        row->addWidget(rail_);
    } else {
        auto* column = bareBox(QBoxLayout::TopToBottom, this);
        column->addWidget(nav_);
        if (arrangement_ == Arrangement::medium) {
            auto* row = bareBox(QBoxLayout::LeftToRight);
            row->addWidget(stack_, 1);
            row->addWidget(rail_);
            column->addLayout(row, 1);
        } else {
            // The stacked rail scrolls with the page.
            column->addWidget(stack_, 1);
            placeRailIn(currentPaper());
        }
    }
    rail_->show();
    nav_->show();
}

void LedgerShell::resizeEvent(QResizeEvent*) {
    // Within one arrangement the layout handles the resize alone. The large flag is compared too,
    // because crossing that width changes the paper's limit while the arrangement stays wide.
    if (arrangementFor(width()) != arrangement_ || (width() >= largeFrom) != large_) arrange(width());
}

void LedgerShell::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange) {
        const AppLocalizations& l10n = l10nOf(this);
        nav_->relabel(l10n);
        // Retitles the shortcuts panel and translates the default hints; the page's own panels
        // keep their texts until setRailPanels brings new ones.
        showRail();
    }
    QWidget::changeEvent(event);
}

void LedgerShell::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), ThemeTokens::of(this).paper);
}

} // namespace zp
