/*
 * Checks the phone's review sheet, which edits the day's log and shows the standup brief. Fields
 * 0, 1 and 2 are the log's learning, good and improve texts. Typing arms a fake timer that the
 * tests fire by hand, so a save happens at a known point; the log row then shows what was stored,
 * and the number of op-log rows shows how many saves it took. Changes from another device are
 * played by raw SQL, which writes no op-log row, followed by an invalidation so that the provider
 * reads again.
 */
#include "apps/desktop/src/phone/MobileReviewSheet.h"
#include "apps/desktop/tests/MobileTestSupport.h"
#include "core_db/sql/Database.h"

#include <QPlainTextEdit>
#include <gtest/gtest.h>

using namespace zp;
using namespace zp::test;
using namespace std::chrono_literals;

namespace {

struct Review {
    MobileFixture f;
    QWidget* host;
    // Becomes null once the closed sheet is deleted, which lets the tests check the deletion and
    // lets text() answer "<closed>" instead of reading a dead widget.
    QPointer<MobileReviewSheet> sheet;

    explicit Review(const AppLocalizations& l10n = AppLocalizations::en())
        : f(localMillis(2025, 3, 4, 20, 0), l10n) {
        host = f.window.add(new QWidget(f.window.body));
        f.window.show();
    }
    // Builds a new sheet each time, so a test can close one and open the next on the same data.
    MobileReviewSheet* open() {
        sheet = new MobileReviewSheet(f.container, host);
        openMobileSheet(f.container, host, sheet);
        settle();
        return sheet;
    }
    QString text(const QString& key) { return sheet ? textOf(sheet, key) : QStringLiteral("<closed>"); }
    // Needs an open sheet: unlike text(), it goes through the pointer unchecked.
    QPlainTextEdit* field(int i) {
        return sheet->findChild<QPlainTextEdit*>(QStringLiteral("mobile-review-field-") + QString::number(i));
    }
    void type(int i, const QString& text) { field(i)->setPlainText(text); }
    // Finds the autosave timer by its delay among those armed. Null means no save is waiting, so
    // check before firing when that is in doubt.
    FakeUiTimer* autosave() {
        for (auto* t : f.timers.armed())
            if (t->armed == MobileReviewSheet::autosaveDelay) return t;
        return nullptr;
    }
    std::optional<DayLogData> log() { return f.repos().dayLog.findByDate("2025-03-04"); }
    // Payloads of the day log's op-log rows, oldest first.
    std::vector<std::string> logged() {
        std::vector<std::string> out;
        // A row without a payload is kept as an empty text, so the size stays the number of
        // writes.
        for (const auto& row : f.db->oplog().select({.where = "entity_table = 'day_log'", .orderBy = "id"}))
            out.push_back(row.payload.value_or(""));
        return out;
    }
};

} // namespace

TEST(MobileReviewSheet, TypingInTwoFieldsEndsInOneSaveWithBoth) {
    Review r;
    r.open();
    ASSERT_TRUE(r.log());
    EXPECT_EQ(r.field(0)->toPlainText(), "");
    // Counted after opening, because opening creates the day's log and rows from that must not be
    // taken for a save.
    const auto before = r.logged().size();
    // Three edits in two fields leave a single timer armed; separate timers for each field would
    // mean more than one save.
    r.type(0, "indexes");
    r.type(1, " walked ");
    r.type(0, "indexes matter");
    ASSERT_TRUE(r.autosave());
    EXPECT_EQ(r.f.timers.armed().size(), 1u);
    EXPECT_EQ(r.log()->learning, ""); // nothing before the pause
    r.autosave()->fire();
    EXPECT_EQ(r.log()->learning, "indexes matter");
    EXPECT_EQ(r.log()->good, " walked "); // stored as typed
    ASSERT_EQ(r.logged().size(), before + 1);
    // A save carries all three texts, touched or not, so the untouched improve is written as
    // empty.
    EXPECT_EQ(r.logged().back(), R"({"learning":"indexes matter","good":" walked ","improve":""})");

    // The save coming back through the stream leaves the fields alone; closing writes nothing more.
    EXPECT_EQ(r.field(0)->toPlainText(), "indexes matter");
    // The sheet is deleted only while events are processed, so settle() has to run before the
    // pointer is checked.
    r.sheet->close();
    settle();
    EXPECT_FALSE(r.sheet);
    EXPECT_EQ(r.logged().size(), before + 1);
}

