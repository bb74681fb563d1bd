/*
 * Supplies the small widgets, painters and event filters that phone screens are built from. The
 * followers share one pattern: a helper object becomes a child of the widget it serves, filters
 * its events, redoes the text or colours when a matching event passes, and dies with the widget,
 * so callers keep no handle. Painted marks need no follower, since they look up the theme tokens
 * at each paint. The remaining functions put together labels, buttons, scrolled columns and
 * replaceable bodies, or run a guarded step, show a message or pick a day on behalf of a given
 * widget.
 */
#include "apps/desktop/src/phone/MobileUi.h"

#include "apps/desktop/src/foundation/theme/MobileTokens.h"

#include "apps/desktop/src/foundation/GuardedAction.h"
#include "apps/desktop/src/foundation/l10n/AppLocalizations.h"
#include "apps/desktop/src/foundation/l10n/L10nScope.h"
#include "apps/desktop/src/foundation/theme/AppTheme.h"
#include "apps/desktop/src/foundation/theme/ThemeTokens.h"
#include "apps/desktop/src/foundation/controls/OverlayHost.h"
#include "apps/desktop/src/state/AppProviders.h"
#include "apps/desktop/src/foundation/dialogs/Dialogs.h"
#include "apps/desktop/src/foundation/controls/UiTimer.h"
#include "apps/desktop/src/foundation/controls/ShellStyle.h"
#include "core_domain/Clock.h"
#include "core_domain/Dates.h"

#include <QDate>
#include <QDateTime>
#include <QDialog>
#include <QAbstractButton>
#include <QContextMenuEvent>
#include <QEvent>
#include <QFrame>
#include <QKeyEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QPixmapCache>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QScrollBar>
#include <QShortcut>

#include <optional>

namespace zp::mobile_ui {

namespace {

// Holds the function that makes the text, not the text, so it can be asked again in the new
// language.
class Relabel : public QObject {
public:
    Relabel(QWidget* widget, std::function<QString(const AppLocalizations&)> text)
        : QObject(widget), widget_(widget), text_(std::move(text)) {
        widget->installEventFilter(this);
        // Fills the text at once, which is why callers can create their label empty.
        apply();
    }
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == widget_ && event->type() == QEvent::LanguageChange) apply();
        return false;
    }

private:
    void apply() {
        const QString text = text_(L10nScope::of(widget_));
        // Labels and buttons both have a text property, so one call serves both without a cast.
        // Buttons get their ampersands doubled, since they would read a single one as a shortcut
        // mark.
        widget_->setProperty("text", qobject_cast<QAbstractButton*>(widget_) ? buttonText(text) : text);
    }
    QWidget* widget_;
    std::function<QString(const AppLocalizations&)> text_;
};

// Calls refresh when the pointer is dragged down 60 pixels or more with the list at its top. A
// press at y 100 fires at 160, and only once until the next press.
class PullWatch : public QObject {
public:
    PullWatch(QScrollArea* area, std::function<void()> refresh)
        : QObject(area), area_(area), refresh_(std::move(refresh)) {
        // Mouse events of a scroll area go to its viewport, so the filter sits there and not on
        // the area.
        area->viewport()->installEventFilter(this);
    }
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::MouseButtonPress) {
            pressY_ = static_cast<QMouseEvent*>(event)->position().toPoint().y();
        } else if (event->type() == QEvent::MouseButtonRelease) {
            pressY_.reset();
        } else if (event->type() == QEvent::MouseMove && pressY_ && area_->verticalScrollBar()->value() == 0) {
            // The distance counts from the press, also when the list reached its top only during
            // the drag.
            if (static_cast<QMouseEvent*>(event)->position().toPoint().y() - *pressY_ >= 60) {
                // Cleared before the call, so moves handled while refresh_ runs do not fire it
                // again.
                pressY_.reset();
                refresh_();
            }
        }
        return false;
    }

private:
    QScrollArea* area_;
    std::function<void()> refresh_;
    std::optional<int> pressY_;
};

// Looks up the tokens at each paint, so a theme switch needs no follower. The draw function should
// take its colours from the tokens it is given, not capture them.
class DrawnMark : public QWidget {
public:
    DrawnMark(QSize size, std::function<void(QPainter&, const ThemeTokens&)> draw, QWidget* parent)
        : QWidget(parent), draw_(std::move(draw)) {
        setFixedSize(size);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        draw_(p, ThemeTokens::of(this));
    }

private:
    std::function<void(QPainter&, const ThemeTokens&)> draw_;
};

} // namespace

