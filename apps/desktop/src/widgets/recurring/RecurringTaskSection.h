#pragma once

#include "core_db/tables/RecurringTables.h"

#include <QFrame>

#include <vector>

class QVBoxLayout;

namespace zp {

class ProviderContainer;

// Active rules in code-unit order of their titles ("A" before "a").
std::vector<RecurringTaskData> sortedByTitle(std::vector<RecurringTaskData> rules);

// The "Recurring tasks" box of the pool page: the active rules, each opening the recurring
// task dialog for an edit, and the add button. It writes nothing itself.
class RecurringTaskSection : public QFrame {
    Q_OBJECT
public:
    explicit RecurringTaskSection(ProviderContainer& container, QWidget* parent = nullptr);

    void openNew();
    void openEdit(const RecurringTaskData& rule);

private:
    void rebuild();

    ProviderContainer& container_;
    QVBoxLayout* rows_;
};

} // namespace zp
