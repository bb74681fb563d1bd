/*
 * Draws and runs the window's own title bar: brand mark, drag area and the minimize, maximize and
 * close buttons. The widgets change no window state themselves; they call WindowControls through
 * guarded pointers, and its signal brings the new maximized state back to the button. The maximize
 * button also reports its place in the window while the controls ask for it, and takes the report
 * back when it is hidden or destroyed. Labels are filled in by relabel, at construction and again
 * on a language change.
 */
#include "apps/desktop/src/shell/AppTopBar.h"

#include "apps/desktop/src/shell/ShellAssets.h"
#include "apps/desktop/src/shell/WindowControls.h"
#include "apps/desktop/src/foundation/l10n/L10nScope.h"
#include "apps/desktop/src/foundation/theme/AppTheme.h"
#include "apps/desktop/src/foundation/controls/ShellStyle.h"

#include <QApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

namespace zp {

// Draws within a 16 by 16 box whose top left corner is origin; the coordinates are relative to its
// centre at 8, 8. save and restore keep the shift and the pen from leaking into the caller's
// painter.
void paintTopBarGlyph(QPainter& p, const QPointF& origin, TopBarGlyph glyph, const QColor& colour) {
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.translate(origin);
    p.setPen(QPen(colour, 1.2, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin));
    p.setBrush(Qt::NoBrush);
    const double cx = 8, cy = 8;
    switch (glyph) {
    case TopBarGlyph::minimize:
        // On a pixel row's centre: the thin stroke is drawn crisp instead of smeared over two rows.
        p.drawLine(QPointF(cx - 5, cy + 0.5), QPointF(cx + 5, cy + 0.5));
        break;
    case TopBarGlyph::maximize:
        p.drawRect(QRectF(cx - 5.5, cy - 5.5, 11, 11));
        break;
    case TopBarGlyph::restore:
        // The front square covers 2.5 to 10.5 across and 5.5 to 13.5 down. The back one sits 3 to
        // the right and 3 higher, and only the edges not hidden by the front are drawn, from (5.5,
        // 5.5) round to (10.5, 10.5).
        p.drawRect(QRectF(cx - 5.5, cy - 2.5, 8, 8));
        p.drawPolyline(QPolygonF({QPointF(cx - 2.5, cy - 2.5), QPointF(cx - 2.5, cy - 5.5), QPointF(cx + 5.5, cy - 5.5),
                                  QPointF(cx + 5.5, cy + 2.5), QPointF(cx + 2.5, cy + 2.5)}));
        break;
    case TopBarGlyph::close:
        p.drawLine(QPointF(cx - 4.5, cy - 4.5), QPointF(cx + 4.5, cy + 4.5));
        p.drawLine(QPointF(cx + 4.5, cy - 4.5), QPointF(cx - 4.5, cy + 4.5));
        break;
    }
    p.restore();
}

TopBarButton::TopBarButton(TopBarGlyph glyph, const QString& label, std::function<void()> onPressed, const QString& key,
                           QWidget* parent)
    : QAbstractButton(parent), glyph_(glyph) {
    setObjectName(key);
    setAccessibleName(label);
    // A click on a title bar button should not take the keyboard focus from the content.
    setFocusPolicy(Qt::NoFocus);
    setFixedSize(44, 32);
    connect(this, &QAbstractButton::clicked, this, [run = std::move(onPressed)] {
        if (run) run();
    });
}

void TopBarButton::setGlyph(TopBarGlyph glyph, const QString& label) {
    // Set before the early return, because a language change brings a new label with the same
    // glyph.
    setAccessibleName(label);
    if (glyph == glyph_) return;
    glyph_ = glyph;
    update();
}

void TopBarButton::paintEvent(QPaintEvent*) {
    const ThemeTokens& t = ThemeTokens::of(this);
    QPainter p(this);
    if (hovered_) p.fillRect(rect(), t.sunken);
    // Centres the 16-pixel glyph: in a 44 by 32 button it starts at 14, 8.
    paintTopBarGlyph(p, QPointF((width() - 16) / 2.0, (height() - 16) / 2.0), glyph_, hovered_ ? t.ink : t.meta);
}

void TopBarButton::enterEvent(QEnterEvent*) {
    hovered_ = true;
    update();
}

void TopBarButton::leaveEvent(QEvent*) {
    hovered_ = false;
    update();
}

// The guarded pointer in the click handler turns a click into nothing once the controls are gone.
// The label starts empty and is set by the first relabel.
MaximizeButton::MaximizeButton(WindowControls& controls, QWidget* parent)
    : TopBarButton(controls.windowMaximized() ? TopBarGlyph::restore : TopBarGlyph::maximize, QString(),
                   [c = QPointer<WindowControls>(&controls)] {
                       if (c) c->toggleMaximizeMainWindow();
                   },
                   QStringLiteral("app-top-bar-maximize"), parent),
      controls_(&controls) {
    relabel();
    connect(&controls, &WindowControls::windowMaximizedChanged, this, [this] { relabel(); });
    // Turning the area on makes the next paint report.
    connect(&controls, &WindowControls::nativeMaximizeButtonBoundsChanged, this, [this] {
        reported_ = false;
        update();
    });
}

// Withdraws the area with an empty rectangle, unless hideEvent has already done so.
MaximizeButton::~MaximizeButton() {
    if (reported_ && !lastReported_.isEmpty()) reportBounds(QRect());
}

void MaximizeButton::relabel() {
    const AppLocalizations& l10n = l10nOf(this);
    const bool maximized = controls_ && controls_->windowMaximized();
    setGlyph(maximized ? TopBarGlyph::restore : TopBarGlyph::maximize,
             maximized ? l10n.topBarRestore() : l10n.topBarMaximize());
}

// What was reported is remembered only when it was really passed on, so a call while the area is
// off leaves the next paint free to report.
void MaximizeButton::reportBounds(const QRect& bounds) {
    if (!controls_ || !controls_->nativeMaximizeButtonBounds()) return;
    controls_->reportMaximizeButtonBounds(bounds);
    lastReported_ = bounds;
    reported_ = true;
}

void MaximizeButton::paintEvent(QPaintEvent* event) {
    TopBarButton::paintEvent(event);
    if (!controls_ || !controls_->nativeMaximizeButtonBounds()) return;
    // In coordinates of the top-level window, not of the bar.
    const QRect bounds(mapTo(window(), QPoint(0, 0)), size());
    // Paints are frequent, so an unchanged rectangle is not sent again. The window is compared as
    // well, since a move into another window can leave the rectangle the same.
    if (reported_ && bounds == lastReported_ && lastWindow_ == window()) return;
    lastWindow_ = window();
    reportBounds(bounds);
}

// After the empty report lastReported_ differs from the real bounds, so the first paint once the
// button is shown again reports them anew.
void MaximizeButton::hideEvent(QHideEvent* event) {
    if (reported_ && !lastReported_.isEmpty()) reportBounds(QRect());
    TopBarButton::hideEvent(event);
}

TopBarDragArea::TopBarDragArea(WindowControls& controls, QWidget* parent) : QWidget(parent), controls_(&controls) {
    setObjectName(QStringLiteral("app-top-bar-drag"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

void TopBarDragArea::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    pressed_ = true;
    dragging_ = false;
    // Only the spot is noted here; the drag waits for real movement, so that a plain click does
    // not move the window.
    pressedAt_ = event->position().toPoint();
}

void TopBarDragArea::mouseMoveEvent(QMouseEvent* event) {
    if (!pressed_ || dragging_ || !(event->buttons() & Qt::LeftButton)) return;
    // Sideways and vertical movement are added up, so 6 across and 5 down count as 11 against the
    // system's drag distance.
    if ((event->position().toPoint() - pressedAt_).manhattanLength() < QApplication::startDragDistance()) return;
    // Set before the call, so further moves of the same press do not start a second drag.
    dragging_ = true;
    if (controls_) controls_->startWindowDrag();
}

void TopBarDragArea::mouseReleaseEvent(QMouseEvent*) {
    pressed_ = false;
    dragging_ = false;
}

// Qt delivers the second press of a double click here and not to mousePressEvent, so pressed_
// stays false and moving during it starts no drag.
void TopBarDragArea::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && controls_) controls_->toggleMaximizeMainWindow();
}

TopBarBrandMark::TopBarBrandMark(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("app-top-bar-brand-mark"));
    setFixedSize(32, 32);
    // A picture, not announced.
    setAccessibleName(QString());
}