// Draws the box once into a pixmap and then reuses it from Qt's pixmap cache. The key has to name
// whatever changes the picture; a new parameter that is not added to it would bring back an older
// box.
void paintKeptBox(QPainter& p, QPoint at, QSize size, qreal radius, const QPen& pen, const QColor& fill) {
    const qreal dpr = p.device() ? p.device()->devicePixelRatioF() : 1.0;
    const QString key = QStringLiteral("zp-mobile-box-%1x%2-%3-%4-%5-%6-%7")
                            .arg(size.width())
                            .arg(size.height())
                            .arg(radius)
                            .arg(pen.widthF())
                            .arg(pen.color().rgba())
                            .arg(fill.rgba())
                            .arg(dpr);
    QPixmap box;
    if (!QPixmapCache::find(key, &box)) {
        // The pixmap has device pixels but is drawn in logical units: a 20 by 20 box at ratio 2
        // becomes 40 by 40 pixels and stays sharp.
        box = QPixmap(size * dpr);
        box.setDevicePixelRatio(dpr);
        box.fill(Qt::transparent);
        QPainter bp(&box);
        bp.setRenderHint(QPainter::Antialiasing);
        bp.setPen(pen);
        bp.setBrush(fill);
        // A stroke lies half on each side of its path. Without the inset a 2 pixel frame would
        // lose its outer pixel at the pixmap's edge.
        const qreal half = pen.widthF() / 2;
        bp.drawRoundedRect(QRectF(QPointF(0, 0), QSizeF(size)).adjusted(half, half, -half, -half), radius, radius);
        // Painting has to end before the pixmap is shared with the cache.
        bp.end();
        QPixmapCache::insert(key, box);
    }
    p.drawPixmap(at, box);
}

QWidget* drawnMark(QSize size, std::function<void(QPainter&, const ThemeTokens&)> draw, QWidget* parent) {
    return new DrawnMark(size, std::move(draw), parent);
}

