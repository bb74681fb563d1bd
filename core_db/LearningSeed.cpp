/*
 * Writes the built-in learning categories, materials, sections and one plan under fixed ids, all
 * in one transaction. The inserts come first and skip rows that already exist, with a category
 * written before its material and a material before its sections and plan. The updates that follow
 * change a value only while it still equals what an earlier seed stored, or is NULL. A second run
 * therefore finds its rows in place and its repairs already made.
 */
#include "core_db/LearningSeed.h"

#include "core_db/LearningSplit.h"
#include "core_db/sql/Database.h"

#include <array>

namespace zp {

// The address the document is published under is not settled yet; .invalid never resolves,
// so a download fails with a clear error instead of reaching a stranger's server.
const char* const kHundredWordsSourceUrl = "https://zenplot.invalid/learning/100words.md";

// The path is made absolute before the folder is taken, so a relative database path still gives a
// full one: a database at /data/zp.db yields /data/downloads/100words.md. Nothing is created on
// disk here.
std::string hundredWordsLocalPath(const Database& db) {
    auto folder = std::filesystem::absolute(db.path()).parent_path();
    return (folder / "downloads" / "100words.md").string();
}

namespace {

// Milliseconds since the epoch. Being a constant and not the clock, it gives a seeded row the same
// timestamps in whichever database and at whatever time it is inserted.
constexpr std::int64_t kSeedTime = 1764288000000LL; // 2025-11-28 00:00:00 UTC

// The position decides the section id: index 0 is day 1. Moving or inserting an entry would pair
// later titles with other ids, while databases seeded before would keep their old titles, since
// the inserts skip existing rows.
const std::array<const char*, 50> kDayTitles = {
    "Day 1｜小词 break",
    "Day 2｜小词 turn",
    "Day 3｜小词 give（Part 1）",
    "Day 4｜小词 give（Part 2）",
    "Day 5｜小词 send、wish/hope",
    "Day 6｜小词 other、new",
    "Day 7｜小词 good、high、take",
    "Day 8｜小词 take",
    "Day 9｜小词 take",
    "Day 10｜小词 old、big",
    "Day 11｜小词 small / young / come",
    "Day 12｜小词 come（续）/ different",
    "Day 13｜小词 long",
    "Day 14｜小词 little / important / stand",
    "Day 15｜小词 stand（续）/ fall / bad",
    "Day 16｜小词 white / real / right / let",
    "Day 17｜小词 work",
    "Day 18｜小词 work（续）/ social / sure / try",
    "Day 19｜小词 try（续）",
    "Day 20｜小词 help / run",
    "Day 21｜小词 run（含 sure、low 开头）",
    "Day 22｜小词 low（续）、tell",
    "Day 23｜小词 put（Part 1）",
    "Day 24｜小词 put（Part 2）",
    "Day 25｜小词 early、late（Part 1）",
    "Day 26｜小词 late（Part 2）、hard（Part 1）",
    "Day 27｜小词 hard（续）、hold",
    "Day 28｜小词 better",
    "Day 29｜小词 see",
    "Day 30｜（无课件图片）",
    "Day 31｜小词 make（续）",
    "Day 32｜小词 make",
    "Day 33｜小词 strong",
    "Day 34｜小词 hit",
    "Day 35｜小词 free",
    "Day 36｜小词 talk",
    "Day 37｜小词 up",
    "Day 38｜小词 up",
    "Day 39｜小词 set",
    "Day 40｜小词 set",
    "Day 41｜小词 set",
    "Day 42｜小词 clear",
    "Day 43｜小词 bring",
    "Day 44｜小词 get",
    "Day 45｜小词 go",
    "Day 46｜小词 hot",
    "Day 47｜小词 feel",
    "Day 48｜小词 dead",
    "Day 49｜小词 pick",
    "Day 50｜小词 happy"
};

// Entry n - 1 belongs to guide section n. A new wording reaches databases already seeded only
// through an update that matches the old wording, as done for sections 2 to 5 below.
const std::array<const char*, 5> kGuideTitles = {
    "一、多数人的日志，败在第三天",
    "二、蓝图与目标：先想清楚要成为什么",
    "三、待办与习惯：把\"要做\"拆成今天做得动的动作",
    "四、日志页与学习：把今天摊开，把输入接住",
    "五、复盘与心态：让记录长出下一步",
};

// Titles an earlier version wrote for guide sections 2 to 5.
const std::array<const char*, 4> kOldGuideTitles = {
    "二、日志页：把今天摊开来看",
    "三、习惯与待办：让\"做了\"留下证据",
    "四、目标与时间：把\"想做\"拆到今天",
    "五、心态与学习：两条容易被跳过的线",
};

// OR IGNORE skips a row whose id is already there, so a renamed or archived category stays as it
// is, while one that was deleted is inserted again. It does not cover foreign keys, so parent rows
// must still come first.
const char* kInsertCategory =
    "INSERT OR IGNORE INTO learning_category (id, name, sort_order, archived, created_at, updated_at) "
    "VALUES (?, ?, ?, 0, ?, ?)";
const char* kInsertSection =
    "INSERT OR IGNORE INTO learning_section (id, material_id, title, minutes, sort_order, created_at, updated_at) "
    "VALUES (?, ?, ?, ?, ?, ?, ?)";

} // namespace

void seedLearningModule(Database& db) {
    const SqlValue t = kSeedTime;
    db.transaction([&] {
        const std::array<std::pair<const char*, const char*>, 3> categories = {{
            {"lcat-seed-language", "语言"},
            {"lcat-seed-poetry", "诗词文学"},
            {"lcat-seed-management", "管理营销"},
        }};
        // The three categories take 0, 1 and 2; the one inserted further down takes 3 to follow
        // them.
        std::int64_t order = 0;
        for (const auto& [id, name] : categories)
            db.execute(kInsertCategory, {std::string(id), std::string(name), order++, t, t});

        const std::string words = "lmat-seed-100words";
        // The 1500 minutes are the 50 days at 30 minutes each, so this total has to change
        // together with the day list or the length used in the loop.
        db.execute("INSERT OR IGNORE INTO learning_material (id, category_id, title, source, summary, total_minutes, "
                   "archived, sort_order, created_at, updated_at, source_url) VALUES (?, ?, ?, ?, NULL, ?, 0, 0, ?, ?, ?)",
                   {words, std::string("lcat-seed-language"), std::string("100小词走天下"), hundredWordsLocalPath(db),
                    std::int64_t{1500}, t, t, std::string(kHundredWordsSourceUrl)});
        // Fills the address in rows that have none, such as those that existed before the column
        // was added. An address already set is kept.
        db.execute("UPDATE learning_material SET source_url = ? WHERE id = ? AND source_url IS NULL",
                   {std::string(kHundredWordsSourceUrl), words});

        // Counts on across the days, so the pieces of all days form one sequence from 1 to 100.
        std::int64_t sortOrder = 1;
        for (std::size_t day = 1; day <= kDayTitles.size(); ++day) {
            // Day 3 becomes "lsec-seed-03", which is then cut into "lsec-seed-03#1" and
            // "lsec-seed-03#2" of 15 minutes each. The upgrade to version 7 cuts stored sections
            // with the same function, so pieces it made from the same base id are recognised here
            // and not added twice.
            std::string base = std::string("lsec-seed-") + (day < 10 ? "0" : "") + std::to_string(day);
            for (const auto& piece : splitLearningSection(base, kDayTitles[day - 1], 30))
                db.execute(kInsertSection, {piece.id, words, piece.title, piece.minutes, sortOrder++, t, t});
        }

        db.execute(kInsertCategory, {std::string("lcat-seed-wenpad"), std::string("青禾札记"), std::int64_t{3}, t, t});
        const std::string guide = "lmat-seed-wenpad-guide";
        // The 75 minutes are five sections of 15; sort order 1 puts the guide after the material
        // above, which has 0.
        db.execute("INSERT OR IGNORE INTO learning_material (id, category_id, title, source, summary, total_minutes, "
                   "archived, sort_order, created_at, updated_at, source_url) VALUES (?, ?, ?, ?, NULL, ?, 0, ?, ?, ?, NULL)",
                   {guide, std::string("lcat-seed-wenpad"), std::string("用日志帮助精进 —— ZenPlot必读"),
                    std::string("asset:assets/learning/wenpad_guide.md"), std::int64_t{75}, std::int64_t{1}, t, t});
        for (std::int64_t n = 1; n <= 5; ++n)
            db.execute(kInsertSection, {"lsec-seed-zenplot-" + std::to_string(n), guide, std::string(kGuideTitles[n - 1]),
                                        std::int64_t{15}, n, t, t});

        db.execute("INSERT OR IGNORE INTO learning_plan (id, material_id, weekday_mask, daily_minutes, start_day, status, "
                   "created_at, updated_at) VALUES (?, ?, ?, ?, ?, 'active', ?, ?)",
                   {std::string("lplan-seed-zenplot"), guide, std::int64_t{21}, std::int64_t{15},
                    std::string("2026-01-05"), t, t});

        // Repairs of values earlier versions seeded; a value the user chose is left alone.
        for (std::int64_t n = 2; n <= 5; ++n)
            db.execute("UPDATE learning_section SET title = ? WHERE id = ? AND title = ?",
                       {std::string(kGuideTitles[n - 1]), "lsec-seed-zenplot-" + std::to_string(n),
                        std::string(kOldGuideTitles[n - 2])});
        // Matches only the former 12 minutes. The material's total moves with it in the next
        // update, from 5 × 12 = 60 to 5 × 15 = 75.
        for (std::int64_t n = 1; n <= 5; ++n)
            db.execute("UPDATE learning_section SET minutes = ? WHERE id = ? AND minutes = ?",
                       {std::int64_t{15}, "lsec-seed-zenplot-" + std::to_string(n), std::int64_t{12}});
        db.execute("UPDATE learning_material SET total_minutes = ? WHERE id = ? AND total_minutes = ?",
                   {std::int64_t{75}, guide, std::int64_t{60}});
        db.execute("UPDATE learning_material SET title = ? WHERE id = ? AND title = ?",
                   {std::string("用日志帮助精进 —— ZenPlot必读"), guide, std::string("用日志帮助精进 —— wenpad必读")});
        db.execute("UPDATE learning_plan SET daily_minutes = ? WHERE id = ? AND daily_minutes = ?",
                   {std::int64_t{15}, std::string("lplan-seed-zenplot"), std::int64_t{12}});
    });
}

} // namespace zp
