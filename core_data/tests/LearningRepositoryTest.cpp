/*
 * Checks the learning repository from its catalogue of categories, materials and sections, through
 * plans and their weekly schedule, to marking sessions and following progress. Plans made with the
 * plan helper have no reminders, so ensureWeek writes only sessions for them, and layout shows the
 * result in one line per session. Watch callbacks run once on subscribing and again after changes,
 * collecting into local variables declared before the watch handle so that they outlive it.
 * Rejected arguments go through expectArgumentErrors, which also demands an unchanged database.
 */
#include "core_data/tests/RepositoryFixture.h"

#include <limits>

#include <functional>

using namespace zp;

namespace {

constexpr const char* monday = "2025-06-16"; // the fixture's clock stands on the Sunday before
// Bit 0 is Monday, so 1 + 4 + 16 = 21.
constexpr std::int64_t monWedFri = 21;

// One rejected call, with the argument name and the message its InvalidArgumentError must carry.
// The label only tells the cases apart in a failure report.
struct ArgCase {
    std::string label;
    std::function<void()> call;
    std::string name;
    std::string message;
};

class Learning : public test::LearningTest {
protected:

    // No remind minute and no notify flag are set, so scheduling such a plan needs no plan item or
    // reminder repository.
    std::string plan(const std::string& materialId, std::int64_t mask, std::int64_t daily,
                     const std::string& startDay = monday) {
        return learning.createPlan({.dailyMinutes = daily, .materialId = materialId, .startDay = startDay,
                                    .weekdayMask = mask});
    }

    std::string planStatus(const std::string& id) { return db->learningPlan().findById(id)->status; }

    // "MM-DD title #sort status" per session of the plan, by day and position.
    std::vector<std::string> layout(const std::string& planId) {
        std::vector<std::string> out;
        // The inner join supplies the titles, so a session whose section no longer exists would be
        // missing from the result.
        for (const auto& row : db->select("SELECT x.day, s.title, x.sort_order, x.status FROM learning_session x "
                                          "JOIN learning_section s ON s.id = x.section_id WHERE x.plan_id = ? "
                                          "ORDER BY x.day, x.sort_order",
                                          {planId}))
            out.push_back(row.text("day").substr(5) + " " + row.text("title") + " #" +
                          std::to_string(row.integer("sort_order")) + " " + row.text("status"));
        return out;
    }

    // The cases run one after another on the same database, so each relies on the earlier ones
    // having changed nothing. The dump is taken anew for each case and compared even when the call
    // did not throw.
    void expectArgumentErrors(const std::vector<ArgCase>& cases) {
        for (const auto& c : cases) {
            SCOPED_TRACE(c.label);
            std::string before = dump();
            try {
                c.call();
                // Records the failure without leaving the loop, so the remaining cases still run.
                ADD_FAILURE() << "no error";
            } catch (const InvalidArgumentError& e) {
                EXPECT_EQ(e.name(), c.name);
                EXPECT_EQ(e.message(), c.message);
            }
            EXPECT_EQ(dump(), before);
        }
    }
};

using Lines = std::vector<std::string>;

} // namespace

// ---- Catalogue ---------------------------------------------------------------------------------

TEST_F(Learning, CategoryNamesAreTrimmedExactAndUniqueOverArchivedOnes) {
    std::vector<std::vector<std::string>> seen;
    // The handle is kept in a variable to hold the subscription for the whole test.
    auto watch = learning.watchCategories([&](const auto& rows) {
        std::vector<std::string> names;
        for (const auto& r : rows) names.push_back(r.name);
        seen.push_back(names);
    });

    std::string id = learning.upsertCategory("  Books ");
    EXPECT_EQ(db->learningCategory().findById(id)->name, "Books");
    EXPECT_EQ(db->learningCategory().findById(id)->sortOrder, 0);
    // Archived by SQL, so that the twin check below meets a name that no longer shows in the
    // watched list but is still taken.
    db->execute("UPDATE learning_category SET archived = 1 WHERE id = ?", {id});
    EXPECT_NO_THROW(learning.upsertCategory("books")); // other letter case, other name

    expectArgumentErrors({
        {"blank", [&] { learning.upsertCategory("   "); }, "name", "分类名不能为空"},
        {"archived twin", [&] { learning.upsertCategory("Books"); }, "name", "分类名已存在"},
    });
    // Sort order, then name; archived categories are left out.
    EXPECT_EQ(seen.back(), (std::vector<std::string>{"Test", "books", "语言", "诗词文学", "管理营销", "青禾札记"}));
    // One call on subscribing, then one each for adding "Books", archiving it and adding "books".
    // The two rejected calls cause none.
    EXPECT_EQ(seen.size(), 4u);
}

