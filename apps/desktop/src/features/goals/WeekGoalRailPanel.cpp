/*
 * Shows the open weekly goals' titles in a rail list that grows batch by batch. The panel listens
 * to a provider keyed by its current limit; refresh reads that provider, fills the model and
 * chooses between the list and a note. When the view wants more rows it calls fetchMore on the
 * model, which runs the panel's fetcher: a higher limit, a new subscription and another refresh.
 * The delegate measures and paints the titles, and it needs a font through syncFont before its
 * heights mean anything.
 */
#include "apps/desktop/src/features/goals/WeekGoalRailPanel.h"

#include "apps/desktop/src/foundation/l10n/L10nScope.h"
#include "apps/desktop/src/features/goals/GoalsPageControls.h"
#include "apps/desktop/src/state/GoalsTabState.h"
#include "apps/desktop/src/state/GoalProviders.h"
#include "apps/desktop/src/foundation/theme/ThemeTokens.h"
#include "apps/desktop/src/foundation/controls/GoalStyle.h"
#include "apps/desktop/src/features/goals/GoalUpstreamPanel.h"

#include <QEvent>
#include <QFontMetrics>
#include <QPainter>
#include <QTextLayout>
#include <QVBoxLayout>


namespace zp {

namespace {

constexpr int kMaxLines = 2;

} // namespace

// QTextLayout finds the breaks. For a title that would take three lines, the first is kept as laid
// out, and the second starts where its own text starts but receives all that remains, cut with an
// ellipsis.
QStringList weekGoalTitleLines(const QString& title, const QFont& font, int width) {
    const QFontMetrics metrics(font);
    // A width of zero or less is raised to one pixel, so the layout has a usable line width.
    width = std::max(1, width);
    QTextLayout layout(title, font);
    QStringList lines;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        if (lines.size() == kMaxLines - 1) {
            // The last line takes the rest of the title, cut to the width.
            const QString rest = title.mid(line.textStart());
            // The rest is drawn as a single line, so simplified() first turns line breaks and runs
            // of spaces into single spaces.
            lines << metrics.elidedText(rest.simplified(), Qt::ElideRight, width);
            break;
        }
        lines << title.mid(line.textStart(), line.textLength()).trimmed();
    }
    layout.endLayout();
    return lines;
}

QVariant WeekGoalListModel::data(const QModelIndex& index, int role) const {
    // A row past the end gives an empty variant instead of a read outside rows_.
    if (!index.isValid() || index.row() >= int(rows_.size())) return {};
    const Row& row = rows_[std::size_t(index.row())];
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole: return row.title;
    case KeyRole: return row.key;
    default: return {};
    }
}

int WeekGoalListModel::rowOf(const QString& key) const {
    for (std::size_t i = 0; i < rows_.size(); ++i)
        if (rows_[i].key == key) return int(i);
    return -1;
}

void WeekGoalListModel::setRows(std::vector<Row> rows) { replaceRows(rows_, std::move(rows)); }

// Only the top level can grow, and without a fetcher there is nothing more to ask for.
bool WeekGoalListModel::canFetchMore(const QModelIndex& parent) const {
    return !parent.isValid() && canFetch_ && canFetch_();
}

void WeekGoalListModel::fetchMore(const QModelIndex& parent) {
    if (canFetchMore(parent)) fetch_();
}

void WeekGoalListModel::setFetcher(std::function<bool()> canFetch, std::function<void()> fetch) {
    canFetch_ = std::move(canFetch);
    fetch_ = std::move(fetch);
}

WeekGoalDelegate::WeekGoalDelegate(QAbstractItemView* view) : QStyledItemDelegate(view), view_(view) {}

bool WeekGoalDelegate::setFont(const QFont& font) {
    // lineSpacing_ is 0 until the first call, so a first font that happens to equal the default
    // font_ is still measured.
    if (font == font_ && lineSpacing_ > 0) return false;
    font_ = font;
    const QFontMetrics metrics(font);
    lineSpacing_ = metrics.lineSpacing();
    ascent_ = metrics.ascent();
    lines_.clear();
    return true;
}

const QStringList& WeekGoalDelegate::linesOf(const QString& title) const {
    // Rows are measured at the viewport's width only, so the cache holds one width at a time.
    const int width = view_->viewport()->width();
    if (width != cachedWidth_) {
        lines_.clear();
        cachedWidth_ = width;
    }
    auto it = lines_.find(title);
    if (it == lines_.end()) it = lines_.insert(title, weekGoalTitleLines(title, font_, width));
    // The reference points into the hash and may not survive the next insert or clear, so callers
    // must finish with it before they ask for another title.
    return *it;
}

// Counts at least one line, then adds 4 px of padding and the gap. Two lines at a spacing of 18
// give 36 + 4 + 6 = 46.
int WeekGoalDelegate::heightFor(qsizetype lines) const { return int(std::max<qsizetype>(1, lines)) * lineSpacing_ + 4 + rowGap; }

