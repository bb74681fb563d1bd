#include "core_data/stores/PlanItemDetails.h"
#include "core_data/stores/PlanItemReminders.h"
#include "core_data/tests/RepositoryFixture.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <nlohmann/json.hpp>

using namespace zp;

namespace {

QStringList captured;

void capture(QtMsgType, const QMessageLogContext&, const QString& message) { captured << message; }

class PlanItemDetailsTest : public test::RepositoryTest {
protected:
    PlanItemDetailsTest() {
        setReminderChangedCallback([this] { ++notified; });
        captured.clear();
        previousHandler = qInstallMessageHandler(capture);
    }
    ~PlanItemDetailsTest() override {
        qInstallMessageHandler(previousHandler);
        setReminderChangedCallback({});
    }

    // A stored item on the date, optionally placed at start..end.
    PlanItemData item(const std::string& date, std::optional<std::int64_t> start = std::nullopt,
                      std::optional<std::int64_t> end = std::nullopt) {
        const std::string id = repos.planItem.insert(
            {.date = date, .id = "item-" + std::to_string(++made), .sourceType = "manual", .title = "Read", .plannedEnd = end,
             .plannedStart = start});
        return *db->planItem().findById(id);
    }
    PlanItemData reread(const PlanItemData& row) { return *db->planItem().findById(row.id); }
    // The result the dialog gives for the row left as it is.
    static PlanItemDetailResult unchanged(const PlanItemData& row) {
        return {.title = row.title,
                .detail = row.detail,
                .resultNote = row.resultNote,
                .quadrant = std::nullopt,
                .plannedStart = row.plannedStart ? std::optional<int>(int(*row.plannedStart)) : std::nullopt,
                .plannedEnd = int(row.plannedEnd.value_or(0))};
    }
    std::size_t logSize() { return log().size(); }

