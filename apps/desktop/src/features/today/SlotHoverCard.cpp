/*
 * Shows a floating card with a slot's details near its tile and closes it a short while after the
 * pointer has left. The controller takes the enter, hover and exit calls, a free function works
 * out the position, and a widget draws the lines. The place depends on the card's height, which is
 * known only after layout, so the first placement uses a default and a later measurement makes the
 * overlay host place the card again. The widget calls back too: entering it stops the hide timer,
 * leaving it starts the timer, Escape closes at once. A closed card is hidden and used again.
 */
#include "apps/desktop/src/features/today/SlotHoverCard.h"

#include "apps/desktop/src/foundation/l10n/L10nScope.h"
#include "apps/desktop/src/foundation/theme/AppTheme.h"
#include "apps/desktop/src/foundation/theme/ThemeTokens.h"
#include "apps/desktop/src/foundation/controls/OverlayHost.h"
#include "apps/desktop/src/foundation/controls/UiTimer.h"
#include "core_data/stores/SlotModel.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace zp {

// Tries right of and below the pointer, then left and above, and last the screen's edge. Without a
// pointer the tile's centre stands in, and without either the origin.
HoverCardPlacement placeHoverCard(const std::optional<QRectF>& tile, const std::optional<QPointF>& pointer,
                                  const std::optional<double>& cardHeight, const QSizeF& screen) {
    const double w = SlotHoverCard::cardWidth;
    const QPointF p = pointer ? *pointer : tile ? tile->center() : QPointF(0, 0);
    const double h = cardHeight.value_or(SlotHoverCard::defaultHeight);
    HoverCardPlacement out;
    double left = p.x() + 12;
    if (left + w > screen.width()) {
        // With a card 300 wide, a screen of 1000 and the pointer at 900, the right side would end
        // at 1212, so the card goes left and starts at 588.
        if (p.x() - 12 - w >= 0) {
            out.rightAnchor = true;
            left = p.x() - 12 - w;
        } else {
            // Neither side has room: the card rests against the right edge, or starts at 0 if the
            // screen is narrower than the card.
            left = std::max(screen.width() - w, 0.0);
        }
    }
    // Below the pointer, but also clear of the tile: with the pointer at 100 and the tile's bottom
    // at 130 the larger of 114 and 138 wins.
    double top = std::max(p.y() + 14, tile ? tile->bottom() + 8 : 0.0);
    if (top + h > screen.height()) {
        out.bottomAnchor = true;
        // The mirror case, above both pointer and tile. On a screen 600 high, with a card of 200,
        // the pointer at 500 and the tile from 480 to 520, the top of 528 does not fit; the bottom
        // becomes 472 and the top 272.
        double bottom = std::min(p.y() - 14, tile ? tile->top() - 8 : screen.height());
        // No room above either: a card that fits the screen then starts at 0.
        if (bottom - h < 0) bottom = std::min(h, screen.height());
        top = bottom - h;
    }
    out.topLeft = QPointF(left, top);
    return out;
}

// The card itself: the lines of the slot on a framed card with a hard shadow.
class SlotHoverCardWidget : public QWidget {
public:
    explicit SlotHoverCardWidget(SlotHoverCard* owner) : owner_(owner) {
        setObjectName(QStringLiteral("slot-hover-card"));
        setFocusPolicy(Qt::StrongFocus);
        setAttribute(Qt::WA_Hover);
        auto* column = new QVBoxLayout(this);
        // The shadow's 6 px lie outside the card's border.
        column->setContentsMargins(10, 8, 10 + 6, 9 + 6);
        column->setSpacing(0);
        auto line = [&](const char* key, double size, int spacing) {
            auto* l = new QLabel(this);
            l->setObjectName(QString::fromLatin1(key));
            // Titles and notes are shown as typed, never read as markup.
            l->setTextFormat(Qt::PlainText);
            l->setFont(fontOf(sansFamilies(), size));
            if (spacing) column->addSpacing(spacing);
            column->addWidget(l);
            return l;
        };
        time_ = line("slot-hover-card-time", 11, 0);
        time_->setFont(fontOf(monoFamilies(), 11));
        title_ = line("slot-hover-card-title", 14, 2);
        title_->setWordWrap(true);
        progress_ = line("slot-hover-card-progress", 12.5, 4);
        detail_ = line("slot-hover-card-detail", 12.5, 4);
        note_ = line("slot-hover-card-note", 12.5, 4);
        state_ = line("slot-hover-card-state", 12, 3);
        level_ = line("slot-hover-card-level", 12, 3);
        for (QLabel* l : {progress_, detail_, note_}) l->setWordWrap(true);
        // cardWidth is the framed face alone; the extra 6 pixels hold the shadow.
        setFixedWidth(SlotHoverCard::cardWidth + 6);
    }