// The colour is passed as a member of the tokens, not as a value, so each paint takes it from the
// theme in force.
QWidget* icon(MobileIcon kind, int px, QColor ThemeTokens::*colour, QWidget* parent) {
    QWidget* mark = drawnMark({px, px}, [kind, px, colour](QPainter& p, const ThemeTokens& t) {
        // Drawn on a 24-unit grid.
        p.scale(px / 24.0, px / 24.0);
        const QColor c = t.*colour;
        // The pen is scaled with the grid: its width of 2 becomes 4 pixels in an icon of 48.
        QPen pen(c, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
        p.setPen(pen);
        p.setBrush(Qt::NoBrush);
        switch (kind) {
        case MobileIcon::trophy: {
            QPainterPath cup;
            cup.moveTo(7, 4);
            cup.lineTo(17, 4);
            cup.lineTo(17, 9);
            cup.cubicTo(17, 13, 14.5, 15, 12, 15);
            cup.cubicTo(9.5, 15, 7, 13, 7, 9);
            cup.closeSubpath();
            p.setBrush(c);
            p.drawPath(cup);
            p.setBrush(Qt::NoBrush);
            // Qt counts arc angles in sixteenths of a degree, counter-clockwise from three
            // o'clock. Starting at 90 for 180 degrees gives the left half, the cup's left handle;
            // the next line starts at 270 for the right one.
            p.drawArc(QRectF(3, 5, 5, 6), 90 * 16, 180 * 16);
            p.drawArc(QRectF(16, 5, 5, 6), 270 * 16, 180 * 16);
            p.drawLine(QPointF(12, 15), QPointF(12, 19));
            p.drawLine(QPointF(8, 20), QPointF(16, 20));
            break;
        }
        case MobileIcon::checklistAdd:
            p.drawPolyline(QPolygonF({QPointF(3, 6), QPointF(5, 8), QPointF(8.5, 4)}));
            p.drawLine(QPointF(11, 6), QPointF(21, 6));
            p.drawPolyline(QPolygonF({QPointF(3, 13), QPointF(5, 15), QPointF(8.5, 11)}));
            p.drawLine(QPointF(11, 13), QPointF(21, 13));
            p.drawLine(QPointF(17, 17), QPointF(17, 23));
            p.drawLine(QPointF(14, 20), QPointF(20, 20));
            p.drawLine(QPointF(3, 20), QPointF(11, 20));
            break;
        case MobileIcon::warning:
            p.drawPolygon(QPolygonF({QPointF(12, 3), QPointF(22, 20.5), QPointF(2, 20.5)}));
            p.drawLine(QPointF(12, 9.5), QPointF(12, 14));
            // Without this the 2-unit pen would add a unit around the dot and take its radius from
            // 1.2 to 2.2.
            p.setPen(Qt::NoPen);
            p.setBrush(c);
            p.drawEllipse(QPointF(12, 17.2), 1.2, 1.2);
            break;
        case MobileIcon::lightbulb:
            // Runs from -40 to 220 degrees, which leaves a gap of 100 degrees at the bottom for
            // the lines that follow.
            p.drawArc(QRectF(5.5, 2.5, 13, 13), -40 * 16, 260 * 16);
            p.drawLine(QPointF(9, 14.5), QPointF(9.5, 17));
            p.drawLine(QPointF(15, 14.5), QPointF(14.5, 17));
            p.drawLine(QPointF(9.5, 17.5), QPointF(14.5, 17.5));
            p.drawLine(QPointF(10, 21), QPointF(14, 21));
            break;
        case MobileIcon::thumbUp: {
            p.drawRect(QRectF(3, 10, 3.5, 10));
            // The path stays open: its missing side at x 6.5 lies along the right edge of the
            // rectangle drawn before it.
            QPainterPath hand;
            hand.moveTo(6.5, 11);
            hand.lineTo(11, 3.5);
            hand.cubicTo(13, 3.5, 14, 5, 13.5, 7);
            hand.lineTo(13, 9.5);
            hand.lineTo(19, 9.5);
            hand.cubicTo(20.5, 9.5, 21.5, 11, 21, 12.5);
            hand.lineTo(19, 19);
            hand.cubicTo(18.6, 20, 17.8, 20.5, 17, 20.5);
            hand.lineTo(6.5, 20.5);
            p.drawPath(hand);
            break;
        }
        case MobileIcon::trendingUp:
            p.drawPolyline(QPolygonF({QPointF(2.5, 18), QPointF(9, 11.5), QPointF(13, 15.5), QPointF(21, 7.5)}));
            p.drawPolyline(QPolygonF({QPointF(15, 7.5), QPointF(21, 7.5), QPointF(21, 13.5)}));
            break;
        }
    }, parent);
    mark->setAccessibleName({});
    return mark;
}

// The state is fixed when the mark is made; a to-do that changes needs a new mark.
QWidget* statusMark(bool done, QWidget* parent) {
    return drawnMark({18, 18}, [done](QPainter& p, const ThemeTokens& t) {
        // The margin of 1.5 is wider than half of the 1.4 pen, so the open circle is not cut off
        // at the widget's edge.
        const QRectF r(1.5, 1.5, 15, 15);
        if (done) {
            p.setPen(Qt::NoPen);
            p.setBrush(t.accentLine);
            p.drawEllipse(r);
            // Drawn in the card's colour, so the tick looks cut out of the disc.
            QPen pen(t.card);
            pen.setWidthF(1.8);
            p.setPen(pen);
            p.drawPolyline(QPolygonF({QPointF(5.5, 9.2), QPointF(8, 11.6), QPointF(12.6, 6.6)}));
        } else {
            QPen pen(t.lineStrong);
            pen.setWidthF(1.4);
            p.setPen(pen);
            p.drawEllipse(r);
        }
    }, parent);
}

// The text is a member of MobileStrings called on an AppLocalizations, so the latter has to derive
// from the former. The label starts empty and followLanguage() fills it.
QLabel* heading(QString (MobileStrings::*text)() const, QWidget* parent) {
    auto* l = mobile_ui::label({}, 15, ThemeTokens::of(parent).ink, parent);
    mobile_ui::followLanguage(l, [text](const AppLocalizations& al) { return (al.*text)(); });
    l->setFont(mobile_ui::font(l, sansFamilies(), 15, QFont::DemiBold));
    return l;
}

// A value over a label in a rounded box.
QLabel* statChip(QLayout* into, const QString& key, QString (MobileStrings::*caption)() const, QWidget* parent) {
    // Returns the value label, still empty, for the caller to fill. The box and the caption look
    // after themselves through the theme and language followers.
    const ThemeTokens& t = ThemeTokens::of(parent);
    auto* box = new QFrame(parent);
    // The name is also the selector in the style sheet below, which keeps the background on the
    // frame and off the labels inside it. The key must therefore be usable as a style sheet id.
    box->setObjectName(key);
    followTheme(box, [key](QWidget* w, const ThemeTokens& tokens) {
        w->setStyleSheet(QStringLiteral("#%1 { background: %2; border-radius: 10px; }")
                             .arg(key, tokens.sunken.name(QColor::HexArgb)));
    });
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(12, 8, 12, 8);
    column->setSpacing(2);
    auto* value = mobile_ui::label({}, 20, t.ink, box, key + QStringLiteral("-value"));
    value->setFont(mobile_ui::font(value, sansFamilies(), 20, QFont::DemiBold));
    column->addWidget(value);
    auto* captionLabel = mobile_ui::label({}, 11, t.meta, box);
    mobile_ui::followLanguage(captionLabel, [caption](const AppLocalizations& al) { return (al.*caption)(); });
    column->addWidget(captionLabel);
    into->addWidget(box);
    return value;
}

// Call once per area: a second call adds a second watcher, and one pull then refreshes twice.
void pullToRefresh(QScrollArea* area, std::function<void()> refresh) { new PullWatch(area, std::move(refresh)); }

// Call once per widget. A second call adds another filter beside the first, and Qt runs the newest
// filter first, so after a language change the older text would be the one left standing.
void followLanguage(QWidget* widget, std::function<QString(const AppLocalizations&)> text) {
    new Relabel(widget, std::move(text));
}

namespace {

// Labels read WindowText, fields Text and buttons ButtonText, so setting all three serves any of
// them. Starting from the widget's own palette keeps its other roles.
void paintTextIn(QWidget* widget, const QColor& color) {
    QPalette p = widget->palette();
    p.setColor(QPalette::WindowText, color);
    p.setColor(QPalette::Text, color);
    p.setColor(QPalette::ButtonText, color);
    widget->setPalette(p);
}

// The theme's colour the given one is, in the widget's theme; none when it is no theme colour.
std::optional<QColor ThemeTokens::*> tokenOf(const QWidget* widget, const QColor& color) {
    // Compares by value. When two tokens have the same colour in this theme, the first in the
    // order of ZP_THEME_TOKENS is taken.
    const ThemeTokens& t = ThemeTokens::of(widget);
#define ZP_TOKEN_MATCH(name) \
    if (t.name == color) return &ThemeTokens::name;
    ZP_THEME_TOKENS(ZP_TOKEN_MATCH)
#undef ZP_TOKEN_MATCH
    return std::nullopt;
}

// A text colour set from the theme stays the theme's through a switch: a widget's own palette
// does not take the new one, so the colour is taken again whenever the widget paints.
class TextColorFollower : public QObject {
public:
    TextColorFollower(QWidget* widget, QColor ThemeTokens::*token) : QObject(widget), token_(token) {
        // setTextColor() finds the follower by this name. The class has no meta-object of its own,
        // so the name alone tells it from other children, and no other child may bear it.
        setObjectName(QStringLiteral("mobile-text-colour"));
        widget->installEventFilter(this);
    }
    void follow(QColor ThemeTokens::*token) { token_ = token; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint) {
            auto* widget = static_cast<QWidget*>(watched);
            const QColor color = ThemeTokens::of(widget).*token_;
            // Runs before the widget handles the paint, so that paint already has the new colour.
            // Setting a palette asks for another paint; the comparison is what stops the two from
            // chasing each other.
            if (widget->palette().color(QPalette::WindowText) != color) paintTextIn(widget, color);
        }
        return false;
    }

private:
    QColor ThemeTokens::*token_;
};

class ThemeFollower : public QObject {
public:
    ThemeFollower(QWidget* widget, std::function<void(QWidget*, const ThemeTokens&)> apply)
        : QObject(widget), widget_(widget), apply_(std::move(apply)) {
        widget->installEventFilter(this);
        run();
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        // Tokens are looked up through the widget, so a new parent can bring other ones, just as a
        // theme switch does. The comparison keeps these frequent events cheap: apply_ runs only
        // when the tokens really differ.
        if ((event->type() == QEvent::Paint || event->type() == QEvent::PaletteChange ||
             event->type() == QEvent::ParentChange) &&
            !(ThemeTokens::of(widget_) == applied_))
            run();
        return false;
    }

private:
    void run() {
        // Stored before apply_ is called. Setting a palette or style sheet there sends events back
        // through this filter, and with the old tokens still stored it would run again and again.
        applied_ = ThemeTokens::of(widget_);
        apply_(widget_, applied_);
    }
    QWidget* widget_;
    std::function<void(QWidget*, const ThemeTokens&)> apply_;
    ThemeTokens applied_;
};

} // namespace

