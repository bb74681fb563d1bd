/*
 * Builds the container, scripted dialogs and window in the constructor, but creates the grid only
 * when show() is called, so a test can store items first. Items go in and are read back through
 * the repositories and the database instead of the grid, which lets a test compare stored state
 * with what the grid does.
 */
#pragma once

#include "apps/desktop/src/state/DataProviders.h"
#include "apps/desktop/src/features/today/DayWindowProvider.h"
#include "apps/desktop/src/foundation/controls/OverlayHost.h"
#include "apps/desktop/src/features/today/DayGrid.h"
#include "apps/desktop/src/features/today/DayGridTile.h"
#include "apps/desktop/tests/ControlsTestSupport.h"

#include <QTest>

#include <memory>
#include <string>

namespace zp::test {

// A day grid over a real database on 2025-06-01 (today, 09:00), inside a shown window.
struct GridFixture : StateFixture {
    static constexpr auto day = "2025-06-01";
    FakeUiTimers timers;
    std::shared_ptr<ScriptedDialogs> dialogs = std::make_shared<ScriptedDialogs>();
    std::unique_ptr<ControlWindow> window;
    // Null until show() runs, so controller() and tile() must not be called before it. A second
    // show() points this at the newer grid.
    DayGrid* grid = nullptr;

    explicit GridFixture(const AppLocalizations& l10n = AppLocalizations::zh(), bool dark = false,
                         QSize size = {900, 1000}) {
        installDialogs(*container, dialogs);
        container->set(selectedDateProvider, std::string(day));
        window = std::make_unique<ControlWindow>(l10n, dark, size);
    }
    ZenPlotRepositories& repos() { return *container->read(repositoriesProvider); }
    TimelineStore store() { return TimelineStore(repos()); }
    std::string add(int start, int end, const std::string& title = "item") {
        return store().createManual(day, start, end, -1, title, day);
    }
    DayGrid* show(const std::string& date = day, bool minimal = false) {
        grid = window->add(new DayGrid(*container, date, minimal, window->body));
        window->show();
        return grid;
    }
    DayGridController& controller() { return grid->controller(); }
    // The lookup result is dereferenced unchecked, so the id must exist.
    PlanItemData row(const std::string& id) { return *db->planItem().findById(id); }
    std::pair<std::int64_t, std::int64_t> range(const std::string& id) {
        const PlanItemData r = row(id);
        // A missing start or end reads as -1, so an item with neither gives {-1, -1}.
        return {r.plannedStart.value_or(-1), r.plannedEnd.value_or(-1)};
    }
    Todo todo(const std::string& id) {
        for (const auto& t : repos().todo.listWithDone())
            if (t.id == id) return t;
        ADD_FAILURE() << "no to-do " << id;
        return {};
    }
    DayGridTile* tile(const std::string& key) { return grid->tile(QString::fromStdString(key)); }
    // The text of the window's current transient message, if any.
    QString message() {
        // Without a host or a current message the result is an empty string.
        auto* host = OverlayHost::find(&window->window);
        auto* line = host ? host->currentMessage() : nullptr;
        return line ? line->accessibleName() : QString();
    }
};

} // namespace zp::test