    // The strings of the tile's scope: the window layer may lie outside it.
    void refresh(const SlotHoverContent& c, const AppLocalizations& l) {
        const ThemeTokens& t = ThemeTokens::of(this);
        time_->setText(QString::fromStdString(formatMinute(c.startMinute)) + QStringLiteral("–") +
                       QString::fromStdString(formatMinute(c.endMinute)));
        title_->setText(elided(title_, c.title, 2));
        const bool progress = c.progress && !c.progress->isEmpty();
        // A hidden line takes no room in the layout, so the card's height follows the content.
        progress_->setVisible(progress);
        if (progress) progress_->setText(elided(progress_, *c.progress, 3));
        detail_->setVisible(!c.details.isEmpty());
        detail_->setText(elided(detail_, l.slotHoverDetails() + c.details, 3));
        const bool note = c.showNote && !c.note.isEmpty();
        note_->setVisible(note);
        note_->setText(elided(note_, l.slotHoverProgress() + c.note, 3));
        state_->setText(elided(state_, l.slotHoverStatus() + c.stateLabel, 1));
        level_->setText(elided(level_, l.slotHoverLevel() + c.levelLabel, 1));
        auto colour = [](QLabel* label, const QColor& c) {
            QPalette p = label->palette();
            p.setColor(QPalette::WindowText, c);
            label->setPalette(p);
        };
        colour(time_, t.faint);
        colour(title_, t.ink);
        for (QLabel* m : {progress_, detail_, note_}) colour(m, t.meta);
        for (QLabel* f : {state_, level_}) colour(f, t.faint);
        // A change of height here reaches resizeEvent, which reports it to the owner and so has
        // the card placed anew.
        adjustSize();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        const ThemeTokens& t = ThemeTokens::of(this);
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // The half-pixel inset puts the one-pixel frame on whole pixels, and the 6 taken from the
        // height leave the strip for the shadow.
        const QRectF card(0.5, 0.5, SlotHoverCard::cardWidth - 1, height() - 6 - 1);
        QColor shadow = t.shadow;
        shadow.setAlphaF(0.09f);
        QPainterPath back;
        back.addRoundedRect(card.translated(6, 6), 4, 4);
        // Filled first: the face then covers all but the part that sticks out at the right and the
        // bottom.
        p.fillPath(back, shadow);
        QPainterPath face;
        face.addRoundedRect(card, 4, 4);
        p.fillPath(face, t.card);
        p.setPen(QPen(t.ink, 1));
        p.drawPath(face);
    }
    void keyPressEvent(QKeyEvent* event) override {
        if (event->key() == Qt::Key_Escape) {
            owner_->close();
            event->accept();
            return;
        }
        event->ignore();
    }
    void enterEvent(QEnterEvent*) override {
        // Moving from the tile to the card has started the hide timer; stopping it here lets the
        // pointer rest on the card.
        owner_->cancelHide();
        // Key events go to the widget with focus, so Escape works only once the card has taken it.
        setFocus(Qt::MouseFocusReason);
    }
    void leaveEvent(QEvent*) override { owner_->handleExit(); }
    // Reports the height without the shadow, the measure that placeHoverCard works with.
    void resizeEvent(QResizeEvent*) override { owner_->measureCardHeight(height() - 6); }

private:
    static QString elided(QLabel* label, const QString& text, int lines) {
        const QFontMetrics fm(label->font());
        // The face less the 10 pixel margin on either side, the width the labels get.
        const int width = SlotHoverCard::cardWidth - 20;
        if (lines == 1) return fm.elidedText(text, Qt::ElideRight, width);
        // Wrapped lines up to the limit, the last one cut with an ellipsis.
        QString rest = text, out;
        for (int i = 0; i < lines && !rest.isEmpty(); ++i) {
            if (i == lines - 1) {
                out += fm.elidedText(rest, Qt::ElideRight, width);
                break;
            }
            // Breaks by character, not by word: units are dropped until the line fits. At least
            // one is kept, so the loop moves on even if a single character is too wide.
            int n = rest.size();
            while (n > 1 && fm.horizontalAdvance(rest.left(n)) > width) --n;
            out += rest.left(n);
            rest = rest.mid(n);
            if (!rest.isEmpty()) out += QLatin1Char('\n');
        }
        return out;
    }

    SlotHoverCard* owner_;
    QLabel *time_, *title_, *progress_, *detail_, *note_, *state_, *level_;
};

