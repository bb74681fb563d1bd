#include "core_data/stores/ProjectStore.h"

#include "core_data/repositories/SyncedWrites.h"
#include "core_data/repositories/ZenPlotRepositories.h"
#include "core_domain/Clock.h"
#include "core_domain/Ids.h"
#include "core_domain/Validate.h"

#include "core_domain/Dates.h"
#include "core_domain/Text.h"

#include <QDateTime>

#include <algorithm>
#include <charconv>
#include <map>
#include <tuple>

namespace zp {

namespace {

// Dated milestones first by target date, undated after them; ties by id.
bool milestoneBefore(const MilestoneRow& a, const MilestoneRow& b) {
    // Reached with one date missing, this puts the dated milestone first. When both or neither
    // have a date, the later lines decide.
    if (a.targetDate.has_value() != b.targetDate.has_value()) return a.targetDate.has_value();
    // Text order equals calendar order here as long as dates keep the zero-padded year-month-day
    // form.
    if (a.targetDate && *a.targetDate != *b.targetDate) return *a.targetDate < *b.targetDate;
    // The id makes the order total, so std::sort, which is not stable, still gives the same list
    // on each read.
    return a.id < b.id;
}

// The live plan items of a project and of its increments: by date, then planned start (an
// unplanned item after every planned one of its day), then id.
std::vector<ScheduledItem> scheduledItemsOf(ZenPlotDatabase& db, const std::string& projectId) {
    // Only live increments are collected, so a plan item filed under a deleted increment drops out
    // even if the item itself is live.
    std::vector<std::string> incrementIds;
    for (const auto& row : db.projectIncrement().select(
             {.where = "project_id = ? AND deleted_at IS NULL", .params = {projectId}}))
        incrementIds.push_back(row.id);

    std::vector<ScheduledItem> out;
    // A plan item carries a single source type and id, so it can match only one of these lookups
    // and the combined list needs no duplicate check.
    auto take = [&](const std::string& sourceType, const std::string& sourceId) {
        for (const auto& row : db.planItem().select(
                 {.where = "source_type = ? AND source_id = ? AND deleted_at IS NULL", .params = {sourceType, sourceId}}))
            out.push_back({row.id, row.date, row.plannedStart});
    };
    take("project", projectId);
    for (const auto& id : incrementIds) take("increment", id);
    // The last minute of a day is 1439, so 1440 stands in for a missing start. Items of one day at
    // 540, none and 480 come out as 480, 540, none.
    std::sort(out.begin(), out.end(), [](const ScheduledItem& a, const ScheduledItem& b) {
        return std::tuple(a.date, a.plannedStart.value_or(1440), a.id) <
               std::tuple(b.date, b.plannedStart.value_or(1440), b.id);
    });
    return out;
}

std::string trimmed(const std::string& text) { return std::string(trimText(text)); }

// A missing start passes and so does a start equal to the target, which makes a one-day range. The
// comparison is on text, so both dates must share the same padded form; callers pass what
// Validate::calendarDate returned.
void checkRange(const std::optional<std::string>& start, const std::string& target) {
    if (start && *start > target)
        throw ProjectValidationError("project.date_range.invalid", "dateRange", *start + ".." + target);
}

// A stored "YYYY-MM-DD" as a day count, read the lenient way stored dates are read.
QDate storedDay(const std::string& iso) {
    std::vector<std::string> parts;
    std::size_t from = 0;
    // Each piece is stored before the search result is tested, so the text after the last dash is
    // kept too. "2024-3-5" gives three parts, while "2024-03" gives two and is refused below.
    for (;;) {
        const std::size_t dash = iso.find('-', from);
        parts.push_back(iso.substr(from, dash == std::string::npos ? std::string::npos : dash - from));
        if (dash == std::string::npos) break;
        from = dash + 1;
    }
    if (parts.size() != 3) throw ProjectValidationError("project.date_format.invalid", "iso", iso);
    // Year, month and day, in that order. The date is built from January 1 by adding months and
    // then days, so 2024-02-30 becomes February 1 plus 29 days, which is March 1.
    int numbers[3];
    for (int i = 0; i < 3; ++i) {
        const std::string& part = parts[static_cast<std::size_t>(i)];
        const char* end = part.data() + part.size();
        auto [ptr, ec] = std::from_chars(part.data(), end, numbers[i]);
        // Requiring the parse to stop at the end of the part refuses "5x", which from_chars alone
        // would read as 5. The check must come before the numbers are used, because a failed parse
        // leaves its slot unset.
        if (part.empty() || ec != std::errc() || ptr != end) throw FormatException("Invalid number: " + part);
    }
    // Out-of-range parts roll over, as a calendar built from raw numbers would.
    return QDate(numbers[0], 1, 1).addMonths(numbers[1] - 1).addDays(numbers[2] - 1);
}

} // namespace

// The base class is built first, so it gets a copy of the code and the move into the member comes
// afterwards. The text is built from the member, not the moved-from parameter, which relies on
// code_ being declared before text_ in the class.
ProjectValidationError::ProjectValidationError(std::string code, std::string argumentName, std::string value)
    : InvalidArgumentError(std::move(argumentName), code, std::move(value)), code_(std::move(code)),
      text_("ProjectValidationError(code: " + code_ + ")") {}

// The message is put together in the base initializer, before kind and id are moved into their
// members; moving them earlier would leave the message without them.
MissingEntityException::MissingEntityException(std::string kind, std::string id)
    : ZenPlotException("MissingEntityException(kind: " + kind + ", id: " + id + ")"), kind_(std::move(kind)),
      id_(std::move(id)) {}

// The exception text carries the prefix, while message() gives back the bare message.
FormatException::FormatException(std::string message)
    : ZenPlotException("FormatException: " + message), message_(std::move(message)) {}

std::vector<ProjectRow> ProjectStore::listProjects() {
    auto projects = repos_.db.project().select({.where = "deleted_at IS NULL"});
    if (projects.empty()) return {};

    // Milestones are fetched once for all projects and grouped by project id, which saves a query
    // per project. Groups whose project is not in the live list are simply never picked up.
    std::map<std::string, std::vector<MilestoneRow>> milestones;
    for (const auto& m : repos_.db.projectMilestone().select({.where = "deleted_at IS NULL"}))
        milestones[m.projectId].push_back({m.id, m.title, m.targetDate, m.startDate, m.achievedAt});

    std::sort(projects.begin(), projects.end(), [](const auto& a, const auto& b) {
        return std::tie(a.createdAt, a.id) < std::tie(b.createdAt, b.id);
    });
    std::vector<ProjectRow> out;
    out.reserve(projects.size());
    for (const auto& p : projects) {
        // The three empty braces are the milestones and the two effective dates, filled in below.
        // This relies on the field order of ProjectRow.
        ProjectRow row{p.id, p.name, p.startDate, p.endDate, p.status, {}, {}, {}};
        // Moving the list out is fine because project ids are unique, so no later row asks for the
        // same group.
        if (auto it = milestones.find(p.id); it != milestones.end()) row.milestones = std::move(it->second);
        std::sort(row.milestones.begin(), row.milestones.end(), milestoneBefore);
        for (const auto& m : row.milestones) {
            // A milestone without a start date starts the span with its target date.
            if (auto start = m.startDate ? m.startDate : m.targetDate)
                if (!row.effectiveStartDate || *start < *row.effectiveStartDate) row.effectiveStartDate = start;
            // Only target dates can extend the end. Milestones running March 5 to 10 and one with
            // just a March 2 target give a span of March 2 to March 10.
            if (m.targetDate && (!row.effectiveEndDate || *m.targetDate > *row.effectiveEndDate))
                row.effectiveEndDate = m.targetDate;
        }
        // Each end falls back on its own: if the milestones give a start but no target date, the
        // end still comes from the project.
        if (!row.effectiveStartDate) row.effectiveStartDate = row.startDate;
        if (!row.effectiveEndDate) row.effectiveEndDate = row.endDate;
        out.push_back(std::move(row));
    }
    return out;
}

std::string ProjectStore::appendIncrement(const std::string& projectId, const std::string& date,
                                          const std::string& progress, const std::string& nextStep) {
    // Checked before anything is read or written, so a refused date throws with no increment
    // stored.
    const std::string day = Validate::calendarDate(date, "date");
    std::optional<std::string> planItemId;
    // The list is sorted by date and then planned start, so the first item of the day is the
    // earliest one and the loop can stop there. Items that belong to the project's other
    // increments count as well.
    for (const auto& item : listByProject(projectId)) {
        if (item.date != day) continue;
        planItemId = item.id;
        break;
    }
    const std::int64_t now = nowMillis();
    auto record = ProjectIncrementCompanion::insert({
        .id = uuidV7(),
        .projectId = projectId,
        .date = day,
        .createdAt = now,
        .updatedAt = now,
        .originDeviceId = std::string(),
    });
    record.planItemId = planItemId;
    // Progress and next step are stored as given, without the trimming that names and titles get.
    record.progress = progress;
    record.blockers = std::string();
    record.nextStep = nextStep;
    synced::insert(repos_.writer, repos_.db.projectIncrement(), record, now,
                   {.leading = {"project_id", "date", "plan_item_id", "progress", "blockers", "next_step"}});
    return record.id.value();
}

std::vector<ScheduledItem> ProjectStore::listByProject(const std::string& projectId) {
    return scheduledItemsOf(repos_.db, projectId);
}

std::string ProjectStore::createProject(const std::string& name) {
    const std::string clean = trimmed(name);
    // A name of nothing but whitespace is refused too, since the test is on the trimmed text. The
    // exception carries the name as typed.
    if (clean.empty()) throw ProjectValidationError("project.name.required", "name", name);
    const std::int64_t now = nowMillis();
    auto record = ProjectCompanion::insert(
        {.id = uuidV7(), .name = clean, .createdAt = now, .updatedAt = now, .originDeviceId = std::string()});
    record.goal = std::string();
    record.startDate = std::nullopt;
    record.endDate = std::nullopt;
    record.domain = std::string();
    synced::insert(repos_.writer, repos_.db.project(), record, now,
                   {.leading = {"name", "goal", "start_date", "end_date", "domain", "status"}});
    return record.id.value();
}

// The new name comes before the id. Both are strings, so swapped arguments would still compile.
void ProjectStore::renameProject(const std::string& name, const std::string& projectId) {
    const std::string clean = trimmed(name);
    if (clean.empty()) throw ProjectValidationError("project.name.required", "name", name);
    auto row = repos_.db.project().findById(projectId);
    // A soft-deleted project is still found by id, so the deletion mark has to be tested as well.
    if (!row || row->deletedAt) throw MissingEntityException("project", projectId);
    // Compared after trimming, so adding only outer spaces to the current name writes nothing.
    if (row->name == clean) return;
    ProjectCompanion change;
    change.name = clean;
    synced::patch(repos_.writer, repos_.db.project(), projectId, change, nowMillis(), {"name"}, std::nullopt);
}

namespace {

std::optional<TodoData> firstTodo(ZenPlotDatabase& db, const std::string& where, Params params) {
    auto rows = db.todo().select(
        {.where = where + " AND deleted_at IS NULL", .params = std::move(params), .orderBy = "created_at ASC, id ASC"});
    if (rows.empty()) return std::nullopt;
    return rows.front();
}

// The todo a milestone, as stored before this operation's write, is linked to: matched by
// project, title and due date (its start date, else its target date), then by target date.
std::optional<TodoData> linkedTodo(ZenPlotDatabase& db, const ProjectMilestoneData& m) {
    const std::optional<std::string> due = m.startDate ? m.startDate : m.targetDate;
    auto lookup = [&](const std::optional<std::string>& day) {
        if (!day) return firstTodo(db, "project_id = ? AND title = ? AND due_date IS NULL", {m.projectId, m.title});
        return firstTodo(db, "project_id = ? AND title = ? AND due_date = ?", {m.projectId, m.title, *day});
    };
    if (auto found = lookup(due)) return found;
    // With March 5 to 10 the first search uses March 5 and this one March 10. Without a start date
    // both would be the same, so the second is skipped.
    if (m.targetDate && m.targetDate != due) return lookup(m.targetDate);
    return std::nullopt;
}

// Gives a copy of the row, so callers keep the old title and dates for linkedTodo after they have
// patched the milestone.
ProjectMilestoneData liveMilestone(ZenPlotDatabase& db, const std::string& id) {
    auto row = db.projectMilestone().findById(id);
    if (!row || row->deletedAt) throw MissingEntityException("milestone", id);
    return *row;
}

} // namespace

void ProjectStore::reconcileTodo(const std::string& projectId, const std::string& title, const std::string& dueDate,
                                 std::int64_t now) {
    auto open = repos_.db.todo().select({.where = "project_id = ? AND title = ? AND status = 'open' AND deleted_at IS NULL",
                                         .params = {projectId, title},
                                         .orderBy = "created_at ASC, id ASC"});
    if (open.empty()) {
        auto record = TodoCompanion::insert(
            {.id = uuidV7(), .title = title, .createdAt = now, .updatedAt = now, .originDeviceId = std::string()});
        record.status = std::string("open");
        record.dueDate = dueDate;
        record.projectId = projectId;
        synced::insert(repos_.writer, repos_.db.todo(), record, now,
                       {.leading = {"title", "status", "due_date", "project_id"}});
        return;
    }
    TodoCompanion change;
    change.title = title;
    change.dueDate = dueDate;
    synced::patch(repos_.writer, repos_.db.todo(), open.front().id, change, now, {"title", "due_date"}, std::nullopt);
    for (std::size_t i = 1; i < open.size(); ++i) synced::softDelete(repos_.writer, repos_.db.todo(), open[i].id, now);
}

std::string ProjectStore::createMilestone(const std::string& projectId, const std::string& title,
                                          const std::string& startDate, const std::string& targetDate) {
    const std::string clean = trimmed(title);
    if (clean.empty()) throw ProjectValidationError("project.task_title.required", "title", title);
    const std::string start = Validate::calendarDate(startDate, "startDate");
    const std::string target = Validate::calendarDate(targetDate, "targetDate");
    checkRange(start, target);
    const std::int64_t now = nowMillis();
    auto record = ProjectMilestoneCompanion::insert({.id = uuidV7(),
                                                     .projectId = projectId,
                                                     .title = clean,
                                                     .createdAt = now,
                                                     .updatedAt = now,
                                                     .originDeviceId = std::string()});
    record.startDate = start;
    record.targetDate = target;
    record.note = std::string();
    repos_.db.transaction([&] {
        synced::insert(repos_.writer, repos_.db.projectMilestone(), record, now,
                       {.leading = {"project_id", "title", "start_date", "target_date"}});
        reconcileTodo(projectId, clean, start, now);
    });
    return record.id.value();
}

void ProjectStore::renameMilestone(const std::string& milestoneId, const std::string& title) {
    const std::string clean = trimmed(title);
    if (clean.empty()) throw ProjectValidationError("project.task_title.required", "title", title);
    repos_.db.transaction([&] {
        const ProjectMilestoneData before = liveMilestone(repos_.db, milestoneId);
        // Leaves only the lambda, ending the transaction with nothing written.
        if (before.title == clean) return;
        const std::int64_t now = nowMillis();
        ProjectMilestoneCompanion change;
        change.title = clean;
        synced::patch(repos_.writer, repos_.db.projectMilestone(), milestoneId, change, now, {"title"}, std::nullopt);
        if (auto todo = linkedTodo(repos_.db, before); todo && todo->title != clean) {
            TodoCompanion todoChange;
            todoChange.title = clean;
            synced::patch(repos_.writer, repos_.db.todo(), todo->id, todoChange, now, {"title"}, std::nullopt);
        }
    });
}

void ProjectStore::setMilestoneAchieved(const std::string& milestoneId, bool achieved) {
    repos_.db.transaction([&] {
        const ProjectMilestoneData before = liveMilestone(repos_.db, milestoneId);
        const std::int64_t now = nowMillis();
        ProjectMilestoneCompanion change;
        // Pressing again keeps the first time: achieved at 1000 and pressed at 5000, it stays
        // 1000. Clearing it drops the time, so a later press records a new one.
        if (achieved) change.achievedAt = before.achievedAt.value_or(now);
        else change.achievedAt = std::nullopt;
        // Written even when achieved_at stays, so the row's revision records the press.
        synced::revive(repos_.writer, repos_.db.projectMilestone(), milestoneId, change, now, {"achieved_at"},
                       std::nullopt, synced::Stamp::full, synced::Unchanged::write);

        auto todo = linkedTodo(repos_.db, before);
        if (!todo || achieved == (todo->status == "done")) return;
        TodoCompanion todoChange;
        todoChange.status = std::string(achieved ? "done" : "open");
        if (achieved) todoChange.completedAt = todo->completedAt.value_or(now);
        else todoChange.completedAt = std::nullopt;
        synced::patch(repos_.writer, repos_.db.todo(), todo->id, todoChange, now, {"status", "completed_at"},
                      std::nullopt);
    });
}

void ProjectStore::setMilestoneRange(const std::string& milestoneId, const std::optional<std::string>& startDate,
                                     const std::string& targetDate) {
    std::optional<std::string> start;
    if (startDate) start = Validate::calendarDate(*startDate, "startDate");
    const std::string target = Validate::calendarDate(targetDate, "targetDate");
    checkRange(start, target);
    repos_.db.transaction([&] {
        const ProjectMilestoneData before = liveMilestone(repos_.db, milestoneId);
        const std::int64_t now = nowMillis();
        ProjectMilestoneCompanion change;
        change.startDate = start;
        change.targetDate = target;
        synced::patch(repos_.writer, repos_.db.projectMilestone(), milestoneId, change, now,
                      {"start_date", "target_date"}, std::nullopt);
        const std::string due = start.value_or(target);
        if (before.achievedAt) {
            // An achieved task only moves its done todo; an open one would bring it back.
            if (auto todo = linkedTodo(repos_.db, before)) {
                TodoCompanion todoChange;
                todoChange.dueDate = due;
                synced::patch(repos_.writer, repos_.db.todo(), todo->id, todoChange, now, {"due_date"}, std::nullopt);
            }
            return;
        }
        reconcileTodo(before.projectId, before.title, due, now);
    });
}

std::vector<ProjectStall> ProjectStore::stalledProjects(const std::string& todayIso) {
    const std::string today = Validate::calendarDate(todayIso, "todayIso");
    const auto projects = repos_.db.project().select({.where = "status = 'active' AND deleted_at IS NULL"});
    if (projects.empty()) return {};
    std::map<std::string, std::string> lastIncrement;
    for (const auto& inc : repos_.db.projectIncrement().select({.where = "deleted_at IS NULL"})) {
        // A new entry starts as a blank string, which sorts before any date, so the first
        // increment seen sets it and later ones replace it only with a later date.
        auto& last = lastIncrement[inc.projectId];
        if (inc.date > last) last = inc.date;
    }
    const QDate todayDay = storedDay(today);
    std::vector<ProjectStall> out;
    for (const auto& p : projects) {
        // A project without live increments is measured from its creation, taken as a calendar day
        // in local time.
        auto it = lastIncrement.find(p.id);
        const std::string last = it != lastIncrement.end()
                                     ? it->second
                                     : isoDate(QDateTime::fromMSecsSinceEpoch(p.createdAt).date());
        // Counts calendar days, not spans of 24 hours. With today March 10, a last increment on
        // March 7 gives 3 and is listed, and March 8 gives 2 and is not. An increment dated after
        // today gives a negative count and is left out.
        const std::int64_t days = storedDay(last).daysTo(todayDay);
        if (days >= 3) out.push_back({p.id, p.name, days});
    }
    std::sort(out.begin(), out.end(), [](const ProjectStall& a, const ProjectStall& b) {
        return a.days != b.days ? a.days > b.days : a.id < b.id;
    });
    return out;
}

} // namespace zp
