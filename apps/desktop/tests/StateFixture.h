#pragma once

#include "apps/desktop/src/state/AppProviders.h"
#include "apps/desktop/src/features/sync/SyncProviders.h"
#include "core_db/ZenPlotDatabase.h"
#include "core_domain/Dates.h"
#include "tests/support/FakeClock.h"
#include "tests/support/TempDir.h"

#include <QDateTime>

#include <chrono>
#include <map>
#include <optional>

namespace zp::test {

// A timer that only fires when the test says so.
class FakeDayTimer : public DayTimer {
public:
    void start(std::chrono::milliseconds interval) override { armed = interval; }
    void stop() override { armed.reset(); }
    void fire() { Q_EMIT timeout(); }

    std::optional<std::chrono::milliseconds> armed;
};

inline std::int64_t localMillis(int y, int mo, int d, int h, int mi, int s = 0) {
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s)).toMSecsSinceEpoch();
}

// A database in a temporary folder and a container with it as the start-up override.
struct StateFixture {
    TempDir dir;
    FakeClock clock{localMillis(2025, 6, 1, 9, 0)};
    std::unique_ptr<ZenPlotDatabase> db = openZenPlotDatabase(dir.file("zenplot.db"));
    std::unique_ptr<ProviderContainer> container = makeContainer();

    std::unique_ptr<ProviderContainer> makeContainer() {
        auto c = std::make_unique<ProviderContainer>();
        c->override(databaseProvider, db.get());
        // Stored keys are protected under a key file of the test's own, never the user's.
        c->override(secretProtectorProvider, std::make_shared<SecretProtector>(dir.file("config/secret.key")));
        return c;
    }

    std::map<std::string, std::string> settingsRows() {
        std::map<std::string, std::string> out;
        for (const auto& row : db->settings().select()) out[row.key] = row.value;
        return out;
    }
    std::vector<OplogData> oplog() { return db->oplog().select({.orderBy = "id"}); }
};

} // namespace zp::test
