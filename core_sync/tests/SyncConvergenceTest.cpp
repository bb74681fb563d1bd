/*
 * Checks by random trial that three devices which write independently and sync over a network that
 * loses replies end up with the same rows. A Scenario holds one clock, one network and one random
 * generator shared by its devices, so a seed determines the writes, the pairings and the lost
 * replies. The test alternates bursts of writes with a few one-sided sync runs, then calls
 * settle() to sync every pair until nothing moves, and compares the devices' contents as text.
 */
#include "core_sync/tests/SyncDevices.h"

#include "core_data/repositories/SyncedWrites.h"
#include "tests/support/FakeClock.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <random>

namespace zp {
namespace {

using test::SyncDevice;

// The key decides how contents() labels a row: tables with a natural key are compared by it,
// because two devices may create the same logical row under different ids.
struct TableModel {
    std::string name;
    std::vector<std::string> key; // natural key, empty for tables matched by id
};

const std::vector<TableModel> tables = {
    {"plan_item", {}},     {"todo", {}},   {"habit", {}}, {"habit_checkin", {"habit_id", "date"}},
    {"settings", {"key"}}, {"day_log", {"date"}}, {"goal_link", {"goal_id", "target_type", "target_id"}},
};

class Scenario {
public:
    // Pairs both directions, six calls for three devices, since any device may later act as client
    // or server.
    explicit Scenario(unsigned seed) : rng(seed) {
        for (auto* x : all())
            for (auto* y : all())
                if (x != y) x->pairWith(*y);
    }

    // The fixed order matters: picks and shuffles start from it, so a seed leads to the same
    // devices.
    std::vector<SyncDevice*> all() { return {&a, &b, &c}; }

    // The list must not be empty, as size() - 1 would wrap around. The reference points into the
    // list passed in, so with a temporary list it has to be used or copied within the same
    // expression.
    template <class T> const T& pick(const std::vector<T>& from) {
        return from[std::uniform_int_distribution<std::size_t>(0, from.size() - 1)(rng)];
    }
    bool chance(double p) { return std::bernoulli_distribution(p)(rng); }
    std::string word() { return pick<std::string>({"alpha", "beta", "gamma", "delta", "omega"}); }
    std::string date() { return pick<std::string>({"2025-06-15", "2025-06-16", "2025-06-17"}); }

    // Sorted by id so that a given random draw selects the same row on each rerun; without ORDER
    // BY the database could return rows in another order.
    std::vector<std::string> liveIds(SyncDevice& d, const std::string& table) {
        std::vector<std::string> ids;
        for (const auto& row : d.db->select("SELECT id FROM " + table + " WHERE deleted_at IS NULL ORDER BY id"))
            ids.push_back(row.text("id"));
        return ids;
    }

