#pragma once

#include "apps/desktop/src/foundation/GuardedAction.h"

#include <QObject>
#include <QPointer>
#include <QRect>
#include <QWidget>

#include <chrono>
#include <functional>
#include <vector>

namespace zp {

class UiTimer;

// The one layer above a top-level window: transient messages, hover cards and bubbles are
// child widgets of the window (no tool-tip windows, so they take the keyboard focus for Escape
// and are testable offscreen). An anchored overlay is placed from its anchor's rectangle in
// window coordinates, placed again whenever the anchor or one of its ancestors moves or
// resizes (a scroll moves the scrolled content) and hidden while the anchor is not visible.
class OverlayHost : public QObject, public FailureNotice {
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds messageShownFor{4000};
    static constexpr std::chrono::milliseconds deletedShownFor{3000};
    // Where an overlay's top-left corner goes for the anchor's rectangle (window coordinates).
    using Placement = std::function<QPoint(const QRect& anchorInWindow, const QSize& overlaySize)>;

    // The host of the context's window, made on first use; it also becomes the window's
    // failure notice.
    static OverlayHost& of(QWidget* context);
    // The host of the window, or none yet.
    static OverlayHost* find(const QWidget* context);

    QWidget* window() const { return window_; }

    // Shows a one-line message at the bottom of the window under the caller's key (the widget's
    // object name), replacing the one shown before.
    void showMessage(const QString& key, const QString& text, std::chrono::milliseconds shownFor = messageShownFor);
    // The message line shown now, or none.
    QWidget* currentMessage() const;

    // Takes the overlay into the window layer (reparenting it) and ties it to the anchor; it stays
    // hidden until open(). Tied again when called again.
    void anchor(QWidget* overlay, QWidget* anchor, Placement placement);
    void open(QWidget* overlay);
    void close(QWidget* overlay);
    bool isOpen(const QWidget* overlay) const;
    // Places the overlay again (after its size changed).
    void replace(QWidget* overlay);

    void show(QWidget* context, const QString& message) override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit OverlayHost(QWidget* window);
    struct Tied {
        QPointer<QWidget> overlay;
        QPointer<QWidget> anchor;
        Placement placement;
        bool open = false;
        std::vector<QPointer<QWidget>> watched;
    };
    Tied* tiedOf(const QWidget* overlay);
    const Tied* tiedOf(const QWidget* overlay) const;
    void watchChain(Tied& tied);
    void update(Tied& tied);
    void updateAll();
    void prune();

    QWidget* window_;
    std::vector<Tied> tied_;
    QPointer<QWidget> message_;
    UiTimer* messageTimer_;
};

} // namespace zp
