#pragma once

#include "apps/desktop/src/foundation/controls/KeyedListModel.h"
#include "apps/desktop/src/foundation/controls/RailListView.h"

#include <QFont>
#include <QHash>
#include <QStyledItemDelegate>
#include <QWidget>

#include <functional>
#include <string>
#include <vector>

class QVBoxLayout;

namespace zp {

class ProviderContainer;

// The lines a goal title takes at a width: two at most, the last one elided when it runs on.
QStringList weekGoalTitleLines(const QString& title, const QFont& font, int width);

// The open weekly goals as rows: key "week-goal-" + id, the title as display text.
class WeekGoalListModel : public KeyedListModel {
    Q_OBJECT
public:
    enum Role { KeyRole = Qt::UserRole + 1 };
    struct Row {
        QString key;
        QString title;
        bool operator==(const Row&) const = default;
    };

    using KeyedListModel::KeyedListModel;
    int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : int(rows_.size()); }
    QVariant data(const QModelIndex& index, int role) const override;

    // Removes, inserts and changes only the rows that differ, so the view keeps the rest.
    void setRows(std::vector<Row> rows);
    // -1 when no row has the key.
    int rowOf(const QString& key) const;

    // The view asks for more rows once it shows the last one; fetch reads them.
    bool canFetchMore(const QModelIndex& parent = {}) const override;
    void fetchMore(const QModelIndex& parent = {}) override;
    void setFetcher(std::function<bool()> canFetch, std::function<void()> fetch);

private:
    std::vector<Row> rows_;
    std::function<bool()> canFetch_;
    std::function<void()> fetch_;
};

// Paints a title in the theme's ink; its lines are measured once per title, width and font.
class WeekGoalDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    explicit WeekGoalDelegate(QAbstractItemView* view);
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    // False when the font is the one in use already.
    bool setFont(const QFont& font);
    // The title's lines at the viewport's width, measured once until the width or font changes.
    const QStringList& linesOf(const QString& title) const;
    // Measured afresh at any width (for the few rows that size the list).
    int heightAt(const QString& title, int width) const;

    static constexpr int rowGap = 6;

private:
    int heightFor(qsizetype lines) const;

    QAbstractItemView* view_;
    QFont font_;
    int lineSpacing_ = 0;
    int ascent_ = 0;
    mutable int cachedWidth_ = -1;
    mutable QHash<QString, QStringList> lines_;
};

// The list itself: only the rows in sight are painted; its height is that of its first rows.
class WeekGoalListView : public RailListView {
    Q_OBJECT
public:
    WeekGoalListView(WeekGoalListModel* model, QWidget* parent);
    WeekGoalDelegate* delegate() const { return delegate_; }

    // Rows that fit before the list scrolls on its own.
    static constexpr int shownRows = 8;

protected:
    int rowHeight(int row, int width) const override;
    bool syncFont() override;

private:
    WeekGoalDelegate* delegate_;
};

// Today's rail panel of open weekly goals of any week, oldest first; each title takes two
// lines at most. The rows do nothing when tapped. It reads the first batch of goals and
// another each time the list is scrolled to its end.
class WeekGoalRailPanel : public QWidget {
    Q_OBJECT
public:
    explicit WeekGoalRailPanel(ProviderContainer& container, QWidget* parent = nullptr);

    WeekGoalListModel* model() const { return model_; }
    // The list, while there are goals to show.
    WeekGoalListView* list() const { return list_; }
    // How many goals the panel reads: a batch more for each time the list reached its end.
    int limit() const { return limit_; }

protected:
    void changeEvent(QEvent* event) override;

private:
    void refresh();
    void follow(int limit);

    ProviderContainer& container_;
    int limit_ = 0;
    bool more_ = false;
    QMetaObject::Connection follow_;
    QVBoxLayout* column_;
    WeekGoalListModel* model_;
    WeekGoalListView* list_ = nullptr;
    // The note shown instead of the list (loading, failure, none); null while the list shows.
    QWidget* note_ = nullptr;
};

} // namespace zp