    int notified = 0;
    int made = 0;
    QtMessageHandler previousHandler = nullptr;
};

TEST_F(PlanItemDetailsTest, WritesOnlyWhatChanged) {
    // Identical result, nothing stored or asked for: no write at all.
    const auto same = item("2025-03-05", 540, 600);
    std::size_t before = logSize();
    EXPECT_TRUE(savePlanItemDetails(repos, same, unchanged(same)));
    EXPECT_EQ(logSize(), before);
    EXPECT_EQ(notified, 0);

    // Off the quarter-hour grid: the dialog's aligned times are the only change.
    const auto off = item("2025-03-05", 547, 592);
    auto aligned = unchanged(off);
    aligned.plannedStart = 540;
    aligned.plannedEnd = 600;
    before = logSize();
    EXPECT_TRUE(savePlanItemDetails(repos, off, aligned));
    const auto rows = log();
    ASSERT_EQ(rows.size(), before + 1);
    EXPECT_EQ(rows.back().op, "upsert");
    const auto payload = nlohmann::json::parse(rows.back().payload.value_or("{}"));
    EXPECT_EQ(payload.at("planned_start"), 540);
    EXPECT_EQ(payload.at("planned_end"), 600);
    EXPECT_EQ(reread(off).plannedStart, 540);

    // A result without start leaves the stored times.
    auto cleared = unchanged(same);
    cleared.plannedStart.reset();
    cleared.plannedEnd = 700;
    before = logSize();
    EXPECT_TRUE(savePlanItemDetails(repos, same, cleared));
    EXPECT_EQ(logSize(), before);
}

TEST_F(PlanItemDetailsTest, FutureNoteIsWrittenOnlyWithoutToday) {
    const auto future = item("2025-03-06", 540, 600);
    auto edited = unchanged(future);
    edited.resultNote = "[结论]受阻";
    edited.detail = "more";
    edited.quadrant = Quadrant::q2;
    EXPECT_TRUE(savePlanItemDetails(repos, future, edited, std::string("2025-03-05")));
    auto stored = reread(future);
    EXPECT_EQ(stored.resultNote, "");
    EXPECT_EQ(stored.detail, "more");
    EXPECT_EQ(stored.quadrant, "Q2");

    EXPECT_TRUE(savePlanItemDetails(repos, stored, edited));
    EXPECT_EQ(reread(future).resultNote, "[结论]受阻");

    // Today itself is open for the note; an empty title is written as typed.
    const auto todays = item("2025-03-05");
    auto note = unchanged(todays);
    note.resultNote = "done";
    note.title = "";
    EXPECT_TRUE(savePlanItemDetails(repos, todays, note, std::string("2025-03-05")));
    EXPECT_EQ(reread(todays).resultNote, "done");
    EXPECT_EQ(reread(todays).title, "");
}

TEST_F(PlanItemDetailsTest, ReminderFollowsStartAndChannels) {
    const auto row = item("2025-03-05");
    auto chosen = unchanged(row);
    chosen.plannedStart = 540;
    chosen.plannedEnd = 570;
    chosen.notifyPc = true;
    EXPECT_TRUE(savePlanItemDetails(repos, row, chosen));
    auto live = repos.reminder.listForTarget(row.id);
    ASSERT_EQ(live.size(), 1u);
    EXPECT_EQ(live.front().remindAt, QDateTime(QDate(2025, 3, 5), QTime(9, 0)).toMSecsSinceEpoch());
    EXPECT_TRUE(live.front().notifyPc);
    EXPECT_FALSE(live.front().notifyMobile);
    EXPECT_EQ(notified, 1);

    // Saved again as it now stands: no reminder write, no notice.
    const auto placed = reread(row);
    std::size_t before = logSize();
    EXPECT_TRUE(savePlanItemDetails(repos, placed, chosen));
    EXPECT_EQ(logSize(), before);
    EXPECT_EQ(notified, 1);

    // Start cleared: the live reminder goes and the scheduler hears of it; the times stay.
    auto cleared = chosen;
    cleared.plannedStart.reset();
    cleared.notifyPc = false;
    EXPECT_TRUE(savePlanItemDetails(repos, placed, cleared));
    EXPECT_TRUE(repos.reminder.listForTarget(row.id).empty());
    EXPECT_EQ(notified, 2);
    EXPECT_EQ(reread(row).plannedStart, 540);

    // Both channels switched off with a start set soft-deletes it too.
    EXPECT_TRUE(savePlanItemDetails(repos, placed, chosen));
    ASSERT_EQ(repos.reminder.listForTarget(row.id).size(), 1u);
    auto off = chosen;
    off.notifyPc = false;
    EXPECT_TRUE(savePlanItemDetails(repos, placed, off));
    EXPECT_TRUE(repos.reminder.listForTarget(row.id).empty());
}

TEST_F(PlanItemDetailsTest, FailureLeavesTheItemAsStored) {
    const auto row = item("2025-03-05", 540, 600);
    auto edited = unchanged(row);
    edited.title = "Write";
    edited.quadrant = Quadrant::q1;
    edited.plannedStart = 600;
    edited.plannedEnd = 660;
    edited.notifyPc = true;
    db->execute("CREATE TRIGGER fault BEFORE UPDATE OF quadrant ON plan_item "
                "BEGIN SELECT RAISE(ABORT, 'disk full'); END");
    const std::string before = dump();
    EXPECT_FALSE(savePlanItemDetails(repos, row, edited));
    EXPECT_EQ(dump(), before);
    EXPECT_EQ(notified, 0);
    ASSERT_FALSE(captured.isEmpty());
    EXPECT_TRUE(captured.last().startsWith("b93.plan_detail.save.error=")) << captured.last().toStdString();
    EXPECT_TRUE(captured.last().contains("disk full"));

    // A vanished item is a failure as well.
    db->execute("DROP TRIGGER fault");
    PlanItemData ghost = row;
    ghost.id = "missing";
    EXPECT_FALSE(savePlanItemDetails(repos, ghost, edited));
}

TEST_F(PlanItemDetailsTest, DeleteReleasesTheItemAndItsReminder) {
    const auto row = item("2025-03-05", 540, 600);
    auto chosen = unchanged(row);
    chosen.notifyMobile = true;
    ASSERT_TRUE(savePlanItemDetails(repos, row, chosen));
    ASSERT_EQ(repos.reminder.listForTarget(row.id).size(), 1u);

    PlanItemDetailResult del{.title = std::nullopt, .plannedStart = 540, .plannedEnd = 600, .deleteRequested = true};
    EXPECT_TRUE(savePlanItemDetails(repos, row, del));
    EXPECT_TRUE(reread(row).deletedAt.has_value());
    EXPECT_TRUE(repos.reminder.listForTarget(row.id).empty());
    EXPECT_EQ(notified, 2);
}

} // namespace
