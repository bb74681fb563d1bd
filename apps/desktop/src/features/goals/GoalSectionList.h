#pragma once

#include "apps/desktop/src/features/goals/GoalCategories.h"

#include <QWidget>

#include <functional>
#include <vector>

namespace zp {

// Goal rows under their category titles, one section under the other with 12 px between
// sections. With no sections it shows nothing and takes no height.
class GoalSectionList : public QWidget {
    Q_OBJECT
public:
    struct Section {
        QString key;
        QString label;
        std::vector<QWidget*> rows;
    };
    explicit GoalSectionList(std::vector<Section> sections, QWidget* parent = nullptr);

    template <class T>
    static GoalSectionList* build(const std::vector<GoalSectionGroup<T>>& groups,
                                  const std::function<QWidget*(const T&)>& rowBuilder, QWidget* parent = nullptr) {
        std::vector<Section> sections;
        for (const auto& group : groups) {
            Section s{group.key, group.label, {}};
            for (const T& item : group.items) s.rows.push_back(rowBuilder(item));
            sections.push_back(std::move(s));
        }
        return new GoalSectionList(std::move(sections), parent);
    }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

private:
    bool empty_;
};

} // namespace zp