TEST(MobileReviewSheet, ClosingSavesAPendingEditOnlyOnce) {
    Review r;
    r.open();
    r.type(2, "start earlier");
    const auto before = r.logged().size();
    // Closes with the autosave still waiting. The close itself must save and disarm the timer, or
    // the text would be lost or written a second time.
    r.sheet->close();
    settle();
    EXPECT_EQ(r.log()->improve, "start earlier");
    EXPECT_EQ(r.logged().size(), before + 1);
    EXPECT_TRUE(r.f.timers.armed().empty());

    // Reopened and closed untouched: no write.
    r.open();
    EXPECT_EQ(r.field(2)->toPlainText(), "start earlier");
    r.sheet->close();
    settle();
    EXPECT_EQ(r.logged().size(), before + 1);
}

TEST(MobileReviewSheet, AnEditOfTheOtherColumnsFromAnotherDeviceSurvives) {
    Review r;
    r.open();
    // The raw updates below address the row by id, as they bypass the repository.
    const std::string id = r.log()->id;
    // What the sync engine writes when it applies a remote change: the row, no log row.
    r.f.db->execute("UPDATE day_log SET controllable = 'remote c', good = 'remote good' WHERE id = ?", {id});
    r.f.container.invalidate(mobileDayLogProvider);
    settle();
    // Untyped fields follow the row.
    EXPECT_EQ(r.field(1)->toPlainText(), "remote good");
    // Only learning is typed. The save also writes good, but field 1 has already taken the remote
    // text, so that text is written back unchanged; controllable is not among the saved columns
    // and keeps its remote value.
    r.type(0, "local learning");
    r.autosave()->fire();
    const auto row = r.log();
    EXPECT_EQ(row->controllable, "remote c");
    EXPECT_EQ(row->good, "remote good");
    EXPECT_EQ(row->learning, "local learning");
    EXPECT_EQ(r.logged().back(), R"({"learning":"local learning","good":"remote good","improve":""})");

    // A change of the row while something typed waits does not overwrite the typing.
    r.type(2, "typing");
    // Both sides now change the same column. The waiting text stays in the field, and the save
    // then replaces the remote value.
    r.f.db->execute("UPDATE day_log SET improve = 'remote improve' WHERE id = ?", {id});
    r.f.container.invalidate(mobileDayLogProvider);
    settle();
    EXPECT_EQ(r.field(2)->toPlainText(), "typing");
    r.autosave()->fire();
    EXPECT_EQ(r.log()->improve, "typing");
}

TEST(MobileReviewSheet, AFailedSaveShowsInTheSheetAndKeepsTheText) {
    // Both languages, because the prefix of the message is translated while the database's own
    // text is passed through.
    for (const auto* l10n : {&AppLocalizations::en(), &AppLocalizations::zh()}) {
        Review r(*l10n);
        r.open();
        // Refuses updates only and is created after the sheet has opened, so the log row exists
        // and just the save fails. The abort undoes the statement, which leaves learning empty.
        r.f.db->executeScript(
            "CREATE TRIGGER refuse BEFORE UPDATE ON day_log BEGIN SELECT RAISE(ABORT, 'disk is full'); END;");
        r.type(0, "kept");
        r.autosave()->fire();
        const QString error = r.text("mobile-review-error");
        EXPECT_TRUE(error.startsWith(l10n->isEnglish() ? "Save failed: " : "保存失败：")) << error.toStdString();
        EXPECT_TRUE(error.contains("disk is full")) << error.toStdString();
        EXPECT_EQ(r.field(0)->toPlainText(), "kept");
        EXPECT_EQ(r.log()->learning, "");

        // The next save goes through and clears the line; closing then has nothing left to write.
        r.f.db->executeScript("DROP TRIGGER refuse;");
        // A new edit arms the timer again after the failed save.
        r.type(0, "kept!");
        r.autosave()->fire();
        EXPECT_EQ(r.log()->learning, "kept!");
        // The label remains in the sheet and is only hidden, so the check is for visibility, not
        // for its existence.
        EXPECT_FALSE(r.sheet->findChild<QLabel*>("mobile-review-error")->isVisibleTo(r.sheet));
    }
}

