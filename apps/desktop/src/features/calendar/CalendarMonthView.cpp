/*
 * Draws one month as a grid of day buttons under a title and a tally line, with a legend below.
 * setMonth stores the input and rebuilds all of the content; calendarCells decides what each day
 * shows, and the cells turn those decisions into theme roles, labels and marks. Colours travel as
 * pointers to theme members, and the painting code here looks them up only when it draws. A click
 * on a cell leaves as dayPicked with that cell's date and changes nothing in the grid. A language
 * change rebuilds from the input stored last.
 */
#include "apps/desktop/src/features/calendar/CalendarMonthView.h"

#include "apps/desktop/src/foundation/l10n/L10nScope.h"
#include "apps/desktop/src/features/calendar/CalendarMarks.h"
#include "apps/desktop/src/foundation/controls/CalendarStyle.h"
#include "apps/desktop/src/foundation/controls/FlowLayout.h"
#include "apps/desktop/src/foundation/controls/ReviewStyle.h"

#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

namespace zp {

namespace {

// The container has no margins, so the inner widget keeps its geometry and the wrapping only adds
// a named level to the widget tree. The layout makes the inner widget a child of the container,
// and mouse events pass through to the button behind.
QWidget* wrapped(QWidget* inner, const QString& key) {
    auto* outer = new QWidget;
    outer->setObjectName(key);
    outer->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto* layout = new QVBoxLayout(outer);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(inner);
    return outer;
}

// The "Today" / "今" tag beside today's number: paper text on an ink box.
class TodayTag : public QWidget {
public:
    // fitNumberLine measures the tag at this size too, so both must use the same constant.
    static constexpr double baseSize = 10;
    TodayTag(const QString& text, QWidget* parent) : QWidget(parent), text_(text) {
        setObjectName(QStringLiteral("calendar-today-tag"));
        setAccessibleName(text);
        setScale(1);
    }
    void setScale(double scale) {
        // The font has to be set before the measuring, because the fixed size is taken from it: 3
        // pixels of padding left and right of the text, 1 above and below.
        setFont(shellFont(this, ShellFace::ui, baseSize * scale, QFont::DemiBold));
        const QFontMetrics fm(font());
        setFixedSize(fm.horizontalAdvance(text_) + 6, fm.height() + 2);
    }
    QString text() const { return text_; }

protected:
    void paintEvent(QPaintEvent*) override {
        const ThemeTokens& t = ThemeTokens::of(this);
        QPainter p(this);
        p.fillRect(rect(), t.ink);
        p.setPen(t.paper);
        p.drawText(rect(), Qt::AlignCenter, text_);
    }

private:
    QString text_;
};

TokenRole toneColour(CalendarNumberTone tone) {
    switch (tone) {
    case CalendarNumberTone::ink: return &ThemeTokens::ink;
    case CalendarNumberTone::meta: return &ThemeTokens::meta;
    case CalendarNumberTone::faint: break;
    }
    return &ThemeTokens::faint;
}

// The count of closed channels picks the wash directly, so 3 gives wash3; 0 and values outside 1
// to 4 give no wash.
std::optional<TokenRole> washColour(int wash) {
    switch (wash) {
    case 1: return &ThemeTokens::wash1;
    case 2: return &ThemeTokens::wash2;
    case 3: return &ThemeTokens::wash3;
    case 4: return &ThemeTokens::wash4;
    default: return std::nullopt;
    }
}

std::optional<TokenRole> borderColour(CalendarCellBorder border) {
    switch (border) {
    case CalendarCellBorder::today: return &ThemeTokens::ink;
    case CalendarCellBorder::unrecorded: return &ThemeTokens::lineStrong;
    case CalendarCellBorder::none: break;
    }
    return std::nullopt;
}

// Four 4 by 11 bars, ink for the closed ones, rule for the open ones.
QWidget* spineOf(const std::array<bool, 4>& closed, const QString& key, int gap, QWidget* parent) {
    // With a gap of 2 the spine is 4 * 4 + 3 * 2 = 22 pixels wide, with the legend's gap of 4 it
    // is 28. The bars are named after the key, from "-0" to "-3", in the order of the array.
    auto* spine = new QWidget(parent);
    spine->setObjectName(key);
    auto* row = new QHBoxLayout(spine);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(gap);
    for (int i = 0; i < 4; ++i)
        row->addWidget(new CalendarMark(key + QLatin1Char('-') + QString::number(i), QSize(4, 11),
                                        closed[i] ? &ThemeTokens::ink : &ThemeTokens::line, 0, spine));
    return spine;
}

QWidget* legendItem(QWidget* marker, const QString& label, double size, QWidget* parent) {
    auto* item = new QWidget(parent);
    auto* row = new QHBoxLayout(item);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    // The legend's markers are made without a parent, so the item takes ownership here.
    marker->setParent(item);
    row->addWidget(marker, 0, Qt::AlignVCenter);
    auto* text = calendarLabel(QString(), &ThemeTokens::faint, size, item);
    text->setText(label);
    row->addWidget(text, 0, Qt::AlignVCenter);
    return item;
}

} // namespace

CalendarCellBox::CalendarCellBox(std::optional<TokenRole> wash, std::optional<TokenRole> border, QWidget* parent)
    : QWidget(parent), wash_(wash), border_(border) {}

void CalendarCellBox::paintEvent(QPaintEvent*) {
    const ThemeTokens& t = ThemeTokens::of(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // A 1-pixel pen is centred on its path, so the half-pixel inset puts the line on whole pixels
    // and inside the widget. A box 40 wide is outlined from 0.5 to 39.5.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    p.setPen(border_ ? QPen(t.*(*border_), 1) : QPen(Qt::NoPen));
    p.setBrush(wash_ ? QBrush(t.*(*wash_)) : QBrush(Qt::NoBrush));
    // With neither wash nor border nothing is painted and the background shows through.
    if (wash_ || border_) p.drawRoundedRect(box, 4, 4);
}

// Builds the cell's widgets once from the state. Nothing updates them afterwards except the font
// fitting on resize; a changed day gets a new cell from CalendarMonthView::rebuild.
CalendarDayCell::CalendarDayCell(const CalendarCellState& state, const DensityMetrics& metrics, QWidget* parent)
    : QAbstractButton(parent), state_(state), numberColour_(toneColour(state.numberTone())),
      numberSize_(metrics.dayNumberSize), numberWeight_(state.isToday() ? QFont::DemiBold : QFont::Medium) {
    setObjectName(QStringLiteral("day-") + QString::fromStdString(state.cell.date));
    setCursor(Qt::PointingHandCursor);
    // The cell is reached with the Tab key, and a mouse click does not move the focus to it.
    setFocusPolicy(Qt::TabFocus);
    setAccessibleName(state.accessibleLabel(l10nOf(parent)));
    const AppLocalizations& l10n = l10nOf(parent);

    auto* box = new CalendarCellBox(washColour(state.wash()), borderColour(state.border()), nullptr);
    if (state.isToday()) box->setObjectName(QStringLiteral("calendar-today-marker"));
    // The attribute also covers the box's children, so a click on the number, a caption or a mark
    // still reaches the button.
    box->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(2, 2, 2, 2);
    column->setSpacing(0);

    // The line asks for no width of its own, so a narrow cell shrinks it instead of growing.
    auto* numberBox = new QWidget(box);
    numberBox->setMinimumWidth(1);
    numberBox->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    auto* numberLine = new QHBoxLayout(numberBox);
    numberLine->setContentsMargins(0, 0, 0, 0);
    numberLine->setSpacing(3);
    // This stretch and its twin after the tag centre number and tag as one group.
    numberLine->addStretch(1);
    auto* number = calendarLabel(QStringLiteral("calendar-day-number"), numberColour_, numberSize_, numberBox,
                                 numberWeight_);
    number->setText(dayNumberText(state.cell.date));
    // fitNumberLine casts this pointer back to CalendarText, and tag_ to TodayTag, without a
    // check, so no other types may be stored in them.
    number_ = number;
    numberLine->addWidget(number);
    if (state.isToday()) {
        tag_ = new TodayTag(l10n.calendarTodayTag(), numberBox);
        numberLine->addWidget(tag_, 0, Qt::AlignVCenter);
    }
    numberLine->addStretch(1);
    column->addWidget(numberBox);

    auto subLine = [&](const QStringList& labels, const QString& key) {
        // An empty list adds no line at all, so a day with only contacts shows them directly under
        // the number.
        if (labels.isEmpty()) return;
        auto* line = calendarLabel(key, &ThemeTokens::ink2, metrics.cellLineSize, box);
        line->setText(labels.join(QStringLiteral("、")));
        line->setAlignment(Qt::AlignCenter);
        line->setElided(true);
        line->setFixedHeight(int(metrics.cellLineHeight));
        column->addWidget(line);
    };
    if (state.cell.inMonth) {
        subLine(state.festivals, QStringLiteral("calendar-festival-row"));
        subLine(state.contacts, QStringLiteral("calendar-contact-row"));
    }
    // Takes up the height that missing caption lines leave, which keeps the marks at the bottom of
    // the cell.
    column->addStretch(1);
    if (state.marksVisible) {
        column->addSpacing(3);
        // A day with all four channels closed gets a blank widget in place of the gap line. It has
        // the same 18 by 2 size, so the spine sits at the same height in both cases.
        QWidget* gap = state.sealed() ? new QWidget(box)
                                      : new CalendarMark(QStringLiteral("calendar-gap-line"), QSize(18, 2),
                                                         &ThemeTokens::accentLine, 1, box);
        gap->setFixedSize(18, 2);
        column->addWidget(gap, 0, Qt::AlignHCenter);
        column->addSpacing(2);
        column->addWidget(spineOf(state.channels.bits(), QStringLiteral("calendar-spine"), 2, box), 0,
                          Qt::AlignHCenter);
    }

    // The order of wrapping fixes the nesting: for a today that falls on a weekend of the shown
    // month, "calendar-cell-today" holds "calendar-cell-weekend", which holds the box. The last
    // addWidget gives the outermost one its parent.
    QWidget* outer = box;
    if (state.cell.inMonth && state.cell.isWeekend) outer = wrapped(outer, QStringLiteral("calendar-cell-weekend"));
    if (state.isToday()) outer = wrapped(outer, QStringLiteral("calendar-cell-today"));
    // fitNumberLine reads its margins from this layout, so the layout must exist before the first
    // resize event.
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(int(metrics.cellPadX), int(metrics.cellPadY), int(metrics.cellPadX),
                               int(metrics.cellPadY));
    layout->addWidget(outer);
}

// The width comes from the grid's columns and is not known in the constructor, so the fonts are
// fitted again after each resize.
void CalendarDayCell::resizeEvent(QResizeEvent* event) {
    QAbstractButton::resizeEvent(event);
    fitNumberLine();
}

// Measures number and tag at full size, not at their current fonts, so a cell that becomes wide
// again gets its full-size text back.
void CalendarDayCell::fitNumberLine() {
    auto* number = static_cast<CalendarText*>(number_);
    const QMargins margins = layout()->contentsMargins();
    // The 4 stands for the box's own margins, 2 pixels on each side. A cell 60 wide with a
    // horizontal padding of 2 leaves 60 - 2 - 2 - 4 = 52.
    const int room = width() - margins.left() - margins.right() - 4;
    const QFont base = shellFont(this, ShellFace::ui, numberSize_, numberWeight_);
    // The 3 repeats the spacing of the number line and the 6 the tag's padding, so they must
    // change together with those. A number 18 wide beside a tag text of 40 needs 18 + 1 + 3 + 40 +
    // 6 = 68. The tag's text is read from its accessible name, which its constructor sets to the
    // same string.
    const int natural = QFontMetrics(base).horizontalAdvance(number->text()) + 1 +
                        (tag_ ? 3 + QFontMetrics(shellFont(this, ShellFace::ui, TodayTag::baseSize, QFont::DemiBold))
                                            .horizontalAdvance(state_.isToday() ? tag_->accessibleName() : QString()) + 6
                              : 0);
    // A room of 52 for 68 gives a scale of about 0.76, so a number of size 20 is drawn at about
    // 15.3. Below one half the scale stops at 0.5, and a cell without any room keeps the full
    // size.
    const double scale = room > 0 && natural > room ? std::max(0.5, double(room) / natural) : 1.0;
    number->setFont(shellFont(this, ShellFace::ui, numberSize_ * scale, numberWeight_));
    if (tag_) static_cast<TodayTag*>(tag_)->setScale(scale);
}

CalendarMonthView::CalendarMonthView(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("calendar-month-view"));
    column_ = new QVBoxLayout(this);
    column_->setContentsMargins(0, 0, 0, 0);
}

// Each call rebuilds, even when the input equals the stored one.
void CalendarMonthView::setMonth(CalendarMonthInput input) {
    input_ = std::move(input);
    rebuild();
}

// replaceContent has to come first, because the widgets below are created as children of content_.
// Language and metrics are read again on every run.
void CalendarMonthView::rebuild() {
    QVBoxLayout* column = replaceContent(content_, column_, this);
    const AppLocalizations& l10n = l10nOf(this);
    const DensityMetrics& m = calendarMetricsOf(this);

    const QString key = QString::fromStdString(input_.month);
    auto* title = calendarLabel(QStringLiteral("calendar-month-title"), &ThemeTokens::ink,
                                textSizeOf(this, &AppTextTheme::titleLarge, m.titleSize), content_, QFont::DemiBold);
    title->setText(l10n.calendarMonthLabel(key));
    column->addWidget(title);
    column->addSpacing(12);
    // The tally counts from the raw summaries, not from the grid cells, so the neighbouring
    // months' days in the grid do not enter it.
    const auto tally = CalendarMonthTally::of(input_.days, input_.month);
    auto* summary = calendarLabel(QStringLiteral("calendar-month-summary"), &ThemeTokens::meta, m.labelSize, content_);
    summary->setText(l10n.calendarMonthTally(tally.elapsed, tally.closed, tally.gaps, tally.unrecorded));
    summary->setElided(true);
    column->addWidget(summary);
    column->addSpacing(12);

    auto* grid = new QGridLayout;
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(0);
    // Header d goes to column d - 1 of row 0, and the equal stretch gives the seven columns the
    // same share of the width.
    for (int d = 1; d <= 7; ++d) {
        auto* head = calendarLabel(QString(), &ThemeTokens::meta, m.labelSize, content_);
        head->setText(l10n.calendarWeekdayHeader(d));
        head->setAlignment(Qt::AlignCenter);
        grid->addWidget(head, 0, d - 1);
        grid->setColumnStretch(d - 1, 1);
    }
    // A malformed month key yields no cells, which leaves the weekday header alone in the grid.
    const auto cells = calendarCells(input_.month, input_.days, input_.today, input_.festivals, input_.contacts);
    for (std::size_t i = 0; i < cells.size(); ++i) {
        auto* cell = new CalendarDayCell(cells[i], m, content_);
        cell->setFixedHeight(int(m.calendarRowHeight));
        const QString date = QString::fromStdString(cells[i].cell.date);
        // The date is captured by value, since the list of cells is gone by the time of a click.
        connect(cell, &QAbstractButton::clicked, this, [this, date] { Q_EMIT dayPicked(date); });
        // Row 0 belongs to the weekday names: cell 9 lands in row 2, column 2, and the last one,
        // 41, in row 6, column 6.
        grid->addWidget(cell, 1 + int(i) / 7, int(i) % 7);
    }
    column->addLayout(grid);
    column->addSpacing(12);

    auto* legend = new CalendarLegend(content_);
    auto* flow = new FlowLayout(legend, 8, 8);
    flow->setContentsMargins(0, 8, 0, 0);
    // A sample with two closed and two open channels, drawn by the same function as the spines in
    // the cells.
    auto* demo = spineOf({true, true, false, false}, QStringLiteral("calendar-legend-spine"), 4, nullptr);
    flow->addWidget(legendItem(demo, l10n.calendarLegendSpine(), m.labelSize, legend));
    // Same size and colour role as the gap line in a day cell, so the legend has to follow when
    // that changes. The outlined square after it shares its role with the border of unrecorded
    // days.
    flow->addWidget(legendItem(new CalendarMark(QStringLiteral("calendar-legend-gap-line"), QSize(18, 2),
                                                &ThemeTokens::accentLine, 1, nullptr),
                               l10n.calendarLegendRecordedOpen(), m.labelSize, legend));
    flow->addWidget(legendItem(new CalendarMark(QStringLiteral("calendar-legend-empty"), QSize(10, 10),
                                                &ThemeTokens::lineStrong, 4, nullptr, CalendarMark::Style::outlined),
                               l10n.calendarLegendNotRecorded(), m.labelSize, legend));
    column->addWidget(legend);
}

void CalendarMonthView::changeEvent(QEvent* event) {
    // Before the first setMonth there is no content to translate; setMonth then builds it in the
    // language of that moment.
    if (event->type() == QEvent::LanguageChange && content_) rebuild();
    QWidget::changeEvent(event);
}

} // namespace zp
