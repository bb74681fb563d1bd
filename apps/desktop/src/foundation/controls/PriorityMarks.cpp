/*
 * Draws a quadrant's importance and urgency as star and bell symbols, and lets the user pick a
 * quadrant through the same four marks. Each symbol is an SVG from the resources, drawn and then
 * recoloured by markPixmap, which both the plain icons and the picker's chips call when they
 * paint. A quadrant is split into two marks for display, and a tap on a chip is joined with the
 * other axis of the current value to form the quadrant reported to the callback. Colours and texts
 * depend on where a widget stands, so the widgets refresh on palette, language and parent changes.
 */
#include "apps/desktop/src/foundation/controls/PriorityMarks.h"

#include "apps/desktop/src/foundation/l10n/L10nScope.h"
#include "apps/desktop/src/foundation/theme/AppTheme.h"
#include "apps/desktop/src/foundation/controls/ActivateKeys.h"
#include "apps/desktop/src/foundation/controls/FlowLayout.h"
#include "core_data/QuadrantStyle.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QSvgRenderer>

#include <cctype>
#include <cmath>
#include <map>

namespace zp {

const PriorityMark PriorityMark::important{"priority-mark-important", true, Symbol::star};
const PriorityMark PriorityMark::notImportant{"priority-mark-not-important", false, Symbol::star};
const PriorityMark PriorityMark::urgent{"priority-mark-urgent", true, Symbol::bell};
const PriorityMark PriorityMark::notUrgent{"priority-mark-not-urgent", false, Symbol::bell};

// The pointers lead to the static marks above, so callers may keep them. For q2, important but not
// urgent, the pair is the filled star and the outlined bell.
std::array<const PriorityMark*, 2> marksOf(Quadrant q) {
    return {isImportant(q) ? &PriorityMark::important : &PriorityMark::notImportant,
            isUrgent(q) ? &PriorityMark::urgent : &PriorityMark::notUrgent};
}

QColor colorFromHex(const QString& text, const QColor& fallback) {
    QString hex = text.trimmed();
    if (hex.startsWith(QLatin1Char('#'))) hex.remove(0, 1);
    // Six digits carry no alpha, so an opaque one goes in front: "#336699" becomes "FF336699",
    // giving alpha 255, red 51, green 102 and blue 153. With "80336699" the alpha is 128.
    if (hex.size() == 6) hex.prepend(QStringLiteral("FF"));
    if (hex.size() != 8) return fallback;
    // Digits only: the number parser would also take a sign or a "0x" prefix.
    for (QChar c : hex)
        if (!std::isxdigit(static_cast<unsigned char>(c.toLatin1())) || c.unicode() > 0x7f) return fallback;
    bool ok = false;
    const quint32 value = hex.toUInt(&ok, 16);
    if (!ok) return fallback;
    return QColor::fromRgb(int((value >> 16) & 0xff), int((value >> 8) & 0xff), int(value & 0xff),
                           int((value >> 24) & 0xff));
}

QPixmap markPixmap(const PriorityMark& mark, double size, const QColor& color, double dpr) {
    // Parsed renderers are kept for the program's life, one for each symbol and fill, so repeated
    // paints don't read the SVG again.
    static std::map<QString, QSvgRenderer*> renderers;
    const bool star = mark.symbol == PriorityMark::Symbol::star;
    const QString path = QStringLiteral(":/controls/%1_%2.svg")
                             .arg(star ? QStringLiteral("star") : QStringLiteral("bell"),
                                  mark.filled ? QStringLiteral("filled") : QStringLiteral("outline"));
    // This is a reference into the map, so the assignment on the next line also stores the new
    // renderer for later calls.
    QSvgRenderer*& renderer = renderers[path];
    if (!renderer) renderer = new QSvgRenderer(path);
    // Device pixels are rounded up so the symbol isn't cut, and never fall below one: size 10 at
    // ratio 1.25 gives 12.5 and so 13 pixels.
    const int px = std::max(1, int(std::ceil(size * dpr)));
    QImage image(px, px, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        // The inner block ends the painter before the image is turned into a pixmap.
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        renderer->render(&p, QRectF(0, 0, px, px));
        // SourceIn keeps the coverage of what is already drawn and takes the colour from the fill,
        // so the symbol gets the wanted colour whatever the SVG's own, and its surroundings stay
        // transparent.
        p.setCompositionMode(QPainter::CompositionMode_SourceIn);
        p.fillRect(image.rect(), color);
    }
    QPixmap pixmap = QPixmap::fromImage(image);
    // With the ratio set, an 18 pixel pixmap at ratio 1.5 is drawn 12 units wide.
    pixmap.setDevicePixelRatio(dpr);
    return pixmap;
}

// Keeps only the mark's address, so the mark must outlive the icon; the static marks do.
MarkIcon::MarkIcon(const PriorityMark& mark, double size, QWidget* parent)
    : QWidget(parent), mark_(&mark), size_(size) {
    setObjectName(QString::fromLatin1(mark.key));
    // Mouse events pass through to the widget beneath, so an icon never takes a click from its
    // surroundings.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFixedSize(sizeHint());
}

void MarkIcon::setMark(const PriorityMark& mark) {
    mark_ = &mark;
    setObjectName(QString::fromLatin1(mark.key));
    update();
}

void MarkIcon::setColor(const QColor& color) {
    color_ = color;
    update();
}

QSize MarkIcon::sizeHint() const { return {int(std::ceil(size_)), int(std::ceil(size_))}; }

void MarkIcon::paintEvent(QPaintEvent*) {
    QPainter p(this);
    // The pixmap is made at paint time for the current pixel ratio, so the icon stays sharp after
    // a move to a screen with another scale.
    p.drawPixmap(QPointF(0, 0), markPixmap(*mark_, size_, color_, devicePixelRatioF()));
}

PriorityMarks::PriorityMarks(std::optional<Quadrant> quadrant, double size, QWidget* parent)
    : QWidget(parent), quadrant_(quadrant), size_(size) {
    setObjectName(QStringLiteral("priority-marks"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(1);
    // These marks only fill the places: refresh sets the real ones when there is a quadrant and
    // hides both icons when there is none.
    icons_[0] = new MarkIcon(PriorityMark::notImportant, size, this);
    icons_[1] = new MarkIcon(PriorityMark::notUrgent, size, this);
    row->addWidget(icons_[0]);
    row->addWidget(icons_[1]);
    refresh();
}

void PriorityMarks::setQuadrant(std::optional<Quadrant> quadrant) {
    quadrant_ = quadrant;
    refresh();
}

QSize PriorityMarks::sizeHint() const {
    if (!quadrant_) return {0, 0};
    // Two icons and the one pixel of spacing set in the constructor; size 10 gives 21 x 10. A
    // change to that spacing must be made here too.
    return {int(std::ceil(size_)) * 2 + 1, int(std::ceil(size_))};
}

void PriorityMarks::refresh() {
    const ThemeTokens& t = ThemeTokens::of(this);
    for (MarkIcon* icon : icons_) icon->setVisible(bool(quadrant_));
    if (quadrant_) {
        const auto marks = marksOf(*quadrant_);
        for (int i = 0; i < 2; ++i) {
            // Icons and marksOf share one order, importance at 0 and urgency at 1, so the index
            // pairs them.
            icons_[std::size_t(i)]->setMark(*marks[std::size_t(i)]);
            icons_[std::size_t(i)]->setColor(marks[std::size_t(i)]->filled ? t.accentLine : t.faint);
        }
        setAccessibleName(l10nOf(this).priorityMarksLabel(*quadrant_));
    } else {
        setAccessibleName(QString());
    }
    // Comes after quadrant_ has changed, because sizeHint depends on it: without a quadrant the
    // widget shrinks to nothing.
    setFixedSize(sizeHint());
}

void PriorityMarks::changeEvent(QEvent* event) {
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::LanguageChange ||
        event->type() == QEvent::ParentChange)
        refresh();
    QWidget::changeEvent(event);
}

namespace {

// A chip of the picker: a mark and its label, or the text "Clear".
class PickerChip : public QWidget {
public:
    // A null mark makes the chip a text-only one, which changes both its size and its painting.
    PickerChip(const QString& key, const PriorityMark* mark, QWidget* parent) : QWidget(parent), mark_(mark) {
        setObjectName(key);
        setCursor(Qt::PointingHandCursor);
    }
    std::function<void()> onTap;
    void set(const QString& label, bool selected, bool enabled, const QColor& accent) {
        label_ = label;
        selected_ = selected;
        enabled_ = enabled;
        accent_ = accent;
        setAccessibleName(label);
        setFocusPolicy(enabled ? Qt::StrongFocus : Qt::NoFocus);
        setCursor(enabled ? Qt::PointingHandCursor : Qt::ArrowCursor);
        // The width comes from the label, so label_ must be set before this.
        setFixedSize(sizeHint());
        update();
    }
    bool isSelected() const { return selected_; }
    QSize sizeHint() const override {
        const QFontMetrics fm(fontOf(sansFamilies(), 11));
        const int text = fm.horizontalAdvance(label_);
        if (!mark_) return {text + 8, fm.height() + 4};
        // The marked chip's width adds up to the text plus 29, matching paintEvent: 7 before the
        // icon, 12 for it, 3 between, the text, then 7 left over. A 40 pixel label gives 69.
        return {12 + 3 + text + 12 + 2, std::max(12, fm.height()) + 4 + 2};
    }

protected:
    void paintEvent(QPaintEvent*) override {
        const ThemeTokens& t = ThemeTokens::of(this);
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QFont font = fontOf(sansFamilies(), 11);
        p.setFont(font);
        if (!mark_) {
            p.setPen(enabled_ ? t.faint : t.line);
            p.drawText(rect(), Qt::AlignCenter, label_);
            return;
        }
        QColor fill = selected_ ? t.sunken : t.card;
        QColor border = enabled_ ? (selected_ ? accent_ : t.lineStrong) : t.line;
        QColor icon = enabled_ && selected_ ? accent_ : t.faint;
        QColor text = enabled_ ? (selected_ ? accent_ : t.ink2) : t.faint;
        QPainterPath box;
        // Half a pixel of inset puts the one pixel border on pixel centres, so its straight sides
        // come out crisp.
        box.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 4, 4);
        p.fillPath(box, fill);
        p.setPen(QPen(border, 1));
        p.drawPath(box);
        const QPixmap pm = markPixmap(*mark_, 12, icon, devicePixelRatioF());
        p.drawPixmap(QPointF(7, (height() - 12) / 2.0), pm);
        p.setPen(text);
        p.drawText(QRect(7 + 12 + 3, 0, width(), height()), Qt::AlignVCenter | Qt::AlignLeft, label_);
        if (hasFocus()) {
            p.setPen(QPen(t.ink, 2));
            p.drawPath(box);
        }
    }
    void mouseReleaseEvent(QMouseEvent* event) override {
        // A tap counts on release, and only while the pointer is still over the chip, so dragging
        // off it cancels.
        if (enabled_ && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && onTap)
            onTap();
    }
    void keyPressEvent(QKeyEvent* event) override {
        if (enabled_ && isActivateKey(event)) {
            // A held key taps once: its repeats are swallowed here and do not travel on to the
            // parent.
            if (!event->isAutoRepeat() && onTap) onTap();
            return;
        }
        QWidget::keyPressEvent(event);
    }

private:
    const PriorityMark* mark_;
    QString label_;
    bool selected_ = false, enabled_ = true;
    QColor accent_;
};

struct PickerEntry {
    const char* key;
    const PriorityMark* mark;
};

// The order must match labels and selected in PriorityMarkPicker::refresh, which go by position,
// and the keys must match the strings compared in tap.
const PickerEntry pickerEntries[] = {
    {"priority-mark-picker-important", &PriorityMark::important},
    {"priority-mark-picker-not-important", &PriorityMark::notImportant},
    {"priority-mark-picker-urgent", &PriorityMark::urgent},
    {"priority-mark-picker-not-urgent", &PriorityMark::notUrgent},
};

} // namespace

PriorityMarkPicker::PriorityMarkPicker(std::optional<Quadrant> value, Changed onChanged, bool enabled, QWidget* parent)
    : QWidget(parent), value_(value), onChanged_(std::move(onChanged)), enabled_(enabled) {
    setObjectName(QStringLiteral("priority-mark-picker"));
    auto* flow = new FlowLayout(this, 6, 6, true);
    for (const PickerEntry& e : pickerEntries) {
        auto* chip = new PickerChip(QString::fromLatin1(e.key), e.mark, this);
        const QString key = QString::fromLatin1(e.key);
        chip->onTap = [this, key] { tap(key); };
        flow->addWidget(chip);
        chips_.push_back(chip);
    }
    auto* clear = new PickerChip(QStringLiteral("priority-mark-picker-clear"), nullptr, this);
    clear->onTap = [this] { tap(QStringLiteral("priority-mark-picker-clear")); };
    flow->addWidget(clear);
    // Clear stays out of chips_, whose indexes run over the four entries of the label and
    // selection arrays.
    clear_ = clear;
    refresh();
}

// Only changes what is shown and does not call onChanged_, so a caller may set the value from
// inside its callback without a loop.
void PriorityMarkPicker::setValue(std::optional<Quadrant> value) {
    value_ = value;
    refresh();
}

void PriorityMarkPicker::setActive(bool enabled) {
    enabled_ = enabled;
    refresh();
}

QColor PriorityMarkPicker::accentColor() const {
    const ThemeTokens& t = ThemeTokens::of(this);
    if (!value_) return t.ink2;
    // The length is passed along with the data, so the text needs no terminating null. A colour
    // that can't be parsed falls back to meta.
    return colorFromHex(QString::fromUtf8(QuadrantStyle::of(*value_).colorHex.data(),
                                          qsizetype(QuadrantStyle::of(*value_).colorHex.size())),
                        t.meta);
}

// Replaces the tapped axis and keeps the other from the current value; a missing value counts as
// neither important nor urgent. From q2 a tap on urgent reports q1, and from no value it reports
// q3. value_ itself is not touched here.
void PriorityMarkPicker::tap(const QString& key) {
    if (!enabled_ || !onChanged_) return;
    const bool important = value_ && isImportant(*value_);
    const bool urgent = value_ && isUrgent(*value_);
    if (key == QLatin1String("priority-mark-picker-important")) onChanged_(quadrantOf(true, urgent));
    else if (key == QLatin1String("priority-mark-picker-not-important")) onChanged_(quadrantOf(false, urgent));
    else if (key == QLatin1String("priority-mark-picker-urgent")) onChanged_(quadrantOf(important, true));
    else if (key == QLatin1String("priority-mark-picker-not-urgent")) onChanged_(quadrantOf(important, false));
    else if (key == QLatin1String("priority-mark-picker-clear")) onChanged_(std::nullopt);
}

void PriorityMarkPicker::refresh() {
    const AppLocalizations& l10n = l10nOf(this);
    const QColor accent = accentColor();
    const QString labels[] = {l10n.priorityImportant(), l10n.priorityNotImportant(), l10n.priorityUrgent(),
                              l10n.priorityNotUrgent()};
    const bool has = bool(value_);
    // Testing has first keeps an empty value from being read, and leaves all four chips
    // unselected.
    const bool selected[] = {has && isImportant(*value_), has && !isImportant(*value_), has && isUrgent(*value_),
                             has && !isUrgent(*value_)};
    for (std::size_t i = 0; i < chips_.size(); ++i)
        static_cast<PickerChip*>(chips_[i])->set(labels[i], selected[i], enabled_, accent);
    static_cast<PickerChip*>(clear_)->set(l10n.priorityClear(), false, enabled_, accent);
    // Must follow set, which writes the visible label as the accessible name as well.
    clear_->setAccessibleName(l10n.priorityClearLabel());
    clear_->setVisible(has);
    updateGeometry();
}

void PriorityMarkPicker::changeEvent(QEvent* event) {
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::LanguageChange ||
        event->type() == QEvent::ParentChange)
        refresh();
    QWidget::changeEvent(event);
}

} // namespace zp
