/*
 * Shows the open weekly goals as a column of titles and builds that content again on every
 * provider notice and language change. A failure text, a busy ring, an empty text or one tile per
 * goal fills the panel. A tile breaks its title into at most two lines for a given width, and both
 * its height and its painting come from that same break, so the room asked for matches the text
 * drawn.
 */
#include "apps/desktop/src/pages/goals/WeekGoalRailPanel.h"

#include "apps/desktop/src/l10n/L10nScope.h"
#include "apps/desktop/src/pages/goals/GoalsPageControls.h"
#include "apps/desktop/src/pages/goals/GoalsTabState.h"
#include "apps/desktop/src/state/GoalProviders.h"
#include "apps/desktop/src/theme/ThemeTokens.h"
#include "apps/desktop/src/widgets/goals/GoalStyle.h"
#include "apps/desktop/src/widgets/goals/GoalUpstreamPanel.h"

#include <QEvent>
#include <QFontMetrics>
#include <QPainter>
#include <QTextLayout>
#include <QVBoxLayout>

namespace zp {

namespace {

constexpr int kMaxLines = 2;

} // namespace

WeekGoalTile::WeekGoalTile(const QString& key, const QString& title, QWidget* parent)
    : QWidget(parent), title_(title) {
    setObjectName(key);
    setAccessibleName(title);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    // States the same as hasHeightForWidth(): a narrower tile may need a second line, so its
    // height follows from its width.
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

QStringList WeekGoalTile::linesAt(int width) const {
    const QFont font = goalFont(this, GoalText::body);
    const QFontMetrics metrics(font);
    QTextLayout layout(title_, font);
    QStringList lines;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        // The line takes in text only once its width is set, so textStart() and textLength() are
        // read after this. The floor of 1 covers a width of zero or less.
        line.setLineWidth(std::max(1, width));
        // With kMaxLines at 2 this holds as soon as one line is stored, so the second pass takes
        // everything up to the end of the title. A rest that fits the width comes back without an
        // ellipsis.
        if (lines.size() == kMaxLines - 1) {
            // The last line takes the rest of the title, cut to the width.
            const QString rest = title_.mid(line.textStart());
            lines << metrics.elidedText(rest.simplified(), Qt::ElideRight, std::max(1, width));
            break;
        }
        lines << title_.mid(line.textStart(), line.textLength()).trimmed();
    }
    layout.endLayout();
    return lines;
}

int WeekGoalTile::heightForWidth(int width) const {
    const QFontMetrics metrics(goalFont(this, GoalText::body));
    // At least one line is counted, and the 4 px are a margin of 2 above and 2 below. Two lines at
    // a spacing of 18 give 2 * 18 + 4 = 40.
    return int(std::max<qsizetype>(1, linesAt(width).size())) * metrics.lineSpacing() + 4;
}

QSize WeekGoalTile::sizeHint() const { return {200, heightForWidth(200)}; }

void WeekGoalTile::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setFont(goalFont(this, GoalText::body));
    p.setPen(ThemeTokens::of(this).ink);
    const QFontMetrics metrics(p.font());
    // drawText() wants the baseline, which lies the top margin of 2 plus the ascent below the
    // edge.
    int y = 2 + metrics.ascent();
    for (const QString& line : linesAt(width())) {
        p.drawText(0, y, line);
        y += metrics.lineSpacing();
    }
}

WeekGoalRailPanel::WeekGoalRailPanel(ProviderContainer& container, QWidget* parent)
    : QWidget(parent), container_(container) {
    setObjectName(QStringLiteral("week-goal-panel"));
    column_ = new QVBoxLayout(this);
    column_->setContentsMargins(0, 0, 0, 0);
    container_.listen(weekOpenGoalsProvider, this, [this] { rebuild(); });
    rebuild();
}

void WeekGoalRailPanel::rebuild() {
    const AppLocalizations& l10n = l10nOf(this);
    const AsyncValue<std::vector<GoalRow>> open = container_.read(weekOpenGoalsProvider);
    QWidget* next = nullptr;
    // The order decides what shows: an error wins over data, and the ring appears only when there
    // is neither.
    if (open.hasError()) {
        auto* error = goalLabel(QStringLiteral("week-goal-error"),
                                goalsFailureText(l10n) + QStringLiteral(": ") + open.errorText(), GoalText::meta, this);
        error->setWordWrap(true);
        next = error;
    } else if (!open.hasData()) {
        next = new GoalBusyRing(this);
        next->setObjectName(QStringLiteral("week-goal-loading"));
    } else if (open.value().empty()) {
        next = goalLabel(QStringLiteral("week-goal-empty"), goalsNoOpenGoals(this), GoalText::head, this);
    } else {
        next = new QWidget(this);
        auto* list = new QVBoxLayout(next);
        list->setContentsMargins(0, 0, 0, 0);
        list->setSpacing(6);
        for (const GoalRow& goal : open.value())
            list->addWidget(new WeekGoalTile(QStringLiteral("week-goal-") + QString::fromStdString(goal.id),
                                             QString::fromStdString(goal.title), next));
    }
    replaceContent(content_, next, column_, 0);
}

void WeekGoalRailPanel::changeEvent(QEvent* event) {
    // The failure and empty texts are fixed when their labels are made, so a new language needs
    // new labels.
    if (event->type() == QEvent::LanguageChange) rebuild();
    QWidget::changeEvent(event);
}

} // namespace zp
