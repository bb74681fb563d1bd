/*
 * Shows panel cards around body widgets that belong to other code, either in a scrolling column or
 * in a grid. ToolRail builds one set of cards per panel list, hides the set when the panels
 * change, and brings it back when the same bodies return. A card holds its body by reparenting, so
 * a body used by several sets sits in one card at a time and has to go back to the rail before its
 * card is deleted. Stacked mode uses PanelGrid, which computes its own rows; side mode uses a
 * scroll area whose bar takes its room from the rail's right margin.
 */
#include "apps/desktop/src/shell/ToolRail.h"

#include "apps/desktop/src/foundation/theme/AppTheme.h"
#include "apps/desktop/src/foundation/controls/ShellStyle.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace zp {

using namespace shell_metrics;

namespace {

// The constructor, the width computed in buildCurrent() and fitScrollBar() must agree on this
// value, because the scroll bar takes its room out of this margin.
constexpr int kInnerRight = 16;

} // namespace

RailAddButton::RailAddButton(const QString& label, std::function<void()> onPressed, const QString& key, QWidget* parent)
    : QAbstractButton(parent) {
    setObjectName(key);
    setAccessibleName(label);
    // Neither a click nor the Tab key moves keyboard focus here, so the page keeps the focus it
    // had.
    setFocusPolicy(Qt::NoFocus);
    setCursor(Qt::PointingHandCursor);
    setFixedSize(22, 22);
    setFont(shellFont(this, ShellFace::ui, 13));
    // The accessibility "press" action clicks the button too.
    connect(this, &QAbstractButton::clicked, this, [run = std::move(onPressed)] {
        // Calling an empty std::function throws, so a button without a handler does nothing.
        if (run) run();
    });
}

void RailAddButton::paintEvent(QPaintEvent*) {
    const ThemeTokens& t = ThemeTokens::of(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    if (hovered_) {
        QPainterPath bg;
        bg.addRoundedRect(QRectF(rect()), 4, 4);
        p.fillPath(bg, t.sunken);
    }
    p.setPen(t.ink);
    p.setFont(font());
    p.drawText(rect(), Qt::AlignCenter, QStringLiteral("＋"));
}

void RailAddButton::enterEvent(QEnterEvent*) {
    hovered_ = true;
    update();
}

void RailAddButton::leaveEvent(QEvent*) {
    hovered_ = false;
    update();
}

// n columns need n * 210 + (n - 1) * 14 pixels, which is n * 224 - 14, so adding one gap to the
// width leaves a plain division. With a gap of 14, width 434 gives 448 / 224 = 2 columns and width
// 433 still gives 1. Infinite and NaN widths return early because converting them to int is
// undefined.
int panelGridColumns(double w) {
    if (!std::isfinite(w) || w <= 210) return 1;
    return std::max(1, static_cast<int>(std::floor((w + panelGap) / 224.0)));
}

RailPanelChrome::RailPanelChrome(const ShellRailPanel& panel, QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("shell-rail-panel"));
    setAttribute(Qt::WA_Hover);
    auto* column = column_ = new QVBoxLayout(this);
    column->setContentsMargins(13, 12, 13, 12);
    column->setSpacing(9);

    auto* header = new QHBoxLayout;
    header->setContentsMargins(0, 0, 0, 0);
    header->setSpacing(6);
    const double size = labelSizeOf(AppTheme::of(this));
    title_ = new ShellLabel(panel.title, &ThemeTokens::faint, this);
    title_->setObjectName(QStringLiteral("shell-rail-panel-title"));
    title_->setFont(shellFont(this, ShellFace::ui, size, QFont::DemiBold, size * 0.10));
    title_->setLineHeight(1.3);
    title_->setWordWrap(true);
    title_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    header->addWidget(title_, 1, Qt::AlignTop);
    if (panel.action) {
        button_ = new RailAddButton(panel.action->label, panel.action->onPressed, panel.action->key, this);
        header->addWidget(button_, 0, Qt::AlignTop);
    }
    column->addLayout(header);

    // Held through a QPointer, so body() returns null once the page has deleted the widget.
    body_ = panel.body;
    if (panel.body) {
        // Reparenting takes the body out of any other card that held it. That card gets it back
        // through adoptBody() when its set is shown again.
        panel.body->setParent(this);
        column->addWidget(panel.body);
        // A body the rail hid is shown again; any other shows with the card. Showing it here
        // would lay it out first at a new widget's made-up size, every label and row in it.
        if (panel.body->isHidden()) panel.body->show();
    }
    // The grid gives each card its row's full height; the stretch absorbs the surplus so that
    // title and body stay at the top.
    column->addStretch(1);
}

