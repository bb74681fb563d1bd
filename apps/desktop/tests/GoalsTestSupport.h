#pragma once

#include "apps/desktop/src/state/DataProviders.h"
#include "apps/desktop/src/state/GoalProviders.h"
#include "apps/desktop/src/features/goals/GoalPaintedList.h"
#include "apps/desktop/src/foundation/controls/ShellStyle.h"
#include "apps/desktop/tests/ControlsTestSupport.h"
#include "apps/desktop/tests/HabitsTestSupport.h" // click, child
#include "tests/support/LocalZone.h"

#include <QTest>

namespace zp::test {

// Wednesday 2025-06-04 in Shanghai, a database and scripted dialogs.
struct GoalsFixture {
    ShanghaiTime zone;
    TempDir dir;
    std::unique_ptr<ZenPlotDatabase> db = openZenPlotDatabase(dir.file("zenplot.db"));
    TodayFixture today{localMillis(2025, 6, 4, 9, 0)};
    ProviderContainer& container = today.container;
    ScriptedDialogs& dialogs = *today.dialogs;

    GoalsFixture() { container.override(databaseProvider, db.get()); }

    GoalStore& store() { return *container.read(goalStoreProvider); }
    std::string goal(GoalKind kind, const std::string& title, NewGoal fields = {}) {
        return store().createGoal(kind, title, fields);
    }
    GoalRow row(const std::string& id) { return store().findGoal(id).value(); }
    std::int64_t writes() { return db->selectFirst("SELECT COUNT(*) AS n FROM oplog")->integer("n"); }
    // Every later insert and update of goals fails as a full disk would.
    void failGoalWrites() {
        db->executeScript("CREATE TRIGGER refuse_insert BEFORE INSERT ON goal BEGIN SELECT RAISE(ABORT, 'disk full'); END;"
                          "CREATE TRIGGER refuse_update BEFORE UPDATE ON goal BEGIN SELECT RAISE(ABORT, 'disk full'); END;");
    }
};

// The shown painted goal list under root that holds a part of this key, or null.
inline GoalPaintedList* paintedWith(QWidget* root, const QString& key) {
    for (auto* list : root->findChildren<GoalPaintedList*>())
        if (list->isVisibleTo(root) && list->hasPart(key)) return list;
    return nullptr;
}

// Clicks the middle of a painted part as a user would; false when there is none.
inline bool clickPart(QWidget* root, const QString& key) {
    GoalPaintedList* list = paintedWith(root, key);
    if (!list) return false;
    QTest::mouseClick(list, Qt::LeftButton, {}, list->rectOf(key).center());
    settle();
    return true;
}

inline std::vector<std::string> titlesOf(const std::vector<GoalRow>& rows) {
    std::vector<std::string> out;
    for (const auto& r : rows) out.push_back(r.title);
    return out;
}

} // namespace zp::test
