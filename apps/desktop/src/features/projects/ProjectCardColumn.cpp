/*
 * Draws a column of project cards in one widget: name, dates, planned texts, task lines and the
 * add button are painted rows, while just the add-task form, the banner and one shared edit field
 * are real child widgets. setProjects matches the cards it has to the new projects by id, and
 * layoutCards then rebuilds rows_, the flat top-to-bottom list that painting, hit testing,
 * keyboard moves, key lookups and spoken names read. A row number holds until the next
 * layoutCards, so whatever must outlive one, such as the current line or the open edit, is kept as
 * a task or project id. Clicks and keys meet in activate, which hands the work to the ProjectCard.
 * A write there may reload the cards, so data is copied before it starts.
 */
#include "apps/desktop/src/features/projects/ProjectCardColumn.h"

#include "apps/desktop/src/foundation/GuardedAction.h"
#include "apps/desktop/src/foundation/l10n/L10nScope.h"
#include "apps/desktop/src/features/projects/ProjectCard.h"
#include "apps/desktop/src/foundation/theme/AppTheme.h"
#include "apps/desktop/src/foundation/controls/ActivateKeys.h"
#include "apps/desktop/src/foundation/controls/ShellStyle.h"

#include <QEvent>
#include <QFocusEvent>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QToolTip>

#include <algorithm>
#include <cmath>
#include <utility>