// Runs when a kept set comes back on screen. Nothing happens if the body has been deleted or never
// left this card.
void RailPanelChrome::adoptBody() {
    if (!body_ || body_->parentWidget() == this) return;
    body_->setParent(this);
    // The header layout is item 0 and the stretch comes last, so index 1 puts the body back
    // between them, where the constructor had it.
    column_->insertWidget(1, body_);
    if (body_->isHidden()) body_->show();
}

// Only texts change here: the button keeps the handler and object name it was built with.
void RailPanelChrome::relabel(const ShellRailPanel& panel) {
    title_->setText(panel.title);
    if (button_ && panel.action) button_->setAccessibleName(panel.action->label);
}

void RailPanelChrome::paintEvent(QPaintEvent*) {
    const ThemeTokens& t = ThemeTokens::of(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath card;
    // The half-pixel inset centres the 1-pixel outline on whole pixels, which keeps it sharp and
    // stops the widget's edge from cutting it.
    card.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 4, 4);
    p.fillPath(card, t.card);
    p.setPen(QPen(hovered_ ? t.line : t.lineSoft, 1));
    p.drawPath(card);
}

void RailPanelChrome::enterEvent(QEnterEvent*) {
    hovered_ = true;
    update();
}

void RailPanelChrome::leaveEvent(QEvent*) {
    hovered_ = false;
    update();
}

PanelGrid::PanelGrid(const std::vector<ShellRailPanel>& panels, QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("shell-rail-grid"));
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    // Cards are direct children created in panel order. ToolRail collects them with findChildren()
    // and later pairs them with the panels by index, so this order matters.
    for (const ShellRailPanel& panel : panels) cells_.push_back(new RailPanelChrome(panel, this));
}

// Measuring and placing share this one pass, so the height reported by heightForWidth() agrees
// with the geometry that is set. Returns the total height, which is 0 without cells.
int PanelGrid::layoutFor(int width, bool apply) const {
    const int columns = panelGridColumns(width);
    // With a gap of 14, width 500 gives 514 / 224 = 2 columns of (500 - 14) / 2 = 243 pixels each.
    // The division rounds down, so a few pixels may stay free on the right.
    const int cellWidth = std::max(0, (width - panelGap * (columns - 1)) / columns);
    int y = 0;
    for (std::size_t start = 0; start < cells_.size(); start += columns) {
        const std::size_t end = std::min(cells_.size(), start + columns);
        int rowHeight = 0;
        for (std::size_t i = start; i < end; ++i) {
            RailPanelChrome* cell = cells_[i];
            // Wrapped text gets taller as the cell gets narrower, so the height is asked for at
            // the real cell width wherever the card supports that.
            const int h = cell->hasHeightForWidth() ? cell->heightForWidth(cellWidth) : cell->sizeHint().height();
            rowHeight = std::max(rowHeight, h);
        }
        if (apply)
            for (std::size_t i = start; i < end; ++i)
                cells_[i]->setGeometry(int(i - start) * (cellWidth + panelGap), y, cellWidth, rowHeight);
        // The gap goes between rows only; the last row adds none.
        y += rowHeight + (end < cells_.size() ? panelGap : 0);
    }
    return y;
}

int PanelGrid::heightForWidth(int width) const { return layoutFor(width, false); }

QSize PanelGrid::sizeHint() const {
    // A grid with no width yet is measured at toolRailWidth instead of in cells of width 0.
    const int w = width() > 0 ? width() : toolRailWidth;
    return {w, heightForWidth(w)};
}

void PanelGrid::resizeEvent(QResizeEvent*) { layoutFor(width(), true); }

// A grid shown again at its old size gets no resize event, although its bodies may have been taken
// back or changed height meanwhile.
void PanelGrid::showEvent(QShowEvent*) { layoutFor(width(), true); }

