/*
 * Turns goal and link rows of the database into the values the screens show, and writes changes
 * back through the synced helpers. Reads of whole goals pass through toRow, which decodes stored
 * codes and drops rows of unknown kind; lists are then sorted in memory. createGoal, updateGoal
 * and link build a domain object first and write only afterwards. Links tie the views together:
 * weekView takes the weekly goals of a period, counts the plan items they track through statsOf
 * and finds the goal they serve through servedGoals. Between calls the store remembers just which
 * unknown rows it has already reported.
 */
#include "core_data/stores/GoalStore.h"

#include "core_data/repositories/SyncedWrites.h"
#include "core_data/repositories/ZenPlotRepositories.h"
#include "core_domain/Clock.h"
#include "core_domain/Dates.h"
#include "core_domain/Goal.h"
#include "core_domain/Ids.h"

#include <QString>

#include <algorithm>
#include <unordered_set>

namespace zp {

namespace {

// Plan-item ids bound per statement, well below SQLite's variable limit.
constexpr std::size_t idsPerQuery = 500;

// Copies the code into an owned string, so the column does not depend on the enum's table; an
// absent member stays absent.
template <class E> std::optional<std::string> codeOf(const std::optional<E>& member) {
    if (!member) return std::nullopt;
    return std::string(code(*member));
}

// The view points into the caller's string, which must outlive it. toRow uses it within a single
// expression while the row is still alive.
std::optional<std::string_view> viewOf(const std::optional<std::string>& text) {
    if (!text) return std::nullopt;
    return std::string_view(*text);
}

// Quadrants are stored from 1 but indexed from 0: a stored 4 becomes index 3. The range test must
// come before the subtraction and lookup, so 0, 5 or a negative number reads as no quadrant.
std::optional<Quadrant> quadrantOf(const std::optional<std::int64_t>& stored) {
    if (!stored || *stored < 1 || *stored > 4) return std::nullopt;
    return members<Quadrant>()[static_cast<std::size_t>(*stored - 1)];
}

// The inverse of quadrantOf: rank 0 is stored as 1 and rank 3 as 4. The two must change together,
// or saved goals would come back in another quadrant.
std::optional<std::int64_t> storedQuadrant(const std::optional<Quadrant>& quadrant) {
    if (!quadrant) return std::nullopt;
    return static_cast<std::int64_t>(rank(*quadrant)) + 1;
}

// Horizons are stored by value, not by code, and toRow reads them back with fromValue.
std::optional<std::int64_t> storedHorizon(const std::optional<GoalHorizon>& horizon) {
    if (!horizon) return std::nullopt;
    return value(*horizon);
}

// Code-unit order of the texts as the screens hold them ("B" before "b").
bool textLess(const std::string& a, const std::string& b) {
    // UTF-16 order can differ from the byte order of UTF-8. U+1F600 starts with the unit D83D and
    // so sorts before U+FF5E, while its first byte F0 sorts after EF.
    return QString::fromStdString(a) < QString::fromStdString(b);
}

// The id breaks ties between goals created in the same millisecond, so the order does not depend
// on how the database returned the rows.
void sortOldestFirst(std::vector<GoalRow>& rows) {
    std::stable_sort(rows.begin(), rows.end(), [](const GoalRow& a, const GoalRow& b) {
        if (a.createdAt != b.createdAt) return a.createdAt < b.createdAt;
        return textLess(a.id, b.id);
    });
}

// Every column an update compares and writes, from a validated goal.
GoalCompanion columnsOf(const Goal& goal) {
    // The id is left unset here: createGoal adds it to the new record, and updateGoal hands it to
    // the patch separately.
    GoalCompanion c;
    c.kind = std::string(code(goal.kind()));
    c.title = goal.title();
    c.note = goal.note();
    c.keywords = goal.keywords();
    c.parentId = goal.parentId();
    c.domain = goal.domain();
    c.horizon = storedHorizon(goal.horizon());
    c.facet = codeOf(goal.facet());
    c.periodStart = goal.periodStart();
    c.periodEnd = goal.periodEnd();
    c.dueDate = goal.dueDate();
    c.quadrant = storedQuadrant(goal.quadrant());
    c.priorityAbc = codeOf(goal.priorityAbc());
    c.status = std::string(code(goal.status()));
    c.selfScore = goal.selfScore() ? std::optional<std::int64_t>(*goal.selfScore()) : std::nullopt;
    c.reviewNote = goal.reviewNote();
    c.improveNote = goal.improveNote();
    c.archivedAt = goal.archivedAt();
    return c;
}

} // namespace

// The base class is initialised before id_, so the message is built while id still holds its text;
// the move comes after.
GoalMissingException::GoalMissingException(std::string id)
    : ZenPlotException("GoalMissingException(id: " + id + ")"), id_(std::move(id)) {}

// An unknown kind rejects the whole row, while other unknown codes only lose their own value: the
// status falls back to active, and the facet, horizon, quadrant or priority becomes empty.
std::optional<GoalRow> GoalStore::toRow(const GoalData& d) {
    auto kind = fromCode<GoalKind>(d.kind);
    if (!kind) {
        // insert reports true only the first time an id enters the set. This matters because one
        // call may decode the same row more than once, as findGoal does.
        if (reportedUnknownKinds_.insert(d.id).second) repos_.db.diagnostic("goal.kind.unknown=" + d.id + ":" + d.kind);
        return std::nullopt;
    }
    return GoalRow{.id = d.id,
                   .kind = *kind,
                   .title = d.title,
                   .note = d.note,
                   .keywords = d.keywords,
                   .domain = d.domain,
                   .horizon = fromValue<GoalHorizon>(d.horizon),
                   .facet = fromCode<GoalFacet>(viewOf(d.facet)),
                   .periodStart = d.periodStart,
                   .periodEnd = d.periodEnd,
                   .dueDate = d.dueDate,
                   .quadrant = quadrantOf(d.quadrant),
                   .priorityAbc = fromCode<PriorityAbc>(viewOf(d.priorityAbc)),
                   .status = fromCode<GoalStatus>(d.status).value_or(GoalStatus::active),
                   .selfScore = d.selfScore,
                   .archivedAt = d.archivedAt,
                   .createdAt = d.createdAt};
}

// The condition is pasted into the statement as text, so outside values belong in params. Callers
// need no ORDER BY, since the rows are sorted after decoding.
std::vector<GoalRow> GoalStore::rowsWhere(const std::string& where, const Params& params) {
    std::vector<GoalRow> out;
    for (const auto& data : repos_.db.goal().select({.where = where, .params = params}))
        if (auto row = toRow(data)) out.push_back(std::move(*row));
    sortOldestFirst(out);
    return out;
}

// Returns the raw record instead of a GoalRow because updateGoal needs columns that GoalRow lacks,
// such as the parent id and the review notes. toRow is called here just to test the kind.
std::optional<GoalData> GoalStore::liveGoalData(const std::string& id) {
    auto data = repos_.db.goal().selectSingle({.where = "id = ? AND deleted_at IS NULL", .params = {id}});
    if (!data || !toRow(*data)) return std::nullopt;
    return data;
}

std::string GoalStore::createGoal(GoalKind kind, const std::string& title, const NewGoal& fields) {
    const std::string id = uuidV7();
    const std::int64_t now = nowMillis();
    // Goal::create comes before the insert, so if it throws, no row has been written. NewGoal
    // offers no quadrant, priority, score or review text, so these are not passed here.
    const Goal goal = Goal::create({.id = id,
                                    .kind = kind,
                                    .title = title,
                                    .note = fields.note,
                                    .keywords = fields.keywords,
                                    .parentId = fields.parentId,
                                    .domain = fields.domain,
                                    .horizon = fields.horizon,
                                    .facet = fields.facet,
                                    .periodStart = fields.periodStart,
                                    .periodEnd = fields.periodEnd,
                                    .dueDate = fields.dueDate,
                                    .status = fields.status});
    GoalCompanion record = columnsOf(goal);
    record.id = id;
    synced::insert(repos_.writer, repos_.db.goal(), record, now,
                   {.leading = {"kind", "title", "period_start", "status"}});
    return id;
}

// Builds the complete goal as it would look after the update, passes it through Goal::create, and
// lets the patch compare it with the stored row. Rules that span several fields are thus applied
// to the final combination, not to the changed fields alone.
void GoalStore::updateGoal(const std::string& id, const GoalUpdate& update) {
    auto stored = liveGoalData(id);
    if (!stored) throw GoalMissingException(id);
    // toRow cannot come back empty here, because liveGoalData has just decoded the same record.
    const GoalRow old = *toRow(*stored);
    const std::int64_t now = nowMillis();
    auto cleared = [&](GoalField field) { return update.clear.contains(field); };
    // Clearing wins over a given value. With a stored note "a" and a given note "b" the result is
    // "b", but if the note is also in clear, the result is empty.
    auto pick = [&]<class T>(GoalField field, const std::optional<T>& given, const std::optional<T>& held) {
        if (cleared(field)) return std::optional<T>();
        return given ? given : held;
    };
    // For fields that GoalUpdate can clear but has no new value for.
    auto keep = [&]<class T>(GoalField field, const std::optional<T>& held) {
        return cleared(field) ? std::optional<T>() : held;
    };

    const GoalStatus status = update.status.value_or(old.status);
    std::optional<std::int64_t> archivedAt;
    // A goal that is already done keeps its first archive time when it is edited again. Any other
    // status leaves archivedAt empty, so reopening a done goal also takes it out of the archive.
    if (status == GoalStatus::done) archivedAt = stored->archivedAt ? *stored->archivedAt : now;
    const auto selfScore = keep(GoalField::selfScore, stored->selfScore);

    // The kind comes from the stored row, so an update cannot change it. Fields read from old have
    // been decoded to enums already; the others are taken from the raw record.
    const Goal goal = Goal::create({
        .id = id,
        .kind = old.kind,
        .title = update.title.value_or(stored->title),
        .note = pick(GoalField::note, update.note, stored->note),
        .keywords = pick(GoalField::keywords, update.keywords, stored->keywords),
        .parentId = keep(GoalField::parentId, stored->parentId),
        .domain = pick(GoalField::domain, update.domain, stored->domain),
        .horizon = pick(GoalField::horizon, update.horizon, old.horizon),
        .facet = keep(GoalField::facet, old.facet),
        .periodStart = update.periodStart.value_or(stored->periodStart),
        .periodEnd = pick(GoalField::periodEnd, update.periodEnd, stored->periodEnd),
        .dueDate = pick(GoalField::dueDate, update.dueDate, stored->dueDate),
        .quadrant = keep(GoalField::quadrant, old.quadrant),
        .priorityAbc = keep(GoalField::priorityAbc, old.priorityAbc),
        .status = status,
        .selfScore = selfScore ? std::optional<int>(static_cast<int>(*selfScore)) : std::nullopt,
        .reviewNote = keep(GoalField::reviewNote, stored->reviewNote),
        .improveNote = keep(GoalField::improveNote, stored->improveNote),
        .archivedAt = archivedAt,
    });
    // Only the columns whose stored value changes are logged; nothing changes, nothing is written.
    synced::patch(repos_.writer, repos_.db.goal(), id, columnsOf(goal), now, {}, std::nullopt);
}

// A goal that is already deleted, or whose kind is unknown, throws here, so deleting the same goal
// twice fails the second time. This method does not touch the goal's links; servedGoals skips a
// target that is no longer live.
void GoalStore::deleteGoal(const std::string& id) {
    if (!liveGoalData(id)) throw GoalMissingException(id);
    synced::softDelete(repos_.writer, repos_.db.goal(), id, nowMillis());
}

// Goal, target type and target id identify a link; the relation does not. Linking the same pair
// again with another relation replaces the earlier relation instead of adding a second link.
std::string GoalStore::link(const std::string& goalId, GoalTargetType targetType, const std::string& targetId,
                            GoalRelation relation) {
    const std::int64_t now = nowMillis();
    // Built before the transaction, so a failure here writes nothing. The new id is used only if
    // no row exists yet; otherwise the existing row's id is returned.
    const GoalLink made = GoalLink::create(
        {.id = uuidV7(), .goalId = goalId, .targetType = targetType, .targetId = targetId, .relation = relation});
    auto& table = repos_.db.goalLink();
    const std::string typeCode(code(targetType));
    const std::string relationCode(code(relation));

    // The lookup and the write share one transaction, so the choice between inserting and reviving
    // rests on the rows just read.
    return repos_.db.transaction([&] {
        // Deleted rows are included on purpose: a link that was removed earlier is revived instead
        // of getting a second row. The order by time and then id makes the choice of the surviving
        // row repeatable.
        const auto rows = table.select({.where = "goal_id = ? AND target_type = ? AND target_id = ?",
                                        .params = {goalId, typeCode, targetId},
                                        .orderBy = "created_at ASC, id ASC"});
        if (rows.empty()) {
            auto record = GoalLinkCompanion::insert({.id = made.id(),
                                                     .goalId = goalId,
                                                     .targetType = typeCode,
                                                     .targetId = targetId,
                                                     .createdAt = now,
                                                     .updatedAt = now,
                                                     .originDeviceId = std::string()});
            record.relation = relationCode;
            synced::insert(repos_.writer, table, record, now,
                           {.leading = {"goal_id", "target_type", "target_id", "relation"}});
            return made.id();
        }
        // The oldest row holds the link, written even when it already says so; copies that
        // came from other devices are retired.
        const GoalLinkData& keep = rows.front();
        // Only the relation can differ, since the other link columns were matched by the query.
        GoalLinkCompanion change;
        change.relation = relationCode;
        synced::revive(repos_.writer, table, keep.id, change, now, {"relation"}, std::nullopt, synced::Stamp::full,
                       synced::Unchanged::write);
        // Starts at 1 because row 0 is the one kept. Copies already deleted are skipped, so they
        // are not logged as deleted again.
        for (std::size_t i = 1; i < rows.size(); ++i)
            if (!rows[i].deletedAt)
                synced::softDelete(repos_.writer, table, rows[i].id, now, synced::MissingRow::ignore);
        return keep.id;
    });
}

// Rows come in rowid order, which servedGoals and weekView rely on to decide which goal counts as
// first.
std::vector<GoalLinkRow> GoalStore::listLinks(const std::string& goalId, std::optional<GoalRelation> relation) {
    Query q{.where = "goal_id = ? AND deleted_at IS NULL", .params = {goalId}, .orderBy = "rowid"};
    if (relation) {
        // The filter compares the stored text, before the fallbacks for unknown codes below are
        // applied.
        q.where += " AND relation = ?";
        q.params.push_back(std::string(code(*relation)));
    }
    std::vector<GoalLinkRow> out;
    for (const auto& row : repos_.db.goalLink().select(q))
        out.push_back({.targetType = fromCode<GoalTargetType>(row.targetType).value_or(GoalTargetType::planItem),
                       .targetId = row.targetId,
                       .relation = fromCode<GoalRelation>(row.relation).value_or(GoalRelation::serves)});
    return out;
}

std::optional<GoalRow> GoalStore::findGoal(const std::string& id) {
    auto data = liveGoalData(id);
    if (!data) return std::nullopt;
    return toRow(*data);
}

// Follows the serves links one step and does not climb further. Targets that are deleted or of
// unknown kind are left out without an error.
std::vector<GoalRow> GoalStore::servedGoals(const std::string& goalId) {
    std::vector<GoalRow> out;
    std::unordered_set<std::string> seen;
    for (const auto& link : listLinks(goalId, GoalRelation::serves)) {
        // The type is tested first, so an id is marked as seen only when it belongs to a goal
        // link.
        if (link.targetType != GoalTargetType::goal || !seen.insert(link.targetId).second) continue;
        if (auto goal = findGoal(link.targetId)) out.push_back(std::move(*goal));
    }
    return out;
}

std::map<std::string, std::vector<GoalRow>> GoalStore::servedGoalsOfAll(const std::vector<GoalRow>& known) {
    std::unordered_map<std::string, const GoalRow*> byId;
    // These pointers refer to elements of known, which stays unchanged for the whole call.
    for (const GoalRow& goal : known) byId.emplace(goal.id, &goal);
    // Targets outside `known` are looked up once each.
    std::unordered_map<std::string, std::optional<GoalRow>> others;
    std::map<std::string, std::vector<GoalRow>> out;
    std::map<std::string, std::unordered_set<std::string>> seen;
    for (const auto& row : repos_.db.goalLink().select(
             {.where = "deleted_at IS NULL AND relation = 'serves' AND target_type = 'goal'", .orderBy = "rowid"})) {
        // Repeats are tracked per serving goal, so two goals may serve the same target while a
        // doubled link of one goal counts once.
        if (!seen[row.goalId].insert(row.targetId).second) continue;
        const GoalRow* target = nullptr;
        if (auto it = byId.find(row.targetId); it != byId.end()) {
            target = it->second;
        } else {
            // try_emplace first stores an empty result, which stays if the lookup finds nothing. A
            // missing target is therefore remembered too and not queried again for the next link.
            auto [at, added] = others.try_emplace(row.targetId);
            if (added) at->second = findGoal(row.targetId);
            if (at->second) target = &*at->second;
        }
        // The map entry is created only once a target is found, so a goal whose targets are all
        // gone has no key instead of an empty list.
        if (target) out[row.goalId].push_back(*target);
    }
    return out;
}

std::vector<GoalRow> GoalStore::listGoals(const GoalListFilter& filter) {
    std::string where = "deleted_at IS NULL";
    Params params;
    if (filter.kind) {
        where += " AND kind = ?";
        params.push_back(std::string(code(*filter.kind)));
    }
    if (filter.period) {
        where += " AND period_start BETWEEN ? AND ?";
        // BETWEEN includes both ends: a goal that starts exactly at startMillis or endMillis is in
        // the list.
        params.push_back(filter.period->startMillis());
        params.push_back(filter.period->endMillis());
    }
    return rowsWhere(where, params);
}

std::vector<GoalRow> GoalStore::openGoals(GoalKind kind) {
    // A status that is no code reads as active, so only "done" closes a goal here.
    return rowsWhere("deleted_at IS NULL AND kind = ? AND status <> 'done' AND archived_at IS NULL",
                     {std::string(code(kind))});
}

std::vector<GoalTitleRow> GoalStore::openGoalTitles(GoalKind kind) {
    // Three columns instead of every one: the where holds the kind, so each row is of a known kind.
    std::vector<GoalTitleRow> out;
    for (const Row& row : repos_.db.select("SELECT id, title, created_at FROM goal WHERE deleted_at IS NULL AND kind = ? "
                                           "AND status <> 'done' AND archived_at IS NULL",
                                           {std::string(code(kind))}))
        out.push_back({row.text("id"), row.text("title"), row.integer("created_at")});
    // The same rule as sortOldestFirst, repeated for the smaller row type; if one changes, the
    // other must follow or the two lists will disagree.
    std::stable_sort(out.begin(), out.end(), [](const GoalTitleRow& a, const GoalTitleRow& b) {
        if (a.createdAt != b.createdAt) return a.createdAt < b.createdAt;
        return textLess(a.id, b.id);
    });
    return out;
}

GoalStore::TitlePage GoalStore::openGoalTitlesUpTo(GoalKind kind, std::size_t limit) {
    // Both queries share this text. ?1 is the kind in each, while ?2 is the limit in the first and
    // the boundary time in the second.
    static const std::string open = "SELECT id, title, created_at FROM goal WHERE deleted_at IS NULL AND kind = ?1 "
                                    "AND status <> 'done' AND archived_at IS NULL";
    const std::string kindCode(code(kind));
    TitlePage page;
    auto take = [&page](const std::vector<Row>& rows) {
        for (const Row& row : rows) page.rows.push_back({row.text("id"), row.text("title"), row.integer("created_at")});
    };
    // One row more than asked for shows whether others follow without a count. If it does not turn
    // up, every open goal has been read and only the sort remains.
    take(repos_.db.select(open + " ORDER BY created_at, id LIMIT ?2", {kindCode, std::int64_t(limit) + 1}));
    if (page.rows.size() > limit) {
        page.more = true;
        // The database orders ids by their bytes, the list by code units: the goals of the same
        // moment as the first one left out are all read, so the cut falls where the list puts it.
        const std::int64_t boundary = page.rows.back().createdAt;
        // With limit 3 and goals created at 10, 20, 20, 20 and 20, the first query returns four
        // rows and the boundary is 20. The three rows at 20 are dropped, all four are read again,
        // and after the sort the first three of five remain. Without the removal, the second read
        // would add duplicates.
        std::erase_if(page.rows, [boundary](const GoalTitleRow& r) { return r.createdAt == boundary; });
        take(repos_.db.select(open + " AND created_at = ?2", {kindCode, boundary}));
    }
    std::stable_sort(page.rows.begin(), page.rows.end(), [](const GoalTitleRow& a, const GoalTitleRow& b) {
        if (a.createdAt != b.createdAt) return a.createdAt < b.createdAt;
        return textLess(a.id, b.id);
    });
    // Must follow the sort, as the rows read for the boundary may exceed the limit and are in no
    // set order.
    if (page.rows.size() > limit) page.rows.resize(limit);
    return page;
}

// Matches the exact start, unlike the range in listGoals: a goal that starts later within the
// period is not found.
std::vector<GoalRow> GoalStore::goalsOfPeriod(GoalKind kind, const GoalPeriod& period) {
    return rowsWhere("deleted_at IS NULL AND kind = ? AND period_start = ?",
                     {std::string(code(kind)), period.startMillis()});
}

// One pass over the links decides whether the goal is placed and collects the plan items to count.
// A goal can be placed and still have zero planned, for instance when its items lie outside the
// period.
GoalExecutionStats GoalStore::statsOf(const std::string& goalId, const GoalPeriod& period) {
    GoalExecutionStats stats;
    bool placed = false;
    std::vector<std::string> planItemIds;
    std::unordered_set<std::string> seen;
    for (const auto& link : listLinks(goalId)) {
        // Serving another goal counts as placed but adds nothing to the item counts.
        if (link.relation == GoalRelation::serves && link.targetType == GoalTargetType::goal) placed = true;
        if (link.relation != GoalRelation::tracks) continue;
        // A tracks link to any target type places the goal, yet only plan items are counted, each
        // once even if linked twice.
        placed = true;
        if (link.targetType == GoalTargetType::planItem && seen.insert(link.targetId).second)
            planItemIds.push_back(link.targetId);
    }
    stats.unplaced = !placed;

    // ISO dates sort as text in calendar order, so "2024-03-09" comes before "2024-03-10" and
    // plain string comparison works below. Both end days are included.
    const std::string first = isoDate(period.startUtc().date());
    const std::string last = isoDate(period.endUtc().date());
    // 1200 ids are read as 500, 500 and 200. With no ids the loop does not run, so an empty IN
    // list is never built.
    for (std::size_t at = 0; at < planItemIds.size(); at += idsPerQuery) {
        const std::size_t n = std::min(idsPerQuery, planItemIds.size() - at);
        std::string marks;
        Params params;
        for (std::size_t i = 0; i < n; ++i) {
            marks += i == 0 ? "?" : ", ?";
            params.push_back(planItemIds[at + i]);
        }
        for (const auto& item : repos_.db.planItem().select(
                 {.where = "deleted_at IS NULL AND id IN (" + marks + ")", .params = params})) {
            if (item.date < first || item.date > last) continue;
            const auto status = fromCode<PlanStatus>(item.status);
            // Cancelled items drop out of both counts. An unknown status is not equal to
            // cancelled, so such an item counts as planned but not done.
            if (status == PlanStatus::cancelled) continue;
            ++stats.planned;
            if (status == PlanStatus::done) ++stats.done;
        }
    }
    return stats;
}

GoalWeekView GoalStore::weekView(const GoalPeriod& week) {
    GoalWeekView view;
    for (auto& goal : goalsOfPeriod(GoalKind::weekly, week)) {
        GoalWeekItem item{.goal = goal, .stats = statsOf(goal.id, week)};
        auto served = servedGoals(goal.id);
        // Only the first live goal in link order is shown, even if this one serves several.
        if (!served.empty()) item.servedGoal = std::move(served.front());
        view.items.push_back(std::move(item));
    }
    // Ranks start at 0, so 4 puts goals without a quadrant after the four real ones.
    auto quadrantRank = [](const GoalRow& g) { return g.quadrant ? rank(*g.quadrant) : std::size_t{4}; };
    auto abcRank = [](const GoalRow& g) { return g.priorityAbc ? rank(*g.priorityAbc) : std::size_t{3}; };
    // Quadrant decides first, then priority, then title, then id. A goal in the first quadrant
    // without a priority still comes before one in the second quadrant with the top priority.
    std::stable_sort(view.items.begin(), view.items.end(), [&](const GoalWeekItem& a, const GoalWeekItem& b) {
        if (quadrantRank(a.goal) != quadrantRank(b.goal)) return quadrantRank(a.goal) < quadrantRank(b.goal);
        if (abcRank(a.goal) != abcRank(b.goal)) return abcRank(a.goal) < abcRank(b.goal);
        if (a.goal.title != b.goal.title) return textLess(a.goal.title, b.goal.title);
        return textLess(a.goal.id, b.goal.id);
    });
    // Numbered after the sort, so order matches the position on screen; numbering earlier would
    // keep the creation order.
    for (std::size_t i = 0; i < view.items.size(); ++i) view.items[i].order = static_cast<int>(i) + 1;
    return view;
}

// Goals stay oldest first, without the counts or served goals that weekView adds.
GoalMonthView GoalStore::monthView(const GoalPeriod& month) { return {goalsOfPeriod(GoalKind::monthly, month)}; }

// An exception from a draft ends the loop and reaches the caller, so the count is returned only
// when all drafts were saved.
int GoalStore::saveWeeklyDrafts(const std::vector<GoalDraft>& drafts) {
    int saved = 0;
    for (const auto& draft : drafts) {
        // One transaction per draft: a failed link takes its goal with it, so saving again
        // cannot leave a second copy of the goal behind.
        repos_.db.transaction([&] {
            const std::string id = createGoal(draft.kind, draft.title,
                                              {.note = draft.note,
                                               .parentId = draft.parentId,
                                               .domain = draft.domain,
                                               .periodStart = draft.periodStart,
                                               .periodEnd = draft.periodEnd,
                                               .status = GoalStatus::draft});
            // The parent is recorded both in the goal's own column and as a link, because
            // servedGoals reads links and not the column.
            link(id, GoalTargetType::goal, draft.parentId, GoalRelation::serves);
            // link keeps one relation per goal and target, so when source and parent are the same
            // goal, a second call would turn the serves link just made into derives and the goal
            // would no longer appear as serving its parent.
            if (draft.sourceId != draft.parentId) link(id, GoalTargetType::goal, draft.sourceId, GoalRelation::derives);
        });
        ++saved;
    }
    return saved;
}

} // namespace zp
