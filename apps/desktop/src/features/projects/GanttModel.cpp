/*
 * Turns projects and their tasks into chart geometry and runs the dragging of a task's start or
 * end edge. Stored date texts pass through parseDay, visibleRange finds the span of days, and
 * layoutGantt places rows, bars, blocks and handles over it. A drag holds only the days it began
 * with and the pixels moved; preview turns these into a day range, which feeds either a whole
 * layout or moveDraggedTask. Both place blocks through blockRect, so a task moved alone lands
 * where a full layout would put it. Days are counted from the first day of the range, with both
 * ends included.
 */
#include "apps/desktop/src/features/projects/GanttModel.h"

#include <algorithm>
#include <cmath>

namespace zp {

int GanttProject::unscheduledCount() const {
    return static_cast<int>(
        std::count_if(milestones.begin(), milestones.end(), [](const GanttMilestone& m) { return !m.targetDate; }));
}

namespace gantt {

// Two paths with one rule: ten characters, dashes at 4 and 7, digits elsewhere, and a day that
// exists. "2024-02-30" has the right shape but QDate refuses it, so the result is none, the same
// as for missing text.
std::optional<QDate> parseDay(const std::optional<std::string>& text) {
    if (!text) return std::nullopt;
    // Stored dates are already bare "YYYY-MM-DD": read them without a trip through QString (the
    // chart parses every date of every task on each layout).
    if (const std::string& s = *text; s.size() == 10 && s[4] == '-' && s[7] == '-') {
        int v[3] = {0, 0, 0};
        bool digits = true;
        for (int i : {0, 1, 2, 3, 5, 6, 8, 9}) {
            const char c = s[std::size_t(i)];
            if (c < '0' || c > '9') digits = false;
            // The position picks the part: 0 to 3 the year, 5 and 6 the month, 8 and 9 the day.
            // "2024-03-07" builds up 2024, 3 and 7. A character that is no digit spoils the sum,
            // but then digits is false and the sum goes unused.
            int& part = v[i < 4 ? 0 : i < 7 ? 1 : 2];
            part = part * 10 + (c - '0');
        }
        if (digits) {
            const QDate day(v[0], v[1], v[2]);
            if (!day.isValid()) return std::nullopt;
            return day;
        }
    }
    // Reached by text with spaces around it, or whose first check failed. The length is tested
    // before t[4] and t[7] are read, so short text is never indexed past its end.
    const QString t = QString::fromStdString(*text).trimmed();
    if (t.size() != 10 || t[4] != u'-' || t[7] != u'-') return std::nullopt;
    // toInt alone would be too lenient: it takes "+1" as 1, so each place is checked for a plain
    // digit first.
    for (int i : {0, 1, 2, 3, 5, 6, 8, 9})
        if (t[i] < u'0' || t[i] > u'9') return std::nullopt;
    const QDate day(t.left(4).toInt(), t.mid(5, 2).toInt(), t.mid(8, 2).toInt());
    if (!day.isValid()) return std::nullopt;
    return day;
}

std::optional<GanttDayRange> visibleRange(const std::vector<GanttProject>& projects) {
    std::optional<GanttDayRange> range;
    auto take = [&](const std::optional<std::string>& text) {
        const auto day = parseDay(text);
        if (!day) return;
        // The first readable day becomes both ends, and later ones only push them apart. Without a
        // readable day the range stays none.
        if (!range) range = GanttDayRange{*day, *day};
        range->first = std::min(range->first, *day);
        range->last = std::max(range->last, *day);
    };
    for (const auto& p : projects) {
        take(p.startDate);
        take(p.endDate);
        // A task's start date counts even when it has no target date, so a task that gets no row
        // can still widen the range.
        for (const auto& m : p.milestones) {
            take(m.startDate);
            take(m.targetDate);
        }
    }
    return range;
}

QString dayText(const QDate& day) { return day.toString(QStringLiteral("yyyy-MM-dd")); }

QString barKey(const std::string& id) { return QStringLiteral("gantt-bar-") + QString::fromStdString(id); }
QString blockKey(const std::string& id) { return QStringLiteral("gantt-block-") + QString::fromStdString(id); }
QString handleStartKey(const std::string& id) {
    return QStringLiteral("gantt-handle-start-") + QString::fromStdString(id);
}
QString handleEndKey(const std::string& id) { return QStringLiteral("gantt-handle-end-") + QString::fromStdString(id); }
QString unscheduledKey(const std::string& id) {
    return QStringLiteral("gantt-unscheduled-") + QString::fromStdString(id);
}

} // namespace gantt

namespace {

// The pointer goes into the caller's vector and lasts only as long as that is left unchanged. With
// duplicate ids the first match wins.
const GanttMilestone* findMilestone(const std::vector<GanttProject>& projects, const std::string& id) {
    for (const auto& p : projects)
        for (const auto& m : p.milestones)
            if (m.id == id) return &m;
    return nullptr;
}

// Halves away from zero, so -13 px at 26 px a day is one day back.
int daysOf(double distance, double dayWidth) { return static_cast<int>(std::round(distance / dayWidth)); }

GanttDayRange shifted(GanttDragEdge edge, QDate start, QDate end, int days) {
    // The dragged edge stops at the other one, so at least one day remains: a start on the 10th
    // moved 5 days with the end on the 12th gives the 12th to the 12th.
    if (edge == GanttDragEdge::start) return {std::min(start.addDays(days), end), end};
    return {start, std::max(end.addDays(days), start)};
}

} // namespace

bool GanttDragController::begin(const std::vector<GanttProject>& projects, const std::string& milestoneId,
                                GanttDragEdge edge) {
    // Everything is checked before a member is written, so a refused begin leaves the earlier
    // state as it was.
    const GanttMilestone* m = findMilestone(projects, milestoneId);
    if (!m) return false;
    const auto target = gantt::parseDay(m->targetDate);
    if (!target) return false;
    id_ = milestoneId;
    edge_ = edge;
    // A task without a readable start is dragged as a one-day task on its target day.
    start_ = gantt::parseDay(m->startDate).value_or(*target);
    end_ = target;
    distance_ = 0;
    return true;
}

bool GanttDragController::update(const std::string& milestoneId, double dx) {
    if (id_ != milestoneId) return false;
    // Pixels are summed and rounded to days only when read. Four moves of 4 px at 26 px a day make
    // 16 px, which is one day; rounded one by one they would come to nothing.
    distance_ += dx;
    return true;
}

std::optional<GanttDayRange> GanttDragController::preview(double dayWidth) const {
    if (!id_ || !edge_ || !start_ || !end_) return std::nullopt;
    // Worked out from the days at the start of the drag, not from the last preview, so moving back
    // undoes the shift. dayWidth must be above zero, as daysOf divides by it.
    return shifted(*edge_, *start_, *end_, daysOf(distance_, dayWidth));
}

std::optional<GanttRangeReport> GanttDragController::end(const std::vector<GanttProject>& projects, double dayWidth) {
    // The state is copied out first because cancel clears it, and cancel runs before the checks so
    // that each way out leaves no drag behind.
    const auto id = id_;
    const auto edge = edge_;
    const auto start = start_;
    const auto end = end_;
    const int days = daysOf(distance_, dayWidth);
    cancel();
    if (!id || !edge || !start || !end || days == 0) return std::nullopt;
    const GanttMilestone* m = findMilestone(projects, *id);
    if (!m) return std::nullopt;
    const GanttDayRange range = shifted(*edge, *start, *end, days);
    std::optional<QDate> reportedStart = range.first;
    // Here the start was only the target day standing in. For a task with no start and its target
    // on the 10th, pulling the end two days on reports no start and the 12th; pulling the start
    // two days back reports the 8th and the 10th.
    if (!m->startDate && *edge == GanttDragEdge::end) reportedStart = std::nullopt;
    return GanttRangeReport{*id, reportedStart, range.last};
}

void GanttDragController::cancel() {
    id_.reset();
    edge_.reset();
    start_.reset();
    end_.reset();
    distance_ = 0;
}

namespace {

// The range laid out: the projects' own, widened by a drag's preview (it only ever widens while a drag runs).
std::optional<GanttDayRange> widened(std::optional<GanttDayRange> range, const std::optional<GanttDayRange>& preview) {
    // A preview alone makes no range: without dates in the projects there is still nothing to lay
    // out.
    if (range && preview) {
        range->first = std::min(range->first, preview->first);
        range->last = std::max(range->last, preview->last);
    }
    return range;
}

// A task row's block from its first to its last day, and its handles over the block's ends.
QRectF blockRect(const GanttLayout& layout, double dayWidth, double rowTop, const QDate& from, const QDate& to) {
    // Needs layout.range and layout.nameWidth set. Both end days count, and 4 px are taken off as
    // a gap: with names 200 wide and 26 px a day, days 2 to 4 start at 252 and are 3 * 26 - 4 = 74
    // wide. Days before the range are moved to its first day, an end before the start counts as
    // the start, and no block is narrower than 8.
    const QDate first = layout.range->first;
    auto offset = [&](const QDate& day) { return std::max<qint64>(0, first.daysTo(day)); };
    const qint64 s = offset(from);
    const qint64 e = std::max(s, offset(to));
    const double width = std::max(8.0, static_cast<double>(e - s + 1) * dayWidth - 4);
    return QRectF(layout.nameWidth + static_cast<double>(s) * dayWidth, rowTop + 3, width, 20);
}
QRectF startHandleRect(const QRectF& block) { return QRectF(block.left(), block.top(), gantt::handleWidth, 20); }
// On a block of the least width, 8, this covers the same area as the start handle.
QRectF endHandleRect(const QRectF& block) {
    return QRectF(block.right() - gantt::handleWidth, block.top(), gantt::handleWidth, 20);
}

} // namespace

GanttLayout layoutGantt(const std::vector<GanttProject>& projects, double dayWidth, double nameWidth,
                        const std::optional<std::string>& draggedId, const std::optional<GanttDayRange>& preview) {
    GanttLayout out;
    out.dataRange = gantt::visibleRange(projects);
    out.range = widened(out.dataRange, preview);
    if (!out.range) return out;
    const QDate first = out.range->first;
    // Set before the rows are laid out, because blockRect reads it from the layout.
    out.nameWidth = nameWidth;
    // The last day counts too: the 1st to the 10th is nine days apart but ten columns wide.
    out.timelineWidth = static_cast<double>(first.daysTo(out.range->last) + 1) * dayWidth;
    auto offset = [&](const QDate& day) { return std::max<qint64>(0, first.daysTo(day)); };
    auto left = [&](qint64 days) { return nameWidth + static_cast<double>(days) * dayWidth; };

    double y = gantt::headerHeight + gantt::headerGap;
    for (int pi = 0; pi < static_cast<int>(projects.size()); ++pi) {
        const GanttProject& p = projects[static_cast<std::size_t>(pi)];
        out.rows.push_back({y, gantt::rowHeightProject, pi, -1});
        // A project with just one of its dates gets a bar of one day.
        const auto ps = gantt::parseDay(p.startDate ? p.startDate : p.endDate);
        const auto pe = gantt::parseDay(p.endDate ? p.endDate : p.startDate);
        if (ps && pe) {
            const qint64 s = offset(*ps);
            const qint64 e = offset(*pe);
            // An end before the start makes the product negative, and the least width of 6 takes
            // over.
            const double width = std::max(6.0, static_cast<double>(e - s + 1) * dayWidth - 4);
            out.elements.push_back({GanttElement::Kind::bar, gantt::barKey(p.id), QRectF(left(s), y + 12, width, 10), pi, -1});
        }
        if (p.unscheduledCount() > 0)
            out.elements.push_back(
                {GanttElement::Kind::note, gantt::unscheduledKey(p.id), QRectF(0, y + 18, nameWidth, 15), pi, -1});
        y += gantt::rowHeightProject;

        for (int mi = 0; mi < static_cast<int>(p.milestones.size()); ++mi) {
            const GanttMilestone& m = p.milestones[static_cast<std::size_t>(mi)];
            const auto target = gantt::parseDay(m.targetDate);
            // No row and no step down, so the tasks below close up. The milestone index still
            // counts the skipped task.
            if (!target) continue;
            out.rows.push_back({y, gantt::rowHeightTask, pi, mi});
            const auto startDay = gantt::parseDay(m.startDate);
            QDate from = startDay.value_or(*target);
            QDate to = *target;
            if (preview && draggedId == m.id) {
                from = preview->first;
                to = preview->last;
            }
            const QRectF block = blockRect(out, dayWidth, y, from, to);
            // Block first, then the handles, with nothing in between: moveDraggedTask finds the
            // block and walks on from it.
            out.elements.push_back({GanttElement::Kind::block, gantt::blockKey(m.id), block, pi, mi});
            if (startDay)
                out.elements.push_back(
                    {GanttElement::Kind::handleStart, gantt::handleStartKey(m.id), startHandleRect(block), pi, mi});
            out.elements.push_back(
                {GanttElement::Kind::handleEnd, gantt::handleEndKey(m.id), endHandleRect(block), pi, mi});
            y += gantt::rowHeightTask;
        }
    }
    out.height = y;
    return out;
}

std::optional<QRectF> moveDraggedTask(GanttLayout& layout, const std::vector<GanttProject>& projects, double dayWidth,
                                      const std::string& taskId, const std::optional<GanttDayRange>& preview) {
    // Compares the range a whole layout would now use with the one laid out. They differ when the
    // drag passes an end of the range, and also when it comes back after having widened it.
    if (!layout.range || widened(layout.dataRange, preview) != layout.range) return std::nullopt;
    int pi = -1, mi = -1;
    for (std::size_t p = 0; p < projects.size() && pi < 0; ++p)
        for (std::size_t m = 0; m < projects[p].milestones.size(); ++m)
            if (projects[p].milestones[m].id == taskId) {
                pi = static_cast<int>(p);
                mi = static_cast<int>(m);
                break;
            }
    if (pi < 0) return QRectF();
    const GanttMilestone& m = projects[std::size_t(pi)].milestones[std::size_t(mi)];
    const auto target = gantt::parseDay(m.targetDate);
    if (!target) return QRectF(); // not drawn
    QDate from = gantt::parseDay(m.startDate).value_or(*target);
    QDate to = *target;
    if (preview) {
        from = preview->first;
        to = preview->last;
    }
    // The block comes first of the task's elements, its handles right after it.
    auto it = std::find_if(layout.elements.begin(), layout.elements.end(), [&](const GanttElement& e) {
        return e.projectIndex == pi && e.milestoneIndex == mi && e.kind == GanttElement::Kind::block;
    });
    if (it == layout.elements.end()) return std::nullopt; // a layout of other projects
    // blockRect puts the block 3 below the row's top, so taking 3 off gives the row back.
    const QRectF block = blockRect(layout, dayWidth, it->rect.top() - 3, from, to);
    QRectF changed;
    for (; it != layout.elements.end() && it->projectIndex == pi && it->milestoneIndex == mi; ++it) {
        const QRectF now = it->kind == GanttElement::Kind::block         ? block
                           : it->kind == GanttElement::Kind::handleStart ? startHandleRect(block)
                                                                         : endHandleRect(block);
        if (now == it->rect) continue;
        // Joins the old place and the new one, since both need painting again; it has to happen
        // before the rect is overwritten.
        changed = changed.united(it->rect).united(now);
        it->rect = now;
    }
    return changed;
}

} // namespace zp
