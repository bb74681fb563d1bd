/*
 * Shows the active habits of the selected day as painted rows with check-in and undo buttons. The
 * panel reads the habits, the week's sums and the dates from the container, then shows either a
 * note (error, loading, empty) or the list, which gets its rows through setHabits. The list caches
 * text measures per row and places rows lazily, when it is painted or asked for a position. A
 * click or an activate key goes through apply, which writes to the repository and invalidates the
 * check-in providers; the rows then change through the listeners, not in apply itself.
 */
#include "apps/desktop/src/features/today/HabitOverviewPanel.h"

#include "apps/desktop/src/foundation/GuardedAction.h"
#include "apps/desktop/src/foundation/l10n/L10nScope.h"
#include "apps/desktop/src/foundation/l10n/parts/TodayHabitRowL10n.h"
#include "apps/desktop/src/foundation/controls/TodayNotice.h"
#include "apps/desktop/src/foundation/controls/ActivateKeys.h"
#include "apps/desktop/src/features/today/DayGridDrag.h"

#include <QApplication>
#include <QDrag>
#include <QEvent>
#include <QFocusEvent>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QTextLayout>
#include <QToolTip>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <set>

namespace zp {

namespace {

// The row's pieces stand as the rail's row layouts placed them: the mark 6 px before the name,
// the buttons 8 px after it, 4 px between progress and buttons.
constexpr int kMarkGap = 6;
constexpr int kBlockGap = 8;
constexpr int kButtonGap = 4;
// With less room than this beside the block, besideAt gives up on the side-by-side form for the
// whole list.
constexpr int kMinNameWidth = 24;
// Progress and buttons under the name, this far below it, when beside them a name could not keep
// its words whole (a narrow rail, a large text scale).
constexpr int kUnderGap = 4;

// The strings of the list's scope; the list only reads them.
const AppLocalizations& textsOf(const QWidget* list) { return l10nOf(const_cast<QWidget*>(list)); }

QString markOf(bool done) { return done ? QStringLiteral("✓") : QStringLiteral("○"); }

// The name on as many lines as the width needs; advance is the text's on one line.
QStringList wrapLines(const QString& text, const QFont& font, int width, int advance) {
    // The text option keeps its default wrapping, which breaks between words only. A word wider
    // than the width therefore comes back as a line that is still too wide, and besideAt relies on
    // this to notice that a name would not fit.
    width = std::max(1, width);
    if (advance <= width && !text.contains(QLatin1Char('\n'))) return {text};
    QTextLayout layout(text, font);
    layout.setTextOption(QTextOption(Qt::AlignLeft));
    QStringList out;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        out << text.mid(line.textStart(), line.textLength()).trimmed();
    }
    layout.endLayout();
    // At least one line is returned, so a row's name height is never computed from zero lines.
    if (out.isEmpty()) out << QString();
    return out;
}

} // namespace

HabitOverviewList::HabitOverviewList(ProviderContainer& container, QWidget* parent)
    : PaintedRowList(parent), container_(container) {
    setObjectName(QStringLiteral("habit-overview-list"));
    // As the buttons it stands for: reached by Tab, not taken by a click.
    setFocusPolicy(Qt::TabFocus);
    // Layouts ask heightForWidth only when the policy carries this flag; without it wrapped names
    // would not make the list taller.
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    syncFonts();
}

HabitOverviewList::~HabitOverviewList() {
    // The callbacks use the rows. QObject's own disconnect runs in the base destructor, after the
    // members of this class are gone, so the connections are cut here first.
    for (const QMetaObject::Connection& c : follows_) QObject::disconnect(c);
}

// Looks up the fonts and the text scale again, and drops the measures only when one of them
// differs. layOut and heightForWidth call it when the scale has moved since the last lookup, so
// measuring never mixes two scales.
void HabitOverviewList::syncFonts() {
    Fonts next;
    next.scale = textScaleOf(this);
    next.mark = shellFont(this, ShellFace::mono, 12);
    next.name = shellFont(this, ShellFace::ui, 12.5);
    next.mono = shellFont(this, ShellFace::mono, 11);
    next.button = shellFont(this, ShellFace::ui, 11.5);
    // Names get 1.2 times the font's height per line, rounded up: a height of 17 gives 20.4, so
    // 21.
    next.nameLine = int(std::ceil(QFontMetrics(next.name).height() * 1.2));
    const bool changed = next.scale != fonts_.scale || next.name != fonts_.name || next.mono != fonts_.mono ||
                         next.button != fonts_.button || next.mark != fonts_.mark;
    // Stored before relayout, so whatever is measured afterwards uses the new fonts.
    fonts_ = next;
    if (changed) relayout();
}

void HabitOverviewList::readProgress(Row& row, const AsyncValue<HabitWeekSums>& sums) {
    // A reload keeps showing the week it reloads, so the rows neither blank nor are measured
    // twice for it.
    const HabitWeekSums* week = sums.hasData()                                  ? &sums.value()
                                : sums.isLoading() && sums.valueOrPrevious() ? &*sums.valueOrPrevious()
                                                                             : nullptr;
    // Without a week (an error, or a first load with nothing earlier to show) the count is 0 and
    // the text empty, which also means no undo button.
    const bool known = week != nullptr;
    const HabitProgress progress = known ? habitProgressFrom(*week, HabitProgressQuery::of(row.habit, date_))
                                         : HabitProgress{};
    const std::int64_t count = known ? progress.count : 0;
    QString label = known ? habitProgressLabel(l10nOf(this), progress) : QString();
    // The progress text and the undo button take room from the name beside them; the same
    // text and buttons keep what the row measured.
    const bool same = label == row.progress && (count > 0) == (row.count > 0);
    row.count = count;
    row.progress = std::move(label);
    // Only whether the count is above zero matters here. Going from 1 to 2 with the same text
    // keeps the measures; going from 0 to 1 drops them, because the undo button appears and
    // narrows the name.
    if (!same) row.forgetMeasures();
}

