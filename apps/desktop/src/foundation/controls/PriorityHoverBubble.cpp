/*
 * Shows a quadrant as a small badge and explains it in a bubble that opens beside it on hover or
 * click. The badge holds the state: quadrant, title, open flag and hide timer. The bubble shell
 * draws that state and reports pointer moves, Escape and chip clicks back to the badge. Changes
 * run one way, from setQuadrant or setTitle through refreshBubble into the shell's refresh; a chip
 * click only calls the owner's callback. The shell is made at the first opening, then hidden and
 * reused until the badge is destroyed.
 */
#include "apps/desktop/src/foundation/controls/PriorityHoverBubble.h"

#include "apps/desktop/src/foundation/controls/FramedBox.h"
#include "apps/desktop/src/foundation/l10n/L10nScope.h"
#include "apps/desktop/src/foundation/theme/AppTheme.h"
#include "apps/desktop/src/foundation/controls/ActivateKeys.h"
#include "apps/desktop/src/foundation/controls/FocusRing.h"
#include "apps/desktop/src/foundation/controls/OverlayHost.h"
#include "apps/desktop/src/foundation/controls/PriorityMarks.h"
#include "apps/desktop/src/foundation/controls/UiTimer.h"
#include "core_data/QuadrantStyle.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QTimer>
#include <QVBoxLayout>

