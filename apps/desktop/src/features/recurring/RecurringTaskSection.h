#pragma once

#include "core_db/tables/RecurringTables.h"

#include <QFrame>

#include <vector>

class QLabel;
class QPushButton;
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
    // Colours and texts of the box and its header, from the current theme and language.
    void restyle();

    ProviderContainer& container_;
    QVBoxLayout* rows_;
    QLabel* title_;
    QPushButton* add_;
};

} // namespace zp
