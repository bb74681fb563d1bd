/*
 * Draws a bottom navigation bar of equally wide tabs, each with a painted icon and a label that
 * shrinks to fit. The bar makes one cell per entry of mobileTabs(), and an entry's position there
 * is the index used for the current tab and for the selection callback. A click just reports its
 * index; the highlight moves when setCurrent() is called. Cells paint no background, so the bar's
 * fill shows through and also serves as the colour of the icons' cut-outs.
 */
#include "apps/desktop/src/phone/MobileBottomBar.h"

#include "apps/desktop/src/foundation/l10n/L10nScope.h"
#include "apps/desktop/src/foundation/theme/AppTheme.h"
#include "apps/desktop/src/foundation/theme/ThemeTokens.h"
#include "apps/desktop/src/foundation/controls/ShellStyle.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>

namespace zp {

namespace {

constexpr int kIconSize = 22;
constexpr double kLabelSize = 12;
constexpr double kSmallestLabel = 7;
constexpr int kCellPadding = 4;

QFont labelFont(double pixelSize, bool selected) {
    return fontOf(sansFamilies(), pixelSize, selected ? QFont::DemiBold : QFont::Medium);
}

} // namespace

// Reordering the entries changes which tab an index means to callers. The ids also choose the
// labels and form the cells' object names.
const std::vector<MobileTabSpec>& mobileTabs() {
    static const std::vector<MobileTabSpec> tabs{
        {QStringLiteral("today"), MobileTabIcon::calendarDay}, {QStringLiteral("habits"), MobileTabIcon::checkCircle},
        {QStringLiteral("learning"), MobileTabIcon::openBook}, {QStringLiteral("todo"), MobileTabIcon::checklist},
        {QStringLiteral("sync"), MobileTabIcon::sync},         {QStringLiteral("more"), MobileTabIcon::dots},
    };
    return tabs;
}

// An id that matches none of the tests gets the label of the last tab.
QString mobileTabLabel(const AppLocalizations& l, const QString& id) {
    if (id == QLatin1String("today")) return l.mobileNavToday();
    if (id == QLatin1String("habits")) return l.mobileNavHabits();
    if (id == QLatin1String("learning")) return l.mobileNavLearning();
    if (id == QLatin1String("todo")) return l.mobileNavTodo();
    if (id == QLatin1String("sync")) return l.mobileNavSync();
    return l.mobileNavMore();
}

// Shapes are laid out on a grid 24 units wide, scaled by the box width alone, so the box should be
// square. A 22 pixel box gives u of about 0.92 and a pen of 1.65 pixels. The painter's state is
// saved and restored, so callers keep their pen and brush.
void paintMobileTabIcon(QPainter& p, const QRectF& box, MobileTabIcon icon, bool filled, const QColor& colour,
                        const QColor& background) {
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    const double u = box.width() / 24.0;
    auto at = [&](double x, double y) { return QPointF(box.left() + x * u, box.top() + y * u); };
    auto rect = [&](double x, double y, double w, double h) { return QRectF(at(x, y), QSizeF(w * u, h * u)); };
    QPen pen(colour, 1.8 * u, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    switch (icon) {
    case MobileTabIcon::calendarDay: {
        if (filled) p.setBrush(colour);
        p.drawRoundedRect(rect(3.5, 5, 17, 15.5), 2.5 * u, 2.5 * u);
        p.drawLine(at(8, 3), at(8, 6.5));
        p.drawLine(at(16, 3), at(16, 6.5));
        // On the filled body this line would have the body's own colour and not show.
        if (!filled) p.drawLine(at(3.5, 9.5), at(20.5, 9.5));
        // The day: a square in the ink, or cut out of the filled body.
        p.setPen(Qt::NoPen);
        p.setBrush(filled ? background : colour);
        p.drawRoundedRect(rect(7, 12, 4.5, 4.5), 0.8 * u, 0.8 * u);
        break;
    }
    case MobileTabIcon::checkCircle: {
        if (filled) p.setBrush(colour);
        p.drawEllipse(rect(3, 3, 18, 18));
        // The tick is drawn in the background colour to stand out from the filled disc.
        if (filled) p.setPen(QPen(background, 2.0 * u, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.setBrush(Qt::NoBrush);
        p.drawPolyline(QList<QPointF>{at(8, 12.3), at(10.8, 15), at(16.2, 9.3)});
        break;
    }
    case MobileTabIcon::openBook: {
        // Two pages mirrored about the spine; side is -1 for the left one, +1 for the right.
        auto page = [&](double side) {
            // An offset of 9.5 lands at 2.5 on the left page and 21.5 on the right.
            auto x = [side](double offset) { return 12 + side * offset; };
            QPainterPath path;
            path.moveTo(at(12, 7));
            path.cubicTo(at(x(2), 5.5), at(x(6), 5), at(x(9.5), 5.5));
            path.lineTo(at(x(9.5), 18.5));
            path.cubicTo(at(x(6), 18), at(x(2), 18.5), at(12, 20));
            path.closeSubpath();
            return path;
        };
        const QPainterPath left = page(-1);
        const QPainterPath right = page(1);
        if (filled) p.setBrush(colour);
        p.drawPath(left);
        p.drawPath(right);
        if (filled) {
            p.setPen(QPen(background, 1.2 * u, Qt::SolidLine, Qt::RoundCap));
            p.drawLine(at(12, 8), at(12, 19));
        }
        break;
    }
    case MobileTabIcon::checklist: {
        for (int row = 0; row < 3; ++row) {
            // Rows fall at 5, 11.5 and 18. Each mark starts at y - 2 and is 4.5 high, so its
            // centre, y + 0.25, is where the line runs.
            const double y = 5 + row * 6.5;
            const QRectF mark = rect(3, y - 2, 4.5, 4.5);
            if (filled) {
                p.setBrush(colour);
                p.drawRoundedRect(mark, 1 * u, 1 * u);
                p.setBrush(Qt::NoBrush);
            } else {
                p.drawRoundedRect(mark, 1 * u, 1 * u);
            }
            p.drawLine(at(10.5, y + 0.25), at(21, y + 0.25));
        }
        break;
    }
    case MobileTabIcon::sync: {
        // Open arcs have nothing to fill, so the selected form uses a thicker stroke. The painter
        // holds its own copy of the pen, hence the second setPen().
        if (filled) pen.setWidthF(2.4 * u);
        p.setPen(pen);
        const QRectF ring = rect(4.5, 4.5, 15, 15);
        // Qt counts arc angles in sixteenths of a degree, counter-clockwise from three o'clock.
        // The arcs cover 30 to 180 and 210 to 360 degrees, leaving two gaps of 30.
        p.drawArc(ring, 30 * 16, 150 * 16);
        p.drawArc(ring, 210 * 16, 150 * 16);
        p.setBrush(colour);
        p.setPen(Qt::NoPen);
        // Arrow heads at the end of each arc, turning the same way.
        p.drawPolygon(QPolygonF{at(17, 2.8), at(21.2, 8.2), at(15.2, 9)});
        p.drawPolygon(QPolygonF{at(7, 21.2), at(2.8, 15.8), at(8.8, 15)});
        break;
    }
    case MobileTabIcon::dots:
        // The dots look the same filled or not; just the colour differs.
        p.setPen(Qt::NoPen);
        p.setBrush(colour);
        for (double x : {5.0, 12.0, 19.0}) p.drawEllipse(at(x, 12), 2 * u, 2 * u);
        break;
    }
    p.restore();
}

// The Ignored width policy keeps a long label from widening its cell, so the bar's equal stretch
// gives equal widths. With TabFocus a click does not take the focus, so the ring in paintEvent()
// follows keyboard use.
MobileTabCell::MobileTabCell(const MobileTabSpec& tab, QWidget* parent) : QAbstractButton(parent), tab_(tab) {
    setObjectName(QStringLiteral("mobile-tab-") + tab.id);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    relabel();
}

void MobileTabCell::relabel() {
    // Without a scope among the ancestors there is no text to look up yet; the Show event tries
    // again.
    if (!L10nScope::find(this)) return;
    const QString label = mobileTabLabel(L10nScope::of(this), tab_.id);
    setText(label);
    setAccessibleName(label);
    update();
}

void MobileTabCell::setSelected(bool selected) {
    if (selected_ == selected) return;
    selected_ = selected;
    update();
}

bool MobileTabCell::event(QEvent* event) {
    // Made before the bar joins the scope, so labelled again once it is shown.
    if (event->type() == QEvent::LanguageChange || event->type() == QEvent::Show) relabel();
    return QAbstractButton::event(event);
}

// Finds the largest workable label size for the current width. A 60 pixel cell leaves 52; a label
// 65 wide at size 12 starts from 12 * 52 / 65 = 9.6 and drops by 0.25 until it fits. The result
// never goes below kSmallestLabel, where the text may still be too wide.
double MobileTabCell::labelPixelSize() const {
    const double wanted = kLabelSize * textScaleOf(this);
    const int room = width() - 2 * kCellPadding;
    if (room <= 0) return kSmallestLabel;
    const int natural = QFontMetrics(labelFont(wanted, selected_)).horizontalAdvance(text());
    if (natural <= room) return wanted;
    // Glyph widths do not scale exactly with the size, so step down from the proportional guess.
    double size = wanted * room / natural;
    while (size > kSmallestLabel && QFontMetrics(labelFont(size, selected_)).horizontalAdvance(text()) > room)
        size -= 0.25;
    return std::max(kSmallestLabel, size);
}

QSize MobileTabCell::sizeHint() const { return {60, 56}; }

void MobileTabCell::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const ThemeTokens& t = ThemeTokens::of(this);
    const QColor colour = selected_ ? t.accentInk : t.meta;
    const QRectF icon((width() - kIconSize) / 2.0, 8, kIconSize, kIconSize);
    paintMobileTabIcon(p, icon, tab_.icon, selected_, colour, t.sunken);
    p.setFont(labelFont(labelPixelSize(), selected_));
    p.setPen(colour);
    // In the 64 pixel bar the label box starts at 34 and is 28 high, ending 2 pixels above the
    // bottom edge.
    const QRect line(kCellPadding, 8 + kIconSize + 4, width() - 2 * kCellPadding, height() - kIconSize - 14);
    p.drawText(line, Qt::AlignHCenter | Qt::AlignTop | Qt::TextSingleLine, text());
    if (hasFocus()) {
        p.setPen(QPen(t.accentLine, 1.5));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(QRectF(rect()).adjusted(2, 2, -2, -2), 8, 8);
    }
}

MobileBottomBar::MobileBottomBar(int current, std::function<void(int)> onSelect, QWidget* parent)
    : QWidget(parent), current_(current), onSelect_(std::move(onSelect)) {
    setObjectName(QStringLiteral("mobile-bottom-bar"));
    auto* row = new QHBoxLayout(this);
    // No system inset on the desktop; the bar sits on the window's bottom edge.
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    const auto& tabs = mobileTabs();
    for (std::size_t i = 0; i < tabs.size(); ++i) {
        auto* cell = new MobileTabCell(tabs[i], this);
        // A current index outside the list leaves every cell unselected.
        cell->setSelected(static_cast<int>(i) == current_);
        connect(cell, &QAbstractButton::clicked, this, [this, i] {
            if (onSelect_) onSelect_(static_cast<int>(i));
        });
        row->addWidget(cell, 1);
        cells_.push_back(cell);
    }
    setFixedHeight(64);
}

// Does not call onSelect_, so an owner may call this from inside that callback without a loop.
void MobileBottomBar::setCurrent(int index) {
    current_ = index;
    for (std::size_t i = 0; i < cells_.size(); ++i) cells_[i]->setSelected(static_cast<int>(i) == index);
}

void MobileBottomBar::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const ThemeTokens& t = ThemeTokens::of(this);
    p.fillRect(rect(), t.sunken);
    // Painted after the fill, which would otherwise cover this top edge line.
    p.fillRect(QRect(0, 0, width(), 1), t.lineSoft);
}

} // namespace zp