void followTheme(QWidget* widget, std::function<void(QWidget*, const ThemeTokens&)> apply) {
    new ThemeFollower(widget, std::move(apply));
}

void followFieldColours(QWidget* field) {
    followTheme(field, [](QWidget* w, const ThemeTokens& t) {
        const MobileTokens m = MobileTokens::of(t);
        // The style sheet below names no placeholder colour, so that one comes from the palette.
        QPalette p = w->palette();
        p.setColor(QPalette::Base, m.fieldFill);
        p.setColor(QPalette::Text, t.ink);
        p.setColor(QPalette::PlaceholderText, t.meta);
        w->setPalette(p);
        // The style's own frame is drawn from the window colour: on a dark card it all but
        // vanishes, so the frame comes from the tokens.
        const QString type = w->inherits("QPlainTextEdit") ? QStringLiteral("QPlainTextEdit")
                             : w->inherits("QTextEdit")    ? QStringLiteral("QTextEdit")
                                                           : QStringLiteral("QLineEdit");
        // The selector is a class name, so the rules reach subclasses too. Any field that is no
        // text box gets the QLineEdit rules, which match nothing on a widget of another kind.
        w->setStyleSheet(QStringLiteral("%1 { background: %2; color: %3; border: 1px solid %4; border-radius: 8px;"
                                        " padding: %7; selection-background-color: %6; selection-color: %3; }"
                                        " %1:focus { border-color: %5; }")
                             .arg(type, m.fieldFill.name(QColor::HexArgb), t.ink.name(QColor::HexArgb),
                                  m.fieldFrame.name(QColor::HexArgb), m.fieldFocusFrame.name(QColor::HexArgb),
                                  t.selectedFill.name(QColor::HexArgb),
                                  // A finger-sized line; a text box's own margins add to its lines.
                                  type == QLatin1String("QLineEdit") ? QStringLiteral("6px 8px")
                                                                     : QStringLiteral("2px 4px")));
    });
}