void HabitOverviewList::readAllProgress() {
    // One read of the week's check-ins serves every row.
    const auto sums = container_.read(habitWeekSumsProvider(date_));
    for (Row& row : rows_) readProgress(row, sums);
}

// Moves the listener to the sums of the current date. The old connections go first, otherwise a
// list set several times would refresh several times for one change. An empty list listens to
// nothing.
void HabitOverviewList::follow() {
    for (const QMetaObject::Connection& c : follows_) QObject::disconnect(c);
    follows_.clear();
    if (rows_.empty()) return;
    follows_.push_back(container_.listen(habitWeekSumsProvider(date_), this, [this] {
        readAllProgress();
        reflow();
    }));
}

// Replaces the rows, carrying over measures, keyboard position and hover state where they still
// apply. The order matters: date_ and the rows must be in place before readAllProgress and follow
// use them, and the progress texts before reflow asks for a new height.
void HabitOverviewList::setHabits(std::vector<HabitData> habits, std::vector<std::string> doneIds, std::string date,
                                  bool open) {
    const int current = currentRow();
    const std::string currentId = current >= 0 ? rows_[std::size_t(current)].habit.id : std::string();
    const bool sameDate = date == date_;
    date_ = std::move(date);
    open_ = open;
    const std::set<std::string> done(doneIds.begin(), doneIds.end());
    // Every change of the habits or check-ins sets the rows again; a habit whose name and mark
    // stay keeps its measures, so a long list is not measured anew for one check-in.
    std::vector<Row> before = std::move(rows_);
    std::map<std::string, int> beforeIndex = std::move(index_);
    // The panel empties the list while its lists reload; the rows wait for the reloaded ones.
    if (habits.empty()) {
        if (!before.empty()) {
            // Shelved only when there were rows, so a second empty call in a row does not
            // overwrite the kept ones with nothing.
            shelved_ = std::move(before);
            shelvedIndex_ = std::move(beforeIndex);
        }
    } else {
        if (before.empty()) {
            before = std::move(shelved_);
            beforeIndex = std::move(shelvedIndex_);
        }
        shelved_.clear();
        shelvedIndex_.clear();
    }
    rows_.clear();
    index_.clear();
    rows_.reserve(habits.size());
    for (HabitData& habit : habits) {
        Row row;
        const bool isDone = done.count(habit.id) > 0;
        if (const auto it = beforeIndex.find(habit.id); it != beforeIndex.end()) {
            Row& old = before[std::size_t(it->second)];
            // The done mark is compared too, since its two glyphs may differ in width and so
            // change the room for the name. A row that does not match starts unmeasured.
            if (old.habit.name == habit.name && old.done == isDone) row = std::move(old);
        }
        // The new habit data replaces the old even in a reused row, so fields other than the name
        // are not left stale.
        row.habit = std::move(habit);
        row.done = isDone;
        index_.emplace(row.habit.id, int(rows_.size()));
        rows_.push_back(std::move(row));
    }
    readAllProgress();
    follow();
    // The press and the hover name a row by its index, and that index may now belong to another
    // habit. Dropping them keeps a release after the change from acting on the wrong row.
    pressAt_.reset();
    pressed_ = {};
    forgetHover();
    // The keyboard stays on its habit while the habit is listed.
    keepCurrentRow(current < 0 ? -1 : rowOf(currentId) >= 0 ? rowOf(currentId) : std::min(current, paintedRowCount() - 1));
    // A new date, a day that is not open or a habit without check-ins puts the keyboard back on
    // the check-in button, so it does not stay on an undo button that cannot work.
    if (!sameDate || !buttonWorks(currentRow(), currentPart_)) currentPart_ = HabitOverviewPart::checkin;
    reflow();
}

// For changed fonts or language: drops every text measure, then the positions. The shelved rows go
// as well, because their measures were taken with the old fonts or texts.
void HabitOverviewList::relayout() {
    parts_.known = false;
    progressAdvances_.clear();
    shelved_.clear();
    shelvedIndex_.clear();
    for (const Row& row : rows_) row.forgetMeasures();
    reflow();
}

// For changed rows or progress: drops only what depends on the width (positions, the beside
// answer, the kept heights), while each row keeps its own measures. The -1 marks match no real
// width, so the next layOut starts over.
void HabitOverviewList::reflow() {
    laidWidth_ = -1;
    beside_ = {-1, true};
    heights_.clear();
    updateGeometry();
    update();
}

int HabitOverviewList::rowOf(const std::string& habitId) const {
    const auto it = index_.find(habitId);
    return it == index_.end() ? -1 : it->second;
}

// Lays the rows out first, so the rectangles in the returned row and its entry in tops_ are
// current. The pointer is good only until the rows are next replaced.
const HabitOverviewList::Row* HabitOverviewList::rowById(const std::string& habitId) const {
    const int at = rowOf(habitId);
    if (at < 0) return nullptr;
    layOut(width());
    return &rows_[std::size_t(at)];
}

