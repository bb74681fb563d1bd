#pragma once

#include "apps/desktop/src/state/DataProviders.h"
#include "apps/desktop/tests/ControlsTestSupport.h"

#include <QAbstractButton>
#include <QLabel>

namespace zp::test {

// Scripted dialogs; the habit editor answers from drafts.
using HabitDialogs = ScriptedDialogs;

// A database, a fake today (held by the clock, moved by the day timer) and scripted dialogs.
struct HabitFixture {
    TempDir dir;
    FakeClock clock;
    std::unique_ptr<ZenPlotDatabase> db = openZenPlotDatabase(dir.file("zenplot.db"));
    FakeDayTimer* dayTimer = nullptr;
    ProviderContainer container;
    std::shared_ptr<HabitDialogs> dialogs = std::make_shared<HabitDialogs>();

    explicit HabitFixture(std::int64_t millis = localMillis(2025, 3, 4, 9, 0)) : clock(millis) {
        container.override(databaseProvider, db.get());
        auto fake = std::make_unique<FakeDayTimer>();
        dayTimer = fake.get();
        container.override(todaySourceProvider, std::make_shared<TodaySource>(std::move(fake)));
        installDialogs(container, dialogs);
    }
    ZenPlotRepositories& repos() { return *container.read(repositoriesProvider); }
    HabitRepository& habits() { return repos().habit; }
    std::string habit(const std::string& name, const std::string& start = "2025-01-01", HabitOptions options = {}) {
        return habits().create(name, start, options);
    }
    void moveTo(std::int64_t millis) {
        clock.setMillis(millis);
        dayTimer->fire();
    }
};

template <class W = QWidget> W* child(QWidget* root, const QString& key) {
    return root->findChild<W*>(key);
}

inline void click(QWidget* root, const QString& key) {
    auto* b = root->findChild<QAbstractButton*>(key);
    if (!b) {
        ADD_FAILURE() << "no button " << key.toStdString();
        return;
    }
    b->click();
    settle();
}

inline QString textOf(QWidget* root, const QString& key) {
    auto* l = root->findChild<QLabel*>(key);
    return l ? l->text() : QStringLiteral("<none>");
}

} // namespace zp::test