// Sets the colour now and, when it equals a theme token, keeps it in step with the theme. A widget
// has at most one follower: a second token redirects the present one.
void setTextColor(QWidget* widget, const QColor& color) {
    paintTextIn(widget, color);
    auto* follower = widget->findChild<TextColorFollower*>(QStringLiteral("mobile-text-colour"), Qt::FindDirectChildrenOnly);
    const auto token = tokenOf(widget, color);
    // The follower has to go here, or the next paint would put its token's colour back over the
    // one just set.
    if (!token) {
        delete follower; // a colour of its own: kept as set
        return;
    }
    if (follower) follower->follow(*token);
    else new TextColorFollower(widget, *token);
}

QLabel* label(const QString& text, double pixelSize, const QColor& color, QWidget* parent, const QString& key) {
    auto* l = new QLabel(text, parent);
    if (!key.isEmpty()) l->setObjectName(key);
    l->setWordWrap(true);
    // Titles and messages are shown letter by letter; without this a text that looks like markup
    // would be rendered as rich text.
    l->setTextFormat(Qt::PlainText);
    l->setFont(mobile_ui::font(parent, sansFamilies(), pixelSize));
    setTextColor(l, color);
    return l;
}

// The size is multiplied by the context's text scale, so 15 at a scale of 1.2 gives 18. The scale
// is read once, at the call.
QFont font(const QWidget* context, const QStringList& families, double pixelSize, int weight) {
    return fontOf(families, pixelSize * textScaleOf(context), static_cast<QFont::Weight>(weight));
}

