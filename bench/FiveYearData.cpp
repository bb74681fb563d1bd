/*
 * Fills a database with five years of made-up records, from projects, to-dos and plan items to
 * habits, goals, day logs and oplog rows. Filler works the values out from running numbers and the
 * given last day, with no random source and no clock, so the same arguments in the same time zone
 * give the same data. Ids are built from those numbers too, which lets one step point at another
 * step's rows without a query: to-dos name projects, plan items name to-dos, and goal links name
 * plan items. All steps run in one transaction and add to shared counts, which the caller gets
 * back.
 */
#include "bench/FiveYearData.h"

#include "core_db/ZenPlotDatabase.h"
#include "core_domain/Dates.h"
#include "core_domain/GoalPeriod.h"

#include <QDateTime>
#include <QTime>

#include <string>
#include <vector>

namespace zp::bench {

namespace {

// Five years of 365 days plus one leap day, both ends included. With a last day of 2025-03-30 the
// first is 2020-03-31, 1,825 days earlier.
constexpr int kDays = 1826;
const std::string kDevice = "dev-gen";

std::string numbered(const char* prefix, std::int64_t n) { return prefix + std::to_string(n); }

// Local midnights are looked up once a day: every local-time conversion asks the zone files.
std::int64_t millisAt(const QDate& day, int minuteOfDay) {
    // Holds a single day, so it helps callers that stay on one date for many rows, as planItems()
    // does. The null date it starts with differs from any valid day, so the first call does the
    // look-up.
    static QDate cachedDay;
    static std::int64_t midnight = 0;
    if (day != cachedDay) {
        cachedDay = day;
        midnight = QDateTime(day, QTime(0, 0)).toMSecsSinceEpoch();
    }
    // Minutes are added as fixed lengths: 480 adds 28,800,000 ms, which is 08:00 unless the clocks
    // changed earlier that day.
    return midnight + std::int64_t{minuteOfDay} * 60000;
}

// Cycles through the four names, so 5 gives Q2. n must not be negative, since % would then give a
// negative index.
const char* quadrantOf(std::int64_t n) {
    static const char* q[] = {"Q1", "Q2", "Q3", "Q4"};
    return q[n % 4];
}

// Meant for one run: the counters go on from where they stand. It keeps a reference to the
// database, which must outlive it.
class Filler {
public:
    // A scale below 1 counts as 1, so no total can be zero where it is used as a divisor.
    Filler(ZenPlotDatabase& db, int scale, QDate lastDay)
        : db_(db), scale_(scale < 1 ? 1 : scale), last_(lastDay), first_(lastDay.addDays(-(kDays - 1))) {}

    FiveYearCounts run() {
        db_.transaction([&] {
            // Rows come before the rows that name them: projects before to-dos, to-dos before plan
            // items, plan items before the goal links. A new step belongs after the ones it refers
            // to.
            projects();
            todos();
            planItems();
            habits();
            goals();
            recurring();
            dayLogs();
            oplog();
        });
        return counts_;
    }

private:
    // The totals are computed, not counted, so a step can form a valid id from any number by
    // taking it modulo the total.
    std::int64_t planItemTotal() const { return 100000LL * scale_; }
    std::int64_t todoTotal() const { return 20000LL * scale_; }
    QDate dayAt(std::int64_t index) const { return first_.addDays(index); }
    // The plan items of one day are a run of consecutive numbers.
    std::int64_t firstItemOfDay(std::int64_t day) const { return (day * planItemTotal() + kDays - 1) / kDays; }
    // 08:00 local time on the given day, used as the creation time of most rows.
    std::int64_t stamp(const QDate& day) const { return millisAt(day, 8 * 60); }

    // Every twentieth to-do is open; the rest were done over the five years.
    static bool todoOpen(std::int64_t n) { return n % 20 == 0; }