// Stays out of the cache, because another width there would throw away the lines held for the
// viewport.
int WeekGoalDelegate::heightAt(const QString& title, int width) const {
    return heightFor(weekGoalTitleLines(title, font_, width).size());
}

QSize WeekGoalDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex& index) const {
    return {view_->viewport()->width(), heightFor(linesOf(index.data(Qt::DisplayRole).toString()).size())};
}

void WeekGoalDelegate::paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    p->save();
    p->setFont(font_);
    p->setPen(ThemeTokens::of(view_).ink);
    // drawText expects a baseline, hence the ascent; the 2 is the upper half of the padding that
    // heightFor adds.
    int y = option.rect.top() + 2 + ascent_;
    for (const QString& line : linesOf(index.data(Qt::DisplayRole).toString())) {
        p->drawText(option.rect.left(), y, line);
        y += lineSpacing_;
    }
    p->restore();
}

WeekGoalListView::WeekGoalListView(WeekGoalListModel* model, QWidget* parent) : RailListView(shownRows, parent) {
    setObjectName(QStringLiteral("week-goal-list"));
    // Rows past the first batch are measured from the event loop, after the first frame.
    setLayoutMode(QListView::Batched);
    setBatchSize(48);
    // rowHeight and syncFont both go through delegate_, so it is set before the model is attached.
    delegate_ = new WeekGoalDelegate(this);
    setItemDelegate(delegate_);
    attach(model);
}

int WeekGoalListView::rowHeight(int row, int width) const {
    return delegate_->heightAt(model()->index(row, 0).data(Qt::DisplayRole).toString(), width);
}

bool WeekGoalListView::syncFont() { return delegate_->setFont(goalFont(this, GoalText::body)); }

WeekGoalRailPanel::WeekGoalRailPanel(ProviderContainer& container, QWidget* parent)
    : QWidget(parent), container_(container), model_(new WeekGoalListModel(this)) {
    setObjectName(QStringLiteral("week-goal-panel"));
    column_ = new QVBoxLayout(this);
    column_->setContentsMargins(0, 0, 0, 0);
    // A fetch raises the limit and does not read a separate page: after one batch the panel
    // follows two batches from the top, then three.
    model_->setFetcher([this] { return more_; },
                       [this] {
                           follow(limit_ + weekOpenGoalTitlesBatch);
                           refresh();
                       });
    follow(weekOpenGoalTitlesBatch);
    refresh();
}

void WeekGoalRailPanel::follow(int limit) {
    // The old subscription goes first, so that only the provider of the current limit can trigger
    // a refresh.
    QObject::disconnect(follow_);
    limit_ = limit;
    follow_ = container_.listen(weekOpenGoalTitlesProvider(limit_), this, [this] { refresh(); });
}

void WeekGoalRailPanel::refresh() {
    const AppLocalizations& l10n = l10nOf(this);
    const AsyncValue<GoalStore::TitlePage> open = container_.read(weekOpenGoalTitlesProvider(limit_));
    // Without data this is false, so the view cannot raise the limit again while a read is loading
    // or has failed.
    more_ = open.hasData() && open.value().more;
    QWidget* next = nullptr;
    if (open.hasError()) {
        auto* error = goalLabel(QStringLiteral("week-goal-error"),
                                goalsFailureText(l10n) + QStringLiteral(": ") + open.errorText(), GoalText::meta, this);
        error->setWordWrap(true);
        next = error;
    } else if (!open.hasData()) {
        next = new GoalBusyRing(this);
        next->setObjectName(QStringLiteral("week-goal-loading"));
    } else if (open.value().rows.empty()) {
        next = goalLabel(QStringLiteral("week-goal-empty"), goalsNoOpenGoals(this), GoalText::head, this);
    }
    std::vector<WeekGoalListModel::Row> rows;
    if (open.hasData())
        for (const GoalTitleRow& goal : open.value().rows)
            rows.push_back({QStringLiteral("week-goal-") + QString::fromStdString(goal.id),
                            QString::fromStdString(goal.title)});
    // Runs in every case: with no data the model is emptied behind the note and keeps no outdated
    // titles.
    model_->setRows(std::move(rows));
    if (next) {
        if (list_) list_->hide();
        replaceContent(note_, next, column_, 0);
        return;
    }
    if (note_) {
        // Taken out of the layout and hidden at once, since deleteLater frees the note only when
        // the event loop gets to it.
        column_->removeWidget(note_);
        note_->hide();
        note_->deleteLater();
        note_ = nullptr;
    }
    // Built the first time there are goals, then merely hidden and shown as notes come and go.
    if (!list_) {
        list_ = new WeekGoalListView(model_, this);
        column_->addWidget(list_);
    }
    list_->show();
}

void WeekGoalRailPanel::changeEvent(QEvent* event) {
    // Only the notes carry words; the list keeps its rows.
    if (event->type() == QEvent::LanguageChange && note_) refresh();
    QWidget::changeEvent(event);
}

} // namespace zp