// Sizes of the row's parts before they are placed. With a progress text 30 wide and buttons of 60
// and 40, the block is 30 + 4 + 60 + 4 + 40 = 138 wide; without undo it is 94.
HabitOverviewList::Pieces HabitOverviewList::piecesOf(const Row& row) const {
    const Parts& shared = parts();
    Pieces s;
    s.checkin = shared.checkin;
    const bool undo = row.count > 0;
    s.undo = undo ? shared.undo : QSize(0, 0);
    if (row.progressAdvance < 0) {
        // Most rows show one of a few texts ("1/1 日"): each is measured once.
        auto it = progressAdvances_.constFind(row.progress);
        if (it == progressAdvances_.constEnd())
            it = progressAdvances_.insert(row.progress, QFontMetrics(fonts_.mono).horizontalAdvance(row.progress));
        row.progressAdvance = *it;
    }
    s.progress = QSize(row.progressAdvance + 1, shared.monoHeight);
    s.blockWidth = s.progress.width() + kButtonGap + s.checkin.width() + (undo ? kButtonGap + s.undo.width() : 0);
    s.blockHeight = std::max({s.progress.height(), s.checkin.height(), s.undo.height()});
    s.mark = row.done ? shared.markDone : shared.markOpen;
    return s;
}

// One answer for the whole list: a single name that cannot keep its words whole puts the block
// under the name in every row, so the rows look alike. The answer is kept for the last width
// asked.
bool HabitOverviewList::besideAt(int width) const {
    parts(); // may forget what was measured for other texts, this answer included
    if (beside_.first == width) return beside_.second;
    // Stored as false up front, so each early return below leaves the right answer cached; only a
    // full pass over the rows turns it to true.
    beside_ = {width, false};
    const QFontMetrics nameM(fonts_.name);
    for (const Row& row : rows_) {
        const Pieces s = piecesOf(row);
        // For a width of 260, a block of 94 and a mark of 9, the room is 260 - 94 - 8 - 9 - 6 =
        // 143. At a width of 130 it would be 13, below the minimum of 24, and the block goes
        // under.
        const int room = width - s.blockWidth - kBlockGap - s.mark.width() - kMarkGap;
        if (room < kMinNameWidth) return false;
        const QString name = QString::fromStdString(row.habit.name);
        if (row.nameAdvance < 0) row.nameAdvance = nameM.horizontalAdvance(name);
        if (row.nameAdvance <= room) continue;
        for (const QString& line : wrapLines(name, fonts_.name, room, row.nameAdvance))
            if (nameM.horizontalAdvance(line) > room) return false;
    }
    beside_.second = true;
    return true;
}

// Returns the row's height in the given form and, when into is set, also fills in its lines and
// rectangles. Without into a known measure answers at once, which lets heightForWidth try widths
// without disturbing the positions on screen.
int HabitOverviewList::measureRow(const Row& row, int width, bool beside, Row* into) const {
    const auto known = std::find_if(row.measures.begin(), row.measures.end(), [width, beside](const Row::Measure& m) {
        return m.width == width && m.beside == beside;
    });
    if (!into && known != row.measures.end()) return known->height;
    const Pieces s = piecesOf(row);
    const QSize checkin = s.checkin, undoSize = s.undo, progress = s.progress, mark = s.mark;
    const bool undo = row.count > 0;
    const int blockWidth = s.blockWidth, blockHeight = s.blockHeight;
    const int nameLeft = mark.width() + kMarkGap;
    // The same room as in besideAt when beside; under, the name gets everything right of the mark.
    // The minimum keeps a very narrow list from wrapping to a zero or negative width.
    const int nameWidth = std::max(kMinNameWidth, width - nameLeft - (beside ? blockWidth + kBlockGap : 0));
    Row::Measure* measure = known != row.measures.end() ? &*known : nullptr;
    if (!measure) {
        // The measures form a small ring: once it is full, the oldest slot is overwritten. A
        // layout that alternates between a few widths thus finds its earlier results again.
        measure = &row.measures[row.nextMeasure++ % row.measures.size()];
        ++measured_;
        const QString name = QString::fromStdString(row.habit.name);
        if (row.nameAdvance < 0) row.nameAdvance = QFontMetrics(fonts_.name).horizontalAdvance(name);
        measure->lines = wrapLines(name, fonts_.name, nameWidth, row.nameAdvance);
        measure->nameHeight = std::max(mark.height(), int(measure->lines.size()) * fonts_.nameLine);
        // Two name lines of 20 and a block of 22 give a height of 40 when beside, and 40 + 4 + 22
        // = 66 when under.
        measure->height = beside ? std::max(measure->nameHeight, blockHeight)
                                 : measure->nameHeight + kUnderGap + blockHeight;
        measure->width = width;
        measure->beside = beside;
    }
    const int height = measure->height;
    if (into) {
        into->height = height;
        into->lines = measure->lines;
        // Beside, each piece is centred in the row's height, as the row's layout placed it; under,
        // mark and name share the first band and the block starts where the name does.
        const int band = beside ? height : measure->nameHeight;
        into->mark = QRect(QPoint(0, (band - mark.height()) / 2), mark);
        into->name = QRect(nameLeft, 0, nameWidth, band);
        const int top = beside ? (height - blockHeight) / 2 : measure->nameHeight + kUnderGap;
        // Beside, the block ends at the right edge: with width 260, name left 15 and name width
        // 143, both terms give 166. Under, it starts at the name's left but shifts left if it
        // would stick out: a block of 94 in a width of 100 starts at 6, not 15, and never left of
        // 0.
        int x = beside ? std::max(into->name.right() + 1 + kBlockGap, width - blockWidth)
                       : std::max(0, std::min(nameLeft, width - blockWidth));
        into->progressBox = QRect(QPoint(x, top + (blockHeight - progress.height()) / 2), progress);
        x += progress.width() + kButtonGap;
        into->checkin = QRect(QPoint(x, top + (blockHeight - checkin.height()) / 2), checkin);
        x += checkin.width() + kButtonGap;
        // A null rectangle stands for "no undo button"; painting, hit testing and the Right key
        // all test for it.
        into->undo = undo ? QRect(QPoint(x, top + (blockHeight - undoSize.height()) / 2), undoSize) : QRect();
    }
    return height;
}