    void projects() {
        for (std::int64_t p = 0; p < 20LL * scale_; ++p) {
            // Stepping by 97 scatters the starts: project 1 begins on day 97, project 18 on day 40
            // (1,746 % 1,706). The modulus leaves room for the 120 days of a project, so the
            // latest possible end, 1,705 + 120, is the last day.
            const QDate start = dayAt((p * 97) % (kDays - 120));
            auto row = ProjectCompanion::insert({.id = numbered("pr-", p),
                                                 .name = "Project " + std::to_string(p),
                                                 .createdAt = stamp(start),
                                                 .updatedAt = stamp(start),
                                                 .originDeviceId = kDevice});
            row.goal = std::string("Ship part ") + std::to_string(p);
            row.startDate = isoDate(start);
            row.endDate = isoDate(start.addDays(120));
            row.status = std::string(p % 4 == 0 ? "active" : (p % 4 == 1 ? "paused" : "done"));
            db_.project().insert(row);
            for (int m = 0; m < 3; ++m) {
                // Three numbers are set aside per project, so project 2 has pm-6 to pm-8. The
                // targets lie 40, 80 and 120 days after the start, the last one on the project's
                // end date.
                auto ms = ProjectMilestoneCompanion::insert({.id = numbered("pm-", p * 3 + m),
                                                             .projectId = numbered("pr-", p),
                                                             .title = "Milestone " + std::to_string(m + 1),
                                                             .createdAt = stamp(start),
                                                             .updatedAt = stamp(start),
                                                             .originDeviceId = kDevice});
                ms.targetDate = isoDate(start.addDays(40 * (m + 1)));
                db_.projectMilestone().insert(ms);
            }
            ++counts_.projects;
        }
    }

    void todos() {
        const std::int64_t total = todoTotal();
        for (std::int64_t n = 0; n < total; ++n) {
            // Spreads the to-dos evenly and in date order. At scale 1 the last one, 19,999, falls
            // on day index 1,824, one day before the end.
            const QDate created = dayAt(n * (kDays - 1) / total);
            auto row = TodoCompanion::insert({.id = numbered("t-", n),
                                              .title = "To-do " + std::to_string(n),
                                              .createdAt = stamp(created),
                                              .updatedAt = stamp(created),
                                              .originDeviceId = kDevice});
            // A multiple of 3 leaves 0 or 3 modulo 6, so the estimates are 15 or 60 minutes.
            if (n % 3 == 0) row.estMinutes = std::int64_t{15 * (1 + n % 6)};
            // Halved because n is even here; n itself would reach only Q1 and Q3.
            if (n % 2 == 0) row.quadrant = std::string(quadrantOf(n / 2));
            if (n % 5 == 0) row.priorityAbc = std::string(n % 3 == 0 ? "A" : "B");
            // Dividing by 10 numbers these to-dos 0, 1, 2 and so on, which deals them evenly to
            // the projects: to-do 11 goes to pr-1 and, at scale 1, to-do 201 to pr-0 again. None
            // of them is open, since an open number ends in 0.
            if (n % 10 == 1) row.projectId = numbered("pr-", (n / 10) % (20LL * scale_));
            if (todoOpen(n)) {
                // Every second open to-do has a due date. n is a multiple of 40, so n % 30 is 0,
                // 10 or 20: due on the last day, or 10 or 20 days after it.
                if (n % 40 == 0) row.dueDate = isoDate(last_.addDays(n % 30));
                ++counts_.openTodos;
            } else {
                row.status = std::string(n % 50 == 7 ? "cancelled" : "done");
                // Between 0 and 8 days after creation; cancelled to-dos get a completion time too.
                row.completedAt = stamp(created.addDays(n % 9));
                row.updatedAt = stamp(created.addDays(n % 9));
            }
            db_.todo().insert(row);
            ++counts_.todos;
        }
    }