namespace zp {

namespace {

// Both the offset of the shadow and the extra room the shell keeps at its right and bottom edges
// for it.
constexpr int kShadow = 6;

QString qs(std::string_view s) { return QString::fromUtf8(s.data(), qsizetype(s.size())); }

// Sets the colour in the label's own palette, so it does not follow a theme change by itself;
// refresh applies the colours again.
void colour(QLabel* label, const QColor& color) {
    QPalette p = label->palette();
    p.setColor(QPalette::WindowText, color);
    label->setPalette(p);
}

QLabel* textLabel(const QString& key, const QFont& font, QWidget* parent) {
    auto* label = new QLabel(parent);
    label->setObjectName(key);
    label->setFont(font);
    // Without this QLabel guesses the format, and an item title containing markup would be
    // rendered instead of shown as typed.
    label->setTextFormat(Qt::PlainText);
    return label;
}

// A small boxed text: the "Q1" tag and the "Esc" key cap.
class BoxedText : public QLabel {
public:
    BoxedText(const QString& key, const QFont& font, bool keycap, QWidget* parent)
        : QLabel(parent), keycap_(keycap) {
        setObjectName(key);
        setFont(font);
        // The margins count in the label's size hint and so make room for the frame; the painting
        // itself centres the text in the full rectangle.
        setContentsMargins(5, 1, 5, 1);
        setAlignment(Qt::AlignCenter);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        const ThemeTokens& t = ThemeTokens::of(this);
        QPainter p(this);
        drawFramedBox(p, rect(), keycap_ ? t.line : t.ink, keycap_ ? QBrush(t.keycap) : QBrush(Qt::NoBrush), 2);
        p.setPen(keycap_ ? t.meta : t.ink);
        p.setFont(font());
        p.drawText(rect(), Qt::AlignCenter, text());
    }

private:
    bool keycap_;
};

// One chip of an axis row.
class DimensionChip : public QWidget {
public:
    // A read-only chip looks the same but takes no focus, shows no hand cursor and ignores clicks
    // and keys.
    DimensionChip(const QString& key, const PriorityMark& mark, bool interactive, QWidget* parent)
        : QWidget(parent), icon_(new MarkIcon(mark, 11, this)), interactive_(interactive) {
        setObjectName(key);
        setMinimumHeight(26);
        if (interactive) {
            setFocusPolicy(Qt::StrongFocus);
            setCursor(Qt::PointingHandCursor);
            new FocusRing(this, this, QStringLiteral("focus-ring-border-priority-bubble"), false);
        } else {
            setFocusPolicy(Qt::NoFocus);
        }
    }
    std::function<void()> onTap;
    // The order matters: the size is computed from the new label, and the icon is centred in the
    // height that results. An icon 11 high in a chip 26 high sits at y 7.
    void set(const QString& label, bool selected) {
        label_ = label;
        selected_ = selected;
        if (interactive_) setAccessibleName(label);
        icon_->setColor(selected ? ThemeTokens::of(this).paper : ThemeTokens::of(this).meta);
        setFixedSize(sizeHint());
        icon_->move(7, (height() - icon_->height()) / 2);
        update();
    }
    bool isSelected() const { return selected_; }
    QSize sizeHint() const override {
        const QFontMetrics fm(fontOf(sansFamilies(), 12.5));
        // Left padding 7, icon 11, gap 3, the text, right padding 7 and 1 more: a label 40 wide
        // gives a chip 69 wide. The 12.5 font must match the one in paintEvent, or the text would
        // not fit its chip.
        return {7 + 11 + 3 + fm.horizontalAdvance(label_) + 7 + 1, std::max(26, fm.height() + 6)};
    }

protected:
    void paintEvent(QPaintEvent*) override {
        const ThemeTokens& t = ThemeTokens::of(this);
        QPainter p(this);
        drawFramedBox(p, rect(), selected_ ? t.ink : t.lineStrong, selected_ ? t.ink : t.card, 4);
        p.setFont(fontOf(sansFamilies(), 12.5));
        p.setPen(selected_ ? t.paper : t.ink2);
        p.drawText(QRect(7 + 11 + 3, 0, width(), height()), Qt::AlignVCenter | Qt::AlignLeft, label_);
    }
    // An interactive chip keeps the press, which makes Qt send it the release too, even one
    // outside the chip. A read-only chip passes the press on to its parent.
    void mousePressEvent(QMouseEvent* event) override {
        if (!interactive_) event->ignore();
    }
    void mouseReleaseEvent(QMouseEvent* event) override {
        // Releasing outside the chip cancels the click.
        if (interactive_ && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && onTap)
            onTap();
        else event->ignore();
    }
    void keyPressEvent(QKeyEvent* event) override {
        if (interactive_ && isActivateKey(event)) {
            // A held key picks once; its repeats are swallowed here rather than passed on to the
            // shell.
            if (!event->isAutoRepeat() && onTap) onTap();
            return;
        }
        QWidget::keyPressEvent(event);
    }

private:
    MarkIcon* icon_;
    QString label_;
    bool selected_ = false;
    bool interactive_;
};

} // namespace

// The bubble: the card and its pointer toward the badge, with a hard shadow.
class PriorityBubbleShell : public QWidget {
public:
    // Made without a parent; openBubble hands it to the window's overlay host. The raw badge
    // pointer stays valid because the badge deletes the shell in its own destructor.
    PriorityBubbleShell(PriorityHoverBubble* badge, const QString& prefix, bool interactive)
        : QWidget(nullptr), badge_(badge), card_(new QWidget(this)) {
        setObjectName(QStringLiteral("priority-bubble"));
        // The shell itself must be able to take the focus, as openBubble gives it the focus so
        // that Escape arrives here.
        setFocusPolicy(Qt::StrongFocus);
        card_->setObjectName(QStringLiteral("priority-hover-bubble"));
        card_->setAttribute(Qt::WA_TransparentForMouseEvents, false);
        card_->setFixedWidth(PriorityHoverBubble::cardWidth);

        auto* column = new QVBoxLayout(card_);
        column->setContentsMargins(12, 11, 12, 10);
        column->setSpacing(0);

        auto* header = new QHBoxLayout;
        header->setSpacing(6);
        tag_ = new BoxedText(QStringLiteral("priority-bubble-tag"), monoFont(10.5), false, card_);
        title_ = textLabel(QStringLiteral("priority-bubble-title"), fontOf(sansFamilies(), 14, QFont::Medium), card_);
        title_->setMinimumWidth(40);
        header->addWidget(tag_);
        header->addWidget(title_, 1);
        header->addWidget(new BoxedText(QStringLiteral("priority-bubble-keycap"), monoFont(10), true, card_));
        column->addLayout(header);
        column->addSpacing(9);

        // Builds the line for one axis and returns its label and two chips for refresh to fill.
        // The object names come from the prefix: with "priority" the urgency chips are
        // "priority-urgent-on" and "priority-urgent-off".
        const auto row = [&](PriorityAxis axis) {
            const bool urgency = axis == PriorityAxis::urgency;
            const QString base = prefix + (urgency ? QStringLiteral("-urgent") : QStringLiteral("-important"));
            auto* line = new QHBoxLayout;
            line->setSpacing(0);
            // 34 wide, or as wide as a longer label needs.
            auto* label = textLabel(base + QStringLiteral("-label"), monoFont(11), card_);
            label->setMinimumWidth(34);
            line->addWidget(label);
            auto* on = new DimensionChip(base + QStringLiteral("-on"),
                                         urgency ? PriorityMark::urgent : PriorityMark::important, interactive, card_);
            auto* off = new DimensionChip(base + QStringLiteral("-off"),
                                          urgency ? PriorityMark::notUrgent : PriorityMark::notImportant, interactive,
                                          card_);
            // Each chip sends a fixed value rather than toggling, so a click on the chip already
            // selected asks for the same value again.
            on->onTap = [this, axis] { badge_->pick(axis, true); };
            off->onTap = [this, axis] { badge_->pick(axis, false); };
            line->addWidget(on);
            line->addSpacing(6);
            line->addWidget(off);
            line->addStretch();
            column->addLayout(line);
            return std::tuple{label, on, off};
        };
        std::tie(urgentLabel_, urgentOn_, urgentOff_) = row(PriorityAxis::urgency);
        column->addSpacing(5);
        std::tie(importantLabel_, importantOn_, importantOff_) = row(PriorityAxis::importance);
        column->addSpacing(9);

        auto* conclusion = new QHBoxLayout;
        conclusion->setSpacing(6);
        current_ = textLabel(QStringLiteral("priority-bubble-current"), monoFont(10.5), card_);
        styleTitle_ = textLabel(QStringLiteral("priority-bubble-style-title"), fontOf(sansFamilies(), 14, QFont::Medium),
                                card_);
        action_ = textLabel(QStringLiteral("priority-bubble-action"), fontOf(sansFamilies(), 12.5), card_);
        conclusion->addWidget(current_, 0, Qt::AlignBaseline);
        conclusion->addWidget(styleTitle_, 0, Qt::AlignBaseline);
        conclusion->addWidget(action_, 0, Qt::AlignBaseline);
        conclusion->addStretch();
        column->addLayout(conclusion);
        column->addSpacing(2);
        hint_ = textLabel(QStringLiteral("priority-bubble-hint"), fontOf(sansFamilies(), 13), card_);
        hint_->setWordWrap(true);
        column->addWidget(hint_);
        column->addSpacing(9);

        auto* footer = new QHBoxLayout;
        footer->setSpacing(4);
        footer->addWidget(new BoxedText(QStringLiteral("priority-bubble-footer-keycap"), monoFont(10), true, card_), 0,
                          Qt::AlignVCenter);
        close_ = textLabel(QStringLiteral("priority-bubble-close"), fontOf(sansFamilies(), 12), card_);
        footer->addWidget(close_, 0, Qt::AlignVCenter);
        // A hint longer than the card's room wraps instead of being cut.
        footerHint_ = textLabel(QStringLiteral("priority-bubble-footer-hint"), fontOf(sansFamilies(), 12), card_);
        footerHint_->setWordWrap(true);
        footerHint_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        footer->addWidget(footerHint_, 1);
        column->addLayout(footer);
        for (auto* key : findChildren<BoxedText*>()) key->setText(key->objectName().endsWith("tag") ? "Q1" : "Esc");
    }