QString TopBarBrandMark::assetPath() const {
    const AppTheme* theme = AppTheme::of(this);
    const bool dark = theme && theme->brightness == Brightness::dark;
    return dark ? QStringLiteral("assets/brand_tile.png") : QStringLiteral("assets/brand_tile_dark.png");
}

void TopBarBrandMark::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const qreal ratio = devicePixelRatioF();
    // Asks for the picture in device pixels, 48 by 48 at a ratio of 1.5; setting the ratio on it
    // then makes it fill 32 by 32 logical pixels without blur.
    QPixmap picture = assetPixmap(assetPath(), QSize(32, 32) * ratio);
    picture.setDevicePixelRatio(ratio);
    p.drawPixmap(0, 0, picture);
}

AppTopBar::AppTopBar(WindowControls& controls, QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("app-top-bar"));
    setFixedHeight(shell_metrics::topBarHeight);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    row->addSpacing(20);
    row->addWidget(new TopBarBrandMark(this));
    row->addSpacing(8);
    // The only item with a stretch factor, so it takes all spare width and pushes the buttons to
    // the right edge.
    row->addWidget(new TopBarDragArea(controls, this), 1);
    QPointer<WindowControls> c(&controls);
    minimize_ = new TopBarButton(TopBarGlyph::minimize, QString(), [c] { if (c) c->minimizeMainWindow(); },
                                 QStringLiteral("app-top-bar-minimize"), this);
    maximize_ = new MaximizeButton(controls, this);
    close_ = new TopBarButton(TopBarGlyph::close, QString(), [c] { if (c) c->closeMainWindow(); },
                              QStringLiteral("app-top-bar-close"), this);
    row->addWidget(minimize_);
    row->addWidget(maximize_);
    row->addWidget(close_);
    // Must follow the creation of all three buttons, since relabel uses them without a check.
    relabel();
}

void AppTopBar::relabel() {
    const AppLocalizations& l10n = l10nOf(this);
    minimize_->setGlyph(TopBarGlyph::minimize, l10n.topBarMinimize());
    close_->setGlyph(TopBarGlyph::close, l10n.topBarClose());
    maximize_->relabel();
}

void AppTopBar::changeEvent(QEvent* event) {
    // The maximize button does not watch for language changes itself; it is relabelled from here.
    if (event->type() == QEvent::LanguageChange) relabel();
    QWidget::changeEvent(event);
}

void AppTopBar::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), ThemeTokens::of(this).paper);
}

} // namespace zp
