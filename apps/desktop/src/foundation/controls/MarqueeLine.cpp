/*
 * Shows one line of text, still and centred when it fits or motion is reduced, otherwise as two
 * copies following each other leftwards without end. Changes of text, style or size run build,
 * which picks the labels to show, hands the timing to syncController and positions them through
 * place. The animation supplies only a phase from 0 to 1, which place turns into pixels. The
 * controller is adjusted one turn of the event loop later, and only if the line is visible then.
 */
#include "apps/desktop/src/foundation/controls/MarqueeLine.h"

#include "apps/desktop/src/foundation/controls/ReducedMotion.h"

#include <QLabel>
#include <QPointer>
#include <QTimer>
#include <QVariantAnimation>

#include <cmath>

namespace zp {

namespace {

QLabel* lineLabel(const QString& key, QWidget* parent) {
    auto* label = new QLabel(parent);
    label->setObjectName(key);
    // Plain text keeps markup characters in the text from being interpreted.
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(false);
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    return label;
}

} // namespace

MarqueeLine::MarqueeLine(const QString& key, const QString& text, const QFont& font, const QColor& color,
                         QWidget* parent)
    : QWidget(parent), text_(text), font_(font), color_(color), still_(lineLabel(QStringLiteral("marquee.static"), this)),
      a_(lineLabel(QStringLiteral("marquee.animated.a"), this)),
      b_(lineLabel(QStringLiteral("marquee.animated.b"), this)), controller_(new QVariantAnimation(this)) {
    setObjectName(key);
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    // Everything is clipped to the line's box: the labels are children.
    controller_->setStartValue(0.0);
    controller_->setEndValue(1.0);
    controller_->setDuration(1000);
    controller_->setLoopCount(-1);
    connect(controller_, &QVariantAnimation::valueChanged, this, [this] { place(); });
    setStyle(font, color);
}

// The half pixel absorbs fractional text widths: in 200 pixels a text of 200.4 stays still and one
// of 200.6 scrolls.
bool MarqueeLine::scrolls(double textWidth, double available, bool reduced) {
    return textWidth - available > 0.5 && !reduced;
}

// The time grows with the distance of one cycle, text plus gap, so long and short texts move at
// the same pace.
int MarqueeLine::cycleMillis(double textWidth) { return int(std::lround((textWidth + gap) / speed * 1000.0)); }

double MarqueeLine::textWidth() const { return QFontMetricsF(font_).horizontalAdvance(text_); }

void MarqueeLine::setText(const QString& text) {
    if (text == text_) return;
    text_ = text;
    restart_ = true;
    lastScroll_.reset();
    lastDuration_.reset();
    build();
}

void MarqueeLine::setStyle(const QFont& font, const QColor& color) {
    // The same style again (a relabel, a repaint) keeps the scroll where it is.
    if (font == font_ && color == color_ && still_->font() == font) return;
    // The constructor has stored both values before its own call, so the check above also looks at
    // the label's font.
    font_ = font;
    color_ = color;
    for (QLabel* l : {still_, a_, b_}) {
        l->setFont(font);
        QPalette p = l->palette();
        p.setColor(QPalette::WindowText, color);
        l->setPalette(p);
    }
    restart_ = true;
    lastScroll_.reset();
    lastDuration_.reset();
    // The hinted height comes from the font, so the layout has to ask again.
    updateGeometry();
    build();
}

QSize MarqueeLine::sizeHint() const {
    return {int(std::ceil(textWidth())), int(std::ceil(QFontMetricsF(font_).height() * 1.2))};
}

// No minimum width, so a long text never holds its parent wide.
QSize MarqueeLine::minimumSizeHint() const { return {0, sizeHint().height()}; }

void MarqueeLine::resizeEvent(QResizeEvent*) { build(); }
void MarqueeLine::showEvent(QShowEvent*) { build(); }

void MarqueeLine::build() {
    const double w = textWidth();
    const bool scroll = scrolls(w, width(), reducedMotion());
    const std::optional<int> duration = scroll ? std::optional<int>(cycleMillis(w)) : std::nullopt;
    for (QLabel* l : {still_, a_, b_}) l->setText(text_);
    still_->setVisible(!scroll);
    a_->setVisible(scroll);
    b_->setVisible(scroll);
    syncController(scroll, duration);
    place();
}

void MarqueeLine::syncController(bool scroll, std::optional<int> duration) {
    // A resize that changes neither the mode nor the cycle time ends here and leaves a running
    // scroll undisturbed.
    if (!restart_ && lastScroll_ == scroll && lastDuration_ && *lastDuration_ == duration) return;
    lastScroll_ = scroll;
    lastDuration_ = duration;
    // Copied before the flag is cleared, because the delayed call still needs to know.
    const bool restart = restart_;
    restart_ = false;
    QTimer::singleShot(0, this, [this, duration, restart, scroll] {
        if (isVisible()) applyToController(duration, restart, scroll);
    });
}

void MarqueeLine::applyToController(std::optional<int> duration, bool restart, bool scroll) {
    if (!scroll || !duration) {
        controller_->stop();
        controller_->setCurrentTime(0);
        place();
        return;
    }
    const bool changed = controller_->duration() != *duration;
    if (changed) controller_->setDuration(*duration);
    // A new cycle time or a requested restart begins again from the left edge; otherwise the
    // scroll goes on from where it is.
    if (changed || restart) controller_->setCurrentTime(0);
    if (controller_->state() != QAbstractAnimation::Running) controller_->start();
    place();
}

bool MarqueeLine::isScrolling() const { return controller_->state() == QAbstractAnimation::Running; }
int MarqueeLine::cycleDuration() const { return controller_->duration(); }

double MarqueeLine::offset() const {
    if (controller_->state() != QAbstractAnimation::Running) return 0;
    return controller_->currentValue().toDouble();
}

void MarqueeLine::place() {
    const double w = textWidth();
    const int natural = int(std::ceil(w)) + 1;
    const int h = height();
    // A child counts as visible only when its parents are, so the still label is centred once
    // showEvent has run build again.
    if (still_->isVisible()) {
        still_->setGeometry(QRect((width() - natural) / 2, 0, natural, h));
        return;
    }
    // At phase 0 the first copy is at 0, and at phase 1 the second one is, so the jump back is not
    // seen. With w + gap = 340, half a cycle puts them at -170 and 170.
    const double shift = offset() * (w + gap);
    a_->setGeometry(QRect(int(std::round(-shift)), 0, natural, h));
    b_->setGeometry(QRect(int(std::round(-shift + w + gap)), 0, natural, h));
}

} // namespace zp