// Qt buttons take a single ampersand as the mark of a shortcut key and hide it. "Q&A" becomes
// "Q&&A" here and shows as Q&A. Double only once: button() and setButtonText() already do it, so
// they take the raw text.
QString buttonText(const QString& text) {
    QString shown = text;
    return shown.replace(QLatin1Char('&'), QStringLiteral("&&"));
}

void setButtonText(QAbstractButton* button, const QString& text) { button->setText(buttonText(text)); }

QPushButton* button(const QString& text, const QString& key, QWidget* parent) {
    auto* b = new QPushButton(buttonText(text), parent);
    b->setObjectName(key);
    b->setMinimumHeight(40);
    return b;
}

// Cancel stands first in the row and Save takes the spare width, but the returned pair has Save
// first.
std::pair<QPushButton*, QPushButton*> saveCancelRow(QVBoxLayout* into, QWidget* parent, const QString& saveText,
                                                   const QString& saveKey, const QString& cancelText,
                                                   const QString& cancelKey) {
    auto* row = new QHBoxLayout;
    auto* save = button(saveText, saveKey, parent);
    // In a dialog the default button is the one Enter presses.
    save->setDefault(true);
    auto* cancel = button(cancelText, cancelKey, parent);
    row->addWidget(cancel);
    row->addWidget(save, 1);
    into->addLayout(row);
    return {save, cancel};
}

// The content is resized to the viewport's width, so wrapping labels wrap and no sideways bar is
// needed. Null content is allowed; the caller then sets the widget later, as tabColumn() does.
QScrollArea* scrollList(const QString& key, QWidget* parent, QWidget* content) {
    auto* scroll = new QScrollArea(parent);
    scroll->setObjectName(key);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    if (content) scroll->setWidget(content);
    return scroll;
}

// The tab must not have a layout yet. The returned column belongs to the scrolled content, so rows
// added to it scroll, and list, when given, receives the scroll area.
QVBoxLayout* tabColumn(QWidget* tab, const QString& listKey, int spacing, QScrollArea** list) {
    auto* outer = new QVBoxLayout(tab);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* scroll = scrollList(listKey, tab);
    outer->addWidget(scroll);
    auto* content = new QWidget(scroll);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(16, 16, 16, 24);
    column->setSpacing(spacing);
    // Set after the content has its layout, which QScrollArea needs to size and show it.
    scroll->setWidget(content);
    if (list) *list = scroll;
    return column;
}

// Returns a fresh body without a layout, which the caller fills.
QWidget* replaceBody(QPointer<QWidget>& current, QVBoxLayout* into, QWidget* owner) {
    if (current) {
        current->hide();
        // The call may come from a button inside the old body, whose handler is still running, so
        // deletion waits for the event loop. Hiding it first takes it out of the layout at once.
        current->deleteLater();
    }
    auto* body = new QWidget(owner);
    current = body;
    into->addWidget(body);
    return body;
}

// Climbs from each dialog to the widget that opened it: from a sheet over another sheet it takes
// two steps. It stops at a window that is no dialog or has no parent. The result is a widget
// within that window, not the window itself, and context must not be null.
QWidget* screenOf(QWidget* context) {
    QWidget* w = context;
    for (auto* sheet = qobject_cast<QDialog*>(w->window()); sheet && sheet->parentWidget();
         sheet = qobject_cast<QDialog*>(w->window()))
        w = sheet->parentWidget();
    return w;
}

void snack(QWidget* context, const QString& key, const QString& text) {
    // Sheets come and go: the message belongs to the screen under them.
    OverlayHost::of(screenOf(context)->window()).showMessage(key, text);
}

void refreshShortcut(QWidget* widget, std::function<void()> refresh) {
    auto* f5 = new QShortcut(QKeySequence::Refresh, widget);
    // Works only while the focus is in this widget or below it, so several screens in one window
    // can each have their own refresh.
    f5->setContext(Qt::WidgetWithChildrenShortcut);
    QObject::connect(f5, &QShortcut::activated, widget, std::move(refresh));
}

// Runs the step and returns nothing on success, or the raw error text for the caller to show in
// place. The message callback is what carries that text out of the GuardedAction.
std::optional<QString> guardedStep(QWidget* context, const QString& tag, const std::function<void()>& step,
                                   std::function<QString(const AppLocalizations&, const QString&)> message) {
    std::optional<QString> error;
    GuardedAction action(tag, [&error, message](const AppLocalizations& l, const QString& e) {
        error = e;
        return message(l, e);
    });
    if (action.run(context, step)) return std::nullopt;
    // Covers a run that fails without asking for a message: the caller must still get a value,
    // because an empty result means success.
    return error.value_or(QStringLiteral("unknown error"));
}