// The sizes shared by all rows. Each call compares the button texts with the current ones, so a
// language change is noticed even before a change event arrives. A mismatch also drops the row
// measures, so callers must take this before they look at a cached result.
const HabitOverviewList::Parts& HabitOverviewList::parts() const {
    const AppLocalizations& l = textsOf(this);
    if (parts_.known && parts_.checkinText == l.habitCheckin() && parts_.undoText == l.habitUndo()) return parts_;
    // Other texts (a scope of another language) or fonts: every row is measured again.
    for (const Row& row : rows_) row.forgetMeasures();
    for (const Row& row : shelved_) row.forgetMeasures();
    progressAdvances_.clear();
    beside_ = {-1, true};
    parts_.checkinText = l.habitCheckin();
    parts_.undoText = l.habitUndo();
    const QFontMetrics markM(fonts_.mark), buttonM(fonts_.button);
    auto buttonSize = [&](const QString& text) {
        // The compact outlined button: 6 px either side, 2 above and below, a 1 px border.
        const QSize t = buttonM.size(Qt::TextSingleLine, text);
        // A text of 30 by 15 gives 30 + 12 + 2 = 44 wide and 15 + 4 + 2 = 21 high, which the
        // minimum lifts to 22.
        return QSize(t.width() + 2 * 6 + 2, std::max(22, t.height() + 2 * 2 + 2));
    };
    parts_.checkin = buttonSize(l.habitCheckin());
    parts_.undo = buttonSize(l.habitUndo());
    parts_.markDone = QSize(markM.horizontalAdvance(markOf(true)) + 1, markM.height());
    parts_.markOpen = QSize(markM.horizontalAdvance(markOf(false)) + 1, markM.height());
    parts_.monoHeight = QFontMetrics(fonts_.mono).height();
    parts_.known = true;
    return parts_;
}

// Places the rows for this width, unless that is done already. The size check on tops_ catches a
// list whose row count changed. The scale is compared first, because syncFonts resets laidWidth_
// and so forces a fresh pass.
void HabitOverviewList::layOut(int width) const {
    if (fonts_.scale != textScaleOf(this)) const_cast<HabitOverviewList*>(this)->syncFonts();
    if (width == laidWidth_ && tops_.size() == rows_.size() + 1) return;
    // One entry more than there are rows: the last is where a further row would start. If the gap
    // were 6, heights of 22 and 40 would give 0, 28 and 74, and the list's height is 74 - 6 = 68.
    tops_.assign(rows_.size() + 1, 0);
    const bool beside = besideAt(width);
    for (std::size_t i = 0; i < rows_.size(); ++i)
        tops_[i + 1] = tops_[i] + measureRow(rows_[i], width, beside, &rows_[i]) + rowGap;
    laidWidth_ = width;
}

int HabitOverviewList::heightForWidth(int width) const {
    if (fonts_.scale != textScaleOf(this)) const_cast<HabitOverviewList*>(this)->syncFonts();
    if (rows_.empty()) return 0;
    if (width == laidWidth_ && tops_.size() == rows_.size() + 1) return tops_.back() - rowGap;
    // A layout may ask for the same few widths again and again; heights already summed are
    // answered from here until reflow clears them.
    if (const auto kept = heights_.find(width)) return *kept;
    int height = 0;
    const bool beside = besideAt(width);
    for (const Row& row : rows_) height += measureRow(row, width, beside, nullptr) + rowGap;
    // The loop adds a gap after each row, the last included, so one is taken off. The empty list
    // has returned before this, so the result cannot go negative.
    height -= rowGap;
    heights_.keep(width, height);
    return height;
}

QSize HabitOverviewList::sizeHint() const {
    // Before the first resize there may be no width, and names wrapped to nothing would give a
    // huge height; the rail's width stands in.
    const int w = width() > 0 ? width() : shell_metrics::toolRailWidth;
    return {w, heightForWidth(w)};
}

QRect HabitOverviewList::paintedRowRect(int row) const {
    if (row < 0 || row >= paintedRowCount()) return {};
    layOut(width());
    return {0, tops_[std::size_t(row)], width(), rows_[std::size_t(row)].height};
}

QString HabitOverviewList::paintedRowName(int row) const {
    if (row < 0 || row >= paintedRowCount()) return {};
    const Row& r = rows_[std::size_t(row)];
    return todayHabitRowName(textsOf(this), QString::fromStdString(r.habit.name), r.progress, r.done);
}

