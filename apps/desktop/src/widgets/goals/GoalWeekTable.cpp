#include "apps/desktop/src/widgets/goals/GoalWeekTable.h"

#include "apps/desktop/src/widgets/common/DialogChrome.h"
#include "apps/desktop/src/widgets/goals/GoalInlineEdit.h"
#include "apps/desktop/src/widgets/goals/GoalRowActions.h"
#include "apps/desktop/src/widgets/goals/GoalSectionList.h"
#include "apps/desktop/src/widgets/goals/GoalStyle.h"

#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QResizeEvent>
#include <QVBoxLayout>

namespace zp {

namespace {

using TitleTap = GoalTextTap;
using TitleEditor = GoalTitleEditor;

// Each column ends in a gap, the 4 px its measured width keeps beyond its widest unit.
constexpr int kCellGap = 4;

QString percentText(const GoalExecutionStats& stats) { return QString::number(weekDonePercent(stats)) + QLatin1Char('%'); }

} // namespace

GoalWeekTable::GoalWeekTable(const AppLocalizations& l10n, Config config, QWidget* parent)
    : QWidget(parent), config_(std::move(config)) {
    setObjectName(QStringLiteral("goal-week-table"));
    // The columns are fitted to whatever width the table gets, so their fixed widths must not
    // become the table's minimum.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    texts_.orderHeader = l10n.pick(QStringLiteral("优先顺序"), QStringLiteral("Order"));
    texts_.quadrantHeader = l10n.pick(QStringLiteral("象限"), QStringLiteral("Quadrant"));
    texts_.dueHeader = l10n.pick(QStringLiteral("完成期限"), QStringLiteral("Due"));
    texts_.doneHeader = l10n.pick(QStringLiteral("完成"), QStringLiteral("Done"));
    texts_.servesHeader = l10n.pick(QStringLiteral("服务于"), QStringLiteral("Serves"));
    for (const GoalWeekItem& item : config_.view.items) {
        texts_.orders.push_back(QString::number(item.order));
        texts_.quadrants.push_back(weekPriorityLabel(l10n, item.goal));
        texts_.dues.push_back(weekDueLabel(item.goal));
        texts_.dones.push_back(percentText(item.stats));
    }

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* header = new QWidget(this);
    header->setObjectName(QStringLiteral("goal-week-header-row"));
    // Headers wrap inside their column: a Chinese header may be wider than its widest character.
    auto head = [&](const QString& text) {
        auto* label = goalLabel(QString(), text, GoalText::head, header);
        label->setWordWrap(true);
        return label;
    };
    auto* actionsBlank = new QWidget(header);
    actionsBlank->setFixedWidth(static_cast<int>(kWeekActionsWidth));
    lines_.push_back(line(header, head(texts_.orderHeader), head(l10n.pick(QStringLiteral("目标"), QStringLiteral("Goal"))),
                          head(texts_.quadrantHeader), head(texts_.dueHeader), head(texts_.doneHeader),
                          head(texts_.servesHeader), actionsBlank));
    column->addWidget(header);
    column->addSpacing(6);

    const auto groups = groupSectionsByCategory<GoalWeekItem>(
        config_.view.items,
        [](const GoalWeekItem& i) {
            return i.goal.domain ? std::optional<QString>(QString::fromStdString(*i.goal.domain)) : std::nullopt;
        },
        l10n);
    column->addWidget(GoalSectionList::build<GoalWeekItem>(
        groups, [&](const GoalWeekItem& item) { return buildRow(l10n, item); }, this));
    column->addStretch();
}

GoalWeekTable::Cells GoalWeekTable::line(QWidget* parent, QWidget* order, QWidget* goal, QWidget* quadrant,
                                         QWidget* due, QWidget* done, QWidget* serves, QWidget* actions) {
    auto* row = new QHBoxLayout(parent);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    const Cells cells{order, goal, quadrant, due, done, serves};
    for (QWidget* cell : {order, goal, quadrant, due, done, serves}) {
        cell->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        row->addWidget(cell, cell == goal ? 3 : cell == serves ? 2 : 0, Qt::AlignTop);
        row->addSpacing(kCellGap);
    }
    row->addWidget(actions, 0, Qt::AlignTop);
    return cells;
}

QWidget* GoalWeekTable::buildRow(const AppLocalizations& l10n, const GoalWeekItem& item) {
    const GoalRow& goal = item.goal;
    const QString id = QString::fromStdString(goal.id);
    auto* outer = new QWidget;
    outer->setObjectName(QStringLiteral("goal-week-row-") + id);
    auto* stack = new QVBoxLayout(outer);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(0);
    stack->addWidget(new GoalRule(outer));
    auto* cellsHost = new QWidget(outer);
    stack->addWidget(cellsHost);
    stack->addSpacing(6);

    auto meta = [&](const QString& key, const QString& text) {
        auto* label = goalLabel(key, text, GoalText::meta, cellsHost);
        label->setWordWrap(true);
        return label;
    };

    auto* goalCell = new QWidget(cellsHost);
    auto* goalColumn = new QVBoxLayout(goalCell);
    goalColumn->setContentsMargins(0, 0, 4, 0);
    goalColumn->setSpacing(0);
    const GoalRow row = goal;
    if (config_.editingId && *config_.editingId == id) {
        auto* editor = new TitleEditor(
            config_.editingText,
            [this, row](const QString& text) {
                if (config_.onSubmitTitleEdit) config_.onSubmitTitleEdit(row, text);
            },
            [this] {
                if (config_.onCancelTitleEdit) config_.onCancelTitleEdit();
            },
            goalCell);
        editor->setObjectName(QStringLiteral("goal-week-title-edit-") + id);
        editor->setFont(goalFont(this, GoalText::bodyMedium));
        applyFieldDecoration(editor, QString());
        goalColumn->addWidget(editor);
    } else {
        auto* title = new TitleTap(
            QString::fromStdString(goal.title),
            [this, row] {
                if (config_.onStartTitleEdit) config_.onStartTitleEdit(row);
            },
            goalCell);
        title->setObjectName(QStringLiteral("goal-week-title-") + id);
        title->setFont(goalFont(this, GoalText::bodyMedium));
        title->setWordWrap(true);
        // Aligned, a wrapped label may grow past its one-line hint to the height its width needs.
        goalColumn->addWidget(title, 0, Qt::AlignTop);
    }
    goalColumn->addSpacing(2);
    const QString completion = l10n.pick(QStringLiteral("完成度"), QStringLiteral("Completion")) + QLatin1Char(' ') +
                               QString::number(weekDonePercent(item.stats)) + QStringLiteral("% · ") +
                               l10n.pick(QStringLiteral("关联计划项"), QStringLiteral("Plan items")) + QLatin1Char(' ') +
                               QString::number(item.stats.done) + QLatin1Char('/') + QString::number(item.stats.planned);
    goalColumn->addWidget(meta(QStringLiteral("goal-week-completion-") + id, completion), 0, Qt::AlignTop);
    if (item.stats.unplaced) {
        goalColumn->addSpacing(2);
        goalColumn->addWidget(goalLabel(QStringLiteral("goal-week-unplaced-") + id,
                                        l10n.pick(QStringLiteral("未落位"), QStringLiteral("Unplaced")), GoalText::warning,
                                        goalCell));
    }

    GoalRowActions::Config actions;
    actions.editKey = QStringLiteral("goal-week-row-edit-") + id;
    actions.deleteKey = QStringLiteral("goal-week-row-delete-") + id;
    actions.onEdit = [this, row] {
        if (config_.onEdit) config_.onEdit(row);
    };
    actions.onDelete = [this, row] {
        if (config_.onDelete) config_.onDelete(row);
    };
    actions.onToggleDone = [this, row] {
        if (config_.onToggleDone) config_.onToggleDone(row);
    };
    actions.goalId = id;
    actions.done = goal.status == GoalStatus::done;
    actions.showEdit = true;

    const QString served = item.servedGoal ? QString::fromStdString(item.servedGoal->title) : QStringLiteral("—");
    lines_.push_back(line(cellsHost, meta(QStringLiteral("goal-week-order-") + id, QString::number(item.order)), goalCell,
                          meta(QStringLiteral("goal-week-quadrant-") + id, weekPriorityLabel(l10n, goal)),
                          meta(QStringLiteral("goal-week-due-") + id, weekDueLabel(goal)),
                          meta(QStringLiteral("goal-week-done-") + id, percentText(item.stats)),
                          meta(QStringLiteral("goal-week-serves-") + id, served),
                          new GoalRowActions(l10n, std::move(actions), cellsHost)));
    return outer;
}

double GoalWeekTable::measureUnit(const QString& unit, WeekCellStyle style) const {
    if (config_.measure) return config_.measure(unit, style);
    const QFontMetricsF fm(goalFont(this, style == WeekCellStyle::head ? GoalText::head : GoalText::meta));
    return fm.horizontalAdvance(unit);
}

void GoalWeekTable::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    applyColumns(event->size().width());
}

void GoalWeekTable::applyColumns(double width) {
    columns_ = resolveWeekColumns(width, texts_, [this](const QString& u, WeekCellStyle s) { return measureUnit(u, s); });
    auto fix = [](QWidget* cell, std::optional<double> w) {
        if (w) {
            cell->setFixedWidth(std::max(0, static_cast<int>(std::floor(*w)) - kCellGap));
        } else {
            cell->setMinimumWidth(0);
            cell->setMaximumWidth(QWIDGETSIZE_MAX);
        }
    };
    for (const Cells& c : lines_) {
        fix(c.order, columns_.order);
        fix(c.goal, columns_.goal);
        fix(c.quadrant, columns_.quadrant);
        fix(c.due, columns_.due);
        fix(c.done, columns_.done);
        fix(c.serves, columns_.serves);
    }
}

} // namespace zp
