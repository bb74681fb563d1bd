/*
 * Keeps one layer of floating widgets above a window's content: a timed message line and overlays
 * tied to an anchor widget. The host is a named child of the window, which is how find gets it
 * back and how it is destroyed with the window. For each tie it filters the events of the anchor
 * and its ancestors, and a move, resize or visibility change leads to update, which decides
 * between hiding and placing the overlay. open and close just set a flag and call update, so an
 * open overlay can be hidden for a while and come back with its anchor.
 */
#include "apps/desktop/src/foundation/controls/OverlayHost.h"

#include "apps/desktop/src/foundation/theme/AppTheme.h"
#include "apps/desktop/src/foundation/controls/InkLine.h"
#include "apps/desktop/src/foundation/controls/UiTimer.h"

#include <QEvent>

#include <algorithm>

namespace zp {

namespace {

// A transient message.
class MessageLine : public QWidget {
public:
    MessageLine(QWidget* window, const QString& key, const QString& text) : QWidget(window), text_(text) {
        setObjectName(key);
        // Clicks pass through to whatever lies beneath the message.
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAccessibleName(text);
        setFont(fontOf(sansFamilies(), 13));
    }
    QString text() const { return text_; }
    void place() { placeInkLine(this, text_); }

protected:
    void paintEvent(QPaintEvent*) override { paintInkLine(this, text_); }

private:
    QString text_;
};

// Lists the events that can change where an anchor is or whether it can be seen. Paint, mouse and
// other frequent events are turned away here before the ties are searched.
bool placesAgain(QEvent::Type type) {
    switch (type) {
    case QEvent::Move:
    case QEvent::Resize:
    case QEvent::Show:
    case QEvent::Hide:
    case QEvent::ParentChange:
    case QEvent::LayoutRequest: return true;
    default: return false;
    }
}

} // namespace

OverlayHost::OverlayHost(QWidget* window) : QObject(window), window_(window), messageTimer_(makeUiTimer(this)) {
    // find looks the host up by this name; without it, of would create another host on each call.
    setObjectName(QStringLiteral("overlay-host"));
    window->installEventFilter(this);
    connect(messageTimer_, &UiTimer::timeout, this, [this] {
        // The null test covers a message that was destroyed before the timer fired.
        if (message_) message_->deleteLater();
        message_ = nullptr;
    });
    FailureNotice::attach(window, this);
}

OverlayHost* OverlayHost::find(const QWidget* context) {
    if (!context) return nullptr;
    // Direct children are enough because the constructor makes the window the host's parent, and
    // this avoids searching the whole widget tree.
    return context->window()->findChild<OverlayHost*>(QStringLiteral("overlay-host"), Qt::FindDirectChildrenOnly);
}

OverlayHost& OverlayHost::of(QWidget* context) {
    if (auto* host = find(context)) return *host;
    return *new OverlayHost(context->window());
}

void OverlayHost::showMessage(const QString& key, const QString& text, std::chrono::milliseconds shownFor) {
    // The old line is deleted at once rather than later, so two messages never overlap and a
    // lookup by key cannot find the old one.
    if (message_) delete message_.data();
    auto* line = new MessageLine(window_, key, text);
    message_ = line;
    line->place();
    line->show();
    line->raise();
    messageTimer_->start(shownFor);
}

QWidget* OverlayHost::currentMessage() const { return message_; }

// Failure notices arrive here because the constructor attached the host to the window; they share
// the single message line and replace what it shows.
void OverlayHost::show(QWidget*, const QString& message) {
    showMessage(QStringLiteral("failure-notice"), message);
}

OverlayHost::Tied* OverlayHost::tiedOf(const QWidget* overlay) {
    for (auto& t : tied_)
        if (t.overlay == overlay) return &t;
    return nullptr;
}

const OverlayHost::Tied* OverlayHost::tiedOf(const QWidget* overlay) const {
    for (const auto& t : tied_)
        if (t.overlay == overlay) return &t;
    return nullptr;
}

// A new tie starts closed, while an overlay that is already tied keeps its open flag and, if open,
// is shown again at its new anchor. placement must be callable, since update calls it without a
// test.
void OverlayHost::anchor(QWidget* overlay, QWidget* anchorWidget, Placement placement) {
    prune();
    Tied* tied = tiedOf(overlay);
    if (!tied) {
        tied_.push_back(Tied{overlay, anchorWidget, std::move(placement)});
        tied = &tied_.back();
        // The tie's QPointer is already null when destroyed is emitted, so prune finds the dead
        // entry and removes it.
        connect(overlay, &QObject::destroyed, this, [this] { prune(); });
    } else {
        tied->anchor = anchorWidget;
        tied->placement = std::move(placement);
    }
    if (overlay->parentWidget() != window_) overlay->setParent(window_);
    overlay->hide();
    watchChain(*tied);
    update(*tied);
}

// Replaces the list of watched widgets with the anchor and its ancestors below the window; the
// window itself has been filtered since construction. Must run again whenever that chain changes.
void OverlayHost::watchChain(Tied& tied) {
    for (auto& w : tied.watched)
        if (w) w->removeEventFilter(this);
    tied.watched.clear();
    for (QWidget* w = tied.anchor; w && w != window_; w = w->parentWidget()) {
        w->installEventFilter(this);
        tied.watched.emplace_back(w);
    }
    if (tied.overlay) tied.overlay->installEventFilter(this);
}

void OverlayHost::open(QWidget* overlay) {
    if (Tied* t = tiedOf(overlay)) {
        t->open = true;
        update(*t);
    }
}

void OverlayHost::close(QWidget* overlay) {
    if (Tied* t = tiedOf(overlay)) {
        t->open = false;
        update(*t);
    }
}

bool OverlayHost::isOpen(const QWidget* overlay) const {
    const Tied* t = tiedOf(overlay);
    return t && t->open;
}

void OverlayHost::replace(QWidget* overlay) {
    if (Tied* t = tiedOf(overlay)) update(*t);
}

// The one place where an overlay is shown, placed or hidden. It can be called at any time, as it
// works everything out from the tie's current state.
void OverlayHost::update(Tied& tied) {
    if (!tied.overlay) return;
    QWidget* overlay = tied.overlay;
    // Scrolled out of its viewport, the anchor is still "visible" but has nothing on screen.
    const bool anchorShown = tied.anchor && tied.anchor->isVisible() && tied.anchor->window() == window_ &&
                             !tied.anchor->visibleRegion().isEmpty();
    if (!tied.open || !anchorShown) {
        overlay->hide();
        return;
    }
    // mapTo needs window_ to be an ancestor of the anchor, which the window() comparison above has
    // made sure of.
    const QRect anchorRect(tied.anchor->mapTo(window_, QPoint(0, 0)), tied.anchor->size());
    // A minimum size set on the overlay wins over a smaller hint: a hint of 120 by 40 with a
    // minimum of 160 by 0 gives 160 by 40. The placement gets the same size that is then applied.
    const QSize size = overlay->sizeHint().expandedTo(overlay->minimumSize());
    overlay->setGeometry(QRect(tied.placement(anchorRect, size), size));
    overlay->show();
    overlay->raise();
}

void OverlayHost::updateAll() {
    for (auto& t : tied_) update(t);
}

void OverlayHost::prune() {
    tied_.erase(std::remove_if(tied_.begin(), tied_.end(), [](const Tied& t) { return !t.overlay; }), tied_.end());
}

// Returns false on every path: the host just observes, and the watched widgets still get their
// events.
bool OverlayHost::eventFilter(QObject* watched, QEvent* event) {
    if (watched == window_) {
        if (event->type() == QEvent::Resize) {
            if (auto* line = dynamic_cast<MessageLine*>(message_.data())) line->place();
            updateAll();
        }
        return false;
    }
    if (!placesAgain(event->type())) return false;
    for (auto& t : tied_) {
        if (watched == t.overlay) {
            // The overlay's own content grew or shrank.
            if (event->type() == QEvent::LayoutRequest && t.open) update(t);
            // Show, hide and move events of the overlay itself are ignored, because update causes
            // them and would otherwise call itself again.
            continue;
        }
        bool inChain = false;
        for (const auto& w : t.watched) inChain = inChain || w == watched;
        if (!inChain) continue;
        // A new parent means other ancestors, so the chain is rebuilt before the overlay is
        // placed.
        if (event->type() == QEvent::ParentChange) watchChain(t);
        update(t);
    }
    return false;
}

} // namespace zp