TEST(MobileReviewSheet, WithoutADayLogItSaysSoThenShowsTheFieldsWhenOneArrives) {
    Review r;
    const std::string id = r.f.repos().dayLog.ensureByDate("2025-03-04").id;
    // Read once while the log exists, so that the deletion below has to replace an answer the
    // provider already holds.
    r.f.container.read(mobileDayLogProvider);
    // A deletion that arrived from another device.
    r.f.db->execute("UPDATE day_log SET deleted_at = 1 WHERE id = ?", {id});
    r.f.container.invalidate(mobileDayLogProvider);
    r.open();
    EXPECT_EQ(r.text("mobile-review-state"), "No log yet for this day");
    // The fields exist from the start and are hidden, so they can appear in the open sheet once a
    // log arrives.
    EXPECT_FALSE(r.field(0)->isVisibleTo(r.sheet));
    r.f.repos().dayLog.ensureByDate("2025-03-04");
    r.f.container.invalidate(mobileDayLogProvider);
    settle();
    EXPECT_TRUE(r.field(0)->isVisibleTo(r.sheet));
    EXPECT_EQ(r.field(0)->toPlainText(), "");
    EXPECT_FALSE(r.sheet->findChild<QLabel*>("mobile-review-state")->isVisibleTo(r.sheet));
}

TEST(MobileReviewSheet, TheBriefsBlocksLinesAndTags) {
    Review r;
    auto& plan = r.f.repos().planItem;
    // Nothing at all: the one empty text.
    r.open();
    EXPECT_EQ(r.text("mobile-review-standup-empty"),
              "All three sections are empty — add a few plans for today, or fill in yesterday's record.");
    r.sheet->close();
    settle();

    // Only yesterday's "good" text: the single highlight.
    const std::string yesterday = r.f.repos().dayLog.ensureByDate("2025-03-03").id;
    r.f.repos().dayLog.saveReview(yesterday, {.good = "Kept the streak"});
    // The brief was already read by the first sheet, so it has to be read again to see yesterday's
    // text.
    r.f.container.invalidate(mobileStandupBriefProvider);
    r.open();
    EXPECT_EQ(r.text("mobile-review-highlights-title"), "Yesterday's highlights (1)");
    EXPECT_EQ(r.text("mobile-review-highlights-0"), "Kept the streak");
    EXPECT_EQ(r.text("mobile-review-priorities-empty"), "No to-dos for today yet");
    EXPECT_EQ(r.text("mobile-review-blockers-empty"), "No blockers detected — keep it up");
    r.sheet->close();
    settle();

    // A to-do of today with Q2 and A shows the quadrant's tag; one left open yesterday without
    // a note says so.
    const std::string report = plan.create("2025-03-04", "Write the report", Quadrant::q2);
    const std::string bank = plan.create("2025-03-04", "Call the bank");
    // Set by raw SQL, past the repository, which is why the entries are invalidated before the
    // sheet is opened again.
    r.f.db->execute("UPDATE plan_item SET priority_abc = 'A' WHERE id = ?", {report});
    r.f.db->execute("UPDATE plan_item SET priority_abc = 'B' WHERE id = ?", {bank});
    plan.create("2025-03-03", "Fix the sink", Quadrant::q1);
    r.f.container.invalidate(mobileTodayEntriesProvider);
    r.f.container.invalidate(mobileYesterdayEntriesProvider);
    r.open();
    // Keyed by the row's visible text, so the checks don't depend on the order of the rows.
    std::map<QString, QString> tags, details;
    for (auto* l : r.sheet->findChildren<QLabel*>()) {
        const QString key = l->objectName();
        // A tag's name is its row's name plus "-tag". Cutting those 4 characters (7 for "-detail")
        // gives the label that holds the row's title, whose text becomes the key.
        if (key.endsWith("-tag")) tags[r.text(key.chopped(4))] = l->text();
        if (key.endsWith("-detail")) details[r.text(key.chopped(7))] = l->text();
    }
    // With both a quadrant and a letter the quadrant decides the tag; the letter shows only where
    // there is no quadrant, as for the bank.
    EXPECT_EQ(tags["Write the report"], "Schedule it");
    EXPECT_EQ(tags["Call the bank"], "B");
    EXPECT_EQ(details["Fix the sink"], "Not closed yesterday");
}

TEST(MobileReviewSheet, ChineseBlockTitlesUseFullWidthBrackets) {
    Review r(AppLocalizations::zh());
    // Saved before the first opening, so the brief's first read already includes it and nothing
    // needs invalidating.
    r.f.repos().dayLog.saveReview(r.f.repos().dayLog.ensureByDate("2025-03-03").id, {.good = "坚持了"});
    r.open();
    EXPECT_EQ(r.text("mobile-review-highlights-title"), "昨日亮点（1）");
    EXPECT_EQ(r.text("mobile-review-write-title"), "复盘");
}
