/*
 * Shows today's plan entries on an hour grid and turns touches on it into edits. The section reads
 * the entries provider, converts its rows to grid entries and builds a whole new grid at each
 * rebuild; the grid itself knows nothing of storage and reports free slots, taps and long presses
 * through callbacks. Those callbacks open sheets, and completing or moving an entry writes to the
 * repositories first and asks for a refresh afterwards. One reading of the clock per rebuild
 * serves the label, the now line and the choice between planning and backfilling, so the three
 * agree until the next rebuild.
 */
#include "apps/desktop/src/phone/MobileTimeline.h"

#include "apps/desktop/src/foundation/GuardedAction.h"
#include "apps/desktop/src/foundation/l10n/L10nScope.h"
#include "apps/desktop/src/phone/MobileEntryDetailSheet.h"
#include "apps/desktop/src/phone/MobileTimelineSheets.h"
#include "apps/desktop/src/phone/MobileUi.h"
#include "apps/desktop/src/phone/state/MobileProviders.h"
#include "apps/desktop/src/state/DataProviders.h"
#include "apps/desktop/src/foundation/theme/AppTheme.h"
#include "apps/desktop/src/foundation/theme/MobileTokens.h"
#include "apps/desktop/src/foundation/theme/ThemeTokens.h"
#include "apps/desktop/src/foundation/dialogs/Dialogs.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QTime>
#include <QVBoxLayout>

#include <algorithm>