// In the list's coordinates, while the row holds its rectangles relative to its own top. rowById
// must run before tops_ is read, since it brings the layout up to date. An unknown habit or an
// absent undo button gives an empty rectangle.
QRect HabitOverviewList::partRect(const std::string& habitId, HabitOverviewPart part) const {
    const Row* row = rowById(habitId);
    if (!row) return {};
    const int top = tops_[std::size_t(rowOf(habitId))];
    QRect r;
    switch (part) {
    case HabitOverviewPart::row: r = QRect(0, 0, width(), row->height); break;
    case HabitOverviewPart::mark: r = row->mark; break;
    case HabitOverviewPart::name: r = row->name; break;
    case HabitOverviewPart::progress: r = row->progressBox; break;
    case HabitOverviewPart::checkin: r = row->checkin; break;
    case HabitOverviewPart::undo: r = row->undo; break;
    case HabitOverviewPart::source: r = row->mark.united(row->name); break;
    }
    return r.isNull() ? QRect() : r.translated(0, top);
}

namespace {

// Longest prefix first: one key may start with another's prefix.
const std::pair<const char*, HabitOverviewPart> kKeyPrefixes[] = {
    {"today-habit-checkin-undo-", HabitOverviewPart::undo}, {"today-habit-checkin-", HabitOverviewPart::checkin},
    {"today-habit-progress-", HabitOverviewPart::progress}, {"overview-habit-mark-", HabitOverviewPart::mark},
    {"overview-habit-name-", HabitOverviewPart::name},       {"overview-habit-", HabitOverviewPart::source},
};

} // namespace

// The row part has no prefix of its own, so it gives an empty key.
QString HabitOverviewList::keyOf(const std::string& habitId, HabitOverviewPart part) {
    for (const auto& [prefix, named] : kKeyPrefixes)
        if (named == part) return QLatin1String(prefix) + QString::fromStdString(habitId);
    return {};
}

// "overview-habit-mark-7" gives the mark of habit "7". Were the shorter "overview-habit-" tried
// first, it would match as well and leave "mark-7" as the id.
QRect HabitOverviewList::rectOf(const QString& key) const {
    for (const auto& [prefix, part] : kKeyPrefixes)
        if (key.startsWith(QLatin1String(prefix))) return partRect(key.mid(int(qstrlen(prefix))).toStdString(), part);
    return {};
}

QString HabitOverviewList::partText(const std::string& habitId, HabitOverviewPart part) const {
    const int at = rowOf(habitId);
    if (at < 0) return {};
    const Row& row = rows_[std::size_t(at)];
    const AppLocalizations& l = textsOf(this);
    switch (part) {
    case HabitOverviewPart::mark: return markOf(row.done);
    case HabitOverviewPart::name: return QString::fromStdString(row.habit.name);
    case HabitOverviewPart::progress: return row.progress;
    case HabitOverviewPart::checkin: return l.habitCheckin();
    case HabitOverviewPart::undo: return row.count > 0 ? l.habitUndo() : QString();
    default: return {};
    }
}

// The one rule for whether a button acts, shared by apply, the cursor and the keyboard: the day
// must be open, the row must exist, and undo also needs at least one check-in. A row of -1, as
// rowOf gives for an unknown habit, is refused here.
bool HabitOverviewList::buttonWorks(int row, HabitOverviewPart part) const {
    if (!open_ || row < 0 || row >= paintedRowCount()) return false;
    if (part == HabitOverviewPart::checkin) return true;
    return part == HabitOverviewPart::undo && rows_[std::size_t(row)].count > 0;
}

bool HabitOverviewList::partEnabled(const std::string& habitId, HabitOverviewPart part) const {
    return buttonWorks(rowOf(habitId), part);
}

bool HabitOverviewList::isDone(const std::string& habitId) const {
    const int at = rowOf(habitId);
    return at >= 0 && rows_[std::size_t(at)].done;
}

QStringList HabitOverviewList::nameLines(const std::string& habitId) const {
    const Row* row = rowById(habitId);
    return row ? row->lines : QStringList();
}

std::optional<DragStart> HabitOverviewList::dragStart(const std::string& habitId) const {
    if (rowOf(habitId) < 0) return std::nullopt;
    // Rail rows hang their image from its top-left corner, at the pointer.
    return DragStart{makeDragPayload(QStringLiteral("habit:") + QString::fromStdString(habitId), QPoint(0, 0)),
                     QPoint(0, 0)};
}

// The distance is the sum of both axes, so with a threshold of 10 a move of 6 across and 4 down
// already starts the drag.
bool HabitOverviewList::startsDrag(QPoint pressAt, QPoint at, Qt::MouseButtons held) {
    return (held & Qt::LeftButton) && (at - pressAt).manhattanLength() >= QApplication::startDragDistance();
}

// Writes one check-in, or takes one back, for the list's date. On failure the error is printed and
// put into the notice provider, and the rows stay as they were.
void HabitOverviewList::apply(const std::string& habitId, bool undo) {
    if (!buttonWorks(rowOf(habitId), undo ? HabitOverviewPart::undo : HabitOverviewPart::checkin)) return;
    // Taken before the write, because the invalidation can set the rows again and habitId may
    // refer into one of them. From here on nothing reads the list's members.
    ProviderContainer& container = container_;
    const AppLocalizations& l = l10nOf(this);
    const std::string date = date_, id = habitId;
    const auto error = attempt([&] {
        HabitRepository& habits = container.read(repositoriesProvider)->habit;
        if (undo) habits.decrementCheckinAndBackfill(date, id);
        else habits.incrementCheckinAndBackfill(date, id);
        // Inside the guarded block and after the write, so the providers are refreshed only when
        // the write went through.
        invalidateHabitCheckinProviders(container);
    });
    if (!error) return;
    printFailure(QStringLiteral("today.habit_checkin"), *error);
    container.set(todayNoticeProvider, std::optional<QString>(l.todayCheckinFailedPrefix() + *error));
}

