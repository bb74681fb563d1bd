#pragma once

#include <QAbstractListModel>
#include <QHash>

#include <functional>
#include <vector>

namespace zp {

// A list model whose rows each carry a key of their own: a new set of rows removes, inserts and
// changes only the rows that differ, so a view keeps its place and what it measured of the rest.
class KeyedListModel : public QAbstractListModel {
    Q_OBJECT
public:
    using QAbstractListModel::QAbstractListModel;

protected:
    // Moves rows to next; Row has a QString key and ==. Kept rows in another order are rare
    // enough to reset for. placed runs once the rows stand where they end up (in a reset, before
    // the views hear of it), for an index of the keys.
    template <class Row>
    void replaceRows(std::vector<Row>& rows, std::vector<Row> next, const std::function<void()>& placed = {}) {
        QHash<QString, std::size_t> incoming;
        incoming.reserve(qsizetype(next.size()));
        for (std::size_t i = 0; i < next.size(); ++i) incoming.insert(next[i].key, i);
        // Rows that went, from the bottom so the indexes above stay right.
        for (int i = int(rows.size()) - 1; i >= 0; --i) {
            if (incoming.contains(rows[std::size_t(i)].key)) continue;
            int first = i;
            while (first > 0 && !incoming.contains(rows[std::size_t(first - 1)].key)) --first;
            beginRemoveRows({}, first, i);
            rows.erase(rows.begin() + first, rows.begin() + i + 1);
            endRemoveRows();
            i = first;
        }
        std::size_t last = 0;
        bool ordered = true;
        for (const Row& row : rows) {
            const std::size_t at = incoming.value(row.key);
            if (at < last) ordered = false;
            last = at;
        }
        if (!ordered) {
            beginResetModel();
            rows = std::move(next);
            if (placed) placed();
            endResetModel();
            return;
        }
        std::size_t k = 0;
        for (std::size_t i = 0; i < next.size();) {
            if (k < rows.size() && rows[k].key == next[i].key) {
                if (!(rows[k] == next[i])) {
                    rows[k] = next[i];
                    const QModelIndex at = index(int(k));
                    Q_EMIT dataChanged(at, at);
                }
                ++k, ++i;
                continue;
            }
            // New rows up to the next kept one.
            std::size_t end = i;
            while (end < next.size() && !(k < rows.size() && rows[k].key == next[end].key)) ++end;
            beginInsertRows({}, int(k), int(k + (end - i) - 1));
            rows.insert(rows.begin() + std::ptrdiff_t(k), next.begin() + std::ptrdiff_t(i),
                        next.begin() + std::ptrdiff_t(end));
            endInsertRows();
            k += end - i;
            i = end;
        }
        if (placed) placed();
    }
};

} // namespace zp