namespace zp {

namespace {

// The grid always shows 06:00..24:00 on the phone, whatever the user's hours.
const DayWindow kWindow = DayWindow::fromHours(6, 24);

QString minuteText(int minute) { return QString::fromStdString(formatMinute(minute)); }

struct TileColors {
    QColor fill, text;
};

// Done wins over the kind: a finished habit gets the container colours, not the habit tint. A kind
// that is neither habit nor backfill falls through to the plan colours.
TileColors colorsOf(const GridEntry& e, const ThemeTokens& t) {
    if (e.done) {
        const MobileTokens& m = MobileTokens::of(t);
        return {m.primaryContainer, m.onPrimaryContainer};
    }
    if (e.kind == SlotKind::habit) return {t.slotHabitTint, t.slotHabitInk};
    if (e.kind == SlotKind::backfill) return {t.slotBackfillTint, t.slotBackfillInk};
    return {t.slotPlanTint, t.slotPlanInk};
}

// Free quarters: transparent, only there to be tapped.
class SlotTarget : public QAbstractButton {
public:
    // Without this each quarter of the day could become a stop when focus moves by keyboard.
    explicit SlotTarget(QWidget* parent) : QAbstractButton(parent) { setFocusPolicy(Qt::NoFocus); }

protected:
    // QAbstractButton leaves painting pure virtual, so a body is required; the empty one lets the
    // grid lines of the parent show through.
    void paintEvent(QPaintEvent*) override {}
};

} // namespace

MobileSlotIntent mobileSlotIntentOf(const std::string& date, int nowMinute, int startMinute, const std::string& today) {
    return isBackfill(date, nowMinute, startMinute, today) ? MobileSlotIntent::backfill : MobileSlotIntent::planned;
}

// A planned slot at 10:00 (600) ends at 615, and one at 1435 is cut to 1440. Backfill is also no
// longer than the minutes that precede it in the day: a start of 10 gives length 10 and ends at
// 20, a start of 0 gives the minimum of 1.
int mobileDefaultEndMinute(MobileSlotIntent intent, int startMinute) {
    const int length = intent == MobileSlotIntent::planned ? 15 : std::max(1, std::min(15, startMinute));
    return std::min(startMinute + length, 1440);
}

// Only the three inner lines, relative to the grid's left edge: a width of 320 gives 80, 160 and
// 240. The caller adds the axis width.
std::array<double, 3> mobileQuarterLineXPositions(double width) { return {width / 4, width / 2, 3 * width / 4}; }

// The alpha is set, not multiplied, so a colour that is already translucent still ends at exactly
// these values.
QPen mobileGridLinePaint(const QColor& color, bool hourLine) {
    QColor c = color;
    c.setAlphaF(hourLine ? 0.55 : 0.46);
    QPen pen(c);
    pen.setWidthF(1);
    return pen;
}

MobileSlotTile::MobileSlotTile(const SlotSegment& segment, QWidget* parent)
    : QAbstractButton(parent), segment_(segment) {
    // The row is part of the name because one entry may be split over several hour rows, with a
    // tile for each piece. The text gives the times of the whole entry, not those of the piece.
    setObjectName(QStringLiteral("mobile-timeline-entry-") + QString::fromStdString(segment.entry.id) +
                  QStringLiteral("-r") + QString::number(segment.row));
    setText(minuteText(segment.entry.startMinute) + QStringLiteral("–") + minuteText(segment.entry.endMinute) +
            QLatin1Char(' ') + QString::fromStdString(segment.entry.title));
    setToolTip(text());
    longPress_ = new mobile_ui::LongPress(this, [this] { Q_EMIT longPressed(); });
    // The click is passed on only if the long-press helper lets it count as a tap, so that one
    // touch does not both open the entry and ask for its actions.
    connect(this, &QAbstractButton::clicked, this, [this] {
        if (longPress_->takeTap()) Q_EMIT tapped();
    });
}

void MobileSlotTile::paintEvent(QPaintEvent*) {
    const ThemeTokens& t = ThemeTokens::of(this);
    const TileColors c = colorsOf(segment_.entry, t);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QColor border = c.text;
    border.setAlphaF(0.25);
    QPen pen(border);
    pen.setWidthF(0.7);
    mobile_ui::paintKeptBox(p, QPoint(0, 0), size(), 4, pen, c.fill);
    p.setPen(c.text);
    const QFont font = mobile_ui::font(this, sansFamilies(), 11);
    p.setFont(font);
    const QRect inner = rect().adjusted(4, 0, -4, 0);
    // Cut once per text, width and face, not at each paint.
    if (elidedWidth_ != inner.width() || elidedFont_ != font || elidedFrom_ != text()) {
        // The three values that decide the cut are stored beside its result; a new text, font or
        // width makes the next paint cut again.
        elidedFrom_ = text();
        elidedFont_ = font;
        elidedWidth_ = inner.width();
        elided_ = p.fontMetrics().elidedText(elidedFrom_, Qt::ElideRight, inner.width());
    }
    p.drawText(inner, Qt::AlignVCenter | Qt::AlignLeft, elided_);
}

// The layout is computed once, from the entries given here. There is no way to swap entries later;
// the owner builds a new widget instead. Width is free, while the height comes from the layout
// alone.
MobileDayTimeline::MobileDayTimeline(std::vector<GridEntry> entries, int nowMinute, MinuteCallback onFreeSlot,
                                     EntryCallback onTile, EntryCallback onLongPress, QWidget* parent)
    : QWidget(parent), window_(kWindow), layout_(layoutSlots(kWindow, entries)), nowMinute_(nowMinute) {
    setObjectName(QStringLiteral("mobile-timeline"));
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    setMinimumHeight(static_cast<int>(layout_.totalHeight()));
    for (int row = 0; row < layout_.rows(); ++row) {
        for (int q = 0; q < 4; ++q) {
            // Row 2, quarter 3 gives 360 + 120 + 45 = 525, which is 08:45. Targets are stored row
            // by row, four to a row, and place() recovers row and quarter from the index, so this
            // order must stay.
            const int minute = window_.startMinute() + 60 * row + 15 * q;
            auto* target = new SlotTarget(this);
            target->setObjectName(QStringLiteral("mobile-timeline-slot-") + QString::number(minute));
            connect(target, &QAbstractButton::clicked, this, [onFreeSlot, minute] { onFreeSlot(minute); });
            targets_.push_back(target);
        }
    }
    for (const auto& segment : layout_.segments) {
        // Tiles are added in the order of the layout's segments, because place() pairs the two
        // lists by index. Each connection keeps its own copy of the entry.
        auto* tile = new MobileSlotTile(segment, this);
        const GridEntry entry = segment.entry;
        connect(tile, &MobileSlotTile::tapped, this, [onTile, entry] { onTile(entry); });
        connect(tile, &MobileSlotTile::longPressed, this, [onLongPress, entry] { onLongPress(entry); });
        tiles_.push_back(tile);
    }
    // Before 06:00 there is no place on the grid for the line, so the pointer stays null and
    // place() skips it. Minute 360 is the first that gets one.
    if (nowMinute_ >= window_.startMinute() && nowMinute_ <= 1440) {
        nowLine_ = mobile_ui::drawnMark({1, 1}, [](QPainter& p, const ThemeTokens& t) {
            p.fillRect(p.window(), MobileTokens::of(t).nowLine);
        }, this);
        // The mark is requested at 1 by 1; opening its size limits lets place() stretch it across
        // the grid.
        nowLine_->setMinimumSize(0, 0);
        nowLine_->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
        nowLine_->setObjectName(QStringLiteral("mobile-timeline-now"));
        // Touches on the line go to the tile or free slot below it.
        nowLine_->setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    place();
}

QSize MobileDayTimeline::sizeHint() const { return QSize(360, static_cast<int>(layout_.totalHeight())); }

// Rows can differ in height, so the position is a share of the minute's own row: 525 lies 45
// minutes into row 2, three quarters of the way down it. The clamp keeps the result within the row
// even if the minute lies beyond its ends.
double MobileDayTimeline::yOfMinute(int minute) const {
    const int row = layout_.rowOfMinute(minute);
    const double offset = std::clamp(minute - (window_.startMinute() + 60.0 * row), 0.0, 60.0);
    return layout_.rowTops[row] + offset / 60.0 * layout_.rowHeights[row];
}

void MobileDayTimeline::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    place();
}

// Positions every child from the current width and can be run again at any time. Vertical
// positions come from the layout and do not depend on the width.
void MobileDayTimeline::place() {
    const double w = std::max(0.0, width() - axisWidth);
    for (std::size_t i = 0; i < targets_.size(); ++i) {
        const int row = static_cast<int>(i) / 4, q = static_cast<int>(i) % 4;
        // Rounding outwards leaves no dead gap between neighbours. With w = 310 a quarter is 77.5
        // wide: the first ends at 121.5 and becomes 122, the second starts at 121.5 and becomes
        // 121, so they share one pixel.
        targets_[i]->setGeometry(QRectF(axisWidth + q * w / 4, layout_.rowTops[row], w / 4, layout_.rowHeights[row])
                                     .toAlignedRect());
    }
    for (std::size_t i = 0; i < tiles_.size(); ++i) {
        const QRectF r = layout_.tileRect(layout_.segments[i], w).translated(axisWidth, 0);
        tiles_[i]->setGeometry(r.toRect());
        // Tiles must lie above the quarter targets, or a tap on an entry would open the create
        // sheet. The now line is raised after them and so crosses the tiles.
        tiles_[i]->raise();
    }
    if (nowLine_) {
        nowLine_->setGeometry(QRectF(axisWidth, yOfMinute(nowMinute_), w, 1.5).toAlignedRect());
        nowLine_->raise();
    }
}

void MobileDayTimeline::paintEvent(QPaintEvent*) {
    const ThemeTokens& t = ThemeTokens::of(this);
    QPainter p(this);
    const double w = std::max(0.0, width() - axisWidth);
    p.setFont(mobile_ui::font(this, monoFamilies(), 10));
    for (int row = 0; row < layout_.rows(); ++row) {
        // rowTops holds one value more than there are rows, so the last row also finds its lower
        // edge here.
        const double top = layout_.rowTops[row], next = layout_.rowTops[row + 1];
        p.setPen(t.meta);
        p.drawText(QRectF(0, top + 2, axisWidth - 6, 14), Qt::AlignRight | Qt::AlignTop,
                   minuteText(window_.startMinute() + 60 * row));
        p.setPen(mobileGridLinePaint(t.line, true));
        p.drawLine(QPointF(axisWidth, top), QPointF(axisWidth + w, top));
        p.setPen(mobileGridLinePaint(t.line, false));
        for (double x : mobileQuarterLineXPositions(w)) p.drawLine(QPointF(axisWidth + x, top), QPointF(axisWidth + x, next));
    }
    p.setPen(mobileGridLinePaint(t.line, true));
    // One pixel up from the end, since a line at the full height would fall outside the widget.
    const double bottom = layout_.totalHeight() - 1;
    p.drawLine(QPointF(axisWidth, bottom), QPointF(axisWidth + w, bottom));
}

MobileTimelineSection::MobileTimelineSection(ProviderContainer& container, QWidget* parent)
    : QWidget(parent), container_(container) {
    setObjectName(QStringLiteral("mobile-timeline-section"));
    const ThemeTokens& t = ThemeTokens::of(parent);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    auto* header = new QHBoxLayout;
    auto* title = mobile_ui::label({}, 15, t.ink, this);
    // Title and hint follow the language by themselves, which is why changeEvent() need not
    // rebuild for them.
    mobile_ui::followLanguage(title, [](const AppLocalizations& al) { return al.mobileTimelineTitle(); });
    title->setFont(mobile_ui::font(title, sansFamilies(), 15, QFont::DemiBold));
    header->addWidget(title, 1);
    nowLabel_ = mobile_ui::label({}, 11, t.meta, this, QStringLiteral("mobile-timeline-now-text"));
    nowLabel_->setFont(mobile_ui::font(nowLabel_, monoFamilies(), 11));
    nowLabel_->setWordWrap(false);
    header->addWidget(nowLabel_);
    column->addLayout(header);
    auto* hint = mobile_ui::label({}, 12, t.meta, this, QStringLiteral("mobile-timeline-hint"));
    mobile_ui::followLanguage(hint, [](const AppLocalizations& al) { return al.mobileTimelineHint(); });
    column->addWidget(hint);
    bodyLayout_ = new QVBoxLayout;
    bodyLayout_->setContentsMargins(0, 0, 0, 0);
    column->addLayout(bodyLayout_);
    container_.listen(mobileTodayEntriesProvider, this, [this] { rebuild(); });
    // Gives the section its first body without waiting for a change of the entries.
    rebuild();
}

void MobileTimelineSection::rebuild() {
    const AppLocalizations& l = L10nScope::of(this);
    const ThemeTokens& t = ThemeTokens::of(this);
    nowMinute_ = mobile_ui::nowMinute();
    // At 05:30 the label reads 06:00, the start of the grid, while nowMinute_ keeps the real 330
    // for the decisions that depend on it.
    nowLabel_->setText(minuteText(std::max(nowMinute_, kWindow.startMinute())));
    // A rebuild may be set off by a signal from inside the old body, so deletion waits for the
    // event loop. Hiding it at once keeps it from showing beside its successor.
    if (body_) {
        body_->hide();
        body_->deleteLater();
    }
    const auto entries = container_.read(mobileTodayEntriesProvider);
    const auto& known = entries.valueOrPrevious();
    // An error replaces the grid even when older entries are known. The loading text appears only
    // while no value has ever arrived, so a reload keeps the grid on screen.
    if (entries.hasError()) {
        body_ = mobile_ui::label(l.mobileLoadFailed(entries.errorText()), 12, t.accentInk, this,
                                 QStringLiteral("mobile-timeline-error"));
    } else if (entries.isLoading() && !known) {
        body_ = mobile_ui::label(l.mobileLoading(), 12, t.meta, this, QStringLiteral("mobile-timeline-loading"));
    } else {
        const std::string today = container_.read(todayProvider);
        const auto rows = known.value_or(std::vector<PlanItemData>());
        auto grid = gridEntriesOf(rows, today, nowMinute_, today, kWindow);
        body_ = new MobileDayTimeline(
            std::move(grid), nowMinute_, [this](int minute) { openCreateSheet(minute); },
            [this](const GridEntry& e) { openDetail(e); }, [this](const GridEntry& e) { openActions(e); }, this);
    }
    bodyLayout_->addWidget(body_);
}

void MobileTimelineSection::changeEvent(QEvent* event) {
    // The grid has no words; only a load error or "Loading…" needs the new language.
    if (event->type() == QEvent::LanguageChange && !qobject_cast<MobileDayTimeline*>(body_.data())) rebuild();
    QWidget::changeEvent(event);
}

// Grid entries carry only what is drawn, so the full row is looked up by id at the time of the
// touch. Nothing is returned when the list is not known or the row has since gone, and the callers
// then do nothing.
std::optional<PlanItemData> MobileTimelineSection::rowOf(const std::string& id) const {
    const auto entries = container_.read(mobileTodayEntriesProvider);
    if (!entries.valueOrPrevious()) return std::nullopt;
    for (const auto& row : *entries.valueOrPrevious())
        if (row.id == id) return row;
    return std::nullopt;
}

void MobileTimelineSection::openDetail(const GridEntry& entry) {
    const auto row = rowOf(entry.id);
    if (!row) return;
    openMobileSheet(container_, this, new MobileEntryDetailSheet(container_, *row, this));
}

void MobileTimelineSection::openActions(const GridEntry& entry) {
    const auto row = rowOf(entry.id);
    if (!row) return;
    auto* sheet = new MobileEntryActionSheet(QString::fromStdString(row->title), this);
    QPointer<MobileTimelineSection> self(this);
    // The actions work on this copy of the row, taken when the sheet opens, even if the list
    // reloads while the sheet is up.
    const PlanItemData item = *row;
    connect(sheet, &MobileEntryActionSheet::chosen, this, [self, item](MobileEntryAction action) {
        if (!self) return;
        switch (action) {
        case MobileEntryAction::detail:
            openMobileSheet(self->container_, self, new MobileEntryDetailSheet(self->container_, item, self));
            break;
        case MobileEntryAction::complete: self->completeEntry(item); break;
        case MobileEntryAction::move: self->moveEntry(item); break;
        }
    });
    openMobileSheet(container_, this, sheet);
}

void MobileTimelineSection::openCreateSheet(int startMinute) {
    const std::string today = container_.read(todayProvider);
    // Uses the now minute of the last rebuild, not a fresh reading, so the intent fits the line on
    // screen. With that line at 10:20, the 10:15 slot is backfill and the 10:30 slot is planned.
    const auto intent = mobileSlotIntentOf(today, nowMinute_, startMinute, today);
    openMobileSheet(container_, this,
                    new MobileTimelineCreateSheet(container_, today, today, nowMinute_, startMinute, intent, this));
}

void MobileTimelineSection::completeEntry(const PlanItemData& item) {
    GuardedAction action(QStringLiteral("mobile-timeline-complete"), [](const AppLocalizations& l, const QString& e) {
        return l.mobileTimelineCompleteFailed(e);
    });
    // A failed write ends here, with neither a refresh nor a success message.
    if (!action.run(this, [&] { container_.read(repositoriesProvider)->planItem.setStatus(item.id, PlanStatus::done); }))
        return;
    const AppLocalizations& l = L10nScope::of(this);
    const QString text = l.mobileEntryMarked(l.mobileStatusLabel(QStringLiteral("done")));
    // The refresh may lead to this section being destroyed, so it is checked before it is used
    // again.
    QPointer<MobileTimelineSection> self(this);
    mobileRefreshTimeline(container_);
    if (self) mobile_ui::snack(this, objectName(), text);
}

void MobileTimelineSection::moveEntry(const PlanItemData& item) {
    // An entry without both times has no length to keep, so there is nothing to move.
    if (!item.plannedStart || !item.plannedEnd) return;
    const AppLocalizations& l = L10nScope::of(this);
    QPointer<MobileTimelineSection> self(this);
    const int oldStart = static_cast<int>(*item.plannedStart);
    const int oldEnd = static_cast<int>(*item.plannedEnd);
    // QTime has no 24:00, so a start of 1440 is offered as 23:59.
    const auto picked = container_.read(dialogsProvider)
                            ->timeOfDay(this, QTime(std::clamp(oldStart, 0, 1439) / 60, std::clamp(oldStart, 0, 1439) % 60),
                                        l.mobileTimelineActionMove());
    // Covers a cancelled dialog as well as a section that went away while the dialog was open.
    if (!picked || !self) return;
    const int start = alignMinuteDown(picked->hour() * 60 + picked->minute(), kWindow);
    // Keeps the old length, but at least a quarter and not past midnight. A 90-minute entry moved
    // to 23:00 (1380) would end at 1470 and is cut to 1440; a 5-minute entry grows to 15.
    const int end = std::min(start + std::max(oldEnd - oldStart, 15), 1440);
    GuardedAction action(QStringLiteral("mobile-timeline-move"), [](const AppLocalizations& al, const QString& e) {
        return al.mobileTimelineMoveFailed(e);
    });
    if (!action.run(this, [&] { TimelineStore(*container_.read(repositoriesProvider)).reschedule(item.id, start, end); }))
        return;
    // Names the aligned start that was stored, which may be earlier than the time picked.
    const QString text = l.mobileTimelineMoved(minuteText(start));
    mobileRefreshTimeline(container_);
    if (self) mobile_ui::snack(this, objectName(), text);
}

} // namespace zp