// Tests the buttons and the progress text first, then goes by x alone. The strip left of the name
// therefore counts as mark over the row's full height, which gives the drag more to grab than the
// small glyph.
int HabitOverviewList::partAt(int row, QPoint pos) const {
    const Row& r = rows_[std::size_t(row)];
    const QPoint at = pos - QPoint(0, tops_[std::size_t(row)]);
    if (r.checkin.contains(at)) return int(HabitOverviewPart::checkin);
    if (!r.undo.isNull() && r.undo.contains(at)) return int(HabitOverviewPart::undo);
    if (r.progressBox.contains(at)) return int(HabitOverviewPart::progress);
    if (at.x() < r.name.left()) return int(HabitOverviewPart::mark);
    // The source is reported as its mark or name.
    if (at.x() <= r.name.right()) return int(HabitOverviewPart::name);
    return int(HabitOverviewPart::row);
}

void HabitOverviewList::hoverChanged(PaintedHit before, PaintedHit now) {
    PaintedRowList::hoverChanged(before, now);
    const auto part = HabitOverviewPart(now.part);
    if (now.valid() && (part == HabitOverviewPart::checkin || part == HabitOverviewPart::undo) &&
        buttonWorks(now.row, part))
        setCursor(Qt::PointingHandCursor);
    else if (now.valid() && (part == HabitOverviewPart::mark || part == HabitOverviewPart::name))
        setCursor(Qt::OpenHandCursor);
    else unsetCursor();
}

bool HabitOverviewList::event(QEvent* event) {
    if (event->type() == QEvent::ToolTip) {
        // The name's whole text, as the name label showed it.
        auto* help = static_cast<QHelpEvent*>(event);
        const PaintedHit hit = hitAt(help->pos());
        if (hit.valid() && HabitOverviewPart(hit.part) == HabitOverviewPart::name)
            QToolTip::showText(help->globalPos(), QString::fromStdString(rows_[std::size_t(hit.row)].habit.name), this);
        else QToolTip::hideText();
        // Handled whether or not a text was shown, so the base class does not add a tooltip of its
        // own.
        return true;
    }
    return PaintedRowList::event(event);
}

void HabitOverviewList::paintButton(QPainter& p, QRect box, const QString& label, bool enabled, bool hovered) const {
    const ThemeTokens& t = ThemeTokens::of(this);
    // A disabled button ignores the pointer, so it keeps the plain fill and the faint text.
    hovered = hovered && enabled;
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(t.lineStrong, 1));
    p.setBrush(hovered ? t.sunken : t.card);
    // Half a pixel inwards puts the 1 px pen on pixel centres, so the border is sharp and stays
    // inside the box.
    p.drawRoundedRect(QRectF(box).adjusted(0.5, 0.5, -0.5, -0.5), 4, 4);
    p.setFont(fonts_.button);
    p.setPen(!enabled ? t.faint : hovered ? t.ink : t.ink2);
    p.drawText(box, Qt::AlignCenter, label);
}

void HabitOverviewList::paintEvent(QPaintEvent* event) {
    layOut(width());
    const ThemeTokens& t = ThemeTokens::of(this);
    const AppLocalizations& l = l10nOf(this);
    const QRect area = event->rect();
    QPainter p(this);
    // Finds the first row that starts below the area's top and steps back one, to the row that
    // covers it. With tops 0, 28, 74 and an area from 30, that is index 2, so painting starts at
    // row 1. Rows outside the area are not drawn.
    const auto first = std::upper_bound(tops_.begin(), tops_.end(), area.top());
    for (std::size_t i = first == tops_.begin() ? 0 : std::size_t(first - tops_.begin()) - 1;
         i < rows_.size() && tops_[i] <= area.bottom(); ++i) {
        const Row& row = rows_[i];
        ++painted_;
        // Each row is drawn in its own coordinates; restore also undoes the pens, brushes and
        // antialiasing set for it.
        p.save();
        p.translate(0, tops_[i]);
        p.setFont(fonts_.mark);
        p.setPen(row.done ? t.ink : t.faint);
        p.drawText(row.mark, Qt::AlignLeft | Qt::AlignVCenter, markOf(row.done));
        p.setFont(fonts_.name);
        p.setPen(row.done ? t.ink : t.meta);
        // The block of lines centred in the row, as a single line is.
        QRect line(row.name.left(), row.name.top() + (row.name.height() - fonts_.nameLine * int(row.lines.size())) / 2,
                   row.name.width(),
                   fonts_.nameLine);
        for (const QString& text : row.lines) {
            p.drawText(line, Qt::AlignLeft | Qt::AlignVCenter, text);
            line.translate(0, fonts_.nameLine);
        }
        p.setFont(fonts_.mono);
        p.setPen(row.count > 0 ? t.accentLine : t.meta);
        p.drawText(row.progressBox, Qt::AlignLeft | Qt::AlignVCenter, row.progress);
        const int at = int(i);
        paintButton(p, row.checkin, l.habitCheckin(), open_, isHovered(at, int(HabitOverviewPart::checkin)));
        if (!row.undo.isNull())
            paintButton(p, row.undo, l.habitUndo(), open_, isHovered(at, int(HabitOverviewPart::undo)));
        if (hasFocus() && keyboardFocus_ && currentRow() == at) {
            // The keyboard's button, ringed as the focus ring rings a control.
            const QRect box = currentPart_ == HabitOverviewPart::undo && !row.undo.isNull() ? row.undo : row.checkin;
            // The 2 px pen is inset by 1, so the ring lies wholly inside the button and a repaint
            // of the row covers it.
            p.setRenderHint(QPainter::Antialiasing);
            p.setPen(QPen(t.ink, 2));
            p.setBrush(Qt::NoBrush);
            p.drawRoundedRect(QRectF(box).adjusted(1, 1, -1, -1), 4, 4);
        }
        p.restore();
    }
}