ToolRail::ToolRail(const std::vector<ShellRailPanel>& panels, bool stacked, int width, QWidget* parent)
    : QWidget(parent), panels_(panels), stacked_(stacked), width_(width) {
    setObjectName(QStringLiteral("shell-rail"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(16, 18, kInnerRight, 26);
    outer->setSpacing(0);
    // build() reads and fills layout(), so the outer layout has to exist by now.
    build();
}

// Bodies are compared by address and in order. A deleted body reads as null and rules its set out,
// as does a panel without a body. The presence of an action counts too, because a card creates its
// button only in its constructor.
bool ToolRail::matches(const Built& built, const std::vector<ShellRailPanel>& panels) {
    if (!built.content || built.bodies.size() != panels.size()) return false;
    for (std::size_t i = 0; i < panels.size(); ++i)
        if (!built.bodies[i] || built.bodies[i] != panels[i].body || built.actions[i] != panels[i].action.has_value())
            return false;
    return true;
}

void ToolRail::setPanels(const std::vector<ShellRailPanel>& panels) {
    bool sameBodies = panels.size() == panels_.size();
    for (std::size_t i = 0; sameBodies && i < panels.size(); ++i)
        sameBodies = panels[i].body == panels_[i].body && panels[i].action.has_value() == panels_[i].action.has_value();
    // Must follow the comparison with the old list; the lookup, the build and the relabelling
    // below all read the new one.
    panels_ = panels;
    if (!sameBodies) {
        // Sets whose bodies went with their page are of no further use.
        for (auto it = built_.begin(); it != built_.end();) {
            bool alive = it->content;
            for (const QPointer<QWidget>& body : it->bodies) alive = alive && body;
            // The set on screen survives this pass even if one of its bodies is gone, because
            // content_ still points to it and stash() uses it below. A later change of panels can
            // drop it.
            if (alive || it->content == content_) {
                ++it;
                continue;
            }
            if (it->content) {
                // Deleting the content deletes its child widgets too, so bodies still inside its
                // cards are first moved to the rail. A body that another card has taken meanwhile
                // is left there.
                for (RailPanelChrome* card : it->cards)
                    if (QWidget* body = card->body(); body && body->parentWidget() == card) {
                        body->hide();
                        body->setParent(this);
                    }
                it->content->deleteLater();
            }
            it = built_.erase(it);
        }
        auto found = std::find_if(built_.begin(), built_.end(), [&](const Built& b) { return matches(b, panels_); });
        if (found == built_.end()) {
            buildCurrent();
        } else {
            stash(content_);
            content_ = found->content;
            cards_ = found->cards;
            layout()->addWidget(content_);
            // A body shared with another set may still sit in that set's card.
            for (RailPanelChrome* card : cards_) card->adoptBody();
            content_->show();
            // Each set has its own scroll bar, so the margin left by the previous set may not suit
            // this one.
            fitScrollBar();
        }
    }
    // Both modes create one card per panel in panel order, which is what makes the shared index
    // valid.
    for (std::size_t i = 0; i < cards_.size(); ++i) cards_[i]->relabel(panels_[i]);
}

void ToolRail::setStacked(bool stacked) {
    if (stacked == stacked_) return;
    stacked_ = stacked;
    // Kept sets are made for one mode only, so all of them are dropped and the current one is
    // built anew from panels_.
    build();
}

void ToolRail::build() {
    // The bodies go back to the rail, hidden, before their cards go.
    for (const Built& built : built_)
        if (built.content)
            for (RailPanelChrome* card : built.cards)
                if (QWidget* body = card->body(); body && body->parentWidget() == card) {
                    body->hide();
                    body->setParent(this);
                }
    for (const Built& built : built_)
        if (built.content) {
            built.content->hide();
            // deleteLater() waits for the event loop; detaching takes the old content out of the
            // rail and its layout at once.
            built.content->setParent(nullptr);
            built.content->deleteLater();
        }
    built_.clear();
    cards_.clear();
    // Cleared so that stash() in buildCurrent() does not touch the widget just detached.
    content_ = nullptr;
    buildCurrent();
}

void ToolRail::stash(QWidget* content) {
    if (!content) return;
    // Hidden, not moved: taking a subtree out of the window costs a walk of all of it.
    layout()->removeWidget(content);
    content->hide();
}

void ToolRail::buildCurrent() {
    stash(content_);
    cards_.clear();
    if (stacked_) {
        // Lifts the fixed width that side mode may have set earlier.
        setMinimumWidth(0);
        setMaximumWidth(QWIDGETSIZE_MAX);
        auto* grid = new PanelGrid(panels_, this);
        content_ = grid;
        for (auto* card : grid->findChildren<RailPanelChrome*>(QString(), Qt::FindDirectChildrenOnly))
            cards_.push_back(card);
    } else {
        setFixedWidth(width_);
        auto* scroll = new QScrollArea(this);
        scroll->setObjectName(QStringLiteral("shell-rail-scroll"));
        scroll->setFrameShape(QFrame::NoFrame);
        scroll->setFocusPolicy(Qt::NoFocus);
        scroll->setWidgetResizable(true);
        scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        auto* list = new QWidget(scroll);
        auto* column = new QVBoxLayout(list);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(panelGap);
        for (const ShellRailPanel& panel : panels_) {
            auto* card = new RailPanelChrome(panel, list);
            cards_.push_back(card);
            column->addWidget(card);
        }
        column->addStretch(1);
        // The area and its list at the width they will have, so the area neither sizes the list
        // to its hint (every label's one-line width) nor asks its height at a new widget's
        // made-up width first.
        const QMargins outer = layout()->contentsMargins();
        // Uses kInnerRight rather than outer.right(), since fitScrollBar() may have narrowed the
        // current right margin for the previous set's bar.
        const int innerWidth = std::max(0, width_ - outer.left() - kInnerRight);
        const QSize inner(innerWidth, std::max(0, height() - outer.top() - outer.bottom()));
        // The area places its viewport only once it gets its resize event, after this.
        scroll->resize(inner);
        scroll->viewport()->resize(inner);
        list->resize(innerWidth, 0);
        setBareScrollContent(scroll, list);
        // The bar's show and hide events reach eventFilter(), which then adjusts the margin.
        scroll->verticalScrollBar()->installEventFilter(this);
        content_ = scroll;
    }
    Built built{{}, {}, content_, cards_};
    for (const ShellRailPanel& panel : panels_) {
        // matches() reads bodies and actions with one index, so each panel adds an entry to both,
        // even when it has no body.
        built.bodies.emplace_back(panel.body);
        built.actions.push_back(panel.action.has_value());
    }
    built_.push_back(std::move(built));
    layout()->addWidget(content_);
    content_->show();
    fitScrollBar();
}

void ToolRail::fitScrollBar() {
    // The scroll bar stands in the rail's right inner space rather than taking its width from
    // the panels: their rows measure the same whether the rail scrolls or not.
    int right = kInnerRight;
    if (auto* scroll = qobject_cast<QScrollArea*>(content_); scroll && !stacked_) {
        const QScrollBar* bar = scroll->verticalScrollBar();
        // isVisibleTo() answers for the bar within its area, even while the window itself is
        // hidden. A bar 10 wide leaves a margin of 6; one wider than 16 leaves 0.
        if (bar->isVisibleTo(scroll)) right = std::max(0, kInnerRight - bar->sizeHint().width());
    }
    QMargins margins = layout()->contentsMargins();
    if (margins.right() == right) return;
    margins.setRight(right);
    layout()->setContentsMargins(margins);
}

bool ToolRail::eventFilter(QObject* watched, QEvent* event) {
    // QScrollArea wraps each bar in a container widget, so the area is the bar's grandparent. Bars
    // of hidden sets fail this test and leave the margin alone.
    if ((event->type() == QEvent::Show || event->type() == QEvent::Hide) && content_ &&
        watched->parent() && watched->parent()->parent() == content_)
        fitScrollBar();
    return QWidget::eventFilter(watched, event);
}

void ToolRail::paintEvent(QPaintEvent*) {
    paintRailBackground(this, 0.34, stacked_ ? Qt::TopEdge : Qt::LeftEdge);
}

} // namespace zp