    // Performs one random change on one random device. An action of 0 or 1 inserts, 2 to 4 patches
    // a live row and 5 deletes one, so with live rows present the odds are 2, 3 and 1 in 6. A
    // table with no live rows forces an insert.
    void randomWrite() {
        SyncDevice& d = *pick(all());
        const TableModel& t = pick(tables);
        clock.advanceMillis(std::uniform_int_distribution<int>(0, 3)(rng)); // equal times happen too
        const auto live = liveIds(d, t.name);
        const int action = live.empty() ? 0 : std::uniform_int_distribution<int>(0, 5)(rng);
        if (action == 5) {
            // Deletion is a write of deleted_at, so the row stays in the table and can be synced,
            // but liveIds() no longer offers it.
            d.write(t.name, pick(live), {{"deleted_at", nowMillis()}});
            return;
        }
        if (action >= 2) {
            // Drawn one after the other: the order of a call's arguments is the compiler's,
            // and a seed must make the same writes everywhere.
            SyncJson patch = patchOf(t.name);
            d.write(t.name, pick(live), std::move(patch));
            return;
        }
        SyncJson fields;
        // Draws inside braces run left to right by the language's rules, so unlike call arguments
        // they keep a seed repeatable. The small sets of dates and keys make devices collide on
        // the same natural key often.
        if (t.name == "plan_item") fields = {{"date", date()}, {"title", word()}};
        else if (t.name == "todo") fields = {{"title", word()}};
        else if (t.name == "habit") fields = {{"name", word()}, {"start_date", "2025-06-01"}};
        else if (t.name == "habit_checkin") {
            const auto habits = liveIds(d, "habit");
            // A check-in needs a habit that is live on this device; without one the turn is
            // skipped, though the clock has already moved.
            if (habits.empty()) return;
            fields = {{"habit_id", pick(habits)}, {"date", date()}, {"note", word()}};
        } else if (t.name == "settings") fields = {{"key", pick<std::string>({"theme", "lang"})}, {"value", word()}};
        else if (t.name == "day_log") fields = {{"date", date()}, {"good", word()}};
        else fields = {{"goal_id", pick<std::string>({"g1", "g2"})}, {"target_type", "todo"},
                       {"target_id", pick<std::string>({"x", "y"})}};
        // The serial is shared by all devices, so an id such as "dev-a-7" is not produced twice in
        // a scenario.
        d.write(t.name, d.id + "-" + std::to_string(++serial), fields);
    }

    // Patches leave natural-key columns alone, so a row keeps its identity. Several tables patch
    // different columns at random, which lets two devices edit separate fields of one row between
    // syncs.
    SyncJson patchOf(const std::string& table) {
        if (table == "plan_item")
            return chance(0.5) ? SyncJson{{"title", word()}} : SyncJson{{"detail", word()}, {"status", "done"}};
        if (table == "todo")
            return chance(0.5) ? SyncJson{{"title", word()}}
                               : SyncJson{{"detail", word()}, {"est_minutes", std::uniform_int_distribution<int>(1, 9)(rng)}};
        if (table == "habit") return {{"name", word()}};
        if (table == "habit_checkin") return {{"note", word()}};
        if (table == "settings") return {{"value", word()}};
        if (table == "day_log") return chance(0.5) ? SyncJson{{"good", word()}} : SyncJson{{"improve", word()}};
        return {{"relation", pick<std::string>({"serves", "derives", "tracks", "references"})}};
    }

    // One run between two devices; returns false when the reply was lost.
    bool run(SyncDevice& client, SyncDevice& server, double dropChance) {
        // Drawn once for the whole run and kept on the shared network, so each way out must clear
        // it or the next pair would inherit it.
        net.dropReply = chance(dropChance);
        for (int guard = 0; guard < 20; ++guard) {
            try {
                const SyncRunResult r = client.syncWith(server);
                // A full batch in either direction may mean more rows are waiting, so the pair
                // syncs again until both counts fall below the limit, at most 20 times.
                if (r.pushed < SyncEngine::batchLimit && r.pulled < SyncEngine::batchLimit) break;
            } catch (const SyncRunException&) {
                net.dropReply = false;
                return false;
            }
        }
        net.dropReply = false;
        return true;
    }

    // Every synced row by id, or by natural key, with its values apart from the meta columns.
    std::string contents(SyncDevice& d) {
        std::string out;
        for (const auto& t : tables) {
            std::vector<std::string> rows;
            for (const auto& row : d.db->select("SELECT * FROM " + t.name)) {
                std::string line, key;
                for (std::size_t i = 0; i < row.size(); ++i) {
                    const std::string& name = row.name(i);
                    if (name == "id") {
                        // Ids identify rows only in tables without a natural key; elsewhere they
                        // are left out, as they may differ between devices.
                        if (t.key.empty()) key = describe(row.at(i));
                        continue;
                    }
                    // deleted_at is kept although the other meta columns are dropped: a row
                    // deleted on one device and live on another must show up as a difference.
                    if (name != "deleted_at" && synced::isMetaColumn(name)) continue;
                    line += name + "=" + describe(row.at(i)) + " ";
                }
                for (const auto& k : t.key) key += describe(row.at(k)) + "/";
                rows.push_back(t.name + ":" + key + " " + line);
            }
            // The query sets no order, so sorting keeps storage order from looking like a
            // difference.
            std::sort(rows.begin(), rows.end());
            for (const auto& r : rows) out += r + "\n";
        }
        return out;
    }