void HabitOverviewList::mousePressEvent(QMouseEvent* event) {
    // Cleared for any mouse button, so pressing a second one during a left press cancels the click
    // or drag.
    pressAt_.reset();
    pressed_ = {};
    if (event->button() != Qt::LeftButton) return PaintedRowList::mousePressEvent(event);
    keyboardFocus_ = false;
    pressed_ = hitAt(event->position().toPoint());
    if (pressed_.valid()) pressAt_ = event->position().toPoint();
    event->accept();
}

void HabitOverviewList::mouseMoveEvent(QMouseEvent* event) {
    const QPoint pos = event->position().toPoint();
    if (!pressAt_) return PaintedRowList::mouseMoveEvent(event);
    const auto part = HabitOverviewPart(pressed_.part);
    // A press that began on a button or elsewhere in the row never becomes a drag.
    if (part != HabitOverviewPart::mark && part != HabitOverviewPart::name) return;
    if (!startsDrag(*pressAt_, pos, event->buttons())) return;
    // The press ends here, so the release after the drag is not taken for a click.
    pressAt_.reset();
    if (pressed_.row < 0 || pressed_.row >= paintedRowCount()) return;
    // A copy, because exec runs its own event loop and the rows may be replaced during it.
    const HabitData habit = rows_[std::size_t(pressed_.row)].habit;
    pressed_ = {};
    auto start = dragStart(habit.id);
    if (!start) return;
    auto* drag = new QDrag(this);
    // The drag takes ownership of the mime data.
    drag->setMimeData(start->data);
    drag->setPixmap(dragChipPixmap(this, QString::fromStdString(habit.name)));
    drag->setHotSpot(start->hotSpot);
    drag->exec(Qt::MoveAction);
}

void HabitOverviewList::mouseReleaseEvent(QMouseEvent* event) {
    // Copied and cleared before anything can return, so no path leaves a stale press behind. Its
    // row index is still valid here, since setHabits drops the press whenever the rows change.
    const PaintedHit pressed = pressed_;
    const bool wasPressed = pressAt_.has_value();
    pressAt_.reset();
    pressed_ = {};
    if (event->button() != Qt::LeftButton) return PaintedRowList::mouseReleaseEvent(event);
    event->accept();
    // A press and its release on the same button, as a button's click.
    if (!wasPressed || hitAt(event->position().toPoint()) != pressed) return;
    const auto part = HabitOverviewPart(pressed.part);
    if (part != HabitOverviewPart::checkin && part != HabitOverviewPart::undo) return;
    // A copy: the check-in rebuilds the rows under this very release.
    const std::string id = rows_[std::size_t(pressed.row)].habit.id;
    apply(id, part == HabitOverviewPart::undo);
}

void HabitOverviewList::keyPressEvent(QKeyEvent* event) {
    // The first key after a click brings the ring back, as a press hides it.
    if (!keyboardFocus_) {
        keyboardFocus_ = true;
        repaintRow(currentRow());
    }
    const int row = currentRow();
    if (row < 0) return PaintedRowList::keyPressEvent(event);
    switch (event->key()) {
    case Qt::Key_Up:
    case Qt::Key_Down: {
        const int next = nextReachableRow(row, event->key() == Qt::Key_Up ? -1 : 1);
        if (next >= 0) {
            // Moving from a habit with check-ins to one without would leave the keyboard on a
            // missing undo button, so it falls back to check-in.
            if (!buttonWorks(next, currentPart_)) currentPart_ = HabitOverviewPart::checkin;
            setCurrentRow(next);
        }
        event->accept();
        return;
    }
    case Qt::Key_Left:
    case Qt::Key_Right: {
        const auto next = event->key() == Qt::Key_Left ? HabitOverviewPart::checkin : HabitOverviewPart::undo;
        // Right moves to undo only where the row has that button; Left always has its target. The
        // key is taken either way, so it does not move the focus elsewhere.
        if (next == HabitOverviewPart::checkin || !rows_[std::size_t(row)].undo.isNull()) currentPart_ = next;
        repaintRow(row);
        event->accept();
        return;
    }
    default: break;
    }
    if (isActivateKey(event)) {
        event->accept();
        // Repeats from a held key are swallowed, so holding it writes one check-in and not a run
        // of them.
        if (event->isAutoRepeat()) return;
        const std::string id = rows_[std::size_t(row)].habit.id;
        apply(id, currentPart_ == HabitOverviewPart::undo);
        return;
    }
    PaintedRowList::keyPressEvent(event);
}

