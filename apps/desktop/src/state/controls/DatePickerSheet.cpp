#include "apps/desktop/src/state/controls/DatePickerSheet.h"

#include "apps/desktop/src/foundation/l10n/L10nScope.h"
#include "apps/desktop/src/state/AppProviders.h"
#include "apps/desktop/src/foundation/theme/AppTheme.h"
#include "apps/desktop/src/foundation/controls/ChipRow.h"
#include "apps/desktop/src/foundation/controls/DialogButton.h"
#include "core_data/calendar/CalendarMonth.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace zp {

namespace {

// A chevron button of the title row.
class MonthButton : public QWidget {
public:
    MonthButton(const QString& key, bool right, QWidget* parent) : QWidget(parent), right_(right) {
        setObjectName(key);
        setFixedSize(32, 32);
        setCursor(Qt::PointingHandCursor);
    }
    std::function<void()> onTap;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(ThemeTokens::of(this).ink, 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        const QPointF c = QRectF(rect()).center();
        const double dx = right_ ? 3 : -3;
        p.drawPolyline(QVector<QPointF>{c + QPointF(-dx, -6), c + QPointF(dx, 0), c + QPointF(-dx, 6)});
    }
    void mouseReleaseEvent(QMouseEvent* event) override {
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && onTap) onTap();
    }

private:
    bool right_;
};

} // namespace

DayCell::DayCell(QWidget* parent) : QWidget(parent) {
    setMinimumHeight(38);
    setCursor(Qt::PointingHandCursor);
}

void DayCell::setCell(const QString& date, bool inMonth, bool weekend, bool today, bool selected) {
    date_ = date;
    inMonth_ = inMonth;
    weekend_ = weekend;
    today_ = today;
    selected_ = selected;
    setObjectName(QStringLiteral("day-") + date);
    setAccessibleName(date);
    update();
}

void DayCell::paintEvent(QPaintEvent*) {
    const ThemeTokens& t = ThemeTokens::of(this);
    const AppTheme* theme = AppTheme::of(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const bool strong = selected_ || today_;
    const double w = strong ? 2 : 1;
    QPainterPath box;
    box.addRoundedRect(QRectF(rect()).adjusted(1 + w / 2, 1 + w / 2, -1 - w / 2, -1 - w / 2), 4, 4);
    if (selected_) p.fillPath(box, t.selectedFill);
    p.setPen(QPen(strong ? t.ink : (inMonth_ ? t.lineStrong : t.line), w));
    p.drawPath(box);
    p.setPen(!inMonth_ ? t.faint : (weekend_ ? t.accentInk : t.ink));
    p.setFont(fontOf(sansFamilies(), theme && theme->text.labelLarge.size > 0 ? theme->text.labelLarge.size : 14));
    p.drawText(rect(), Qt::AlignCenter, date_.right(2));
}

void DayCell::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) Q_EMIT tapped(date_);
}

DatePickerSheet::DatePickerSheet(ProviderContainer& container, const QString& initialDate, bool allowNoDeadline,
                                 QWidget* parent)
    : QWidget(parent), container_(container), state_(initialDate, allowNoDeadline), monthLabel_(new QLabel(this)),
      quick_(nullptr), grid_(new QWidget(this)) {
    setObjectName(QStringLiteral("date-picker-sheet"));
    const AppLocalizations& l10n = l10nOf(parent ? parent : this);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);

    auto* title = new QHBoxLayout;
    auto* prev = new MonthButton(QStringLiteral("date-picker-prev-month"), false, this);
    auto* next = new MonthButton(QStringLiteral("date-picker-next-month"), true, this);
    prev->onTap = [this] { state_.shiftMonth(-1); refresh(); };
    next->onTap = [this] { state_.shiftMonth(1); refresh(); };
    prev_ = prev;
    next_ = next;
    monthLabel_->setObjectName(QStringLiteral("date-picker-month"));
    monthLabel_->setAlignment(Qt::AlignCenter);
    title->addWidget(prev);
    title->addWidget(monthLabel_, 1);
    title->addWidget(next);
    column->addLayout(title);

    quick_ = new ChipRow(quickOptions(), {}, false,
                         [this](const QSet<QString>& chosen) {
                             if (chosen.isEmpty()) return;
                             state_.chooseQuick(*chosen.begin(), today());
                             refresh();
                         },
                         this);
    quick_->setObjectName(QStringLiteral("date-picker-quick"));
    // The content is 360 wide; longer quick choices wrap onto a second run.
    quick_->setFixedWidth(360);
    column->addWidget(quick_);

    grid_->setObjectName(QStringLiteral("date-picker-grid"));
    grid_->setFocusPolicy(Qt::StrongFocus);
    grid_->installEventFilter(this);
    auto* cells = new QGridLayout(grid_);
    cells->setContentsMargins(0, 0, 0, 0);
    cells->setSpacing(0);
    for (int c = 0; c < 7; ++c) {
        auto* head = new QLabel(grid_);
        head->setAlignment(Qt::AlignCenter);
        cells->addWidget(head, 0, c);
        cells->setColumnStretch(c, 1);
        heads_.push_back(head);
    }
    for (int i = 0; i < 42; ++i) {
        auto* cell = new DayCell(grid_);
        connect(cell, &DayCell::tapped, this, [this](const QString& date) {
            state_.selectDate(date);
            refresh();
        });
        cells->addWidget(cell, 1 + i / 7, i % 7);
        cells_.push_back(cell);
    }
    grid_->setFixedWidth(360);
    column->addWidget(grid_);

    auto* actions = new QHBoxLayout;
    cancel_ = new DialogButton(QStringLiteral("date-picker-cancel"), l10n.controlsCancel(), DialogButton::Look::text, this);
    ok_ = new DialogButton(QStringLiteral("date-picker-ok"), l10n.controlsOk(), DialogButton::Look::filled, this);
    connect(cancel_, &QAbstractButton::clicked, this, &DatePickerSheet::cancelled);
    connect(ok_, &QAbstractButton::clicked, this, [this] { Q_EMIT committed(state_.commit()); });
    actions->addStretch();
    actions->addWidget(cancel_);
    actions->addWidget(ok_);
    column->addLayout(actions);

    container_.listen(todayProvider, this, [this] { refresh(); });
    relabel();
    refresh();
    grid_->setFocus();
}