    void planItems() {
        const std::int64_t total = planItemTotal();
        const std::int64_t todos = todoTotal();
        for (std::int64_t day = 0; day < kDays; ++day) {
            const QDate date = dayAt(day);
            // The last day plays the part of today: its items keep the default status and get no
            // result.
            const bool past = date < last_;
            const std::string iso = isoDate(date);
            // The first number is day * total / kDays rounded up, so no item is lost or used twice
            // between days. At scale 1 day 0 has items 0 to 54 and day 1 has 55 to 109.
            const std::int64_t begin = firstItemOfDay(day);
            const std::int64_t end = day + 1 < kDays ? firstItemOfDay(day + 1) : total;
            for (std::int64_t n = begin; n < end; ++n) {
                const std::int64_t k = n - begin;
                auto row = PlanItemCompanion::insert({.id = numbered("p-", n),
                                                      .date = iso,
                                                      .title = "Plan " + std::to_string(n),
                                                      .createdAt = stamp(date),
                                                      .updatedAt = stamp(date),
                                                      .originDeviceId = kDevice});
                // k restarts each day. Every tenth item has no time; the others start at 07:00 and
                // every half hour after it. After 30 slots the times wrap, so item 30 starts at
                // 07:00 like item 0, and the day's items overlap. The latest start is 21:00, at k
                // = 28, because k = 29 is one without a time.
                if (k % 10 != 9) {
                    const int start = 7 * 60 + static_cast<int>((k * 30) % (15 * 60));
                    row.plannedStart = std::int64_t{start};
                    row.plannedEnd = std::int64_t{start + 30};
                    row.estMinutes = std::int64_t{30};
                }
                // Every fourth item comes from a to-do, taken in turn. At scale 1 that is 25,000
                // items for 20,000 to-dos, so from item 80,000 on the to-dos are used a second
                // time.
                if (n % 4 == 0) {
                    // On the last day the to-dos slotted are open ones; before it, done ones.
                    std::int64_t todo = (n / 4) % todos;
                    // Rounding down to a multiple of 20 lands on an open to-do, so 4,987 becomes
                    // 4,980. On earlier days an open one moves up by one instead, 20 to 21, which
                    // is closed.
                    if (!past) todo -= todo % 20;
                    else if (todoOpen(todo)) todo += 1;
                    row.sourceType = std::string("todo");
                    row.sourceTodoId = numbered("t-", todo % todos);
                }
                // Multiples of 3 still reach all four quadrants (0, 3, 6, 9 give Q1, Q4, Q3, Q2),
                // so n needs no dividing here.
                if (n % 3 == 0) row.quadrant = std::string(quadrantOf(n));
                if (past) {
                    // Of ten items on past days seven are done, one is cancelled and two stay
                    // pending. Done ones are closed at 22:00 of their own day, and one in ten has
                    // a note.
                    const std::int64_t r = n % 10;
                    row.status = std::string(r < 7 ? "done" : (r == 7 ? "cancelled" : "pending"));
                    if (r < 7) row.doneAt = millisAt(date, 22 * 60);
                    if (r == 0) row.resultNote = std::string("went fine");
                }
                db_.planItem().insert(row);
                ++counts_.planItems;
            }
        }
    }

    void habits() {
        for (std::int64_t h = 0; h < 50LL * scale_; ++h) {
            auto row = HabitCompanion::insert({.id = numbered("h-", h),
                                               .name = "Habit " + std::to_string(h),
                                               .startDate = isoDate(first_),
                                               .createdAt = stamp(first_),
                                               .updatedAt = stamp(first_),
                                               .originDeviceId = kDevice});
            // This choice and the weekly one below are independent, so a habit can be both: 31 is
            // the first.
            if (h % 5 == 1) {
                row.type = std::string("count");
                row.targetCount = 8.0;
                row.targetUnit = std::string("cups");
            }
            if (h % 7 == 3) {
                row.scheduleType = std::string("weekly_n");
                row.weeklyN = std::int64_t{3};
            }
            db_.habit().insert(row);
            ++counts_.habits;
            // 1,800 of the 1,826 days: a day off now and then.
            for (std::int64_t day = 0; day < kDays; ++day) {
                // Adding h shifts the gaps, so habits fewer than 70 apart never miss the same day.
                // Habit 0 misses days 0, 70, 140 and so on.
                if ((day + h) % 70 == 0) continue;
                const QDate date = dayAt(day);
                // The dash between the two numbers keeps ids apart: habit 1 on day 11 is hc-1-11,
                // habit 11 on day 1 is hc-11-1.
                auto c = HabitCheckinCompanion::insert({.id = "hc-" + std::to_string(h) + "-" + std::to_string(day),
                                                        .habitId = numbered("h-", h),
                                                        .date = isoDate(date),
                                                        .createdAt = stamp(date),
                                                        .updatedAt = stamp(date),
                                                        .originDeviceId = kDevice});
                // 7 and 23 share no factor, so a skip comes round every 23 days, shifted by habit:
                // habit 1 has days 13, 36 and 59.
                if ((day * 7 + h) % 23 == 0) c.status = std::string("skip");
                db_.habitCheckin().insert(c);
                ++counts_.checkins;
            }
        }
    }