namespace zp {

namespace {

QString qs(const std::string& s) { return QString::fromStdString(s); }

// A card: 12 px above and below, its parts 6 px apart, as the box layout it replaces stood.
constexpr int kCardMargin = 12;
constexpr int kSpacing = 6;
// A task line: a 3 px marker, then the 22 px tick box, 8 px apart.
constexpr int kMarkerWidth = 3;
constexpr int kGap = 8;
constexpr int kBox = 22;
// Left free above and below the content of a task line, so the line's height counts it twice.
constexpr int kPad = 2;
// "Planned …" labels: 10 px apart in a run, runs 4 px apart.
constexpr int kInRun = 10;
constexpr int kBetweenRuns = 4;
// The part of a name line (the whole line) and of the "＋" line (its button).
constexpr int kLinePart = 1;

// The glyph that is painted and that textOf gives for the button; the spoken name and the tooltip
// use the words in m_.addTask instead.
const QString kAdd = QStringLiteral("＋");

QString rangeText(const AppLocalizations& l10n, const ProjectRow& p) {
    const auto& s = p.effectiveStartDate;
    const auto& e = p.effectiveEndDate;
    if (!s && !e) return l10n.projectsNoDates();
    return qs(s.value_or(*e)) + QStringLiteral(" → ") + qs(e.value_or(*s));
}

// Vertically centred in r at x, as a one-line label draws its text.
QPointF textAt(const QRect& r, int x, const QFont& font) {
    // drawStaticText takes the top left corner of the text, not its baseline, so half the spare
    // height is enough: a 17 px font in a 22 px rect starts 2 px down, the odd pixel staying
    // below.
    return QPointF(x, r.top() + (r.height() - QFontMetrics(font).height()) / 2);
}

// Ties the start of a key to a part of a task line; what follows the prefix is the task's id.
struct TaskKey {
    const char* prefix;
    MilestonePart part;
};

// The most specific first: every key starts with the line's own prefix.
const TaskKey kTaskKeys[] = {
    {"project-milestone-selected-", MilestonePart::marker},
    {"project-milestone-done-", MilestonePart::done},
    {"project-milestone-title-text-", MilestonePart::title},
    {"project-milestone-overdue-", MilestonePart::overdue},
    {"project-milestone-achieved-", MilestonePart::achieved},
    {"project-milestone-range-", MilestonePart::range},
    {"project-milestone-reschedule-", MilestonePart::reschedule},
    {"project-milestone-", MilestonePart::line},
};

} // namespace

// make creates the card for a project id that has none yet, and present fills a card with its
// current data, new or kept. The vertical policy is fixed, so the column's height changes through
// updateGeometry in layoutCards. measure runs here so that the fonts and heights in m_ are set
// before the first project arrives.
ProjectCardColumn::ProjectCardColumn(Make make, Present present, QWidget* parent)
    : PaintedRowList(parent), make_(std::move(make)), present_(std::move(present)) {
    setObjectName(QStringLiteral("project-cards"));
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    measure();
}

// ---- cards and rows

void ProjectCardColumn::setProjects(const std::vector<ProjectRow>& projects) {
    // The keyboard's line, by what it is, before the rows under it move.
    currentTask_.reset();
    currentAdd_.reset();
    // rows_ still describes the old tasks here, while present_ below may change the models it
    // points into. After that, the current row number could name another task, so its id is taken
    // now and layoutCards finds the line again by it.
    if (const MilestoneRow* task = taskOf(currentRow())) currentTask_ = task->id;
    else if (const Row* r = rowOf(currentRow()); r && r->line == Line::add) currentAdd_ = cards_[std::size_t(r->card)].id;
    std::unordered_map<std::string, QPointer<ProjectCard>> kept;
    std::unordered_map<std::string, Card> before;
    for (auto& c : cards_)
        if (c.state) {
            // The state is copied out before the whole card is moved from on the next line. Two
            // maps are needed because entries leave kept as they are matched, and what remains in
            // it at the end are the cards whose project is gone.
            kept[c.id] = c.state;
            before[c.id] = std::move(c);
        }
    std::vector<Card> next;
    next.reserve(projects.size());
    for (const auto& p : projects) {
        Card c;
        c.id = p.id;
        // The measured widths move over with the text list they were measured from, so a reload
        // that leaves the planned texts alone measures nothing again.
        if (auto it = before.find(p.id); it != before.end()) {
            c.plannedWidths = std::move(it->second.plannedWidths);
            c.plannedFrom = std::move(it->second.plannedFrom);
        }
        if (auto it = kept.find(p.id); it != kept.end()) {
            c.state = it->second;
            kept.erase(it);
        } else {
            c.state = make_(p.id, this);
            c.state->onWidgetsChanged = [this] { layoutCards(); };
        }
        // Runs for kept and new cards alike, and before the layout below, which reads the card's
        // planned texts, task count, form and banner.
        present_(c.state, p.id);
        next.push_back(std::move(c));
    }
    // deleteLater: the card whose part led here may still be on the stack.
    for (auto& [id, state] : kept)
        if (state) {
            // The callback goes first, so a card on its way out cannot ask for a layout any more.
            // Its form and banner are children of this column and live until the deferred delete
            // runs; without hiding they would stay on screen over the cards that take their place.
            state->onWidgetsChanged = nullptr;
            if (state->taskForm()) state->taskForm()->hide();
            if (state->banner()) state->banner()->hide();
            state->deleteLater();
        }
    cards_ = std::move(next);
    // The index has to match cards_ before layoutCards runs, since that looks up the card of a
    // kept add line and of an open name edit through it.
    cardIndex_.clear();
    for (std::size_t i = 0; i < cards_.size(); ++i) cardIndex_[cards_[i].id] = static_cast<int>(i);
    layoutCards();
}

// Null for an unknown id, and also when the card object has been destroyed in the meantime,
// because the column holds it through a QPointer.
ProjectCard* ProjectCardColumn::cardOf(const std::string& projectId) const {
    const int i = cardIndex(projectId);
    return i < 0 ? nullptr : cards_[std::size_t(i)].state.data();
}

int ProjectCardColumn::cardIndex(const std::string& projectId) const {
    auto it = cardIndex_.find(projectId);
    return it == cardIndex_.end() ? -1 : it->second;
}

// bottom is exclusive: it equals the top of the next card, so neighbouring cards touch without
// sharing a pixel row. An unknown id gives an empty rect.
QRect ProjectCardColumn::cardRect(const std::string& projectId) const {
    const int i = cardIndex(projectId);
    if (i < 0) return {};
    const Card& c = cards_[std::size_t(i)];
    return {0, c.top, width(), c.bottom - c.top};
}

// A widget whose text wraps is asked for its height at the column's present width, others give
// their size hint. The width is held at 1 or more, so a column without any width still asks for a
// positive one.
int ProjectCardColumn::widgetHeight(QWidget* widget) const {
    const int w = std::max(1, width());
    return widget->hasHeightForWidth() ? widget->heightForWidth(w) : widget->sizeHint().height();
}

// The rects are relative to the top of the planned row. With a width of 200, labels of 80, 80 and
// 60 px and a height of 15: the first stands at x 0, the second at 90 and ends at 170, and the
// third would end at 240, so it starts a new run at x 0, y 19.
std::vector<QRect> ProjectCardColumn::plannedRects(const Card& card) const {
    // As a flow of labels: a run holds what fits the width, the next run starts under it.
    std::vector<QRect> out;
    out.reserve(card.plannedWidths.size());
    const int width = std::max(1, this->width());
    int x = 0, y = 0;
    for (const int w : card.plannedWidths) {
        // The x > 0 test leaves a label wider than the column at the start of its run; without it
        // such a label would first open an empty run above itself.
        if (x > 0 && x + kInRun + w > width) {
            x = 0;
            y += m_.plannedHeight + kBetweenRuns;
        }
        if (x > 0) x += kInRun;
        out.emplace_back(x, y, w, m_.plannedHeight);
        x += w;
    }
    return out;
}

// Builds all rows anew from the cards' present state, then restores the current line, closes an
// edit whose item is gone and places the child widgets. Moving or showing a child can lead back
// here, so laying_ turns such a nested call away; it must be cleared on the way out or no later
// layout would run.
void ProjectCardColumn::layoutCards() {
    if (laying_) return;
    laying_ = true;
    // Called with the cards the rows were laid out from, or after setProjects kept the keyboard's line.
    std::optional<std::string> task = currentTask_, add = currentAdd_;
    // When setProjects kept no line, the current one is read from the old rows, which must happen
    // before rows_ is cleared below. At most one of task and add is set.
    if (!task && !add) {
        if (const MilestoneRow* t = taskOf(currentRow())) task = t->id;
        else if (const Row* r = rowOf(currentRow()); r && r->line == Line::add) add = cards_[std::size_t(r->card)].id;
    }
    currentTask_.reset();
    currentAdd_.reset();
    rows_.clear();
    taskRow_.clear();
    const QFontMetrics planned(m_.planned);
    int y = 0;
    for (std::size_t i = 0; i < cards_.size(); ++i) {
        Card& c = cards_[i];
        ProjectCard* state = c.state;
        c.top = y;
        c.firstRow = static_cast<int>(rows_.size());
        int at = y + kCardMargin;
        bool first = true;
        // Places one row at the running position, with spacing before it unless it is the card's
        // first. For a card at y 0 with a 20 px name and a 16 px span, the name stands at 12, the
        // position moves to 32, and the span stands at 38 and ends at 54.
        auto item = [&](Line line, int height) {
            if (!first) at += kSpacing;
            first = false;
            rows_.push_back({line, static_cast<int>(i), -1, at, height});
            at += height;
        };
        item(Line::name, m_.nameHeight);
        item(Line::span, m_.spanHeight);
        if (state && !state->plannedTexts().isEmpty()) {
            // isSharedWith compares the data block, not the strings, so an unchanged list costs
            // one pointer comparison. The column holds its own copy of the list, so a card that
            // edits its texts gets a new block and fails the test. The count is compared as well,
            // in case the widths and the list do not belong together.
            if (!c.plannedFrom.isSharedWith(state->plannedTexts()) || c.plannedWidths.size() != std::size_t(c.plannedFrom.size())) {
                c.plannedFrom = state->plannedTexts();
                c.plannedWidths.clear();
                c.plannedWidths.reserve(std::size_t(c.plannedFrom.size()));
                for (const QString& text : std::as_const(c.plannedFrom)) {
                    // Widths are kept by text across all cards, so a text that several cards show
                    // is measured once. They hold for one font, which is why measure clears the
                    // map.
                    auto known = plannedWidthOf_.constFind(text);
                    if (known == plannedWidthOf_.constEnd())
                        known = plannedWidthOf_.insert(text, planned.horizontalAdvance(text) + 1);
                    c.plannedWidths.push_back(*known);
                }
            }
            const auto rects = plannedRects(c);
            // The list is not empty here, so there is a last rect. QRect's bottom() is the last
            // pixel inside, so one is added to get a height: a second run at y 19 with 15 px
            // labels has its bottom at 33 and makes the row 34 px high.
            item(Line::planned, rects.back().bottom() + 1);
        }
        // A card whose object is gone counts as one without tasks, so it still gets its name,
        // span, no-task and add rows.
        const int tasks = state ? state->taskModel()->count() : 0;
        if (tasks == 0) {
            item(Line::noTask, m_.noTaskHeight);
        } else {
            // The lines are one part of the card: no spacing between them.
            if (!first) at += kSpacing;
            first = false;
            for (int t = 0; t < tasks; ++t) {
                // Task ids are looked up across the whole column, not per card, so an id has to be
                // unique among all projects shown.
                taskRow_[state->taskModel()->task(t).id] = static_cast<int>(rows_.size());
                rows_.push_back({Line::task, static_cast<int>(i), t, at, m_.height});
                at += m_.height;
            }
        }
        item(Line::add, m_.buttonHeight);
        if (state && state->taskForm()) item(Line::form, widgetHeight(state->taskForm()));
        // isHidden asks whether the banner itself was hidden. isVisible would also be false while
        // the column is not on screen, and the banner would then get no row.
        if (state && state->banner() && !state->banner()->isHidden()) item(Line::banner, widgetHeight(state->banner()));
        // Exclusive, as for c.bottom: the rows of the card run from firstRow up to, not including,
        // endRow.
        c.endRow = static_cast<int>(rows_.size());
        c.bottom = at + kCardMargin;
        y = c.bottom;
    }
    // The laid-out texts, the hover and the pressed part are all held by row number, and those
    // numbers now belong to other lines. Kept, they would show one task's title on another or let
    // a release act on the wrong line.
    texts_.clear();
    forgetHover();
    pressed_ = {};
    int current = -1;
    if (task) current = taskRow(*task);
    else if (add) current = lineRow(cardIndex(*add), Line::add);
    // Without a line to stop on the list is no Tab stop, nor where a window puts its first focus.
    const bool reachable = std::any_of(rows_.begin(), rows_.end(),
                                       [](const Row& r) { return r.line == Line::task || r.line == Line::add; });
    // A card always lays out an add line, so the column refuses the focus just when it has no
    // cards.
    setFocusPolicy(reachable ? Qt::StrongFocus : Qt::NoFocus);
    // The list holding the focus has a line for the keyboard, also when its rows came after it.
    if (current < 0 && hasFocus()) current = nextReachableRow(-1, 1);
    keepCurrentRow(current);
    if (editing_) {
        const bool gone = editing_->line == Line::task ? taskRow(editing_->id) < 0 : cardIndex(editing_->id) < 0;
        if (gone) {
            // editing_ is cleared before the field is hidden. Hiding a field that has the focus
            // sends it a focus-out, which calls commit, and commit does nothing without an edit;
            // in the other order it would try to save to an item that is gone. The typed text is
            // dropped.
            editing_.reset();
            saving_ = false;
            if (editor_) editor_->hide();
        }
    }
    // The parent layout is told only when the total height differs, so a relayout within the same
    // height leaves the surroundings alone.
    if (total_ != y) {
        total_ = y;
        updateGeometry();
    }
    placeWidgets();
    update();
    laying_ = false;
}

// Needs rows_ to be complete, so layoutCards calls it last. The form is shown here because a child
// made after its parent is on screen stays hidden until asked, while a banner gets a row only if
// it is already not hidden. An open edit field moves along when the cards above it change height.
void ProjectCardColumn::placeWidgets() {
    for (const Row& r : rows_) {
        if (r.line != Line::form && r.line != Line::banner) continue;
        ProjectCard* state = cards_[std::size_t(r.card)].state;
        QWidget* w = r.line == Line::form ? static_cast<QWidget*>(state->taskForm()) : state->banner();
        const QRect at(0, r.top, width(), r.height);
        if (w->geometry() != at) w->setGeometry(at);
        if (r.line == Line::form) w->show();
    }
    if (editing_) placeEditor();
}

// Null for -1, the value for no row, and for any number past the end, so callers can pass on a
// failed lookup unchecked. The pointer is good until rows_ is built again.
const ProjectCardColumn::Row* ProjectCardColumn::rowOf(int row) const {
    return row >= 0 && row < static_cast<int>(rows_.size()) ? &rows_[std::size_t(row)] : nullptr;
}

ProjectCard* ProjectCardColumn::stateOf(int row) const {
    const Row* r = rowOf(row);
    return r ? cards_[std::size_t(r->card)].state.data() : nullptr;
}

MilestoneListModel* ProjectCardColumn::modelOf(int row) const {
    ProjectCard* state = stateOf(row);
    return state ? state->taskModel() : nullptr;
}

const MilestoneRow* ProjectCardColumn::taskOf(int row) const {
    const Row* r = rowOf(row);
    if (!r || r->line != Line::task) return nullptr;
    MilestoneListModel* model = modelOf(row);
    // The index is checked against the model because the model can change before the rows are laid
    // out again. The result points into the model, so a caller that starts a write has to copy the
    // task first.
    return model && r->task < model->count() ? &model->task(r->task) : nullptr;
}

int ProjectCardColumn::taskRow(const std::string& taskId) const {
    auto it = taskRow_.find(taskId);
    return it == taskRow_.end() ? -1 : it->second;
}

// Finds the card's first row of that kind, or -1 for an unknown card or a line the card does not
// have, such as planned texts. Since rowRect gives an empty rect for -1, these lookups can be
// chained without checks between them.
int ProjectCardColumn::lineRow(int card, Line line) const {
    if (card < 0 || card >= static_cast<int>(cards_.size())) return -1;
    const Card& c = cards_[std::size_t(card)];
    for (int row = c.firstRow; row < c.endRow; ++row)
        if (rows_[std::size_t(row)].line == line) return row;
    return -1;
}

QRect ProjectCardColumn::rowRect(int row) const {
    const Row* r = rowOf(row);
    return r ? QRect(0, r->top, width(), r->height) : QRect();
}

QRect ProjectCardColumn::paintedRowRect(int row) const { return rowRect(row); }

// The row spans the whole column, but the button takes just its own width at the left; a click
// beside it hits nothing.
QRect ProjectCardColumn::addButtonRect(int row) const {
    const Row* r = rowOf(row);
    if (!r || r->line != Line::add) return {};
    return {0, r->top, m_.addWidth, r->height};
}

// ---- metrics

void ProjectCardColumn::measure() {
    // Everything in m_ follows from the font, the language and the text scale, so changeEvent runs
    // this again for those changes. Colours are not held here; painting reads them each time.
    const AppLocalizations& l10n = l10nOf(this);
    m_.title = shellFont(this, ShellFace::ui, 13);
    m_.mark = shellFont(this, ShellFace::ui, 11);
    m_.range = projectMonoFont(this, 12);
    m_.button = shellFont(this, ShellFace::ui, 12);
    m_.name = shellFont(this, ShellFace::ui, 15, QFont::Medium);
    m_.span = projectMonoFont(this, 12);
    m_.planned = projectMonoFont(this, 11.5);
    m_.noTaskFont = shellFont(this, ShellFace::ui, 12.5);
    m_.overdue = l10n.projectsOverdue();
    m_.achieved = l10n.projectsDone();
    m_.reschedule = l10n.projectsReschedule();
    m_.noTask = l10n.projectsNoTask();
    m_.noDates = l10n.projectsNoDates();
    m_.addTask = l10n.projectsAddTask();
    const QFontMetrics title(m_.title), mark(m_.mark), range(m_.range), button(m_.button);
    m_.overdueWidth = mark.horizontalAdvance(m_.overdue) + 1;
    m_.achievedWidth = mark.horizontalAdvance(m_.achieved) + 1;
    // The dates column scales with the text size and not with its content, so the dates line up in
    // all cards: 168 px at scale 1, 210 at 1.25.
    m_.rangeWidth = static_cast<int>(std::round(168 * textScaleOf(this)));
    // The column is as wide as the label everywhere, so lines without the button line up.
    m_.actionWidth = button.horizontalAdvance(m_.reschedule) + 22;
    // The button is 10 px narrower than its column and stands at the right end. With a 60 px label
    // the column takes 82 px and the button 72, which leaves 10 px free before it.
    m_.buttonWidth = button.horizontalAdvance(m_.reschedule) + 12;
    m_.buttonHeight = button.height() + 8;
    // The tallest content decides, and the tick box sets the floor at 22 + 4 = 26 px. A 16 px
    // button font makes a 24 px button and so a 28 px line.
    m_.height = std::max({kBox, title.height(), mark.height(), range.height(), m_.buttonHeight}) + 2 * kPad;
    m_.nameHeight = QFontMetrics(m_.name).height();
    m_.spanHeight = QFontMetrics(m_.span).height();
    m_.plannedHeight = QFontMetrics(m_.planned).height();
    m_.noTaskHeight = QFontMetrics(m_.noTaskFont).height();
    m_.addWidth = button.horizontalAdvance(kAdd) + 12;
    auto laid = [](QStaticText& st, const QString& text, const QFont& font) {
        st = QStaticText(text);
        st.setTextFormat(Qt::PlainText);
        st.setPerformanceHint(QStaticText::AggressiveCaching);
        // Lays the glyphs out now with the font that painting sets later. These three texts are
        // the same on each task line, so one copy serves them all.
        st.prepare(QTransform(), font);
    };
    laid(m_.overdueText, m_.overdue, m_.mark);
    laid(m_.achievedText, m_.achieved, m_.mark);
    laid(m_.rescheduleText, m_.reschedule, m_.button);
    // A new font measures every "Planned …" text again.
    for (Card& c : cards_) c.plannedFrom.clear();
    plannedWidthOf_.clear();
    if (editor_) editor_->setFont(editing_ && editing_->line == Line::name ? m_.name : m_.title);
    // This also empties texts_, so the titles and dates of the task lines are laid out again in
    // the new fonts.
    layoutCards();
}

// ---- parts and keys

QRect ProjectCardColumn::partRectAt(int row, MilestonePart part) const {
    // The one place that says where a part stands; painting, hit testing, keys and tooltips all
    // ask here. An empty rect means that the part is not there, such as the marker of a line that
    // is not selected, so callers test for it instead of repeating the condition.
    const MilestoneRow* task = taskOf(row);
    if (!task) return {};
    const Row& r = rows_[std::size_t(row)];
    MilestoneListModel* model = modelOf(row);
    const int top = r.top;
    const int inner = m_.height - 2 * kPad;
    auto centred = [&](int x, int w, int h) { return QRect(x, top + (m_.height - h) / 2, w, h); };
    // Right to left, as the columns stand: action, dates, then the marks behind the title.
    const int actionLeft = width() - m_.actionWidth;
    // For a 600 px column with an 82 px action column and 168 px for the dates, the action starts
    // at 518, the dates at 342, and the marks end at 334.
    const int rangeLeft = actionLeft - kGap - m_.rangeWidth;
    int markRight = rangeLeft - kGap;
    QRect achieved, overdue;
    if (task->achievedAt) {
        achieved = QRect(markRight - m_.achievedWidth, top + kPad, m_.achievedWidth, inner);
        // Only the marks that are present take room, and the title gets what they leave. With
        // marks ending at 334 and a 40 px done mark, that mark starts at 294 and the title may run
        // up to 286.
        markRight = achieved.left() - kGap;
    }
    if (model->overdue(r.task)) {
        overdue = QRect(markRight - m_.overdueWidth, top + kPad, m_.overdueWidth, inner);
        markRight = overdue.left() - kGap;
    }
    // 3 + 8 + 22 + 8 = 41 px for marker, tick box and gaps. A title that may run up to 286 is then
    // 245 px wide.
    const int titleLeft = kMarkerWidth + kGap + kBox + kGap;
    switch (part) {
    case MilestonePart::line: return rowRect(row);
    case MilestonePart::marker: return model->selected(r.task) ? QRect(0, top + kPad, kMarkerWidth, inner) : QRect();
    case MilestonePart::done: return centred(kMarkerWidth + kGap, kBox, kBox);
    case MilestonePart::title:
        // The title under the open field has no rect, so it is neither painted nor hit. editRect
        // and beginEdit have to work around this to learn where the field belongs.
        if (editing_ && editing_->line == Line::task && editing_->id == task->id) return {};
        return QRect(titleLeft, top + kPad, std::max(0, markRight - titleLeft), inner);
    case MilestonePart::overdue: return overdue;
    case MilestonePart::achieved: return achieved;
    case MilestonePart::range: return QRect(rangeLeft, top + kPad, m_.rangeWidth, inner);
    case MilestonePart::reschedule:
        if (!task->targetDate) return {};
        return centred(width() - m_.buttonWidth, m_.buttonWidth, m_.buttonHeight);
    }
    return {};
}

// Gives the text whether or not the part is shown; textOf checks the rect for that.
QString ProjectCardColumn::partTextAt(int row, MilestonePart part) const {
    const MilestoneRow* task = taskOf(row);
    if (!task) return {};
    const AppLocalizations& l10n = l10nOf(const_cast<ProjectCardColumn*>(this));
    switch (part) {
    case MilestonePart::line: return taskName(row);
    case MilestonePart::marker: return {};
    // The tick's text names what a click will do, not the present state: a task that is done
    // offers to be marked not done.
    case MilestonePart::done: return task->achievedAt ? l10n.projectsMarkNotDone() : l10n.projectsMarkDone();
    case MilestonePart::title: return qs(task->title);
    case MilestonePart::overdue: return m_.overdue;
    case MilestonePart::achieved: return m_.achieved;
    case MilestonePart::range: return milestoneDateText(*task);
    case MilestonePart::reschedule: return m_.reschedule;
    }
    return {};
}

namespace {

struct CardKey {
    const char* prefix;
    int line; // ProjectCardColumn::Line, or -1 for the whole card
};

} // namespace

// A part that exists but is not on show, such as the overdue mark of a task in time, counts as
// missing.
bool ProjectCardColumn::hasKey(const QString& key) const { return !rectOf(key).isEmpty(); }

QRect ProjectCardColumn::rectOf(const QString& key) const {
    for (const auto& k : kTaskKeys) {
        const QString prefix = QString::fromLatin1(k.prefix);
        if (!key.startsWith(prefix)) continue;
        const int row = taskRow(key.mid(prefix.size()).toStdString());
        // A miss goes on to the shorter prefixes, because an id may itself begin like a longer
        // one. For project-milestone-done-7 the tick of task 7 is looked up first; if there is no
        // such task, the last entry looks for the line of a task with the id done-7.
        if (row >= 0) return partRectAt(row, k.part);
    }
    const CardKey cardKeys[] = {
        {"project-title-text-", int(Line::name)}, {"project-range-", int(Line::span)},
        {"project-planned-", int(Line::planned)}, {"project-no-task-", int(Line::noTask)},
        {"project-add-task-", int(Line::add)},    {"project-card-", -1},
    };
    for (const auto& k : cardKeys) {
        const QString prefix = QString::fromLatin1(k.prefix);
        if (!key.startsWith(prefix)) continue;
        const std::string id = key.mid(prefix.size()).toStdString();
        if (k.line < 0) return cardRect(id);
        const int row = lineRow(cardIndex(id), static_cast<Line>(k.line));
        if (row < 0) continue;
        if (k.line == int(Line::add)) return addButtonRect(row);
        // As with a task's title, the painted name has no rect while the field stands over it.
        if (k.line == int(Line::name) && editing_ && editing_->line == Line::name && editing_->id == id) return {};
        return rowRect(row);
    }
    return {};
}

QString ProjectCardColumn::textOf(const QString& key) const {
    for (const auto& k : kTaskKeys) {
        const QString prefix = QString::fromLatin1(k.prefix);
        if (!key.startsWith(prefix)) continue;
        const int row = taskRow(key.mid(prefix.size()).toStdString());
        // Text is given only for a part that is on show, so a task in time answers with nothing
        // for its overdue mark.
        if (row >= 0) return partRectAt(row, k.part).isEmpty() ? QString() : partTextAt(row, k.part);
    }
    for (const char* prefix : {"project-title-text-", "project-range-", "project-planned-", "project-no-task-",
                               "project-add-task-"}) {
        const QString p = QString::fromLatin1(prefix);
        if (!key.startsWith(p)) continue;
        const int card = cardIndex(key.mid(p.size()).toStdString());
        const Line line = p == "project-title-text-" ? Line::name
                          : p == "project-range-"    ? Line::span
                          : p == "project-planned-"  ? Line::planned
                          : p == "project-no-task-"  ? Line::noTask
                                                     : Line::add;
        const int row = lineRow(card, line);
        if (row >= 0) return line == Line::add ? kAdd : rowText(row);
    }
    return {};
}

// ---- accessibility

QString ProjectCardColumn::taskName(int row) const {
    const MilestoneRow* task = taskOf(row);
    if (!task) return {};
    const AppLocalizations& l10n = l10nOf(const_cast<ProjectCardColumn*>(this));
    // The title, its dates and its marks.
    const QString comma = l10n.pick(QStringLiteral("，"), QStringLiteral(", "));
    QString spoken = qs(task->title);
    if (const QString dates = milestoneDateText(*task); !dates.isEmpty()) spoken += comma + dates;
    // overdue takes the task's place within its card, not the row in the column.
    if (modelOf(row)->overdue(rows_[std::size_t(row)].task)) spoken += comma + l10n.projectsOverdue();
    if (task->achievedAt) spoken += comma + l10n.projectsDone();
    return spoken;
}

// One source for the painted name and dates, for key lookups and for the spoken name of a row. The
// planned texts are joined here for reading out, while painting draws them label by label. The
// form gives nothing because it is a widget of its own.
QString ProjectCardColumn::rowText(int row) const {
    const Row* r = rowOf(row);
    ProjectCard* state = stateOf(row);
    if (!r || !state) return {};
    switch (r->line) {
    case Line::name: return qs(state->project().name);
    case Line::span: return rangeText(l10nOf(const_cast<ProjectCardColumn*>(this)), state->project());
    case Line::planned: return state->plannedTexts().join(QStringLiteral(", "));
    case Line::noTask: return m_.noTask;
    case Line::task: return taskName(row);
    case Line::add: return m_.addTask;
    case Line::form: return {};
    case Line::banner: return state->bannerMessage();
    }
    return {};
}

QString ProjectCardColumn::paintedRowName(int row) const { return rowText(row); }

// ---- painting

const ProjectCardColumn::LineText& ProjectCardColumn::lineText(int row) const {
    // A long scroll leaves many behind: start again rather than hold them all.
    if (texts_.size() > 2000 && !texts_.count(row)) texts_.clear();
    // Makes an empty entry on first use. The reference returned is good until texts_ is next
    // cleared, so a caller draws from it before asking for another line.
    LineText& line = texts_[row];
    const int titleWidth = partRectAt(row, MilestonePart::title).width();
    // The title is cut to a width, so the width is part of what must match. While a title is being
    // edited its room reads as 0, and this check has it cut afresh once the field closes, without
    // a new layout.
    if (line.ready && line.titleWidth == titleWidth) return line;
    const MilestoneRow& task = *taskOf(row);
    auto laid = [](QStaticText& st, const QString& text, const QFont& font) {
        st = QStaticText(text);
        // Titles are typed by people: as plain text, one that holds something like <b> is drawn as
        // written and not taken for markup.
        st.setTextFormat(Qt::PlainText);
        st.setPerformanceHint(QStaticText::AggressiveCaching);
        st.prepare(QTransform(), font);
    };
    // The dates do not depend on the room for the title, so they are laid out once per entry even
    // when the title is cut again.
    if (!line.ready) laid(line.range, milestoneDateText(task), m_.range);
    // Cut to the room the marks leave, as a label too narrow for its title shows it.
    const QString title = QFontMetrics(m_.title).elidedText(qs(task.title), Qt::ElideRight, std::max(0, titleWidth));
    laid(line.title, title, m_.title);
    line.titleWidth = titleWidth;
    line.ready = true;
    return line;
}

const QPixmap& ProjectCardColumn::box(bool done) const {
    const ThemeTokens& t = ThemeTokens::of(this);
    const QColor fill = done ? t.ink : t.paper;
    const QColor edge = done ? t.ink : t.lineStrong;
    const QColor glyph = done ? t.paper : t.ink;
    const qreal ratio = devicePixelRatioF();
    Box& b = boxes_[done ? 1 : 0];
    // The two pictures, open and done, are drawn once and reused on all lines. Comparing the
    // colours and the pixel ratio makes a theme change or a move to another screen redraw them,
    // with nobody having to clear them.
    if (!b.pixmap.isNull() && b.fill == fill && b.edge == edge && b.glyph == glyph && b.ratio == ratio) return b.pixmap;
    // The pixmap is sized in device pixels and told its ratio, so drawing goes on in 22 px units:
    // at a ratio of 1.5 it holds 33 by 33 pixels.
    b = {QPixmap(QSize(kBox, kBox) * ratio), fill, edge, glyph, ratio};
    b.pixmap.setDevicePixelRatio(ratio);
    // A new pixmap has undefined content, and outside the rounded square the tint of a selected
    // line has to show through.
    b.pixmap.fill(Qt::transparent);
    // As the program's square tick box draws itself.
    QPainter p(&b.pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    const QRect r(0, 0, kBox, kBox);
    QPainterPath path;
    path.addRoundedRect(QRectF(r).adjusted(2.75, 2.75, -2.75, -2.75), 3, 3);
    p.fillPath(path, fill);
    p.setPen(QPen(edge, 1.5));
    p.drawPath(path);
    p.setPen(glyph);
    p.setFont(monoFont(13));
    p.drawText(r, Qt::AlignCenter, done ? QStringLiteral("✓") : QStringLiteral("○"));
    return b.pixmap;
}

namespace {

// The keyboard's part, framed as a focused control is.
void paintFocusFrame(QPainter& p, const QRect& r, const ThemeTokens& t) {
    // The current part can be missing, for instance the title while it is edited.
    if (r.isEmpty()) return;
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(t.ink, 2));
    p.setBrush(Qt::NoBrush);
    // A 2 px pen reaches 1 px to each side of its path, so the inset keeps the frame within the
    // part's own rect, the area that is repainted for it.
    p.drawRoundedRect(QRectF(r).adjusted(1, 1, -1, -1), 4, 4);
    p.restore();
}

void paintHoverFill(QPainter& p, const QRect& r, const ThemeTokens& t) {
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(t.sunken);
    p.drawRoundedRect(QRectF(r), 4, 4);
    p.restore();
}

} // namespace

// Takes a task row only; the task is read without a check. The order is from back to front: tint,
// marker, tick box, texts, and the focus frame last so that nothing covers it.
void ProjectCardColumn::paintTask(QPainter& p, int row, bool focused) const {
    const ThemeTokens& t = ThemeTokens::of(this);
    const MilestoneRow& task = *taskOf(row);
    const Row& line = rows_[std::size_t(row)];
    if (modelOf(row)->selected(line.task)) {
        QColor tint = t.accentLine;
        tint.setAlphaF(0.08);
        p.fillRect(rowRect(row), tint);
        p.fillRect(partRectAt(row, MilestonePart::marker), t.accentLine);
    }
    p.drawPixmap(partRectAt(row, MilestonePart::done).topLeft(), box(task.achievedAt.has_value()));
    const LineText& text = lineText(row);
    if (const QRect r = partRectAt(row, MilestonePart::title); !r.isEmpty()) {
        p.setFont(m_.title);
        p.setPen(t.ink);
        p.drawStaticText(textAt(r, r.left(), m_.title), text.title);
    }
    p.setFont(m_.mark);
    if (const QRect r = partRectAt(row, MilestonePart::overdue); !r.isEmpty()) {
        p.setPen(t.accentInk);
        p.drawStaticText(textAt(r, r.left(), m_.mark), m_.overdueText);
    }
    if (const QRect r = partRectAt(row, MilestonePart::achieved); !r.isEmpty()) {
        p.setPen(t.meta);
        p.drawStaticText(textAt(r, r.left(), m_.mark), m_.achievedText);
    }
    {
        const QRect r = partRectAt(row, MilestonePart::range);
        p.setFont(m_.range);
        p.setPen(t.meta);
        // Aligned to the right edge: right() is the last pixel inside, so one is added. With dates
        // from 342 and 168 px wide the edge is 510, and a text of 140.3 px, rounded up to 141 so
        // that no fraction spills over, starts at 369.
        p.drawStaticText(textAt(r, r.right() + 1 - static_cast<int>(std::ceil(text.range.size().width())), m_.range),
                         text.range);
    }
    if (const QRect r = partRectAt(row, MilestonePart::reschedule); !r.isEmpty()) {
        if (isHovered(row, static_cast<int>(MilestonePart::reschedule))) paintHoverFill(p, r, t);
        p.setFont(m_.button);
        p.setPen(t.accentInk);
        p.drawStaticText(
            textAt(r, r.left() + (r.width() - static_cast<int>(std::round(m_.rescheduleText.size().width()))) / 2, m_.button),
            m_.rescheduleText);
    }
    if (focused) paintFocusFrame(p, partRectAt(row, currentPart_), t);
}

void ProjectCardColumn::paintEvent(QPaintEvent* event) {
    if (rows_.empty()) return;
    const ThemeTokens& t = ThemeTokens::of(this);
    QPainter p(this);
    const QRect exposed = event->rect();
    // The first row that reaches the exposed part, by halving: rows stand in order.
    auto first = std::lower_bound(rows_.begin(), rows_.end(), exposed.top(),
                                  [](const Row& r, int y) { return r.top + r.height <= y; });
    // Dividers above every card but the first, from the card before the first row on.
    const int fromCard = first == rows_.end() ? static_cast<int>(cards_.size()) - 1 : std::max(0, first->card - 1);
    // Starting at 1 leaves the first card without a divider. Cards stand in order, so the loop
    // ends at the first one that begins below the exposed part.
    for (int i = std::max(1, fromCard); i < static_cast<int>(cards_.size()) && cards_[std::size_t(i)].top <= exposed.bottom();
         ++i)
        if (cards_[std::size_t(i)].top >= exposed.top() - 1) p.fillRect(QRect(0, cards_[std::size_t(i)].top, width(), 1), t.lineSoft);
    // The frame is drawn just while the column has the focus, though the current row itself is
    // kept without it.
    const int current = hasFocus() ? currentRow() : -1;
    for (auto it = first; it != rows_.end() && it->top <= exposed.bottom(); ++it) {
        const int row = static_cast<int>(it - rows_.begin());
        const QRect r = rowRect(row);
        switch (it->line) {
        case Line::task: paintTask(p, row, row == current); break;
        case Line::name:
            if (editing_ && editing_->line == Line::name && editing_->id == cards_[std::size_t(it->card)].id) break;
            p.setFont(m_.name);
            p.setPen(t.ink);
            p.drawText(r, Qt::AlignLeft | Qt::AlignVCenter, rowText(row));
            break;
        case Line::span:
            p.setFont(m_.span);
            p.setPen(t.meta);
            p.drawText(r, Qt::AlignLeft | Qt::AlignVCenter, rowText(row));
            break;
        case Line::planned: {
            p.setFont(m_.planned);
            p.setPen(t.faint);
            const Card& c = cards_[std::size_t(it->card)];
            const QStringList& texts = c.state->plannedTexts();
            const auto rects = plannedRects(c);
            // Years of plan items make a tall flow: only its runs in the exposed part are drawn.
            for (std::size_t i = 0; i < rects.size() && i < std::size_t(texts.size()); ++i) {
                // The rects count from the top of the planned row, so they are moved down to where
                // that row stands.
                const QRect at = rects[i].translated(0, it->top);
                if (at.top() > exposed.bottom()) break;
                if (at.bottom() >= exposed.top())
                    p.drawText(at, Qt::AlignLeft | Qt::AlignVCenter, texts[qsizetype(i)]);
            }
            break;
        }
        case Line::noTask:
            p.setFont(m_.noTaskFont);
            p.setPen(t.faint);
            p.drawText(r, Qt::AlignLeft | Qt::AlignVCenter, m_.noTask);
            break;
        case Line::add: {
            const QRect b = addButtonRect(row);
            if (isHovered(row, kLinePart)) paintHoverFill(p, b, t);
            p.setFont(m_.button);
            p.setPen(t.accentInk);
            p.drawText(b, Qt::AlignCenter, kAdd);
            if (row == current) paintFocusFrame(p, b, t);
            break;
        }
        case Line::form:
        case Line::banner: break; // their own widgets
        }
    }
}

// ---- pointer

int ProjectCardColumn::partAt(int row, QPoint pos) const {
    const Row* r = rowOf(row);
    if (!r) return 0;
    switch (r->line) {
    case Line::task:
        // The parts that take a click before those that only show something.
        for (MilestonePart part : {MilestonePart::done, MilestonePart::title, MilestonePart::reschedule,
                                   MilestonePart::overdue, MilestonePart::achieved, MilestonePart::range})
            if (partRectAt(row, part).contains(pos)) return static_cast<int>(part);
        // Gaps and places without a part count as the line itself, so a click there still selects
        // the task.
        return static_cast<int>(MilestonePart::line);
    // The name line answers over its whole width, also beside a short name.
    case Line::name: return kLinePart;
    case Line::add: return addButtonRect(row).contains(pos) ? kLinePart : 0;
    default: return 0;
    }
}

// Repaints just the part the pointer left or entered. Lines without a hover look, such as the
// name, need nothing.
void ProjectCardColumn::updatePart(PaintedHit hit) {
    const Row* r = rowOf(hit.row);
    if (!r) return;
    if (r->line == Line::task) update(partRectAt(hit.row, static_cast<MilestonePart>(hit.part)));
    else if (r->line == Line::add) update(addButtonRect(hit.row));
}

// The cursor tells what a click will do: a hand over what acts like a button, a text cursor where
// the click opens the edit field.
void ProjectCardColumn::hoverChanged(PaintedHit before, PaintedHit now) {
    updatePart(before);
    updatePart(now);
    const Row* r = rowOf(now.row);
    Qt::CursorShape shape = Qt::ArrowCursor;
    if (r && r->line == Line::task) {
        const auto part = static_cast<MilestonePart>(now.part);
        if (part == MilestonePart::done || part == MilestonePart::reschedule) shape = Qt::PointingHandCursor;
        else if (part == MilestonePart::title) shape = Qt::IBeamCursor;
    } else if (r && r->line == Line::name) {
        shape = Qt::IBeamCursor;
    } else if (r && r->line == Line::add && now.part == kLinePart) {
        shape = Qt::PointingHandCursor;
    }
    if (shape == Qt::ArrowCursor) unsetCursor();
    else setCursor(shape);
}

void ProjectCardColumn::mousePressEvent(QMouseEvent* event) {
    pressed_ = {};
    // Other buttons get an empty hit, which finds no row and so goes to the base class.
    const PaintedHit hit = event->button() == Qt::LeftButton ? hitAt(event->position().toPoint()) : PaintedHit{};
    const Row* r = rowOf(hit.row);
    if (!r) return QWidget::mousePressEvent(event);
    switch (r->line) {
    case Line::task: {
        event->accept();
        const auto part = static_cast<MilestonePart>(hit.part);
        // The tick and the button act on release, over the part pressed; the title and the rest at once.
        if (part == MilestonePart::done || part == MilestonePart::reschedule) {
            pressed_ = hit;
            return;
        }
        if (part == MilestonePart::title) {
            // The line becomes current before the field opens, because stopEditing returns the
            // focus to the column and the keyboard should then be on the line just edited.
            setCurrent(taskOf(hit.row)->id, MilestonePart::title);
            return activate(hit.row, hit.part);
        }
        // The marks and the dates do nothing of their own: a press on them selects the task, like
        // one on the bare line.
        return activate(hit.row, static_cast<int>(MilestonePart::line));
    }
    case Line::name:
        event->accept();
        return beginEditingName(cards_[std::size_t(r->card)].id);
    case Line::add:
        if (hit.part != kLinePart) break;
        event->accept();
        pressed_ = hit;
        return;
    default: break;
    }
    QWidget::mousePressEvent(event);
}

void ProjectCardColumn::mouseReleaseEvent(QMouseEvent* event) {
    const PaintedHit pressed = pressed_;
    // Cleared before anything is done, since activate may start a write or open the date picker,
    // and the press must not still be pending when other events arrive.
    pressed_ = {};
    if (!pressed.valid() || event->button() != Qt::LeftButton) return QWidget::mouseReleaseEvent(event);
    event->accept();
    // Released over another part or another line, the press is dropped, so a click can be called
    // off by dragging away.
    if (hitAt(event->position().toPoint()) != pressed) return;
    // Made current before the action, which may reload the cards; afterwards the pressed row
    // number could stand for another line.
    if (const MilestoneRow* task = taskOf(pressed.row)) setCurrent(task->id, static_cast<MilestonePart>(pressed.part));
    activate(pressed.row, pressed.part);
}

// Shared by the pointer and the keyboard. The part counts for task lines only; an add line opens
// or closes its form whatever part is passed.
void ProjectCardColumn::activate(int row, int part) {
    const Row* r = rowOf(row);
    QPointer<ProjectCard> state = stateOf(row);
    if (!r || !state) return;
    if (r->line == Line::add) {
        state->toggleForm();
        return;
    }
    const MilestoneRow* found = taskOf(row);
    if (!found) return;
    // A copy: the write reloads the cards under it.
    const MilestoneRow task = *found;
    switch (static_cast<MilestonePart>(part)) {
    case MilestonePart::done:
        GuardedAction(QStringLiteral("projects.task.done")).run(this, [&] {
            // Turned over from the copied task, so the new value is the opposite of what the line
            // showed when it was clicked.
            state->setAchieved(task, !task.achievedAt.has_value());
        });
        break;
    case MilestonePart::title: beginEditing(task.id); break;
    case MilestonePart::reschedule:
        if (!task.targetDate) break;
        GuardedAction(QStringLiteral("projects.task.reschedule")).run(this, [&] { state->reschedule(task); });
        break;
    default: state->selectTask(task.id); break;
    }
}

bool ProjectCardColumn::event(QEvent* event) {
    switch (event->type()) {
    case QEvent::ToolTip: {
        auto* help = static_cast<QHelpEvent*>(event);
        const PaintedHit hit = hitAt(help->pos());
        const Row* r = rowOf(hit.row);
        // Tips are given just for the tick and the add button, whose glyphs carry no words. The
        // rect passed along makes the tip go away when the pointer leaves the part.
        if (r && r->line == Line::task && hit.part == static_cast<int>(MilestonePart::done)) {
            QToolTip::showText(help->globalPos(), partTextAt(hit.row, MilestonePart::done), this,
                               partRectAt(hit.row, MilestonePart::done));
        } else if (r && r->line == Line::add && hit.part == kLinePart) {
            QToolTip::showText(help->globalPos(), m_.addTask, this, addButtonRect(hit.row));
        } else {
            QToolTip::hideText();
            // Ignored although true is returned, so that Qt offers the tip to the parent widget.
            event->ignore();
        }
        return true;
    }
    case QEvent::LayoutRequest:
        // A form or a banner grew or shrank: the cards below move at once, so the next click
        // lands where the card now shows.
        layoutCards();
        break;
    default: break;
    }
    return PaintedRowList::event(event);
}

// ---- keyboard

bool ProjectCardColumn::rowReachable(int row) const {
    const Row* r = rowOf(row);
    return r && (r->line == Line::task || r->line == Line::add);
}

// In the order Left and Right step through them. Tick and title are there in any case, so the list
// is never empty; the button joins under the same condition that gives it a rect.
std::vector<MilestonePart> ProjectCardColumn::keyParts(int row) const {
    std::vector<MilestonePart> parts{MilestonePart::done, MilestonePart::title};
    if (const MilestoneRow* task = taskOf(row); task && task->targetDate) parts.push_back(MilestonePart::reschedule);
    return parts;
}

std::optional<std::string> ProjectCardColumn::currentId() const {
    const MilestoneRow* task = taskOf(currentRow());
    return task ? std::optional<std::string>(task->id) : std::nullopt;
}

void ProjectCardColumn::setCurrent(const std::string& taskId, MilestonePart part) {
    const int row = taskRow(taskId);
    // Set before the row, so that the repaint which follows frames the new part and not the old
    // one.
    currentPart_ = part;
    // Another part of the same line still needs its frame moved.
    if (row == currentRow()) repaintRow(row);
    else setCurrentRow(row);
}

int ProjectCardColumn::stopOf(int row) const {
    const Row* r = rowOf(row);
    if (!r) return -1;
    // A card's task lines are one stop, as the list they replace was.
    return r->line == Line::task ? row - r->task : row;
}

// A card with tasks gives two Tab stops, its first task line and its add button; a card without
// tasks gives the button alone.
std::vector<int> ProjectCardColumn::stops() const {
    std::vector<int> out;
    for (const Card& c : cards_)
        for (int row = c.firstRow; row < c.endRow; ++row) {
            const Row& r = rows_[std::size_t(row)];
            if ((r.line == Line::task && r.task == 0) || r.line == Line::add) out.push_back(row);
        }
    return out;
}

void ProjectCardColumn::moveToStop(int row) {
    if (const MilestoneRow* task = taskOf(row)) {
        // The lines' first part, as when the list took the focus.
        const auto parts = keyParts(row);
        // The part last used is kept if this line has it. A line without a target date has no
        // reschedule button, so coming from one the tick takes over.
        if (std::find(parts.begin(), parts.end(), currentPart_) == parts.end()) currentPart_ = MilestonePart::done;
        setCurrent(task->id, currentPart_);
    } else {
        setCurrentRow(row);
    }
    revealRow(row);
}

void ProjectCardColumn::moveCurrent(int rows, int parts) {
    int row = currentRow();
    // Without a current line the first arrow key only brings one, the topmost stop, and does not
    // step on from it.
    if (!rowReachable(row)) {
        const auto all = stops();
        if (all.empty()) return;
        return moveToStop(all.front());
    }
    const Row& r = rows_[std::size_t(row)];
    if (r.line != Line::task) return; // the "＋" takes no arrows
    // Up and Down stay within the card's lines.
    const int first = row - r.task;
    const int count = modelOf(row)->count();
    // Held within the card: with task lines in rows 5 to 7, Down on row 7 stays there. Going to
    // the next card is left to Tab.
    row = std::clamp(row + rows, first, first + count - 1);
    const auto partsHere = keyParts(row);
    auto at = std::find(partsHere.begin(), partsHere.end(), currentPart_);
    // A line that lacks the current part begins at the tick, so moving down from a reschedule
    // button to a task without a target date lands there. The clamp below stops at both ends
    // instead of wrapping round.
    int index = at == partsHere.end() ? 0 : static_cast<int>(at - partsHere.begin());
    index = std::clamp(index + parts, 0, static_cast<int>(partsHere.size()) - 1);
    setCurrent(taskOf(row)->id, partsHere[std::size_t(index)]);
    // The page scrolls so that the keyboard's line is on screen.
    revealRow(row);
}

void ProjectCardColumn::keyPressEvent(QKeyEvent* event) {
    // Keys the open field leaves are not the list's.
    if (editing()) return QWidget::keyPressEvent(event);
    switch (event->key()) {
    case Qt::Key_Up: moveCurrent(-1, 0); break;
    case Qt::Key_Down: moveCurrent(1, 0); break;
    case Qt::Key_Left: moveCurrent(0, -1); break;
    case Qt::Key_Right: moveCurrent(0, 1); break;
    case Qt::Key_F2:
        if (taskOf(currentRow())) activate(currentRow(), static_cast<int>(MilestonePart::title));
        break;
    default:
        if (isActivateKey(event)) {
            // With no line to act on, the key just brings one. On a line, repeats of a held key
            // are ignored but still accepted; otherwise holding it would flip the tick over and
            // over.
            if (!rowReachable(currentRow())) moveCurrent(0, 0);
            else if (!event->isAutoRepeat())
                activate(currentRow(), taskOf(currentRow()) ? static_cast<int>(currentPart_) : kLinePart);
            break;
        }
        QWidget::keyPressEvent(event);
        return;
    }
    event->accept();
}

void ProjectCardColumn::focusInEvent(QFocusEvent* event) {
    // Coming back with Shift+Tab lands on the last stop, as it did on the last card's button.
    if (event->reason() == Qt::BacktabFocusReason && !rowReachable(currentRow())) {
        const auto all = stops();
        if (!all.empty()) keepCurrentRow(all.back());
    }
    PaintedRowList::focusInEvent(event);
}

bool ProjectCardColumn::focusNextPrevChild(bool next) {
    // A Tab from the form or the field inside goes on as the window's chain says.
    if (!hasFocus()) return PaintedRowList::focusNextPrevChild(next);
    const Row* r = rowOf(currentRow());
    // The form stands right under its add button, so Tab goes into its title field first. Later
    // cards are reached from there through the window's own chain.
    if (r && next && r->line == Line::add)
        if (TaskForm* form = cards_[std::size_t(r->card)].state->taskForm()) {
            form->titleField()->setFocus(Qt::TabFocusReason);
            return true;
        }
    const auto all = stops();
    // Any task line counts as its card's first here, so Tab leaves the lines in one step. Past the
    // first or last stop, or without a current line, the base class moves the focus on.
    const int stop = stopOf(currentRow());
    auto at = std::find(all.begin(), all.end(), stop);
    if (at != all.end()) {
        const auto index = at - all.begin() + (next ? 1 : -1);
        if (index >= 0 && index < static_cast<std::ptrdiff_t>(all.size())) {
            moveToStop(all[std::size_t(index)]);
            return true;
        }
    }
    return PaintedRowList::focusNextPrevChild(next);
}

// ---- language, theme, size

void ProjectCardColumn::changeEvent(QEvent* event) {
    const auto type = event->type();
    if (type == QEvent::LanguageChange) {
        // The cards change their planned texts first, because measure ends in a layout that reads
        // them.
        for (Card& c : cards_)
            if (c.state) c.state->relabel();
        measure();
    } else if (type == QEvent::FontChange || type == QEvent::StyleChange) {
        measure();
    } else if (type == QEvent::PaletteChange) {
        // No size depends on colours, and painting reads them anew, the tick boxes included, so a
        // repaint is enough.
        update();
    }
    PaintedRowList::changeEvent(event);
}

void ProjectCardColumn::resizeEvent(QResizeEvent* event) {
    PaintedRowList::resizeEvent(event);
    // "Planned …" runs, the form and the banner wrap to the new width; titles are cut when painted.
    layoutCards();
}

// ---- the one field

void ProjectCardColumn::beginEditing(const std::string& taskId) {
    const int row = taskRow(taskId);
    // There is one field, so a second edit is refused while one is open rather than taking over
    // its text.
    if (row < 0 || editing()) return;
    beginEdit({Line::task, taskId, qs(taskOf(row)->title)});
}

void ProjectCardColumn::beginEditingName(const std::string& projectId) {
    ProjectCard* state = cardOf(projectId);
    if (!state || editing()) return;
    beginEdit({Line::name, projectId, qs(state->project().name)});
}

void ProjectCardColumn::beginEdit(Edit edit) {
    // Asked before editing_ is set: once the title counts as edited, partRectAt gives an empty
    // rect and the field would have no place.
    const QRect before = edit.line == Line::task ? partRectAt(taskRow(edit.id), MilestonePart::title)
                                                 : rowRect(lineRow(cardIndex(edit.id), Line::name));
    editing_ = std::move(edit);
    saving_ = false;
    if (!editor_) {
        // Made on the first edit: a page holds thousands of titles and edits a few.
        editor_ = new EscapeField(this);
        editor_->setFrame(false);
        editor_->setTextMargins(0, 0, 0, 0);
        // Enter and leaving the field both save. One can follow from the other, and commit's
        // saving_ check keeps the text from being written twice.
        connect(editor_, &QLineEdit::returnPressed, this, [this] { commit(); });
        editor_->onFocusOut = [this] { commit(); };
        // Escape drops the typed text: stopEditing ends the edit before it hides the field, so the
        // focus-out that follows finds nothing to save.
        editor_->onEscape = [this] {
            if (editing()) stopEditing();
        };
    }
    const bool name = editing_->line == Line::name;
    editor_->setObjectName((name ? QStringLiteral("project-title-field-") : QStringLiteral("project-milestone-title-field-")) +
                           qs(editing_->id));
    editor_->setFont(name ? m_.name : m_.title);
    editor_->setText(editing_->from);
    editor_->setGeometry(before);
    // The painted text under the field must go, as it would otherwise show around or behind it.
    update(before);
    editor_->show();
    editor_->setFocus(Qt::MouseFocusReason);
    editor_->selectAll();
}

// Answers for a task's title only; while a project's name is being edited it gives an empty
// string.
std::string ProjectCardColumn::editedId() const {
    return editing_ && editing_->line == Line::task ? editing_->id : std::string();
}

QRect ProjectCardColumn::editRect() const {
    if (!editing_) return {};
    if (editing_->line == Line::name) return rowRect(lineRow(cardIndex(editing_->id), Line::name));
    // Where the title stands while it is not edited.
    const int row = taskRow(editing_->id);
    auto* self = const_cast<ProjectCardColumn*>(this);
    // partRectAt gives no rect for the title being edited, so the edit is lifted out for this one
    // question and put back right after. The reset is needed because a moved-from optional still
    // counts as holding a value. For callers nothing has changed, hence the const method.
    std::optional<Edit> held = std::move(self->editing_);
    self->editing_.reset();
    const QRect title = partRectAt(row, MilestonePart::title);
    self->editing_ = std::move(held);
    return title;
}

void ProjectCardColumn::placeEditor() {
    if (editor_ && editing_) editor_->setGeometry(editRect());
}

void ProjectCardColumn::commit() {
    // A write can take the focus from the field, for instance through a dialog, and the focus-out
    // comes back here. saving_ makes that second call do nothing; stopEditing clears it.
    if (!editing_ || saving_) return;
    saving_ = true;
    const QString typed = editor_->text();
    // Copied because the write may reload the cards, and a layout that no longer finds the item
    // clears editing_.
    const Edit edit = *editing_;
    // Spaces at the ends do not count as a change: "Plan " typed over "Plan" closes the field
    // without a write. A real change is passed on as typed, with its spaces.
    if (typed.trimmed() == edit.from.trimmed()) return stopEditing();
    QPointer<ProjectCardColumn> self(this);
    if (edit.line == Line::task) {
        const int row = taskRow(edit.id);
        QPointer<ProjectCard> state = stateOf(row);
        if (!state) return stopEditing();
        // Copied for the same reason as in activate: the rename may replace the model's rows while
        // the call still uses the task.
        const MilestoneRow task = *taskOf(row);
        // The card shows what comes back.
        GuardedAction(QStringLiteral("projects.task.rename")).run(this, [&] { state->renameTask(task, typed); });
    } else {
        QPointer<ProjectCard> state = cardOf(edit.id);
        if (!state) return stopEditing();
        GuardedAction(QStringLiteral("projects.rename")).run(this, [&] { state->renameProject(typed); });
    }
    // The column may be destroyed during the write, so it is touched only if it still exists. The
    // field closes whatever the rename returned, and the typed text is not kept.
    if (self) stopEditing();
}

void ProjectCardColumn::stopEditing() {
    saving_ = false;
    if (!editing_) return;
    // Read while the edit is still known, since editRect has nothing to go by after the reset. The
    // reset in turn comes before hide, so that the focus-out from hiding does not lead commit to
    // save.
    const QRect was = editRect();
    editing_.reset();
    if (!editor_) return;
    // Asked before hiding, which takes the focus away. If the user has already clicked or tabbed
    // elsewhere this is false, and the column does not pull the focus back.
    const bool hadFocus = editor_->hasFocus();
    editor_->hide();
    editor_->clearFocus();
    // The keyboard stays on the line it edited.
    if (hadFocus) setFocus(Qt::OtherFocusReason);
    update(was);
}

} // namespace zp
