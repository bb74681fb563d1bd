/*
 * Keeps a catalogue of study materials split into sections, and spreads those sections over the
 * days of a plan. A material gets its sections through replaceSections, and a plan made on it
 * stays without sessions until ensureWeek is called for a week; that call places sections in order
 * as sessions and, for plans with a reminder, passes the week's sessions on to plan items and
 * reminders. Session rows are the shared state: ensureWeek reads them to see what is already
 * placed, marking and unmarking change their status, and the progress watches count them. Days are
 * compared as text throughout, so they are brought to one padded form before they are stored or
 * queried.
 */
#include "core_data/repositories/LearningRepository.h"

#include "core_data/repositories/PlanItemRepository.h"
#include "core_data/repositories/ReminderRepository.h"
#include "core_domain/Clock.h"
#include "core_domain/Dates.h"
#include "core_domain/Errors.h"
#include "core_domain/IntegerMath.h"
#include "core_domain/Ids.h"
#include "core_domain/Text.h"
#include "core_domain/WeekdayMask.h"

#include <algorithm>
#include <map>
#include <set>

namespace zp {

namespace {

// Plans and sessions both use the text "done" with different meanings: on a plan it says that its
// sections have been placed, on a session that the section was studied.
constexpr const char* statusActive = "active";
constexpr const char* statusDone = "done";
constexpr const char* sessionPlanned = "planned";
constexpr const char* sessionDone = "done";
// Comes to 10080 minutes; the error text in replaceSections spells out the same number, so change
// both together.
constexpr std::int64_t maxSectionMinutes = 7 * 1440;

// Dates are stored and compared as text, so a day is kept in its one padded form: "2025-3-3"
// would otherwise sort after every day of March.
std::string requireDay(const std::string& text, const char* argument) {
    // Text that is no date throws under the caller's argument name, so the error points at the
    // right parameter.
    auto parsed = parseIsoDate(text);
    if (!parsed) throw InvalidArgumentError(argument, "必须是 YYYY-MM-DD");
    return isoDate(*parsed);
}

// Trims as well as testing: " a " comes back as "a", while blank text and an absent value both
// come back as none.
std::optional<std::string> emptyToNull(const std::optional<std::string>& text) {
    if (!text) return std::nullopt;
    std::string trimmed(trimText(*text));
    if (trimmed.empty()) return std::nullopt;
    return trimmed;
}

// The id comes last so that materials with equal order and title still list in a fixed sequence.
constexpr const char* materialOrdering = "sort_order ASC, title ASC, id ASC";

} // namespace

// ---- Catalogue -------------------------------------------------------------------------------

WatchHandle LearningRepository::watchCategories(std::function<void(const std::vector<LearningCategoryData>&)> onRows) {
    return db_.learningCategory().watch(
        {.where = "archived = 0", .orderBy = "sort_order ASC, name ASC"}, std::move(onRows));
}

// Inserts only: a name that exists already throws instead of updating or returning the existing
// row. The name is trimmed before the comparison, so " Math " collides with "Math". New rows get
// sort order 0, which leaves the name to decide their place in watchCategories.
std::string LearningRepository::upsertCategory(const std::string& name) {
    std::string trimmed(trimText(name));
    if (trimmed.empty()) throw InvalidArgumentError("name", "分类名不能为空");
    // Archived categories keep their names; the unique constraint backs this up.
    if (db_.learningCategory().count("name = ?", {trimmed}) > 0) throw InvalidArgumentError("name", "分类名已存在");

    std::int64_t now = nowMillis();
    std::string id = uuidV7();
    db_.learningCategory().insert(LearningCategoryCompanion::insert(
        {.id = id, .name = trimmed, .sortOrder = std::int64_t{0}, .createdAt = now, .updatedAt = now}));
    return id;
}

// Adds a new row on each successful call, since titles are not checked for duplicates. The
// category must exist. The total of minutes is not set here; replaceSections writes it once the
// sections are known.
std::string LearningRepository::upsertMaterial(const std::string& categoryId, const std::string& title,
                                               const std::optional<std::string>& source) {
    std::string trimmed(trimText(title));
    if (trimmed.empty()) throw InvalidArgumentError("title", "资料标题不能为空");
    if (!db_.learningCategory().findById(categoryId)) throw InvalidArgumentError("categoryId", "分类不存在");

    std::int64_t now = nowMillis();
    std::string id = uuidV7();
    auto record = LearningMaterialCompanion::insert({
        .id = id,
        .categoryId = categoryId,
        .title = trimmed,
        .source = emptyToNull(source),
        .summary = std::nullopt,
        .sortOrder = std::int64_t{0},
        .createdAt = now,
        .updatedAt = now,
    });
    db_.learningMaterial().insert(record);
    return id;
}

std::optional<LearningMaterialData> LearningRepository::findMaterial(const std::string& id) {
    return db_.learningMaterial().findById(id);
}

WatchHandle LearningRepository::watchMaterials(const std::optional<std::string>& categoryId,
                                               std::function<void(const std::vector<LearningMaterialData>&)> onRows) {
    Query q{.where = "archived = 0", .orderBy = "sort_order ASC, created_at ASC, id ASC"};
    // Without a category the watch covers all unarchived materials. The placeholder and its
    // parameter are added together, so their numbers stay equal.
    if (categoryId) {
        q.where += " AND category_id = ?";
        q.params.push_back(*categoryId);
    }
    return db_.learningMaterial().watch(std::move(q), std::move(onRows));
}

WatchHandle LearningRepository::watchSections(const std::string& materialId,
                                              std::function<void(const std::vector<LearningSectionData>&)> onRows) {
    return db_.learningSection().watch(
        {.where = "material_id = ?", .params = {materialId}, .orderBy = "sort_order ASC, id ASC"}, std::move(onRows));
}

// Swaps the whole section list of a material and refreshes its stored total, so drafts of 30 and
// 45 minutes leave two sections and a total of 75. Sections get new ids even when their titles are
// unchanged, so a section id held from before the call must be read again.
void LearningRepository::replaceSections(const std::string& materialId, const std::vector<LearningSectionDraft>& drafts) {
    if (drafts.empty()) throw InvalidArgumentError("drafts", "至少需要 1 节");
    // Trimmed titles sit at the same index as their draft. All drafts are checked in this loop
    // before anything is deleted, so one bad draft leaves the old sections in place.
    std::vector<std::string> titles;
    std::int64_t total = 0;
    for (const auto& draft : drafts) {
        std::string title(trimText(draft.title));
        if (title.empty()) throw InvalidArgumentError("title", "节名不能为空");
        if (draft.minutes < 1) throw InvalidArgumentError("minutes", "节时长必须大于 0");
        // Longer than a week is a typing slip, and it would overflow the day splitting.
        if (draft.minutes > maxSectionMinutes)
            throw InvalidArgumentError("minutes", "节时长不能超过 10080 分钟（一周）", std::to_string(draft.minutes),
                                       false);
        titles.push_back(std::move(title));
        total += draft.minutes;
    }
    if (!findMaterial(materialId)) throw InvalidArgumentError("materialId", "资料不存在");

    std::int64_t now = nowMillis();
    // Delete, inserts and the new total belong in one transaction; otherwise a failure halfway
    // could leave the material without sections or with a total that does not match them.
    db_.transaction([&] {
        db_.learningSection().deleteWhere("material_id = ?", {materialId});
        for (std::size_t i = 0; i < drafts.size(); ++i)
            db_.learningSection().insert(LearningSectionCompanion::insert({
                .id = uuidV7(),
                .materialId = materialId,
                .title = titles[i],
                .minutes = drafts[i].minutes,
                .sortOrder = static_cast<std::int64_t>(i),
                .createdAt = now,
                .updatedAt = now,
            }));
        LearningMaterialCompanion change;
        change.totalMinutes = total;
        change.updatedAt = now;
        db_.learningMaterial().updateById(change, materialId);
    });
}

// Gives callers the row as stored after their update. An id without a row is noticed here, not at
// the update before it, so an unknown material ends in this error.
LearningMaterialData LearningRepository::readBackMaterial(const std::string& id) {
    auto row = findMaterial(id);
    if (!row) throw InvalidArgumentError("materialId", "资料不存在");
    return *row;
}

LearningMaterialData LearningRepository::setFavorite(const std::string& materialId, bool favorite) {
    LearningMaterialCompanion change;
    change.favorite = std::int64_t{favorite ? 1 : 0};
    change.updatedAt = nowMillis();
    db_.learningMaterial().updateById(change, materialId);
    return readBackMaterial(materialId);
}

// The path is trimmed only for the blank check and is stored as given, spaces included. Both
// timestamps come from one clock reading, so they are equal.
LearningMaterialData LearningRepository::markDownloaded(const std::string& materialId, const std::string& localPath) {
    if (trimText(localPath).empty()) throw InvalidArgumentError("localPath", "本地路径不能为空");
    std::int64_t now = nowMillis();
    LearningMaterialCompanion change;
    change.downloadedPath = localPath;
    change.downloadedAt = now;
    change.updatedAt = now;
    db_.learningMaterial().updateById(change, materialId);
    return readBackMaterial(materialId);
}

void LearningRepository::clearDownload(const std::string& materialId) {
    LearningMaterialCompanion change;
    change.downloadedPath = std::nullopt;
    change.downloadedAt = std::nullopt;
    change.updatedAt = nowMillis();
    db_.learningMaterial().updateById(change, materialId);
}

// The condition goes into the SQL as it stands, with no bound values, so it suits fixed text such
// as the two callers below pass. No filter on archived is added, unlike in watchMaterials.
std::vector<LearningMaterialData> LearningRepository::listMaterials(const std::string& where) {
    return db_.learningMaterial().select({.where = where, .orderBy = materialOrdering});
}

std::vector<LearningMaterialData> LearningRepository::listFavorites() { return listMaterials("favorite = 1"); }

std::vector<LearningMaterialData> LearningRepository::listDownloaded() {
    return listMaterials("downloaded_path IS NOT NULL");
}

// ---- Plans and the weekly schedule -------------------------------------------------------------

std::string LearningRepository::createPlan(const NewLearningPlan& plan) {
    // The mask holds one bit per weekday: 127 is all seven bits set, and 0 would be a plan that
    // has no day to place anything on.
    if (plan.weekdayMask < 1 || plan.weekdayMask > 127) throw InvalidArgumentError("weekdayMask", "至少要选一个星期");
    if (plan.dailyMinutes < 1) throw InvalidArgumentError("dailyMinutes", "每天时长必须大于 0 分钟");
    // ensureWeek compares the start day with other days as text, so the padded form is what gets
    // stored.
    std::string startDay = requireDay(plan.startDay, "startDay");
    // An absent minute means no reminder, while 0 is a real value, midnight; hence the test for
    // presence first.
    if (plan.remindMinute && (*plan.remindMinute < 0 || *plan.remindMinute > 1439))
        throw InvalidArgumentError("remindMinute", "提醒时刻必须在 0..1439（一天中的第几分钟）");
    if (!findMaterial(plan.materialId)) throw InvalidArgumentError("materialId", "资料不存在");

    std::int64_t now = nowMillis();
    std::string id = uuidV7();
    auto record = LearningPlanCompanion::insert({
        .id = id,
        .materialId = plan.materialId,
        .weekdayMask = plan.weekdayMask,
        .dailyMinutes = plan.dailyMinutes,
        .startDay = startDay,
        .status = std::string(statusActive),
        .createdAt = now,
        .updatedAt = now,
        .notifyPc = std::int64_t{plan.notifyPc ? 1 : 0},
        .notifyMobile = std::int64_t{plan.notifyMobile ? 1 : 0},
        .remindMinute = plan.remindMinute,
    });
    db_.learningPlan().insert(record);
    return id;
}

// Writes the status as given, without checking it against known values. Plans whose status is not
// "active" drop out of listActivePlans, and so out of ensureWeek.
void LearningRepository::setPlanStatus(const std::string& planId, const std::string& status) {
    LearningPlanCompanion change;
    change.status = status;
    change.updatedAt = nowMillis();
    db_.learningPlan().updateById(change, planId);
}

std::vector<LearningPlanData> LearningRepository::listActivePlans() {
    return db_.learningPlan().select(
        {.where = "status = ?", .params = {std::string(statusActive)}, .orderBy = "start_day ASC, id ASC"});
}

WatchHandle LearningRepository::watchActivePlans(std::function<void(const std::vector<LearningPlanData>&)> onRows) {
    return db_.learningPlan().watch(
        {.where = "status = ?", .params = {std::string(statusActive)}, .orderBy = "start_day ASC, id ASC"},
        std::move(onRows));
}

// Fills the seven days from the given one with sections that the active plans have not placed yet,
// and returns how many it placed. It may be called again for the same week: sections that already
// have a session are skipped and existing sessions count towards the day's load. The first day
// need not be a Monday, because each day's weekday is worked out from its date.
int LearningRepository::ensureWeek(const std::string& weekStartDay) {
    auto first = parseIsoDate(weekStartDay);
    if (!first) throw InvalidArgumentError("weekStartDay", "必须是 YYYY-MM-DD");
    // days and weekdays run in parallel: index i is the same day in both.
    std::vector<std::string> days;
    std::vector<int> weekdays;
    for (int i = 0; i < 7; ++i) {
        QDate d = first->addDays(i);
        days.push_back(isoDate(d));
        weekdays.push_back(isoWeekday(d));
    }
    const std::string& lastDay = days.back();
    const std::int64_t now = nowMillis();

    return db_.transaction([&] {
        int placed = 0;
        // The list is read once before the loop, so setting a plan to "done" further down does not
        // disturb the iteration.
        for (const auto& plan : listActivePlans()) {
            // Text comparison orders these correctly because both sides are padded dates.
            if (plan.startDay > lastDay) continue;
            auto sections = db_.learningSection().select(
                {.where = "material_id = ?", .params = {plan.materialId}, .orderBy = "sort_order ASC, id ASC"});
            // Must come before the "done" test at the end of the loop: with no sections there is
            // nothing pending, and the plan would be closed before its material had any content.
            if (sections.empty()) continue;

            struct DayLoad {
                std::int64_t minutes = 0;
                std::int64_t count = 0;
            };
            // Covers the plan's sessions of all weeks, not just this one, so a section placed in
            // an earlier week is not placed again.
            std::set<std::string> scheduled;
            std::map<std::string, DayLoad> load;
            for (const auto& s : db_.learningSession().select({.where = "plan_id = ?", .params = {plan.id}})) {
                scheduled.insert(s.sectionId);
                // Sessions already on a day use up its minutes whatever their status, so sections
                // marked done there count too.
                load[s.day].minutes += s.minutes;
                load[s.day].count += 1;
            }
            // Points into sections, which must stay unchanged and alive until the plan has been
            // handled.
            std::vector<const LearningSectionData*> pending;
            for (const auto& section : sections)
                if (!scheduled.contains(section.id)) pending.push_back(&section);

            // Runs on across the days: each day continues with the section where the last one
            // stopped, and the outer loop ends early when none are left.
            std::size_t next = 0;
            for (std::size_t i = 0; i < days.size() && next < pending.size(); ++i) {
                const std::string& day = days[i];
                if (day < plan.startDay) continue;
                if (!WeekdayMask::includes(static_cast<int>(plan.weekdayMask), weekdays[i])) continue;
                // A reference, so the additions below update the map. A day without sessions gets
                // a fresh entry of zero.
                DayLoad& dayLoad = load[day];
                // A day without sessions always takes one section, however long it is.
                while (next < pending.size() && (dayLoad.count == 0 || dayLoad.minutes < plan.dailyMinutes)) {
                    // The limit is tested before a section is added, so the last one may run over
                    // it. With 60 minutes a day and sections of 40, 30 and 50, the first day takes
                    // 40 and, as 40 is below 60, also 30; at 70 it stops, and 50 goes to the next
                    // allowed day.
                    const LearningSectionData& section = *pending[next++];
                    db_.learningSession().insert(LearningSessionCompanion::insert({
                                                     .id = uuidV7(),
                                                     .planId = plan.id,
                                                     .day = day,
                                                     .sectionId = section.id,
                                                     .minutes = section.minutes,
                                                     .sortOrder = dayLoad.count,
                                                     .status = std::string(sessionPlanned),
                                                     .createdAt = now,
                                                     .updatedAt = now,
                                                 }),
                                                 InsertMode::InsertOrIgnore);
                    ++placed;
                    dayLoad.minutes += section.minutes;
                    dayLoad.count += 1;
                }
            }

            // Runs after the placing, so that it sees the new sessions, and also when nothing new
            // was placed. The minute and at least one device flag are needed; the called method
            // reads the minute without testing it.
            if (plan.remindMinute && (plan.notifyPc != 0 || plan.notifyMobile != 0))
                syncLearningPlanItems(days, plan, sections);

            // "done" means fully scheduled, not studied.
            if (next >= pending.size()) {
                LearningPlanCompanion change;
                change.status = std::string(statusDone);
                change.updatedAt = now;
                db_.learningPlan().updateById(change, plan.id);
            }
        }
        return placed;
    });
}

// Gives each session of the week a plan item and sets the item's reminder, working from the stored
// sessions and not just those placed in this call. The plan must have a reminder minute. It can be
// repeated: an item is recognised by its day and its reference, so a second run finds the first
// run's items.
void LearningRepository::syncLearningPlanItems(const std::vector<std::string>& weekDays, const LearningPlanData& plan,
                                               const std::vector<LearningSectionData>& sections) {
    if (!planItems_ || !reminders_)
        throw StateError("学习计划开启了提醒，但 LearningRepository 未注入 planItems / reminders");

    auto sessions = db_.learningSession().select({.where = "plan_id = ? AND day >= ? AND day <= ?",
                                                  .params = {plan.id, weekDays.front(), weekDays.back()},
                                                  .orderBy = "day ASC, sort_order ASC, id ASC"});
    if (sessions.empty()) return;

    std::map<std::string, const LearningSectionData*> sectionById;
    for (const auto& section : sections) sectionById[section.id] = &section;
    const auto material = findMaterial(plan.materialId);
    const std::string materialTitle = material ? material->title : std::string();
    const std::int64_t remindMinute = *plan.remindMinute;

    // Minutes already taken on each day by earlier sessions, which makes the sessions of a day
    // follow one another. The query's order by day and sort order decides who comes first.
    std::map<std::string, std::int64_t> offsetOfDay;
    for (const auto& session : sessions) {
        std::int64_t& dayOffset = offsetOfDay[session.day];
        // Taken before this session's own minutes are added. With a reminder at 1200 and sessions
        // of 40 and 30 minutes, the first starts at 1200 and the second at 1240. The sum moves on
        // even for a session skipped below, so later ones keep their slot.
        const std::int64_t offset = dayOffset;
        // Stored minutes may come from a damaged file or another device: sums saturate.
        dayOffset = saturatingAdd(dayOffset, session.minutes);

        // Built from material and section, not from the plan, so two plans that put the same
        // section on the same day share one item. Changing this format would stop existing items
        // from being found.
        const std::string ref = "learning:" + plan.materialId + ":" + session.sectionId;
        auto made = db_.planItem().select({.where = "date = ? AND origin_ref = ? AND deleted_at IS NULL",
                                           .params = {session.day, ref},
                                           .orderBy = "created_at ASC, id ASC",
                                           .limit = 1});
        std::string itemId;
        std::int64_t startMinute = saturatingAdd(remindMinute, offset);
        // A live item is looked for before a deleted one, so an old deleted row does not hide an
        // item that still exists.
        if (!made.empty()) {
            itemId = made.front().id;
            // An item the user moved keeps its place, and its reminder follows it.
            if (made.front().plannedStart) startMinute = *made.front().plannedStart;
        } else {
            // An item made here and deleted since was the user's choice: it is not made again.
            // Only this step writes learning references together with the material as source.
            if (db_.planItem().count("date = ? AND origin_ref = ? AND source_id = ? AND deleted_at IS NOT NULL",
                                     {session.day, ref, plan.materialId}) > 0)
                continue;
            auto section = sectionById.find(session.sectionId);
            // A session can name a section that is not in the list; it then gets an empty title
            // instead of a failed lookup.
            const std::string sectionTitle = section == sectionById.end() ? std::string() : section->second->title;
            // Sessions stacked past midnight stay inside their own day.
            startMinute = clampMinute(startMinute, 1439);
            itemId = planItems_->createScheduled({
                .date = session.day,
                .detail = sectionTitle,
                .estMinutes = session.minutes,
                .originRef = ref,
                .plannedEnd = clampMinute(saturatingAdd(startMinute, std::max<std::int64_t>(session.minutes, 0))),
                .plannedStart = startMinute,
                .sourceId = plan.materialId,
                .title = materialTitle.empty() ? sectionTitle : materialTitle,
            });
        }

        // Clamped again because a start taken from an existing item did not pass through the clamp
        // above.
        auto remindAt = remindAtMillis(session.day, clampMinute(startMinute));
        // Without a valid time the item stays and only its reminder is left out.
        if (!remindAt) continue;
        reminders_->upsertForPlanItem(itemId, *remindAt, plan.notifyPc != 0, plan.notifyMobile != 0);
    }
}

WatchHandle LearningRepository::watchWeek(const std::string& weekStartDay,
                                          std::function<void(const std::vector<LearningSessionData>&)> onRows) {
    std::string from = requireDay(weekStartDay, "weekStartDay");
    // Six days on gives seven with both ends included: from "2025-03-31" the range runs to
    // "2025-04-06".
    std::string to = shiftIsoDate(from, 6);
    return db_.learningSession().watch(
        {.where = "day >= ? AND day <= ?", .params = {from, to}, .orderBy = "day ASC, sort_order ASC, id ASC"},
        std::move(onRows));
}

// ---- Sessions and progress ---------------------------------------------------------------------

void LearningRepository::markSectionDone(const std::string& planId, const std::string& sectionId,
                                         const std::optional<std::string>& day) {
    // The day is checked even when the section turns out to have sessions, in which case it is not
    // used.
    std::string onDay = requireDay(day ? *day : today(), "day");
    auto plan = db_.learningPlan().findById(planId);
    if (!plan) throw InvalidArgumentError("planId", "计划不存在");
    auto section = db_.learningSection().findById(sectionId);
    if (!section) throw InvalidArgumentError("sectionId", "分节不存在");
    // Without this check a session could tie a plan to a section of another material.
    if (section->materialId != plan->materialId) throw InvalidArgumentError("sectionId", "分节不属于该计划的资料");

    const std::int64_t now = nowMillis();
    db_.transaction([&] {
        auto sessions = db_.learningSession().select(
            {.where = "plan_id = ? AND section_id = ?", .params = {planId, sectionId}, .orderBy = "day ASC, id ASC"});
        // Sections that ensureWeek has placed keep their day; only the status and times change.
        if (!sessions.empty()) {
            // Wherever the section was placed, it counts as studied; a first marking keeps its time.
            for (const auto& s : sessions) {
                // A row marked done but lacking a time is still updated, so that it gets one.
                if (s.status == sessionDone && s.completedAt) continue;
                LearningSessionCompanion change;
                change.status = std::string(sessionDone);
                change.completedAt = now;
                change.updatedAt = now;
                db_.learningSession().updateById(change, s.id);
            }
            return;
        }
        // Nothing was placed yet, so a finished session is recorded on the given day, behind those
        // already there. ensureWeek then finds the section among the plan's sessions and does not
        // schedule it again.
        std::int64_t count = db_.learningSession().count("plan_id = ? AND day = ?", {planId, onDay});
        auto record = LearningSessionCompanion::insert({
            .id = uuidV7(),
            .planId = planId,
            .day = onDay,
            .sectionId = sectionId,
            .minutes = section->minutes,
            .sortOrder = count,
            .status = std::string(sessionDone),
            .completedAt = now,
            .createdAt = now,
            .updatedAt = now,
        });
        db_.learningSession().insert(record, InsertMode::InsertOrIgnore);
    });
}

// Returns how many sessions went back to "planned", over all plans of the material. Only finished
// sessions of that one day are touched; their rows remain, so ensureWeek still treats the section
// as placed.
int LearningRepository::unmarkSectionDone(const std::string& day, const std::string& materialId,
                                          const std::string& sectionId) {
    std::string onDay = requireDay(day, "day");
    if (db_.learningPlan().count("material_id = ?", {materialId}) == 0) return 0;

    LearningSessionCompanion change;
    change.status = std::string(sessionPlanned);
    change.completedAt = std::nullopt;
    change.updatedAt = nowMillis();
    // The values are bound by position: material, day, section, status, in the order of the
    // question marks.
    return db_.learningSession().update(
        change, "plan_id IN (SELECT id FROM learning_plan WHERE material_id = ?) AND day = ? AND section_id = ? AND status = ?",
        {materialId, onDay, sectionId, std::string(sessionDone)});
}

WatchHandle LearningRepository::watchSectionProgress(
    const std::string& planId, const std::string& materialId,
    std::function<void(const std::vector<LearningSectionProgress>&)> onRows) {
    // Counting in a subquery keeps one row per section however many sessions it has, and sections
    // without a session still appear, with a count of 0.
    static constexpr const char* sql =
        "SELECT s.id, s.title, s.minutes, s.sort_order, "
        "(SELECT COUNT(*) FROM learning_session x WHERE x.plan_id = ? AND x.section_id = s.id AND x.status = ?) "
        "AS done_count "
        "FROM learning_section s WHERE s.material_id = ? ORDER BY s.sort_order ASC, s.id ASC";
    // The values follow the question marks: plan, status, material. The table list names what the
    // SQL reads and has to be kept in step with it.
    return db_.watch(sql, {planId, std::string(sessionDone), materialId}, {"learning_section", "learning_session"},
                     [onRows = std::move(onRows)](const std::vector<Row>& rows) {
                         std::vector<LearningSectionProgress> out;
                         for (const auto& row : rows)
                             out.push_back({.sectionId = row.text("id"),
                                            .title = row.text("title"),
                                            .minutes = row.integer("minutes"),
                                            .sortOrder = row.integer("sort_order"),
                                            .done = row.integer("done_count") > 0});
                         onRows(out);
                     });
}

WatchHandle LearningRepository::watchPlanProgress(const std::string& planId,
                                                  std::function<void(const LearningPlanProgress&)> onProgress) {
    // Two scalar subqueries give exactly one row. For an unknown plan the inner lookup yields
    // NULL, which matches no section, so both figures are 0.
    static constexpr const char* sql =
        "SELECT (SELECT COUNT(*) FROM learning_section "
        "WHERE material_id = (SELECT material_id FROM learning_plan WHERE id = ?)) AS total, "
        "(SELECT COUNT(*) FROM learning_session WHERE plan_id = ? AND status = ?) AS done";
    return db_.watch(sql, {planId, planId, std::string(sessionDone)},
                     {"learning_section", "learning_plan", "learning_session"},
                     [onProgress = std::move(onProgress)](const std::vector<Row>& rows) {
                         // Starts from the default value, so the callback gets a progress even if
                         // no row arrives.
                         LearningPlanProgress progress;
                         if (!rows.empty())
                             progress = {.totalSections = rows.front().integer("total"),
                                         .doneSections = rows.front().integer("done")};
                         onProgress(progress);
                     });
}

} // namespace zp