    // Inserts one goal and returns its id for linking. The id takes the counter before it is
    // raised and the rest reads it afterwards, so the first goal is g-0 with time 1 and quadrant
    // 2. The times are plain counting numbers, which keep the order of insertion. A null period
    // leaves start and end unset, and closed goals get a score from 0 to 10.
    std::string goal(const char* kind, const std::string& title, const GoalPeriod* period, bool open) {
        const std::string id = numbered("g-", counts_.goals++);
        auto row = GoalCompanion::insert({.id = id,
                                          .kind = std::string(kind),
                                          .title = title,
                                          .createdAt = counts_.goals,
                                          .updatedAt = counts_.goals,
                                          .originDeviceId = kDevice});
        if (period) {
            row.periodStart = period->startMillis();
            row.periodEnd = period->endMillis();
        }
        row.quadrant = std::int64_t{1 + counts_.goals % 4};
        if (!open) {
            row.status = std::string("done");
            row.selfScore = std::int64_t{counts_.goals % 11};
        }
        db_.goal().insert(row);
        return id;
    }

    // Initializers in braces are evaluated in order, so the times already see the raised counter:
    // gl-0 has time 1. Moving .id below them would change that.
    void link(const std::string& goalId, const char* type, const std::string& target, const char* relation) {
        auto row = GoalLinkCompanion::insert({.id = numbered("gl-", links_++),
                                              .goalId = goalId,
                                              .targetType = std::string(type),
                                              .targetId = target,
                                              .createdAt = links_,
                                              .updatedAt = links_,
                                              .originDeviceId = kDevice});
        row.relation = std::string(relation);
        db_.goalLink().insert(row);
    }

    void goals() {
        const int lastYear = last_.year();
        // These are calendar years, not the 1,826 days of the other rows. With a last day of
        // 2025-03-30 they are 2021 to 2025, so goals also cover the months after the last day.
        for (int year = lastYear - 4; year <= lastYear; ++year) {
            const bool current = year == lastYear;
            const GoalPeriod y = GoalPeriod::year(year);
            std::vector<std::string> yearly;
            for (int i = 0; i < 10 * scale_; ++i)
                yearly.push_back(goal("yearly", "Year goal " + std::to_string(i), &y, current));
            // 13 entries let the month number be the index; entry 0 stays empty.
            std::vector<std::vector<std::string>> monthly(13);
            for (int month = 1; month <= 12; ++month) {
                const GoalPeriod m = GoalPeriod::month(year, month);
                const bool open = current && month >= last_.month();
                for (int i = 0; i < 5 * scale_; ++i) {
                    auto id = goal("monthly", "Month goal " + std::to_string(i), &m, open);
                    // Adding the month shifts the parents, so the monthly goals do not all hang on
                    // the same first few yearly ones: month 3 starts at yearly goal 3.
                    link(id, "goal", yearly[static_cast<std::size_t>((month + i) % yearly.size())], "serves");
                    monthly[static_cast<std::size_t>(month)].push_back(id);
                }
            }
            for (int week = 1; week <= 52; ++week) {
                const GoalPeriod wk = GoalPeriod::week(year, week);
                const QDate monday = wk.startUtc().date();
                // A first week can begin in December of the year before; the ISO week 1 of 2025
                // starts on 2024-12-30. It is counted as January, so its goals get parents from
                // their own year.
                const int month = monday.year() == year ? monday.month() : 1;
                const bool future = monday > last_;
                for (int i = 0; i < 6 * scale_; ++i) {
                    // One in eight weekly goals is never closed; this week's and later are open.
                    const bool open = future || monday.addDays(7) > last_ || (week * 6 + i) % 8 == 0;
                    auto id = goal("weekly", "Week goal " + std::to_string(i), &wk, open);
                    const auto& parents = monthly[static_cast<std::size_t>(month)];
                    // There are more weekly goals than monthly ones, so the parents wrap: at scale
                    // 1 the sixth goal serves the first parent again.
                    link(id, "goal", parents[static_cast<std::size_t>(i) % parents.size()], "serves");
                    // Goal i tracks item i of the week's day i % 7. Weeks can reach outside the
                    // filled days at both ends, and the range check then leaves the link out, as
                    // no plan item would have that id.
                    const std::int64_t day = first_.daysTo(monday.addDays(i % 7));
                    if (day >= 0 && day < kDays) link(id, "plan_item", numbered("p-", firstItemOfDay(day) + i), "tracks");
                }
            }
        }
        // Goals without a period, all open. The number of blueprints grows with the scale, while
        // the four brand goals do not.
        for (int i = 0; i < 40 * scale_; ++i) goal("blueprint", "Blueprint " + std::to_string(i), nullptr, true);
        for (int i = 0; i < 4; ++i) goal("brand", "Brand " + std::to_string(i), nullptr, true);
    }