SlotHoverCard::SlotHoverCard(QWidget* tile) : QObject(tile), tile_(tile), hideTimer_(makeUiTimer(this)) {
    connect(hideTimer_, &UiTimer::timeout, this, [this] { close(); });
}

SlotHoverCard::~SlotHoverCard() {
    // The card is created without a parent and holds a bare pointer to this object, so it is
    // deleted here along with its owner.
    hideTimer_->stop();
    delete card_.data();
}

void SlotHoverCard::setContent(const SlotHoverContent& content) {
    if (content == content_) return;
    content_ = content;
    // While closed the content is only stored; open fills the card from it.
    if (open_) refreshCard();
}

void SlotHoverCard::handleEnter(const QPointF& pointer) {
    cancelHide();
    // Forced, so that a position left from an earlier visit cannot hold the new one back. It is
    // set before open, whose placement reads it.
    setPointer(pointer, true);
    open();
}

void SlotHoverCard::handleHover(const QPointF& pointer) { setPointer(pointer, false); }

void SlotHoverCard::handleExit() {
    hideTimer_->stop();
    hideTimer_->start(hideDelay);
}

void SlotHoverCard::cancelHide() { hideTimer_->stop(); }

void SlotHoverCard::setPointer(const QPointF& pointer, bool force) {
    if (!force && pointer_) {
        const QPointF d = pointer - *pointer_;
        // Measured from the last accepted point, so slow drift still adds up: from (10,10) a move
        // to (11,11) is ignored, but (12,12) is 2.8 away and is taken.
        if (std::hypot(d.x(), d.y()) <= 2) return;
    }
    pointer_ = pointer;
    if (open_ && card_)
        if (auto* host = OverlayHost::find(tile_)) host->replace(card_);
}

void SlotHoverCard::refreshCard() {
    if (!card_) return;
    // The cast holds because open is the only place that creates the card, and it creates this
    // type.
    static_cast<SlotHoverCardWidget*>(card_.data())->refresh(content_, l10nOf(tile_));
    if (auto* host = OverlayHost::find(tile_)) host->replace(card_);
}

void SlotHoverCard::open() {
    if (open_) return;
    cancelHide();
    // Remembered before the card can take the focus, so that close can give it back.
    restoreFocus_ = QApplication::focusWidget();
    if (!card_) card_ = new SlotHoverCardWidget(this);
    // Set before the card is filled and opened, because measureCardHeight refuses any height while
    // this is false.
    open_ = true;
    OverlayHost& host = OverlayHost::of(tile_);
    // Reads pointer_ and height_ at the time of each placement, so after changing either it is
    // enough to ask the host to replace the card. Until a height is measured, the default counts.
    host.anchor(card_, tile_, [this](const QRect& tileInWindow, const QSize&) {
        const QWidget* window = tile_->window();
        const HoverCardPlacement at =
            placeHoverCard(QRectF(tileInWindow), pointer_, height_, QSizeF(window->size()));
        return QPoint(int(std::lround(at.topLeft.x())), int(std::lround(at.topLeft.y())));
    });
    refreshCard();
    host.open(card_);
    // Measured after the frame that lays the card out.
    QTimer::singleShot(0, this, [this] {
        // The card may have closed again before the timer fires, hence the second test.
        if (open_ && card_) measureCardHeight(card_->height() - 6);
    });
}

bool SlotHoverCard::measureCardHeight(double height) {
    if (!open_ || !card_ || height <= 0) return false;
    // Differences under half a pixel are ignored, so that placing, resizing and measuring do not
    // set each other off without end.
    if (height_ && std::abs(*height_ - height) < 0.5) return false;
    height_ = height;
    if (auto* host = OverlayHost::find(tile_)) host->replace(card_);
    return true;
}

void SlotHoverCard::close() {
    if (!open_) return;
    cancelHide();
    // Cleared before focus and visibility change, so that events these set off find the card
    // closed and a nested close returns at once.
    open_ = false;
    QPointer<QWidget> back = restoreFocus_;
    restoreFocus_ = nullptr;
    // Focus moves while the card is still visible, since hiding a focused widget makes Qt pick the
    // next one itself.
    if (back && back->isVisible()) back->setFocus(Qt::OtherFocusReason);
    else if (card_ && card_->hasFocus()) card_->clearFocus();
    if (auto* host = OverlayHost::find(tile_)) host->close(card_);
    // The widget and its measured height are kept, so the next opening starts from that height
    // instead of the default.
    if (card_) card_->hide();
}

} // namespace zp