QString DatePickerSheet::today() const { return QString::fromStdString(container_.read(todayProvider)); }

std::vector<ChipOption> DatePickerSheet::quickOptions() const {
    const AppLocalizations& l10n = l10nOf(const_cast<DatePickerSheet*>(this));
    std::vector<ChipOption> options{{QStringLiteral("today"), l10n.datePickToday()},
                                    {QStringLiteral("yesterday"), l10n.datePickYesterday()},
                                    {QStringLiteral("before"), l10n.datePickBefore()},
                                    {QStringLiteral("tomorrow"), l10n.datePickTomorrow()},
                                    {QStringLiteral("week"), l10n.datePickWeek()}};
    if (state_.allowsNoDeadline()) options.push_back({QStringLiteral("none"), l10n.datePickNoDeadline()});
    return options;
}

void DatePickerSheet::relabel() {
    const AppLocalizations& l10n = l10nOf(this);
    const AppTheme* theme = AppTheme::of(this);
    prev_->setToolTip(l10n.datePickPrevMonth());
    next_->setToolTip(l10n.datePickNextMonth());
    cancel_->setText(l10n.controlsCancel());
    ok_->setText(l10n.controlsOk());
    quick_->setLabels(quickOptions());
    const QStringList heads = l10n.datePickWeekdayHeads();
    for (int c = 0; c < 7; ++c) {
        heads_[std::size_t(c)]->setText(heads[c]);
        heads_[std::size_t(c)]->setFont(fontOf(sansFamilies(), labelSizeOf(theme)));
    }
    monthLabel_->setFont(fontOf(serifFamilies(), theme ? theme->text.titleLarge.size : 20, QFont::Medium));
    monthLabel_->setText(l10n.calendarMonthLabel(state_.month()));
}

void DatePickerSheet::refresh() {
    const AppLocalizations& l10n = l10nOf(this);
    monthLabel_->setText(l10n.calendarMonthLabel(state_.month()));
    quick_->setSelected(state_.quick().isEmpty() ? QSet<QString>{} : QSet<QString>{state_.quick()});
    const auto grid = buildMonthGrid(state_.month().toStdString(), today().toStdString());
    for (std::size_t i = 0; i < cells_.size(); ++i) {
        DayCell* cell = cells_[i];
        if (i >= grid.size()) {
            cell->hide();
            continue;
        }
        const CalendarCell& c = grid[i];
        const QString date = QString::fromStdString(c.date);
        cell->setCell(date, c.inMonth, c.isWeekend, c.isMarked, date == state_.selected());
        cell->show();
    }
}

DayCell* DatePickerSheet::cell(const QString& date) const {
    for (DayCell* c : cells_)
        if (c->date() == date && c->isVisible()) return c;
    return nullptr;
}

bool DatePickerSheet::eventFilter(QObject* watched, QEvent* event) {
    if (watched != grid_ || event->type() != QEvent::KeyPress) return false;
    auto* key = static_cast<QKeyEvent*>(event);
    // Page Up / Page Down page on while held; the other keys act once per press.
    if (key->key() == Qt::Key_PageUp || key->key() == Qt::Key_PageDown) {
        state_.shiftMonth(key->key() == Qt::Key_PageUp ? -1 : 1);
        refresh();
        return true;
    }
    int days = 0;
    switch (key->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (!key->isAutoRepeat()) Q_EMIT committed(state_.commit());
        return true;
    case Qt::Key_Left: days = -1; break;
    case Qt::Key_Right: days = 1; break;
    case Qt::Key_Up: days = -7; break;
    case Qt::Key_Down: days = 7; break;
    default: return false;
    }
    if (!key->isAutoRepeat()) {
        state_.moveSelection(days);
        refresh();
    }
    return true;
}

void DatePickerSheet::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange) relabel();
    QWidget::changeEvent(event);
}

DatePickerDialog::DatePickerDialog(ProviderContainer& container, QWidget* context, const QString& initialDate,
                                   bool allowNoDeadline)
    : ScrimDialog(context), sheet_(new DatePickerSheet(container, initialDate, allowNoDeadline, card())) {
    setObjectName(QStringLiteral("date-picker-dialog"));
    cardLayout()->addWidget(sheet_);
    connect(sheet_, &DatePickerSheet::cancelled, this, &QDialog::reject);
    connect(sheet_, &DatePickerSheet::committed, this, [this](const DatePick& pick) {
        pick_ = pick;
        accept();
    });
}

} // namespace zp