void HabitOverviewList::focusInEvent(QFocusEvent* event) {
    // The ring is for focus that came by keyboard; focus gained by other means, such as the window
    // becoming active, leaves it off until a key is pressed.
    keyboardFocus_ = event->reason() == Qt::TabFocusReason || event->reason() == Qt::BacktabFocusReason ||
                     event->reason() == Qt::ShortcutFocusReason;
    // The first focus enters at the near end: the first row for Tab, the last for Shift+Tab. Later
    // ones return to the row that was current, which is only announced again.
    if (currentRow() < 0 && paintedRowCount() > 0) setCurrentRow(event->reason() == Qt::BacktabFocusReason ? paintedRowCount() - 1 : 0);
    else notifyPaintedRowFocus(this, currentRow());
    repaintRow(currentRow());
    PaintedRowList::focusInEvent(event);
}

void HabitOverviewList::focusOutEvent(QFocusEvent* event) {
    repaintRow(currentRow());
    PaintedRowList::focusOutEvent(event);
}

void HabitOverviewList::changeEvent(QEvent* event) {
    PaintedRowList::changeEvent(event);
    switch (event->type()) {
    case QEvent::LanguageChange:
        // The progress texts are translated too, so they are made again before relayout measures
        // them.
        readAllProgress();
        relayout();
        break;
    case QEvent::ParentChange:
    case QEvent::StyleChange:
    case QEvent::FontChange: syncFonts(); break;
    default: break;
    }
}

void HabitOverviewList::resizeEvent(QResizeEvent* event) {
    PaintedRowList::resizeEvent(event);
    // Names wrap by the width: the rows are measured again at the new one.
    if (width() != laidWidth_) forgetHover();
}

HabitOverviewPanel::HabitOverviewPanel(ProviderContainer& container, QWidget* parent)
    : QWidget(parent), container_(container) {
    setObjectName(QStringLiteral("habit-overview-panel"));
    rows_ = new QVBoxLayout(this);
    rows_->setContentsMargins(0, 0, 0, 0);
    rows_->setSpacing(6);
    // Starts hidden and outside the layout; rebuild and showNote put in either the list or a note,
    // never both at once.
    list_ = new HabitOverviewList(container_, this);
    list_->hide();
    auto follow = [this] { rebuild(); };
    container_.listen(activeHabitsProvider, this, follow);
    container_.listen(selectedDateProvider, this, follow);
    container_.listen(todayProvider, this, follow);
    rebuild();
}

void HabitOverviewPanel::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange) rebuild();
}

// Swaps the list, or an earlier note, for a new note. The list is emptied as well as hidden, which
// stops its listening and shelves its rows, so their measures survive a short loading note.
void HabitOverviewPanel::showNote(const QString& key, const QString& text, bool error) {
    if (rows_->indexOf(list_) >= 0) rows_->removeWidget(list_);
    list_->hide();
    list_->setHabits({}, {}, container_.read(selectedDateProvider), false);
    if (note_) {
        // Removed and hidden at once, since deleteLater frees it only when control returns to the
        // event loop; until then it would sit beside its successor.
        rows_->removeWidget(note_);
        note_->hide();
        note_->deleteLater();
    }
    note_ = makeRailNote(key, text, error, 12.5, this);
    rows_->addWidget(note_);
    note_->show();
}

// Picks what the panel shows from the current values; every listener and a language change lead
// here. An error wins over loading, and loading over empty, so "no habits" appears only once both
// reads have succeeded.
void HabitOverviewPanel::rebuild() {
    const AppLocalizations& l = l10nOf(this);
    const std::string date = container_.read(selectedDateProvider);
    // The day's done marks come with the week's sums the rows show: one read of the week.
    if (date != sumsDate_ || !sumsFollow_) {
        // The sums are kept per date, so the listener for the previous day is dropped when the
        // date changes. On the first run there is no connection yet, and disconnecting an empty
        // one does nothing.
        QObject::disconnect(sumsFollow_);
        sumsFollow_ = container_.listen(habitWeekSumsProvider(date), this, [this] { rebuild(); });
        sumsDate_ = date;
    }
    const auto habitsValue = container_.read(activeHabitsProvider);
    const auto sumsValue = container_.read(habitWeekSumsProvider(date));
    if (habitsValue.hasError() || sumsValue.hasError())
        return showNote(QStringLiteral("habit-overview-error"), l.todayHabitLoadFailed(), true);
    if (!habitsValue.hasData() || !sumsValue.hasData())
        return showNote(QStringLiteral("habit-overview-loading"), l.todayHabitLoading(), false);
    std::vector<HabitData> habits = habitsValue.value();
    if (habits.empty()) return showNote(QStringLiteral("habit-overview-empty"), l.todayHabitEmpty(), false);
    std::vector<std::string> done;
    for (const auto& [habitId, sums] : sumsValue.value().byHabit)
        if (sums.done) done.push_back(habitId);
    // The dates are compared as text, which needs a format whose text order is the order of days.
    // Today and earlier days accept check-ins; a later day shows its buttons disabled.
    const bool open = date <= container_.read(todayProvider);
    if (note_) {
        rows_->removeWidget(note_);
        note_->hide();
        note_->deleteLater();
        // Cleared, because showNote uses the pointer to decide whether there is an old note to
        // remove.
        note_ = nullptr;
    }
    list_->setHabits(std::move(habits), std::move(done), date, open);
    // An ordinary refresh finds the list already in the layout; it is added again only after a
    // note has taken its place.
    if (rows_->indexOf(list_) < 0) rows_->addWidget(list_);
    list_->show();
}

} // namespace zp
