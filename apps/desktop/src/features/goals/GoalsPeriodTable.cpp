/*
 * Draws goals grouped by category as a painted table with title, methods, optional period and
 * action columns. take stores a new configuration, regroups the goals and decides whether the
 * inline title editor stays. arrange then walks the groups, either only to measure the height or
 * also to fill the list of parts, so both results come from the same arithmetic. Taps end in
 * copies of the configured GoalsRowCalls, and the editor is matched to its row by its object name.
 */
#include "apps/desktop/src/features/goals/GoalsPeriodTable.h"

#include "apps/desktop/src/state/GoalsTabState.h"
#include "apps/desktop/src/foundation/controls/DialogChrome.h"
#include "apps/desktop/src/features/goals/GoalCategories.h"
#include "apps/desktop/src/foundation/controls/GoalInlineEdit.h"
#include "apps/desktop/src/features/goals/GoalRowActions.h"
#include "apps/desktop/src/features/goals/GoalTextCache.h"

#include <QLineEdit>

namespace zp {

namespace {

constexpr int kPeriodWidth = 96;
// The tap cells keep 4 px free at their right edge.
constexpr int kCellMargin = 4;

} // namespace

GoalsPeriodTable::GoalsPeriodTable(const AppLocalizations& l10n, Config config, QWidget* parent)
    : GoalPaintedList(parent) {
    setObjectName(config.prefix + QStringLiteral("-table"));
    take(l10n, std::move(config));
}

void GoalsPeriodTable::setConfig(const AppLocalizations& l10n, Config config) {
    take(l10n, std::move(config));
    relayout();
}

// The edit key, such as "goal-month-title-edit-7" for id 7, is built and compared before config is
// moved from. If the same goal is still being edited the existing editor is kept, so its cursor
// and unsaved text survive a refresh.
void GoalsPeriodTable::take(const AppLocalizations& l10n, Config config) {
    const QString editKey = config.editingId ? config.prefix + QStringLiteral("-title-edit-") +
                                                   QString::fromStdString(*config.editingId)
                                             : QString();
    const bool sameEditor = editor() && !editKey.isEmpty() && editor()->objectName() == editKey;
    config_ = std::move(config);
    // Only a pointer is kept, so the translations must live until the next configuration or as
    // long as the table.
    l10n_ = &l10n;
    // The groups hold indices into config_.goals rather than rows, so they have to be rebuilt
    // whenever config_ is replaced.
    std::vector<std::size_t> order(config_.goals.size());
    for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
    groups_ = groupSectionsByCategory<std::size_t>(
        order,
        [this](const std::size_t& i) {
            const auto& domain = config_.goals[i].domain;
            return domain ? std::optional<QString>(QString::fromStdString(*domain)) : std::nullopt;
        },
        l10n);

    const GoalRow* editing = nullptr;
    if (config_.editingId)
        for (const GoalRow& goal : config_.goals)
            if (goal.id == *config_.editingId) editing = &goal;
    // Also reached when an id is set but its goal has left the list; the editor is then removed.
    if (!editing) {
        setEditor(nullptr);
    } else if (!sameEditor) {
        // Copied because a kept editor outlives the config_ it was made from; it goes on
        // submitting the row it was opened with.
        const GoalRow row = *editing;
        const GoalsRowCalls calls = config_.calls;
        auto* field = new GoalTitleEditor(
            config_.editingText, [calls, row](const QString& text) { calls.submitEdit(row, text); },
            [calls] { calls.cancelEdit(); }, this);
        field->setObjectName(editKey);
        field->setFont(goalFont(this, GoalText::bodyMedium));
        applyFieldDecoration(field, QString());
        field->hide();
        setEditor(field);
    }
}

// Returns the full height for the given width. With parts null nothing is stored, but every text
// is still measured, since the heights move y.
int GoalsPeriodTable::arrange(int width, std::vector<Part>* parts) const {
    const AppLocalizations& l10n = *l10n_;
    const bool withPeriod = static_cast<bool>(config_.calls.openPeriod);
    const int actionsW = GoalRowActions::totalWidth(false);
    // Clamped so that a table narrower than its fixed columns gets zero-width text columns, not
    // negative ones.
    const int free = std::max(0, width - actionsW - (withPeriod ? kPeriodWidth : 0));
    const int titleW = free * 3 / 5;
    // Takes the remainder, so rounding loses no pixel: 501 free px split into 300 and 201.
    const int methodsW = free - titleW;
    const int xMethods = titleW;
    const int xPeriod = titleW + methodsW;
    const int xActions = xPeriod + (withPeriod ? kPeriodWidth : 0);

    // Text that does not wrap is measured with width -1, without a limit, and w then only sets its
    // rectangle.
    auto put = [&](const QString& key, const QString& text, GoalText role, int x, int y, int w, bool wrap) {
        const int h = GoalTextCache::layout(text, fontOf(role), wrap ? w : -1).height;
        if (parts)
            parts->push_back({.key = key, .kind = PartKind::text, .rect = QRect(x, y, w, h), .text = text, .role = role,
                              .wrap = wrap});
        return h;
    };
    // The box goes in ahead of its text, before the height is known, so callers set its rect
    // afterwards. They get an index because later push_backs may move the vector's elements; the 0
    // returned while measuring is not used.
    auto tapBox = [&](const QString& key, std::function<void()> onClick) {
        if (!parts) return std::size_t{0};
        parts->push_back({.key = key, .kind = PartKind::box, .onClick = std::move(onClick),
                          .cursor = Qt::PointingHandCursor});
        return parts->size() - 1;
    };

    int y = 0;
    int headH = put({}, l10n.goalsColumnGoal(), GoalText::head, 0, y, titleW, false);
    put({}, l10n.goalsMethods(), GoalText::head, xMethods, y, methodsW,
        false);
    if (withPeriod)
        put({}, l10n.goalsPeriod(), GoalText::head, xPeriod, y, kPeriodWidth,
            false);
    y += headH + 6;

    const int editorH = editor() ? editor()->sizeHint().height() : 0;
    const GoalsRowCalls& calls = config_.calls;
    bool first = true;
    for (const auto& group : groups_) {
        // Each row already adds 6 px below itself, so 18 px separate the last row from the next
        // section title.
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
            const GoalRow& goal = config_.goals[i];
            // The handlers capture this copy, so they do not depend on config_.goals staying as it
            // is.
            const GoalRow row = goal;
            const QString id = QString::fromStdString(goal.id);
            // The tallest cell sets the row height, with 28 as the minimum: a 40 px title beside
            // 20 px of methods gives 40, and the next row starts 46 px lower.
            int h = 28;

            const std::size_t titleAt = tapBox(config_.prefix + QStringLiteral("-title-") + id,
                                               [calls, row] { calls.startEdit(row); });
            int titleH = 0;
            const QString editKey = config_.prefix + QStringLiteral("-title-edit-") + id;
            // The edited row reserves a box of the editor's height under the editor's own name
            // instead of drawing the title.
            if (editor() && editor()->objectName() == editKey) {
                if (parts)
                    parts->push_back({.key = editKey, .kind = PartKind::box,
                                      .rect = QRect(0, y, std::max(0, titleW - kCellMargin), editorH)});
                titleH = editorH;
            } else {
                titleH = put(config_.prefix + QStringLiteral("-row-") + id, QString::fromStdString(goal.title),
                             GoalText::bodyMedium, 0, y, std::max(0, titleW - kCellMargin), true);
            }
            if (parts) (*parts)[titleAt].rect = QRect(0, y, titleW, titleH);
            h = std::max(h, titleH);

            const std::size_t methodsAt = tapBox(config_.prefix + QStringLiteral("-row-edit-") + id,
                                                 [calls, row] { calls.openForm(row); });
            // Only absent keywords become a dash; an empty string is laid out as it is.
            const int methodsH = put({}, goal.keywords ? QString::fromStdString(*goal.keywords) : QStringLiteral("—"),
                                     GoalText::meta, xMethods, y, std::max(0, methodsW - kCellMargin), true);
            if (parts) (*parts)[methodsAt].rect = QRect(xMethods, y, methodsW, methodsH);
            h = std::max(h, methodsH);

            if (withPeriod) {
                const std::size_t periodAt = tapBox(config_.prefix + QStringLiteral("-period-") + id,
                                                    [calls, row] { calls.openPeriod(row); });
                // Start and end are stacked as two lines, and py - y is their joint height. The
                // end may be absent and is still passed to goalDateText.
                int py = y;
                for (const auto& millis : {std::optional<std::int64_t>(goal.periodStart), goal.periodEnd})
                    py += put({}, goalDateText(millis), GoalText::meta, xPeriod, py, kPeriodWidth - kCellMargin, false);
                if (parts) (*parts)[periodAt].rect = QRect(xPeriod, y, kPeriodWidth, py - y);
                h = std::max(h, py - y);
            }
            // showEdit is false to match totalWidth(false) above; if one changes, the reserved
            // width no longer fits the buttons.
            if (parts)
                appendGoalRowButtons(*parts, l10n, xActions, y,
                                     {.editKey = QString(),
                                      .deleteKey = config_.prefix + QStringLiteral("-row-delete-") + id,
                                      .goalId = id,
                                      .done = goal.status == GoalStatus::done,
                                      .showEdit = false,
                                      .onDelete = [calls, row] { calls.remove(row); },
                                      .onToggleDone = [calls, row] { calls.toggle(row); }});
            y += h + 6;
        }
        // The section's bottom is known only now, so the box pushed before its rows gets its
        // rectangle here.
        if (parts) (*parts)[sectionAt].rect = QRect(0, top, width, y - top);
    }
    return y;
}

} // namespace zp