    void recurring() {
        // Ten routines at any scale. Odd ones set the five low bits of the weekday mask, even ones
        // all seven. Starts run from 06:00 to 12:45 in steps of 45 minutes.
        for (int r = 0; r < 10; ++r) {
            auto row = RecurringTaskCompanion::insert({.id = numbered("rt-", r),
                                                       .title = "Routine " + std::to_string(r),
                                                       .weekdayMask = std::int64_t{r % 2 ? 0x1F : 0x7F},
                                                       .startMinute = std::int64_t{6 * 60 + r * 45},
                                                       .createdAt = stamp(first_),
                                                       .updatedAt = stamp(first_),
                                                       .originDeviceId = kDevice});
            row.startDate = isoDate(first_);
            db_.recurringTask().insert(row);
        }
    }

    void dayLogs() {
        for (std::int64_t day = 0; day < kDays; ++day) {
            const QDate date = dayAt(day);
            auto row = DayLogCompanion::insert({.id = numbered("d-", day),
                                                .date = isoDate(date),
                                                .createdAt = stamp(date),
                                                .updatedAt = stamp(date),
                                                .originDeviceId = kDevice});
            row.good = std::string("Finished what mattered");
            row.improve = std::string("Start earlier");
            // Both moods stay within 0 to 10 but move at different speeds: day 4 has 4 and 1.
            row.mood1 = std::int64_t{day % 11};
            row.mood2 = std::int64_t{(day * 3) % 11};
            db_.dayLog().insert(row);
            ++counts_.dayLogs;
        }
    }

    void oplog() {
        const std::int64_t total = 50000LL * scale_;
        for (std::int64_t n = 0; n < total; ++n) {
            const QDate date = dayAt(n * (kDays - 1) / total);
            const bool plan = n % 2 == 0;
            // Even rows name plan items and odd ones to-dos, each number taken modulo its total so
            // that the id exists. At scale 1 row 2 names p-4, and row 20,001 names t-1 again. The
            // lamport value rises by one per row, starting at 1.
            auto row = OplogCompanion::insert({.entityTable = std::string(plan ? "plan_item" : "todo"),
                                               .entityId = plan ? numbered("p-", (n * 2) % planItemTotal())
                                                                : numbered("t-", n % todoTotal()),
                                               .op = std::string("upsert"),
                                               .lamport = n + 1,
                                               .deviceId = kDevice,
                                               .createdAt = stamp(date)});
            row.payload = std::string(R"({"status":"done"})");
            row.synced = std::int64_t{1};
            db_.oplog().insert(row);
            ++counts_.oplogRows;
        }
    }

    ZenPlotDatabase& db_;
    const int scale_;
    const QDate last_;
    const QDate first_;
    // Numbers the goal links for their ids; it is not part of the counts handed back.
    std::int64_t links_ = 0;
    FiveYearCounts counts_;
};

} // namespace

// A new Filler per call, so counts and ids start from zero each time.
FiveYearCounts fillFiveYears(ZenPlotDatabase& db, int scale, QDate lastDay) { return Filler(db, scale, lastDay).run(); }

} // namespace zp::bench