    // Fills in everything that depends on the quadrant, language or theme, then sizes the shell.
    // It must run before the shell is shown, since the chips have no labels until then.
    void refresh(Quadrant q, const QString& title, bool readOnly, bool pointLeft) {
        const AppLocalizations& l10n = l10nOf(badge_);
        const ThemeTokens& t = ThemeTokens::of(badge_);
        pointLeft_ = pointLeft;
        // The enum counts from 0, the tag from 1: value 0 reads Q1.
        tag_->setText(QStringLiteral("Q%1").arg(int(q) + 1));
        // The title is cut with an ellipsis at 230 pixels, so a long one cannot push the key cap
        // out of the fixed-width card.
        title_->setText(title_->fontMetrics().elidedText(title, Qt::ElideRight, 230));
        title_->setToolTip(QString());
        urgentLabel_->setText(l10n.priorityUrgent());
        importantLabel_->setText(l10n.priorityImportant());
        // The two chips of an axis get opposite flags, so exactly one of them is selected.
        static_cast<DimensionChip*>(urgentOn_)->set(l10n.priorityUrgent(), isUrgent(q));
        static_cast<DimensionChip*>(urgentOff_)->set(l10n.priorityNotUrgent(), !isUrgent(q));
        static_cast<DimensionChip*>(importantOn_)->set(l10n.priorityImportant(), isImportant(q));
        static_cast<DimensionChip*>(importantOff_)->set(l10n.priorityNotImportant(), !isImportant(q));
        const QuadrantStyle& style = QuadrantStyle::of(q);
        current_->setText(l10n.priorityCurrent());
        styleTitle_->setText(qs(style.title));
        action_->setText(qs(style.action));
        hint_->setText(qs(style.hint));
        close_->setText(l10n.priorityClose());
        footerHint_->setText(readOnly ? l10n.priorityFooterReadOnly() : l10n.priorityFooterEditable());
        colour(title_, t.ink);
        colour(styleTitle_, t.ink);
        for (QLabel* l : {urgentLabel_, importantLabel_, action_, hint_}) colour(l, t.meta);
        for (QLabel* l : {current_, close_, footerHint_}) colour(l, t.faint);
        // The card's width is fixed but its hints wrap, so the height is known only once the texts
        // are set. The shell's size below depends on it.
        card_->adjustSize();
        const int w = PriorityHoverBubble::cardWidth + PriorityHoverBubble::pointerWidth;
        // The width is 344 for the card, 7 for the pointer and 6 for the shadow, 357 in all.
        setFixedSize(w + kShadow, card_->height() + kShadow);
        // The pointer needs a strip 7 wide on the side of the badge. Pointing left, the card moves
        // right to free it; pointing right, the card stays at 0 and the strip follows it.
        card_->move(pointLeft ? PriorityHoverBubble::pointerWidth : 0, 0);
        update();
    }
    QSize sizeHint() const override { return size(); }
    QWidget* card() const { return card_; }

protected:
    void paintEvent(QPaintEvent*) override {
        const ThemeTokens& t = ThemeTokens::of(badge_);
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // The half-pixel inset puts the one-pixel outline on pixel centres, so it is crisp and
        // stays within the card's rectangle.
        const QRectF card = QRectF(card_->geometry()).adjusted(0.5, 0.5, -0.5, -0.5);
        QColor shadow = t.shadow;
        shadow.setAlphaF(0.09);
        QPainterPath shade;
        // Drawn before the card, which covers all but the strip at the right and bottom.
        shade.addRoundedRect(card.translated(kShadow, kShadow), 4, 4);
        p.fillPath(shade, shadow);
        QPainterPath box;
        box.addRoundedRect(card, 4, 4);
        p.fillPath(box, t.card);
        p.setPen(QPen(t.ink, 1));
        p.drawPath(box);
        // The pointer: ink triangle with a card-coloured one inside, so its slanted edges show
        // a one-pixel line and its upright edge meets the card's border.
        const double w = PriorityHoverBubble::pointerWidth, h = 12, top = 8;
        // QRect::right() is the last column inside, so 1 is added: a card at 0 and 344 wide has
        // right() 343, and the pointer starts at 344.
        const double x = pointLeft_ ? 0 : card_->geometry().right() + 1;
        p.setPen(Qt::NoPen);
        QPolygonF outer, inner;
        if (pointLeft_) {
            outer << QPointF(x, top + h / 2) << QPointF(x + w, top) << QPointF(x + w, top + h);
            // Pointing left, the tip is at (0, 14) and the ink base at x 7 from y 8 to 20. The
            // inner base reaches x 8 and so paints over the card's left border between y 9 and 19,
            // which joins pointer and card.
            inner << QPointF(x + 1, top + h / 2) << QPointF(x + w + 1, top + 1) << QPointF(x + w + 1, top + h - 1);
        } else {
            outer << QPointF(x + w, top + h / 2) << QPointF(x, top) << QPointF(x, top + h);
            inner << QPointF(x + w - 1, top + h / 2) << QPointF(x - 1, top + 1) << QPointF(x - 1, top + h - 1);
        }
        p.setBrush(t.ink);
        p.drawPolygon(outer);
        p.setBrush(t.card);
        p.drawPolygon(inner);
    }
    // Keys that a focused chip does not use also arrive here, as Qt passes them up to the parent.
    void keyPressEvent(QKeyEvent* event) override {
        if (event->key() == Qt::Key_Escape) {
            badge_->close();
            event->accept();
            return;
        }
        // Other keys belong to the page that holds the badge, not to the window layer.
        QKeyEvent forwarded(event->type(), event->key(), event->modifiers(), event->text(), event->isAutoRepeat(),
                            ushort(event->count()));
        QCoreApplication::sendEvent(badge_, &forwarded);
        // Accepted even if the page made no use of the key, so that Qt does not also pass it up
        // through the shell's own parents.
        event->accept();
    }
    // Crossing the gap from the badge starts the hide timer; reaching the bubble in time stops it.
    void enterEvent(QEnterEvent*) override { badge_->cancelHide(); }
    void leaveEvent(QEvent*) override { badge_->handleExit(); }

private:
    PriorityHoverBubble* badge_;
    QWidget* card_;
    QLabel *tag_, *title_, *urgentLabel_, *importantLabel_, *current_, *styleTitle_, *action_, *hint_, *close_,
        *footerHint_;
    // Kept as plain QWidget pointers, but refresh casts them back to DimensionChip, so nothing
    // else may be stored here.
    QWidget *urgentOn_, *urgentOff_, *importantOn_, *importantOff_;
    bool pointLeft_ = true;
};

// quadrantOf takes importance first, then urgency. Switching urgency on for an important, not
// urgent item asks for quadrantOf(true, true); the importance is read from the current quadrant.
Quadrant regraded(Quadrant current, PriorityAxis axis, bool on) {
    if (axis == PriorityAxis::urgency) return quadrantOf(isImportant(current), on);
    return quadrantOf(on, isUrgent(current));
}

PriorityHoverBubble::PriorityHoverBubble(std::optional<Quadrant> quadrant, const QString& title, Changed onChanged,
                                         double size, const QString& keyPrefix, QWidget* parent)
    : QWidget(parent), quadrant_(quadrant), title_(title), onChanged_(std::move(onChanged)),
      keyPrefix_(keyPrefix.isEmpty() ? QStringLiteral("priority") : keyPrefix),
      marks_(new PriorityMarks(quadrant, size, this)), hideTimer_(makeUiTimer(this)) {
    setObjectName(keyPrefix_ + QStringLiteral("-badge"));
    setCursor(Qt::PointingHandCursor);
    // The marks cover the badge, so they let the mouse through for clicks to reach the badge's own
    // handlers.
    marks_->setAttribute(Qt::WA_TransparentForMouseEvents);
    connect(hideTimer_, &UiTimer::timeout, this, [this] { close(); });
    setQuadrant(quadrant);
}

// The shell lives in the window's layer, not under the badge, and would otherwise stay behind with
// a dangling badge pointer. If the layer has already deleted it, the QPointer is null and the
// delete does nothing.
PriorityHoverBubble::~PriorityHoverBubble() {
    hideTimer_->stop();
    delete bubble_.data();
}

QSize PriorityHoverBubble::sizeHint() const { return marks_->sizeHint(); }

// Also serves as the full refresh: the constructor and changeEvent call it with the value already
// held. An open bubble is rewritten in place; with no quadrant left there is nothing to explain,
// so it closes.
void PriorityHoverBubble::setQuadrant(std::optional<Quadrant> quadrant) {
    quadrant_ = quadrant;
    marks_->setQuadrant(quadrant);
    setFixedSize(marks_->sizeHint());
    if (quadrant) {
        const QuadrantStyle& style = QuadrantStyle::of(*quadrant);
        setAccessibleName(l10nOf(this).priorityBadgeLabel(qs(style.title), isUrgent(*quadrant), isImportant(*quadrant)));
    }
    if (!quadrant) close();
    else if (open_) refreshBubble();
}

void PriorityHoverBubble::setTitle(const QString& title) {
    title_ = title;
    if (open_) refreshBubble();
}

// The test counts the pointer, the card and 12 pixels to spare. In a window 1000 wide, a badge
// ending at 637 just fits (637 + 7 + 344 + 12 = 1000), and one ending at 638 flips.
bool PriorityHoverBubble::shouldFlipLeft(int badgeRight, int windowWidth) {
    return badgeRight + pointerWidth + cardWidth + 12 > windowWidth;
}

// Whether the chips can be clicked is settled here once. That holds for the shell's whole life,
// because the callback is set only in the constructor.
void PriorityHoverBubble::ensureBubble() {
    if (bubble_) return;
    bubble_ = new PriorityBubbleShell(this, keyPrefix_, !isReadOnly());
}

void PriorityHoverBubble::refreshBubble() {
    if (!bubble_ || !quadrant_) return;
    // A bubble to the right of the badge points left, hence the inverted flag.
    static_cast<PriorityBubbleShell*>(bubble_.data())->refresh(*quadrant_, title_, isReadOnly(), !flip_);
    // The new texts can change the bubble's height, so the host is told after the refresh.
    if (auto* host = OverlayHost::find(this)) host->replace(bubble_);
}

// Does nothing when already open or without a quadrant. The side is chosen once per opening, and
// the focus widget is noted before the bubble takes the focus.
void PriorityHoverBubble::openBubble() {
    if (open_ || !quadrant_) return;
    cancelHide();
    flip_ = width() > 0 && height() > 0 && shouldFlipLeft(mapTo(window(), QPoint(width(), 0)).x(), window()->width());
    restoreFocus_ = QApplication::focusWidget();
    ensureBubble();
    open_ = true;
    OverlayHost& host = OverlayHost::of(this);
    // The placing function gets copies of the values, so it does not reach into the badge when the
    // host calls it.
    const bool flip = flip_;
    const int bubbleWidth = cardWidth + pointerWidth;
    // Into the window layer first, so the content reads the window's theme.
    host.anchor(bubble_, this, [flip, bubbleWidth](const QRect& badge, const QSize&) {
        // Leaves 8 pixels between badge and bubble. A badge with left 100 and width 20 puts the
        // bubble at x 128; flipped, a badge at left 400 puts it at 400 - 8 - 351 = 41. Starting 10
        // above the badge's top brings the pointer's tip, 14 down in the shell, to 4 below that
        // top.
        return flip ? QPoint(badge.left() - 8 - bubbleWidth, badge.top() - 10) : QPoint(badge.right() + 1 + 8, badge.top() - 10);
    });
    refreshBubble();
    host.open(bubble_);
    // The focus moves after the frame that shows the bubble, so Escape reaches it.
    QTimer::singleShot(0, this, [this] {
        // The bubble may have been closed again before this runs, so the state is checked anew. If
        // the badge is destroyed first, Qt drops the call.
        if (open_ && bubble_) bubble_->setFocus(Qt::OtherFocusReason);
    });
}

// May be called at any time; when not open it returns at once. The flag is cleared before the
// focus moves, so a handler that calls close again during that move finds nothing to do.
void PriorityHoverBubble::close() {
    if (!open_) return;
    cancelHide();
    open_ = false;
    // A QPointer, as the widget that had the focus may have been deleted while the bubble was
    // open.
    QPointer<QWidget> back = restoreFocus_;
    restoreFocus_ = nullptr;
    // The focus goes back before the bubble hides: hiding the focus widget would pass the focus
    // on as if by Tab, and a line edit would select all its text. OtherFocusReason keeps its
    // cursor and selects nothing.
    if (back && back->isVisible()) back->setFocus(Qt::OtherFocusReason);
    else if (bubble_ && (bubble_->hasFocus() || bubble_->isAncestorOf(QApplication::focusWidget())))
        bubble_->clearFocus();
    if (auto* host = OverlayHost::find(this)) host->close(bubble_);
    if (bubble_) bubble_->hide();
}

void PriorityHoverBubble::handleEnter() {
    cancelHide();
    openBubble();
}

// Leaving again restarts the full 200 ms rather than continuing an earlier count.
void PriorityHoverBubble::handleExit() {
    hideTimer_->stop();
    hideTimer_->start(hideDelay);
}

void PriorityHoverBubble::cancelHide() { hideTimer_->stop(); }

// Reports the new quadrant but changes nothing here: marks and chips move when the owner answers
// with setQuadrant. An owner that refuses the change leaves the badge as it was.
void PriorityHoverBubble::pick(PriorityAxis axis, bool on) {
    if (!quadrant_ || !onChanged_) return;
    onChanged_(regraded(*quadrant_, axis, on));
}

void PriorityHoverBubble::enterEvent(QEnterEvent*) { handleEnter(); }
void PriorityHoverBubble::leaveEvent(QEvent*) { handleExit(); }

// Accepting the press keeps it from the widget behind the badge and makes Qt send the release
// here.
void PriorityHoverBubble::mousePressEvent(QMouseEvent* event) { event->accept(); }

// Since hovering has usually opened the bubble already, a click then closes it. A release outside
// the badge does nothing.
void PriorityHoverBubble::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || !rect().contains(event->position().toPoint())) return;
    if (open_) close();
    else openBubble();
}

// The accessible name and the bubble's texts and colours are set as values, so a new language or
// palette has to apply them again.
void PriorityHoverBubble::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange || event->type() == QEvent::PaletteChange) {
        setQuadrant(quadrant_);
    }
    QWidget::changeEvent(event);
}

} // namespace zp