TEST_F(Learning, MaterialsAndTheirErrors) {
    std::string id = learning.upsertMaterial(category, "  Go Book ", std::string("  "));
    auto row = *learning.findMaterial(id);
    EXPECT_EQ(row.title, "Go Book");
    // A source of blanks only is stored as null, not as an empty text, while " web " below is
    // trimmed to "web".
    EXPECT_EQ(row.source, std::nullopt);
    EXPECT_EQ(row.summary, std::nullopt);
    EXPECT_EQ(learning.findMaterial(learning.upsertMaterial(category, "B", std::string(" web ")))->source, "web");

    expectArgumentErrors({
        {"blank title", [&] { learning.upsertMaterial(category, " "); }, "title", "资料标题不能为空"},
        {"no category", [&] { learning.upsertMaterial("nope", "T"); }, "categoryId", "分类不存在"},
    });
}

TEST_F(Learning, ReplacingSectionsRenewsTheWholeListAndTheTotal) {
    // The four sections total 40 minutes, so the 50 expected later can only come from the new
    // list.
    Material m = material({10, 10, 10, 10});
    std::vector<std::vector<std::string>> seen;
    auto watch = learning.watchSections(m.id, [&](const auto& rows) {
        std::vector<std::string> line;
        for (const auto& r : rows) line.push_back(r.title + "/" + std::to_string(r.minutes) + "/" + std::to_string(r.sortOrder));
        seen.push_back(line);
    });
    clock.advanceMillis(5000);

    learning.replaceSections(m.id, {{" a ", 15}, {"b", 15}, {"c", 20}});
    // Titles are trimmed, and the sort order is the draft's position in the list, counted from 0.
    EXPECT_EQ(seen.back(), (std::vector<std::string>{"a/15/0", "b/15/1", "c/20/2"}));
    for (const auto& s : db->learningSection().select({.where = "material_id = ?", .params = {m.id}}))
        EXPECT_EQ(std::count(m.sections.begin(), m.sections.end(), s.id), 0) << "kept an old id";
    auto row = *learning.findMaterial(m.id);
    // 15 + 15 + 20 = 50. The total is stored on the material, so it has to change together with
    // the sections.
    EXPECT_EQ(row.totalMinutes, 50);
    EXPECT_EQ(row.updatedAt, start + 5000);

    // Drafts are checked before the material is looked up.
    expectArgumentErrors({
        {"empty list", [&] { learning.replaceSections("nope", {}); }, "drafts", "至少需要 1 节"},
        {"blank title", [&] { learning.replaceSections("nope", {{"x", 5}, {" ", 5}}); }, "title", "节名不能为空"},
        {"zero minutes", [&] { learning.replaceSections("nope", {{"x", 0}}); }, "minutes", "节时长必须大于 0"},
        {"minutes far below", [&] { learning.replaceSections("nope", {{"x", std::numeric_limits<std::int64_t>::min()}}); },
         "minutes", "节时长必须大于 0"},
        {"more than a week", [&] { learning.replaceSections("nope", {{"x", 5}, {"y", 10'081}}); }, "minutes",
         "节时长不能超过 10080 分钟（一周）"},
        {"minutes far above", [&] { learning.replaceSections("nope", {{"x", std::numeric_limits<std::int64_t>::max()}}); },
         "minutes", "节时长不能超过 10080 分钟（一周）"},
        {"no material", [&] { learning.replaceSections("nope", {{"x", 5}}); }, "materialId", "资料不存在"},
    });
}

TEST_F(Learning, AFailedReplacementKeepsTheOldSections) {
    Material m = material({10, 20});
    // The trigger lets "fine" through and refuses "boom", so the replacement fails partway.
    // Without a transaction around it the material would be left with a partial list.
    db->execute("CREATE TEMP TRIGGER refuse BEFORE INSERT ON learning_section WHEN NEW.title = 'boom' "
                "BEGIN SELECT RAISE(ABORT, 'refused'); END");
    std::string before = dump();
    EXPECT_ANY_THROW(learning.replaceSections(m.id, {{"fine", 5}, {"boom", 5}}));
    EXPECT_EQ(dump(), before);
}

TEST_F(Learning, FavouritesAndDownloads) {
    std::string id = learning.upsertMaterial(category, "Book");
    db->execute("UPDATE learning_material SET archived = 1 WHERE id = ?", {id});
    clock.advanceMillis(1000);

    EXPECT_EQ(learning.setFavorite(id, true).favorite, 1);
    // The material was archived before it was marked as a favourite, so neither setFavorite nor
    // the list may filter on that flag.
    ASSERT_EQ(learning.listFavorites().size(), 1u); // archived favourites are listed too
    LearningMaterialData downloaded = learning.markDownloaded(id, " /tmp/a.md ");
    // Only the check for a blank path looks at trimmed text. The stored path keeps its spaces.
    EXPECT_EQ(downloaded.downloadedPath, " /tmp/a.md "); // stored as passed
    EXPECT_EQ(downloaded.downloadedAt, start + 1000);
    EXPECT_EQ(learning.listDownloaded().size(), 1u);

    // Path and time are cleared together, and the material itself stays.
    learning.clearDownload(id);
    auto row = *learning.findMaterial(id);
    EXPECT_EQ(row.downloadedPath, std::nullopt);
    EXPECT_EQ(row.downloadedAt, std::nullopt);
    EXPECT_TRUE(learning.listDownloaded().empty());
    // Clearing an unknown material is accepted silently, unlike setFavorite and markDownloaded,
    // which report it.
    EXPECT_NO_THROW(learning.clearDownload("nope"));

    expectArgumentErrors({
        {"blank path", [&] { learning.markDownloaded(id, "  "); }, "localPath", "本地路径不能为空"},
        {"favourite of nothing", [&] { learning.setFavorite("nope", true); }, "materialId", "资料不存在"},
        {"download of nothing", [&] { learning.markDownloaded("nope", "/x"); }, "materialId", "资料不存在"},
    });
}

// ---- Plans and the weekly schedule ---------------------------------------------------------------

TEST_F(Learning, CreatePlanChecksItsArgumentsInOrder) {
    Material m = material({15});
    // The plan is captured by value because the call runs later, inside expectArgumentErrors, when
    // the lambda's own argument is gone.
    auto create = [&](NewLearningPlan p) {
        return [this, p] { learning.createPlan(p); };
    };
    NewLearningPlan ok{.dailyMinutes = 30, .materialId = m.id, .startDay = monday, .weekdayMask = 1};
    // Each case starts from a fresh copy of the valid plan, so only the fields it changes can
    // cause the error.
    auto with = [&](auto change) {
        NewLearningPlan p = ok;
        change(p);
        return create(p);
    };
    // Some cases break two arguments to fix which one is reported: the mask before the daily
    // minutes, the minutes before the start day, and the remind minute before the material. Mask
    // 128 has only the bit after Sunday's and so picks no weekday. 2025-02-30 is well formed but
    // no real date.
    expectArgumentErrors({
        {"mask 0", with([](auto& p) { p.weekdayMask = 0; }), "weekdayMask", "至少要选一个星期"},
        {"mask 128", with([](auto& p) { p.weekdayMask = 128; p.dailyMinutes = 0; }), "weekdayMask", "至少要选一个星期"},
        {"no minutes", with([](auto& p) { p.dailyMinutes = 0; p.startDay = "x"; }), "dailyMinutes", "每天时长必须大于 0 分钟"},
        {"bad day", with([](auto& p) { p.startDay = "2025-02-30"; }), "startDay", "必须是 YYYY-MM-DD"},
        {"minute 1440", with([](auto& p) { p.remindMinute = 1440; }), "remindMinute", "提醒时刻必须在 0..1439（一天中的第几分钟）"},
        {"minute -1", with([](auto& p) { p.remindMinute = -1; p.materialId = "nope"; }), "remindMinute", "提醒时刻必须在 0..1439（一天中的第几分钟）"},
        {"no material", with([](auto& p) { p.materialId = "nope"; }), "materialId", "资料不存在"},
    });

    // The same base plan with valid extras must pass, which shows that the errors above came from
    // the changed fields.
    NewLearningPlan full = ok;
    full.notifyPc = true;
    full.remindMinute = 480;
    auto row = *db->learningPlan().findById(learning.createPlan(full));
    EXPECT_EQ(row.status, "active");
    EXPECT_EQ(row.notifyPc, 1);
    EXPECT_EQ(row.notifyMobile, 0);
    EXPECT_EQ(row.remindMinute, 480);
    EXPECT_EQ(row.createdAt, start);
}

TEST_F(Learning, EnsureWeekFillsEachStudyDayAndIsIdempotent) {
    Material m = material({15, 15, 15, 15});
    std::string id = plan(m.id, monWedFri, 30);

    EXPECT_EQ(learning.ensureWeek(monday), 4);
    // Two sections of 15 reach the daily 30, so Friday gets none. The position starts again at 0
    // on each day.
    EXPECT_EQ(layout(id), (Lines{"06-16 s1 #0 planned", "06-16 s2 #1 planned",
                                 "06-18 s3 #0 planned", "06-18 s4 #1 planned"}));
    // The plan's status follows scheduling, not studying: it is done although all four sessions
    // are only planned.
    EXPECT_EQ(planStatus(id), "done"); // fully scheduled

    std::string before = dump();
    EXPECT_EQ(learning.ensureWeek(monday), 0);
    EXPECT_EQ(dump(), before);
}

TEST_F(Learning, SectionsLeftOverWaitForTheNextWeek) {
    // A day always takes one section, and the last one may run past the daily minutes.
    Material m = material({15, 15, 20, 10, 40, 5});
    // Monday takes 15 + 15 and Wednesday 20 + 10. On Friday s5 alone is 40, over the limit of 30,
    // but it is placed since the day is still empty. That leaves s6 without a day this week.
    std::string id = plan(m.id, monWedFri, 30);

    EXPECT_EQ(learning.ensureWeek(monday), 5);
    EXPECT_EQ(layout(id), (Lines{"06-16 s1 #0 planned", "06-16 s2 #1 planned", "06-18 s3 #0 planned",
                                 "06-18 s4 #1 planned", "06-20 s5 #0 planned"}));
    EXPECT_EQ(planStatus(id), "active");

    // Only s6 is left. Once it is placed the plan turns from active to done.
    EXPECT_EQ(learning.ensureWeek("2025-06-23"), 1);
    EXPECT_EQ(layout(id).back(), "06-23 s6 #0 planned");
    EXPECT_EQ(planStatus(id), "done");
}

TEST_F(Learning, StartDaysAndEmptyMaterialsKeepPlansOutOfTheWeek) {
    Material m = material({15, 15, 15, 15, 15, 15});
    // Mask 127 is 1 + 2 + 4 + 8 + 16 + 32 + 64, all seven days. From Thursday the 19th to Sunday
    // the 22nd that makes four days of one section each, the 4 expected from ensureWeek.
    std::string fromThursday = plan(m.id, 127, 15, "2025-06-19");
    std::string nextWeek = plan(m.id, 127, 15, "2025-06-23");
    // No section is left to place here, yet the plan must not count as fully scheduled: it stays
    // active.
    std::string empty = plan(material({}).id, 127, 15);

    EXPECT_EQ(learning.ensureWeek(monday), 4);
    EXPECT_EQ(layout(fromThursday), (Lines{"06-19 s1 #0 planned", "06-20 s2 #0 planned", "06-21 s3 #0 planned",
                                           "06-22 s4 #0 planned"}));
    EXPECT_TRUE(layout(nextWeek).empty());
    EXPECT_EQ(planStatus(nextWeek), "active");
    EXPECT_EQ(planStatus(empty), "active");
}

TEST_F(Learning, SessionsAlreadyOnADayCountTowardsItsMinutes) {
    Material m = material({15, 15, 15, 15});
    std::string id = plan(m.id, monWedFri, 30);
    // The done session takes 15 of Monday's 30 minutes, so only s2 still fits there, at position
    // 1. s1 is not placed a second time, which leaves 3 new sessions.
    learning.markSectionDone(id, m.sections[0], std::string(monday)); // studied before it was scheduled

    EXPECT_EQ(learning.ensureWeek(monday), 3);
    EXPECT_EQ(layout(id), (Lines{"06-16 s1 #0 done", "06-16 s2 #1 planned", "06-18 s3 #0 planned",
                                 "06-18 s4 #1 planned"}));
}

TEST_F(Learning, UnpaddedDaysAreStoredAndComparedInTheirPaddedForm) {
    Material m = material({15, 15});
    // Days are compared as text, where "2025-6-17" would sort after "2025-06-18" because '6' is
    // greater than '0'. Storing the padded form keeps the order right.
    std::string id = plan(m.id, 127, 15, "2025-6-17");
    EXPECT_EQ(db->learningPlan().findById(id)->startDay, "2025-06-17");

    std::vector<std::size_t> seen;
    auto watch = learning.watchWeek("2025-6-16", [&](const auto& rows) { seen.push_back(rows.size()); });
    EXPECT_EQ(learning.ensureWeek("2025-6-16"), 2);
    EXPECT_EQ(layout(id), (Lines{"06-17 s1 #0 planned", "06-18 s2 #0 planned"}));
    // Empty on subscribing, then both sessions in a single call: the whole week is reported once,
    // not row by row.
    EXPECT_EQ(seen, (std::vector<std::size_t>{0, 2}));
}

TEST_F(Learning, WatchWeekCoversSevenDaysOfEveryPlan) {
    Material a = material({15, 15, 15, 15, 15, 15, 15, 15});
    Material b = material({15, 15, 15, 15, 15, 15, 15, 15});
    plan(a.id, 127, 15);
    // Eight daily sections from the 10th reach to the 17th, so this plan has two days in the
    // watched week. Plan a runs from the 16th to the 23rd and has seven.
    plan(b.id, 127, 15, "2025-06-10");
    learning.ensureWeek("2025-06-09");
    learning.ensureWeek(monday);
    // Places plan a's eighth section on the 23rd, just past the watched week, where the watch must
    // leave it out.
    learning.ensureWeek("2025-06-23");

    std::vector<std::string> days;
    auto watch = learning.watchWeek(monday, [&](const auto& rows) {
        days.clear();
        for (const auto& r : rows) days.push_back(r.day);
    });
    ASSERT_EQ(days.size(), 9u); // seven of plan a, the last two of plan b
    EXPECT_EQ(days.front(), "2025-06-16");
    EXPECT_EQ(days.back(), "2025-06-22");
    EXPECT_TRUE(std::is_sorted(days.begin(), days.end()));

    try {
        // June has 30 days. The error comes from the call itself, before any row is delivered.
        auto bad = learning.watchWeek("2025-06-31", [](const auto&) {});
        ADD_FAILURE() << "no error";
    } catch (const InvalidArgumentError& e) {
        EXPECT_EQ(e.name(), "weekStartDay");
    }
    EXPECT_THROW(learning.ensureWeek("16.06.2025"), InvalidArgumentError);
}

TEST_F(Learning, APlanWithRemindersNeedsTheDayPlanRepositoriesAndTheWeekRollsBack) {
    Material m = material({15, 15});
    plan(m.id, 127, 15, "2025-06-01"); // scheduled first, then undone with the rest
    learning.createPlan({.dailyMinutes = 15, .materialId = m.id, .notifyPc = true, .remindMinute = 480,
                         .startDay = monday, .weekdayMask = 127});
    std::string before = dump();

    // Built on the database alone, without the repositories for plan items and reminders that the
    // second plan needs.
    LearningRepository bare(*db);
    try {
        bare.ensureWeek(monday);
        ADD_FAILURE() << "no error";
    } catch (const StateError& e) {
        EXPECT_STREQ(e.what(), "Bad state: 学习计划开启了提醒，但 LearningRepository 未注入 planItems / reminders");
    }
    // The first plan needs no reminders and could be scheduled, yet its sessions are gone too: a
    // week is laid out completely or not at all.
    EXPECT_EQ(dump(), before);
}

// ---- Sessions and progress -----------------------------------------------------------------------

TEST_F(Learning, MarkingUsesTheScheduledSessionOnWhateverDayItLies) {
    // At 30 minutes a day s1 and s2 fall on Monday, s3 and s4 on Wednesday and s5 on Friday.
    Material m = material({15, 15, 15, 15, 15});
    std::string id = plan(m.id, monWedFri, 30);
    learning.ensureWeek(monday);
    clock.advanceMillis(1000);

    learning.markSectionDone(id, m.sections[2], std::string(monday)); // placed on Wednesday
    EXPECT_EQ(layout(id)[2], "06-18 s3 #0 done");
    // Still five: the passed day did not create a second session for s3 on Monday.
    EXPECT_EQ(db->learningSession().count(), 5);
    clock.advanceMillis(1000);
    // Marking a done section again must not renew its time, which the advanced clock would show.
    learning.markSectionDone(id, m.sections[2]);
    auto session = *db->learningSession().selectSingle({.where = "section_id = ?", .params = {m.sections[2]}});
    EXPECT_EQ(session.completedAt, start + 1000); // the first marking's time stays

    // A section the plan never placed gets a done session after the day's others.
    db->execute("DELETE FROM learning_session WHERE section_id = ?", {m.sections[4]});
    // Without a session to mark, one is made on the passed day. Monday already holds positions 0
    // and 1, so the new one gets 2.
    learning.markSectionDone(id, m.sections[4], std::string(monday));
    EXPECT_EQ(layout(id)[2], "06-16 s5 #2 done");
}

TEST_F(Learning, MarkingChecksPlanAndSection) {
    Material m = material({15});
    // Its section exists but belongs to another material, which must be reported differently from
    // an unknown section.
    Material other = material({15}, "Other");
    std::string id = plan(m.id, 127, 15);
    expectArgumentErrors({
        {"bad day", [&] { learning.markSectionDone(id, m.sections[0], std::string("2025-13-01")); }, "day", "必须是 YYYY-MM-DD"},
        {"no plan", [&] { learning.markSectionDone("nope", m.sections[0]); }, "planId", "计划不存在"},
        {"no section", [&] { learning.markSectionDone(id, "nope"); }, "sectionId", "分节不存在"},
        {"foreign section", [&] { learning.markSectionDone(id, other.sections[0]); }, "sectionId", "分节不属于该计划的资料"},
        {"unmark bad day", [&] { learning.unmarkSectionDone("x", m.id, m.sections[0]); }, "day", "必须是 YYYY-MM-DD"},
    });
}

TEST_F(Learning, UnmarkingTouchesOnlyThatDay) {
    Material m = material({15});
    std::string a = plan(m.id, 127, 15);
    std::string b = plan(m.id, 127, 15);
    learning.markSectionDone(a, m.sections[0], std::string("2025-06-16"));
    learning.markSectionDone(b, m.sections[0], std::string("2025-06-16"));
    // Both plans use the same material and section, so after this move only the day tells their
    // sessions apart.
    db->execute("UPDATE learning_session SET day = '2025-06-17' WHERE plan_id = ?", {b});
    learning.setPlanStatus(a, "done"); // plans of any status count

    // Returns how many sessions were set back. The search goes by day, material and section
    // without a plan, so it has to look through all plans of the material.
    EXPECT_EQ(learning.unmarkSectionDone("2025-06-16", m.id, m.sections[0]), 1);
    EXPECT_EQ(layout(a), (Lines{"06-16 s1 #0 planned"}));
    EXPECT_EQ(layout(b), (Lines{"06-17 s1 #0 done"}));
    EXPECT_EQ(db->learningSession().selectSingle({.where = "plan_id = ?", .params = {a}})->completedAt, std::nullopt);

    // The session is only planned by now, so there is nothing to set back and the result is 0, not
    // an error.
    EXPECT_EQ(learning.unmarkSectionDone("2025-06-16", m.id, m.sections[0]), 0);
    // The section has to belong to the given material. A mismatch also gives 0.
    EXPECT_EQ(learning.unmarkSectionDone("2025-06-16", material({15}).id, m.sections[0]), 0);
}

TEST_F(Learning, ProgressFollowsMarking) {
    Material m = material({10, 20, 30});
    std::string id = plan(m.id, 127, 15);
    std::vector<std::string> sections;
    std::vector<LearningPlanProgress> progress;
    // Lists the sections even before any session exists. Each entry reads title, "+" for done or
    // "-" for not, and the sort order.
    auto w1 = learning.watchSectionProgress(id, m.id, [&](const auto& rows) {
        sections.clear();
        for (const auto& r : rows) sections.push_back(r.title + (r.done ? "+" : "-") + std::to_string(r.sortOrder));
    });
    auto w2 = learning.watchPlanProgress(id, [&](const auto& p) { progress.push_back(p); });

    // The plan was never scheduled, so this marking makes the session itself, and both watches
    // must still notice it.
    learning.markSectionDone(id, m.sections[1]);
    EXPECT_EQ(sections, (std::vector<std::string>{"s1-0", "s2+1", "s3-2"}));
    // The pair holds all sections and the done ones. It counts sections, not minutes: s2 is 20 of
    // 60 minutes but 1 of 3.
    EXPECT_EQ(progress, (std::vector<LearningPlanProgress>{{3, 0}, {3, 1}}));

    // Starts empty, so the comparison below also shows that the callback ran on subscribing. An
    // unknown plan gives zeros, not an error.
    std::optional<LearningPlanProgress> missing;
    auto w3 = learning.watchPlanProgress("nope", [&](const auto& p) { missing = p; });
    EXPECT_EQ(missing, (LearningPlanProgress{0, 0}));
}