    std::string everything() {
        std::string out;
        for (auto* d : all()) out += contents(*d) + "----\n";
        return out;
    }

    // Runs every ordered pair in shuffled order until a round without lost replies changes nothing.
    bool settle() {
        std::vector<std::pair<SyncDevice*, SyncDevice*>> pairs;
        for (auto* x : all())
            for (auto* y : all())
                if (x != y) pairs.emplace_back(x, y);
        for (int round = 0; round < 40; ++round) {
            // Snapshot of all three devices, taken before the round so that a change on any of
            // them counts.
            const std::string before = everything();
            std::shuffle(pairs.begin(), pairs.end(), rng);
            bool lost = false;
            // The |= does not short-circuit, so the remaining pairs still run after a loss. With
            // six runs at 0.15 each, about 0.38 of the rounds (0.85 to the sixth power) have no
            // drop set.
            for (auto [x, y] : pairs) lost |= !run(*x, *y, 0.15);
            // An unchanged round proves nothing if a reply was lost, as rows may still be on their
            // way, so both conditions are needed.
            if (!lost && everything() == before) return true;
        }
        return false;
    }

    // Members are built in this order: the network has to exist before the devices that take it.
    // The generator comes after them, which works because the constructor's pairing draws nothing
    // from it.
    test::FakeClock clock{1'750'000'000'000LL};
    test::SyncNetwork net;
    SyncDevice a{net, "dev-a"};
    SyncDevice b{net, "dev-b"};
    SyncDevice c{net, "dev-c"};
    std::mt19937 rng;
    int serial = 0;
};

TEST(SyncConvergenceTest, ThreeDevicesEndWithTheSameRows) {
    int seeds = 20;
    // A value that is not a number reads as 0 and is raised to 1, so at least one seed runs.
    if (const char* env = std::getenv("ZENPLOT_SYNC_SEEDS")) seeds = std::max(1, std::atoi(env));
    // A failing seed is rerun alone by starting there: ZENPLOT_SYNC_SEED_FROM=347 ZENPLOT_SYNC_SEEDS=1.
    int firstSeed = 1;
    if (const char* env = std::getenv("ZENPLOT_SYNC_SEED_FROM")) firstSeed = std::max(1, std::atoi(env));
    for (int seed = firstSeed; seed < firstSeed + seeds; ++seed) {
        Scenario s(static_cast<unsigned>(seed));
        // Each seed takes 4 x 25 = 100 write turns. After each burst only three runs between
        // random pairs follow, so devices usually enter the next burst with differing rows.
        for (int epoch = 0; epoch < 4; ++epoch) {
            for (int i = 0; i < 25; ++i) s.randomWrite();
            for (int i = 0; i < 3; ++i) {
                auto devices = s.all();
                std::shuffle(devices.begin(), devices.end(), s.rng);
                // The result is ignored on purpose: a lost reply here leaves unfinished work that
                // later runs have to recover from.
                s.run(*devices[0], *devices[1], 0.25);
            }
        }
        ASSERT_TRUE(s.settle()) << "seed " << seed << " did not settle";
        const std::string first = s.contents(s.a);
        // Guards the comparisons below, which three empty devices would also pass.
        EXPECT_FALSE(first.empty());
        EXPECT_EQ(s.contents(s.b), first) << "seed " << seed;
        EXPECT_EQ(s.contents(s.c), first) << "seed " << seed;
        // Stops at the first failing seed, so the output names the one to rerun.
        if (::testing::Test::HasFailure()) break;
    }
}

} // namespace
} // namespace zp