// The minute of the local day, from 0 to 1439: 14:05 gives 845.
int nowMinute() {
    const QTime t = QDateTime::fromMSecsSinceEpoch(nowMillis()).time();
    return t.hour() * 60 + t.minute();
}

LongPress::LongPress(QWidget* target, std::function<void()> onLongPress)
    : QObject(target), target_(target), onLongPress_(std::move(onLongPress)) {
    target->installEventFilter(this);
}

// Reading clears the mark, so ask once for each release. After a long press the first call returns
// false, which keeps the release that ends it from counting as a tap.
bool LongPress::takeTap() {
    const bool tap = !fired_;
    fired_ = false;
    return tap;
}

// The state is settled before the callback, which may open a sheet and keep the release from
// arriving here.
void LongPress::trigger() {
    held_ = false;
    fired_ = true;
    onLongPress_();
}

bool LongPress::eventFilter(QObject* watched, QEvent* event) {
    if (watched != target_) return false;
    switch (event->type()) {
    case QEvent::MouseButtonPress:
        if (static_cast<QMouseEvent*>(event)->button() != Qt::LeftButton) break;
        held_ = true;
        // A mark left from an earlier long press would otherwise swallow this tap.
        fired_ = false;
        // Made on the first press: a list holds many targets and few are ever pressed.
        if (!timer_) {
            timer_ = makeUiTimer(this);
            connect(timer_, &UiTimer::timeout, this, [this] {
                // A timeout that arrives after the press has ended does nothing, nor does a second
                // one for the same press, since trigger() clears held_.
                if (held_) trigger();
            });
        }
        timer_->start(after);
        break;
    case QEvent::MouseMove:
        // Dragged off the target: no longer a press on it.
        if (held_ && !target_->rect().contains(static_cast<QMouseEvent*>(event)->position().toPoint())) {
            // Cancels only the long press; fired_ stays false, so takeTap() would still return
            // true.
            held_ = false;
            timer_->stop();
        }
        break;
    case QEvent::MouseButtonRelease:
        // fired_ is kept here, because takeTap() needs it after the release.
        held_ = false;
        if (timer_) timer_->stop();
        break;
    case QEvent::ContextMenu:
        held_ = false;
        // This way in has no held press whose release must be ignored, so no mark is left behind.
        fired_ = false;
        if (timer_) timer_->stop();
        event->accept();
        onLongPress_();
        // Returning true keeps the event from the target, so it opens no menu of its own. The
        // mouse cases return false and the target still sees its presses.
        return true;
    case QEvent::KeyPress:
        if (static_cast<QKeyEvent*>(event)->key() != Qt::Key_Menu) break;
        event->accept();
        onLongPress_();
        return true;
    default:
        break;
    }
    return false;
}

// A current day that cannot be read opens the calendar on today.
std::optional<std::string> pickDay(ProviderContainer& container, QWidget* context, const std::string& current,
                                   int daysBefore, int daysAfter, const QString& title) {
    const QDate today = QDate::fromString(QString::fromStdString(container.read(todayProvider)), Qt::ISODate);
    QDate initial = QDate::fromString(QString::fromStdString(current), Qt::ISODate);
    if (!initial.isValid()) initial = today;
    const auto picked = container.read(dialogsProvider)->calendarDate(context, initial, title);
    // Both ends count: with today the 10th, 2 days before and 5 after, the 8th to the 15th pass. A
    // day outside gives the same empty result as a cancelled dialog.
    if (!picked || *picked < today.addDays(-daysBefore) || *picked > today.addDays(daysAfter)) return std::nullopt;
    return isoDate(*picked);
}

// Nine digits at most keep the value within an int. Empty text, "12a" or ten digits give 0, so a
// caller cannot tell them from a typed 0; " +5 " gives 5.
int wholeNumber(const QString& text) {
    static const QRegularExpression number(QStringLiteral("^[+-]?[0-9]{1,9}$"));
    const QString t = text.trimmed();
    return number.match(t).hasMatch() ? t.toInt() : 0;
}

} // namespace zp::mobile_ui
