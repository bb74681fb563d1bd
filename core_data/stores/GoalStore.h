#pragma once

// Before any Qt header: the table records have a member named like a Qt keyword.
#include "core_db/ZenPlotDatabase.h"
#include "core_domain/Enums.h"
#include "core_domain/Errors.h"
#include "core_domain/GoalEnums.h"
#include "core_domain/GoalPeriod.h"

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace zp {

class ZenPlotRepositories;

// One live goal as the screens read it.
struct GoalRow {
    std::string id;
    GoalKind kind{};
    std::string title;
    std::optional<std::string> note;
    std::optional<std::string> keywords;
    std::optional<std::string> domain;
    std::optional<GoalHorizon> horizon;
    std::optional<GoalFacet> facet;
    std::int64_t periodStart = 0;
    std::optional<std::int64_t> periodEnd;
    std::optional<std::int64_t> dueDate;
    std::optional<Quadrant> quadrant;
    std::optional<PriorityAbc> priorityAbc;
    GoalStatus status = GoalStatus::active;
    std::optional<std::int64_t> selfScore;
    std::optional<std::int64_t> archivedAt;
    std::int64_t createdAt = 0;

    bool operator==(const GoalRow&) const = default;
};

// A goal as a list of titles shows it.
struct GoalTitleRow {
    std::string id;
    std::string title;
    std::int64_t createdAt = 0;

    bool operator==(const GoalTitleRow&) const = default;
};

// One live link of a goal.
struct GoalLinkRow {
    GoalTargetType targetType{};
    std::string targetId;
    GoalRelation relation{};

    bool operator==(const GoalLinkRow&) const = default;
};

// A write named a goal that has no live row.
class GoalMissingException : public ZenPlotException {
public:
    explicit GoalMissingException(std::string id);
    const std::string& id() const { return id_; }

private:
    std::string id_;
};

struct GoalExecutionStats {
    std::int64_t planned = 0;
    std::int64_t done = 0;
    bool unplaced = false;

    bool operator==(const GoalExecutionStats&) const = default;
};

struct GoalWeekItem {
    GoalRow goal;
    GoalExecutionStats stats;
    int order = 0; // from 1
    std::optional<GoalRow> servedGoal;

    bool operator==(const GoalWeekItem&) const = default;
};

struct GoalWeekView {
    std::vector<GoalWeekItem> items;
    bool operator==(const GoalWeekView&) const = default;
};

struct GoalMonthView {
    std::vector<GoalRow> goals;
    bool operator==(const GoalMonthView&) const = default;
};

// A goal of the next period taken from an upstream goal, saved by saveWeeklyDrafts.
struct GoalDraft {
    GoalKind kind{};
    std::string title;
    std::int64_t periodStart = 0;
    std::int64_t periodEnd = 0;
    std::string parentId;
    std::optional<std::string> domain;
    std::optional<std::string> note;
    std::string sourceId;

    bool operator==(const GoalDraft&) const = default;
};

struct NewGoal {
    std::optional<std::string> note;
    std::optional<std::string> keywords;
    std::optional<std::string> parentId;
    std::optional<std::string> domain;
    std::optional<GoalHorizon> horizon;
    std::optional<GoalFacet> facet;
    std::int64_t periodStart = 0;
    std::optional<std::int64_t> periodEnd;
    std::optional<std::int64_t> dueDate;
    GoalStatus status = GoalStatus::active;
};

// What an update gives; absent values keep the stored ones, `clear` empties fields.
struct GoalUpdate {
    std::optional<std::string> title;
    std::optional<std::string> note;
    std::optional<std::string> keywords;
    std::optional<std::string> domain;
    std::optional<GoalHorizon> horizon;
    std::optional<std::int64_t> dueDate;
    std::optional<std::int64_t> periodStart;
    std::optional<std::int64_t> periodEnd;
    std::optional<GoalStatus> status;
    std::set<GoalField> clear;
};

struct GoalListFilter {
    std::optional<GoalKind> kind;
    std::optional<GoalPeriod> period;
};

// Every goal screen reads and writes goals and their links here. Each write is one
// transaction with its operation-log row; nothing is cached, every call reads afresh.
// A stored row whose kind is no known code (a newer device's) is left out of every read and
// counts as missing for writes; it is reported once per row.
class GoalStore {
public:
    explicit GoalStore(ZenPlotRepositories& repositories) : repos_(repositories) {}

    std::string createGoal(GoalKind kind, const std::string& title, const NewGoal& fields = {});
    void updateGoal(const std::string& id, const GoalUpdate& update);
    void deleteGoal(const std::string& id);
    // Returns the id of the row that holds the link; one row per goal and target.
    std::string link(const std::string& goalId, GoalTargetType targetType, const std::string& targetId,
                     GoalRelation relation);
    std::vector<GoalLinkRow> listLinks(const std::string& goalId, std::optional<GoalRelation> relation = {});
    std::optional<GoalRow> findGoal(const std::string& id);
    // The live goals this goal serves, each once, in link order.
    std::vector<GoalRow> servedGoals(const std::string& goalId);
    // servedGoals of many goals in one read of the links: goal id to its served goals, for the
    // goals that serve any. Targets are looked up in `known` (live goals) first.
    std::map<std::string, std::vector<GoalRow>> servedGoalsOfAll(const std::vector<GoalRow>& known);

    // Live goals, oldest first (created_at, then id); with a period, those starting inside it.
    std::vector<GoalRow> listGoals(const GoalListFilter& filter = {});
    // Live goals of a kind that are not done and not archived (drafts and cancelled ones stay),
    // in listGoals order; the database leaves the closed ones out.
    std::vector<GoalRow> openGoals(GoalKind kind);
    // The same goals as openGoals, in the same order, with only what a list of titles needs.
    std::vector<GoalTitleRow> openGoalTitles(GoalKind kind);
    // The first `limit` of openGoalTitles, and whether more follow; read from the open goals'
    // order index, so the cost is that of the rows asked for.
    struct TitlePage {
        std::vector<GoalTitleRow> rows;
        bool more = false;
        bool operator==(const TitlePage&) const = default;
    };
    TitlePage openGoalTitlesUpTo(GoalKind kind, std::size_t limit);
    GoalWeekView weekView(const GoalPeriod& week);
    GoalExecutionStats statsOf(const std::string& goalId, const GoalPeriod& period);
    GoalMonthView monthView(const GoalPeriod& month);
    // Each draft is saved whole (goal and links) or not at all; earlier drafts stay when a
    // later one fails. Returns how many were saved.
    int saveWeeklyDrafts(const std::vector<GoalDraft>& drafts);

private:
    std::optional<GoalRow> toRow(const GoalData& data);
    std::vector<GoalRow> rowsWhere(const std::string& where, const Params& params);
    std::vector<GoalRow> goalsOfPeriod(GoalKind kind, const GoalPeriod& period);
    std::optional<GoalData> liveGoalData(const std::string& id);

    ZenPlotRepositories& repos_;
    std::set<std::string> reportedUnknownKinds_;
};

} // namespace zp
