/*
 * A row of chips for picking one or several values, worked by mouse or keyboard. A chip only
 * reports a tap; ChipRow works out the set that would follow and hands it to the callback, leaving
 * its own selection as it was. The choice shows once the owner passes the set back through
 * setSelected, which updates the chips and starts their fades. The key test that chips use for
 * pressing is defined here as well.
 */
#include "apps/desktop/src/foundation/controls/ChipRow.h"

#include "apps/desktop/src/foundation/theme/AppTheme.h"
#include "apps/desktop/src/foundation/controls/ActivateKeys.h"
#include "apps/desktop/src/foundation/controls/Fade.h"
#include "apps/desktop/src/foundation/controls/FlowLayout.h"
#include "apps/desktop/src/foundation/controls/FocusRing.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

namespace zp {

ChipButton::ChipButton(const ChipOption& option, QWidget* parent)
    : QWidget(parent), option_(option), hoverFade_(new Fade(this, std::chrono::milliseconds(200))),
      selectFade_(new Fade(this, std::chrono::milliseconds(200))) {
    setObjectName(QStringLiteral("chip-") + option.value);
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    setAccessibleName(option.label);
    new FocusRing(this, this, QStringLiteral("focus-ring-border"), false);
}

void ChipButton::setSelected(bool selected) {
    if (selected == selected_) return;
    selected_ = selected;
    selectFade_->setOn(selected);
    updateGeometry();
    update();
}

void ChipButton::setLabel(const QString& label) {
    option_.label = label;
    setAccessibleName(label);
    updateGeometry();
    update();
}

QFont ChipButton::labelFont() const {
    const AppTheme* theme = AppTheme::of(this);
    const double size = theme && theme->text.labelLarge.size > 0 ? theme->text.labelLarge.size : 12.5;
    // The selected weight is used for the size too, so a tap never shifts the row.
    return fontOf(sansFamilies(), size, selected_ ? QFont::Medium : QFont::Normal);
}

QSize ChipButton::sizeHint() const {
    const QFontMetrics fm(fontOf(sansFamilies(), labelFont().pointSizeF() * 96.0 / 72.0, QFont::Medium));
    return {fm.horizontalAdvance(option_.label) + 18 + 2, std::max(26, fm.height() + 8)};
}

void ChipButton::paintEvent(QPaintEvent*) {
    const ThemeTokens& t = ThemeTokens::of(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath box;
    // Inset by half a pixel so that the 1 px pen, centred on the path, fills whole pixels instead
    // of blurring over two.
    box.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 4, 4);
    p.fillPath(box, selectFade_->mix(t.paper, t.selectedFill));
    p.setPen(QPen(selectFade_->mix(t.lineStrong, t.ink), 1));
    p.drawPath(box);
    p.setFont(labelFont());
    // Hover is mixed first and selection over it, so on a fully selected chip hovering no longer
    // alters the text colour.
    p.setPen(selectFade_->mix(hoverFade_->mix(t.meta, t.ink), t.ink));
    p.drawText(rect(), Qt::AlignCenter | Qt::TextSingleLine, option_.label);
}

void ChipButton::mousePressEvent(QMouseEvent* event) {
    // Accepting the press makes this widget receive the release; the base class would ignore it
    // and pass it to the parent.
    if (event->button() == Qt::LeftButton) event->accept();
    else QWidget::mousePressEvent(event);
}

void ChipButton::mouseReleaseEvent(QMouseEvent* event) {
    // Releasing outside the chip cancels the tap, so a press can be taken back by dragging away.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
        Q_EMIT tapped();
        return;
    }
    QWidget::mouseReleaseEvent(event);
}

void ChipButton::keyPressEvent(QKeyEvent* event) {
    if (isActivateKey(event)) {
        // Repeats of a held key are swallowed without a tap; otherwise holding Space would flip
        // the chip on and off.
        if (!event->isAutoRepeat()) Q_EMIT tapped();
        return;
    }
    QWidget::keyPressEvent(event);
}

void ChipButton::enterEvent(QEnterEvent*) {
    hovered_ = true;
    hoverFade_->setOn(true);
}

void ChipButton::leaveEvent(QEvent*) {
    hovered_ = false;
    hoverFade_->setOn(false);
}

void ChipButton::changeEvent(QEvent* event) {
    // sizeHint depends on the font, so the layout has to ask again when font or palette changes.
    if (event->type() == QEvent::FontChange || event->type() == QEvent::PaletteChange) updateGeometry();
    QWidget::changeEvent(event);
}


ChipRow::ChipRow(std::vector<ChipOption> options, QSet<QString> selected, bool multiple, Changed onChanged,
                 QWidget* parent)
    : QWidget(parent), options_(std::move(options)), selected_(std::move(selected)), multiple_(multiple),
      onChanged_(std::move(onChanged)) {
    auto* flow = new FlowLayout(this, 6, 4);
    // Goes through the members, since the parameters were already moved from.
    for (const ChipOption& option : options_) {
        auto* chip = new ChipButton(option, this);
        chip->setSelected(selected_.contains(option.value));
        connect(chip, &ChipButton::tapped, this, [this, chip] { toggle(chip->option()); });
        flow->addWidget(chip);
        chips_.push_back(chip);
    }
}

// With multiple, tapping b in {a, b} gives {a} and tapping it again gives {a, b}. Without it,
// tapping b in {a} gives {b}, and tapping the chosen chip gives the same set again, so a tap can't
// leave a single choice empty.
QSet<QString> ChipRow::toggled(const QSet<QString>& selected, const QString& value, bool multiple) {
    QSet<QString> next = selected;
    if (multiple) {
        if (next.contains(value)) next.remove(value);
        else next.insert(value);
    } else {
        next.clear();
        next.insert(value);
    }
    return next;
}

void ChipRow::toggle(const ChipOption& option) {
    // selected_ is left alone, so an owner that refuses the change simply doesn't call
    // setSelected.
    if (onChanged_) onChanged_(toggled(selected_, option.value, multiple_));
}

void ChipRow::setSelected(const QSet<QString>& selected) {
    // Doesn't call onChanged_, so an owner may call this from inside that callback without a loop.
    selected_ = selected;
    for (ChipButton* chip : chips_) chip->setSelected(selected_.contains(chip->option().value));
}

void ChipRow::setLabels(const std::vector<ChipOption>& options) {
    // Matched by value, not position: values without a chip are skipped, and chips not named keep
    // their label.
    for (const ChipOption& option : options)
        if (ChipButton* c = chip(option.value)) c->setLabel(option.label);
    updateGeometry();
}

ChipButton* ChipRow::chip(const QString& value) const {
    for (ChipButton* c : chips_)
        if (c->option().value == value) return c;
    return nullptr;
}

} // namespace zp

namespace zp {

bool isActivateKey(const QKeyEvent* event) {
    // Qt sets the keypad modifier on keypad Enter itself, so it is masked out before the test;
    // Shift+Space is still refused.
    const auto mods = event->modifiers() & ~Qt::KeypadModifier;
    if (mods != Qt::NoModifier) return false;
    return event->key() == Qt::Key_Space || event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
}

} // namespace zp
