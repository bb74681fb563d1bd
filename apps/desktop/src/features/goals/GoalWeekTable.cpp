/*
 * Lays out the week's goals as a header and category sections of rows, all as painted parts. Each
 * new config goes through take, which prepares the texts and labels once and keeps, replaces or
 * drops the single inline editor. arrange then fits the columns to the width, wraps the cells and
 * stacks the rows. The prepared lists run parallel to the view's items, so one index serves them
 * all. Clicks and edits call the config's callbacks and change nothing here.
 */
#include "apps/desktop/src/features/goals/GoalWeekTable.h"

#include "apps/desktop/src/foundation/controls/DialogChrome.h"
#include "apps/desktop/src/features/goals/GoalCategories.h"
#include "apps/desktop/src/foundation/controls/GoalInlineEdit.h"
#include "apps/desktop/src/features/goals/GoalTextCache.h"

#include <QFontMetricsF>
#include <QLineEdit>

#include <cmath>

namespace zp {

namespace {

// Each column ends in a gap, the 4 px its measured width keeps beyond its widest unit.
constexpr int kCellGap = 4;

// Both the done cell and the width measuring use this text, so the percent sign counts towards the
// column's need.
QString percentText(const GoalExecutionStats& stats) { return QString::number(weekDonePercent(stats)) + QLatin1Char('%'); }

} // namespace

GoalWeekTable::GoalWeekTable(const AppLocalizations& l10n, Config config, QWidget* parent) : GoalPaintedList(parent) {
    setObjectName(QStringLiteral("goal-week-table"));
    // The columns are fitted to whatever width the table gets, so no width is its minimum.
    QSizePolicy policy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    // The height depends on the width, because narrower columns wrap their cells into more lines.
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    take(l10n, std::move(config));
}

// take must come first, since the layout reads the config, texts and labels it fills.
void GoalWeekTable::setConfig(const AppLocalizations& l10n, Config config) {
    take(l10n, std::move(config));
    relayout();
}

void GoalWeekTable::take(const AppLocalizations& l10n, Config config) {
    // Worked out before the move below, which leaves config without its contents. The editor is
    // recognised by its object name, which ends in the id of the goal it edits.
    const bool sameEditor = editor() && config.editingId &&
                            editor()->objectName() == QStringLiteral("goal-week-title-edit-") + *config.editingId;
    config_ = std::move(config);
    // Both are cleared because the loop below only appends; leftovers would shift the indexes away
    // from the items.
    texts_ = {};
    labels_ = {};
    texts_.orderHeader = l10n.goalsOrder();
    texts_.quadrantHeader = l10n.goalsQuadrant();
    texts_.dueHeader = l10n.goalsDue();
    texts_.doneHeader = l10n.goalsDone();
    texts_.servesHeader = l10n.goalsServes();
    labels_.goalHeader = l10n.goalsColumnGoal();
    labels_.unplaced = l10n.goalsUnplaced();
    // Entry i of each list belongs to item i of the view, and arrange relies on that.
    for (const GoalWeekItem& item : config_.view.items) {
        texts_.orders.push_back(QString::number(item.order));
        texts_.quadrants.push_back(weekPriorityLabel(l10n, item.goal));
        texts_.dues.push_back(weekDueLabel(item.goal));
        texts_.dones.push_back(percentText(item.stats));
        // Joins the rounded percentage and the raw counts, so 5 of 8 shows as 63% together with
        // 5/8.
        labels_.completions.push_back(l10n.goalsCompletion() + QLatin1Char(' ') +
                                      QString::number(weekDonePercent(item.stats)) + QStringLiteral("% · ") +
                                      l10n.goalsPlanItems() +
                                      QLatin1Char(' ') + QString::number(item.stats.done) + QLatin1Char('/') +
                                      QString::number(item.stats.planned));
    }
    // Only the address is kept, and arrange dereferences it, so the localizations object must stay
    // alive as long as the table may be laid out with it.
    l10n_ = &l10n;

    // One editor, for the goal being edited; it keeps its text while it stays on that goal.
    const GoalWeekItem* editing = nullptr;
    // An id that is not among the items leaves editing null, and the editor is then removed just
    // as when no id is set.
    if (config_.editingId)
        for (const GoalWeekItem& item : config_.view.items)
            if (QString::fromStdString(item.goal.id) == *config_.editingId) editing = &item;
    if (!editing) {
        setEditor(nullptr);
    } else if (!sameEditor) {
        // A copy for the closure below, as editing points into config_, which the next take
        // replaces. The callbacks themselves are read from config_ when they run, so an editor
        // that is kept calls the handlers of the latest config.
        const GoalRow row = editing->goal;
        auto* field = new GoalTitleEditor(
            config_.editingText,
            [this, row](const QString& text) {
                if (config_.onSubmitTitleEdit) config_.onSubmitTitleEdit(row, text);
            },
            [this] {
                if (config_.onCancelTitleEdit) config_.onCancelTitleEdit();
            },
            this);
        // This name ties things together: take compares it to decide whether to keep the editor,
        // and arrange finds the edited row by it.
        field->setObjectName(QStringLiteral("goal-week-title-edit-") + *config_.editingId);
        field->setFont(goalFont(this, GoalText::bodyMedium));
        applyFieldDecoration(field, QString());
        field->hide();
        setEditor(field);
    }
}

double GoalWeekTable::measureUnit(const QString& unit, WeekCellStyle style) const {
    // A measure from the config replaces the fonts, so the column widths can be fixed from
    // outside; the wrapping of the cells still uses the table's fonts.
    if (config_.measure) return config_.measure(unit, style);
    const QFontMetricsF fm(fontOf(style == WeekCellStyle::head ? GoalText::head : GoalText::meta));
    return fm.horizontalAdvance(unit);
}

// Runs in two ways: with parts null it only adds up heights, otherwise it appends the parts as
// well. Both follow the same steps, so the returned height fits the parts. Anything that moves y
// must therefore stay outside the checks for parts.
int GoalWeekTable::arrange(int width, std::vector<Part>* parts) const {
    const WeekColumns cols =
        resolveWeekColumns(width, texts_, [this](const QString& u, WeekCellStyle s) { return measureUnit(u, s); });
    // Stored only when parts are built, so a height query for some other width does not change
    // what columns() reports.
    if (parts) columns_ = cols;
    // Turns a column width into a cell width by rounding down and taking off the gap: 56 becomes
    // 52, and a column narrower than the gap becomes 0 instead of negative.
    auto fixed = [](double w) { return std::max(0, static_cast<int>(std::floor(w)) - kCellGap); };
    // The cell widths: fixed columns, else the goal and serves cells share what is left 3 : 2.
    const int orderW = fixed(cols.order), quadrantW = fixed(cols.quadrant), dueW = fixed(cols.due),
              doneW = fixed(cols.done);
    int goalW = 0, servesW = 0;
    // resolveWeekColumns sets both widths or neither, so the else branch covers its default
    // result.
    if (cols.goal && cols.serves) {
        goalW = fixed(*cols.goal);
        servesW = fixed(*cols.serves);
    } else {
        // Takes off the actions, the four fixed cells and the six gaps. With the default widths,
        // 400 px leaves 400 - 80 - 240 - 24 = 56.
        const int free = std::max(0, width - static_cast<int>(kWeekActionsWidth) - orderW - quadrantW - dueW - doneW -
                                         6 * kCellGap);
        goalW = free * 3 / 5;
        // Serves gets the remainder rather than 2/5, so no pixel is lost to rounding: 56 splits
        // into 33 and 23.
        servesW = free - goalW;
    }
    const int xOrder = 0;
    const int xGoal = xOrder + orderW + kCellGap;
    const int xQuadrant = xGoal + goalW + kCellGap;
    const int xDue = xQuadrant + quadrantW + kCellGap;
    const int xDone = xDue + dueW + kCellGap;
    const int xServes = xDone + doneW + kCellGap;
    // At 800 px, with no column needing more than its default, the starts are 0, 44, 322, 378,
    // 470, 534 and 719, which leaves 81 px for the actions.
    const int xActions = xServes + servesW + kCellGap;

    auto textHeight = [this](const QString& text, GoalText role, int w) {
        return GoalTextCache::layout(text, fontOf(role), w).height;
    };
    // Places one text cell and returns its height, which is needed in both modes. A cell that does
    // not wrap is measured with a width of -1, not with its own.
    auto put = [&](const QString& key, const QString& text, GoalText role, int x, int y, int w, bool wrap,
                   std::function<void()> onClick = {}) {
        const int h = wrap ? textHeight(text, role, w) : textHeight(text, role, -1);
        if (parts)
            parts->push_back({.key = key,
                              .kind = PartKind::text,
                              .rect = QRect(x, y, w, h),
                              .text = text,
                              .role = role,
                              .wrap = wrap,
                              .onClick = std::move(onClick),
                              .cursor = Qt::IBeamCursor});
        return h;
    };

    // The header: each heading wraps inside its column, as a Chinese one may be wider.
    int y = 0;
    int headH = 0;
    if (parts) parts->push_back({.key = QStringLiteral("goal-week-header-row"), .kind = PartKind::box});
    // The row's box goes in before its cells, while its height is known only after them. An index
    // is kept rather than a reference, because later push_backs may move the vector's elements.
    // Sections and rows below do the same.
    const std::size_t headerAt = parts ? parts->size() - 1 : 0;
    headH = std::max(headH, put({}, texts_.orderHeader, GoalText::head, xOrder, y, orderW, true));
    headH = std::max(headH, put({}, labels_.goalHeader, GoalText::head, xGoal, y, goalW, true));
    headH = std::max(headH, put({}, texts_.quadrantHeader, GoalText::head, xQuadrant, y, quadrantW, true));
    headH = std::max(headH, put({}, texts_.dueHeader, GoalText::head, xDue, y, dueW, true));
    headH = std::max(headH, put({}, texts_.doneHeader, GoalText::head, xDone, y, doneW, true));
    headH = std::max(headH, put({}, texts_.servesHeader, GoalText::head, xServes, y, servesW, true));
    if (parts) (*parts)[headerAt].rect = QRect(0, 0, width, headH);
    // The tallest heading sets the header's height, and 6 px separate it from the first section.
    y = headH + 6;

    // Indexes are grouped instead of items, so that a row can still reach its entries in texts_
    // and labels_ after the grouping.
    std::vector<std::size_t> order(config_.view.items.size());
    for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
    const auto groups = groupSectionsByCategory<std::size_t>(
        order,
        [this](const std::size_t& i) {
            const auto& domain = config_.view.items[i].goal.domain;
            return domain ? std::optional<QString>(QString::fromStdString(*domain)) : std::nullopt;
        },
        *l10n_);
    // Asked once and used for the edited row, where it takes the place of the title's text height.
    const int editorH = editor() ? editor()->sizeHint().height() : 0;
    bool first = true;
    for (const auto& group : groups) {
        // The 12 px lie between sections, outside their boxes, as top is taken afterwards.
        if (!first) y += 12;
        first = false;
        const int top = y;
        std::size_t sectionAt = 0;
        if (parts) {
            parts->push_back({.key = QStringLiteral("goal-section-") + group.key, .kind = PartKind::box});
            sectionAt = parts->size() - 1;
        }
        y += put(QStringLiteral("goal-section-title-") + group.key, group.label, GoalText::sectionTitle, 0, y, width,
                 false);
        y += 4;
        for (std::size_t i : group.items) {
            const GoalWeekItem& item = config_.view.items[i];
            const QString id = QString::fromStdString(item.goal.id);
            const int rowTop = y;
            std::size_t rowAt = 0;
            if (parts) {
                parts->push_back({.key = QStringLiteral("goal-week-row-") + id, .kind = PartKind::box});
                rowAt = parts->size() - 1;
                parts->push_back({.kind = PartKind::rule, .rect = QRect(0, y, width, 1)});
            }
            // Moves past the 1 px rule, so the cells of the row all start just below it.
            y += 1;
            // The closures below hold this copy; item is a reference into config_ and would not
            // survive the next setConfig.
            const GoalRow row = item.goal;
            // The least height of the row's content; each cell can only raise it.
            int h = 28;
            h = std::max(h, put(QStringLiteral("goal-week-order-") + id, texts_.orders[i], GoalText::meta, xOrder, y,
                                orderW, true));
            // The goal cell: the title or its editor, the completion line, the unplaced mark.
            const int titleW = std::max(0, goalW - 4);
            // Runs down the goal cell alone, while y stays at the row's top for the other columns.
            int gy = y;
            // The edited row gets an empty box under the editor's own name in place of the title,
            // and the completion line moves down by the editor's height.
            if (editor() && editor()->objectName() == QStringLiteral("goal-week-title-edit-") + id) {
                if (parts)
                    parts->push_back({.key = editor()->objectName(), .kind = PartKind::box,
                                      .rect = QRect(xGoal, gy, titleW, editorH)});
                gy += editorH;
            } else {
                gy += put(QStringLiteral("goal-week-title-") + id, QString::fromStdString(item.goal.title),
                          GoalText::bodyMedium, xGoal, gy, titleW, true, [this, row] {
                              if (config_.onStartTitleEdit) config_.onStartTitleEdit(row);
                          });
            }
            gy += 2;
            gy += put(QStringLiteral("goal-week-completion-") + id, labels_.completions[i], GoalText::meta, xGoal, gy,
                      titleW, true);
            if (item.stats.unplaced) {
                gy += 2;
                gy += put(QStringLiteral("goal-week-unplaced-") + id, labels_.unplaced, GoalText::warning, xGoal, gy,
                          titleW, false);
            }
            // The goal cell often decides the height: a title of 18, a gap of 2 and a completion
            // line of 16 make 36. An unplaced mark of 16 with its gap of 2 raises that to 54.
            h = std::max(h, gy - y);
            h = std::max(h, put(QStringLiteral("goal-week-quadrant-") + id, texts_.quadrants[i], GoalText::meta,
                                xQuadrant, y, quadrantW, true));
            h = std::max(h, put(QStringLiteral("goal-week-due-") + id, texts_.dues[i], GoalText::meta, xDue, y, dueW,
                                true));
            h = std::max(h, put(QStringLiteral("goal-week-done-") + id, texts_.dones[i], GoalText::meta, xDone, y,
                                doneW, true));
            const QString served =
                item.servedGoal ? QString::fromStdString(item.servedGoal->title) : QStringLiteral("—");
            h = std::max(h, put(QStringLiteral("goal-week-serves-") + id, served, GoalText::meta, xServes, y, servesW,
                                true));
            if (parts) {
                // The buttons start at the row's top and do not enter h. Their closures look the
                // callbacks up in config_ when clicked, so an unset one does nothing.
                appendGoalRowButtons(*parts, *l10n_, xActions, y,
                                     {.editKey = QStringLiteral("goal-week-row-edit-") + id,
                                      .deleteKey = QStringLiteral("goal-week-row-delete-") + id,
                                      .goalId = id,
                                      .done = item.goal.status == GoalStatus::done,
                                      .showEdit = true,
                                      .onEdit = [this, row] { if (config_.onEdit) config_.onEdit(row); },
                                      .onDelete = [this, row] { if (config_.onDelete) config_.onDelete(row); },
                                      .onToggleDone = [this, row] { if (config_.onToggleDone) config_.onToggleDone(row); }});
            }
            // The 6 px below the cells belong to the row's box. With the rule, a content height of
            // 54 makes a row of 61 px.
            y += h + 6;
            if (parts) (*parts)[rowAt].rect = QRect(0, rowTop, width, y - rowTop);
        }
        // Spans the section's title and its rows, now that the end is known.
        if (parts) (*parts)[sectionAt].rect = QRect(0, top, width, y - top);
    }
    return y;
}

} // namespace zp
