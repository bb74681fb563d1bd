#include "core_data/repositories/PlanItemRepository.h"

#include "core_data/repositories/HabitRepository.h"
#include "core_data/repositories/LearningRepository.h"
#include "core_data/repositories/SyncedWrites.h"
#include "core_domain/Clock.h"
#include "core_domain/Dates.h"
#include "core_domain/Ids.h"
#include "core_domain/Text.h"

#include <algorithm>

namespace zp {

namespace {

constexpr std::string_view learningPrefix = "learning:";

std::string requireTitle(const std::string& title) {
    std::string trimmed(trimText(title));
    if (trimmed.empty()) throw InvalidArgumentError("title", "标题不能为空", title);
    return trimmed;
}

InvalidArgumentError numberError(const char* name, const char* message, std::int64_t value) {
    return InvalidArgumentError(name, message, std::to_string(value), false);
}

// "learning:<material>:<section>" split at every ":": the material is the second piece and the
// section the rest joined again; none unless both are non-empty.
std::optional<std::pair<std::string, std::string>> releasableLearningRef(const std::optional<std::string>& ref) {
    if (!ref || !ref->starts_with(learningPrefix)) return std::nullopt;
    std::size_t afterMaterial = ref->find(':', learningPrefix.size());
    if (afterMaterial == std::string::npos) return std::nullopt;
    std::string material = ref->substr(learningPrefix.size(), afterMaterial - learningPrefix.size());
    std::string section = ref->substr(afterMaterial + 1);
    if (material.empty() || section.empty()) return std::nullopt;
    return std::make_pair(std::move(material), std::move(section));
}

std::optional<std::string> codeOf(std::optional<Quadrant> q) {
    if (!q) return std::nullopt;
    return std::string(code(*q));
}

} // namespace

std::vector<PlanItemData> PlanItemRepository::query(const std::string& where, const Params& params,
                                                    const std::string& orderBy) {
    return db_.planItem().select({.where = where, .params = params, .orderBy = orderBy});
}

std::vector<PlanItemData> PlanItemRepository::listByDate(const std::string& date) {
    requireCalendarDate(date);
    return query("date = ? AND deleted_at IS NULL", {date}, "created_at ASC, id ASC");
}

WatchHandle PlanItemRepository::watchByDate(const std::string& date,
                                            std::function<void(const std::vector<PlanItemData>&)> onRows) {
    requireCalendarDate(date);
    return db_.planItem().watch(
        {.where = "date = ? AND deleted_at IS NULL", .params = {date}, .orderBy = "created_at ASC, id ASC"},
        std::move(onRows));
}

std::vector<PlanItemData> PlanItemRepository::listRange(const std::string& startDate, const std::string& endDate) {
    requireCalendarDate(startDate, "startDate");
    requireCalendarDate(endDate, "endDate");
    return query("date >= ? AND date <= ? AND deleted_at IS NULL", {startDate, endDate},
                 "date ASC, created_at ASC, id ASC");
}

std::optional<PlanItemData> PlanItemRepository::rowOf(const std::string& id) { return db_.planItem().findById(id); }

std::string PlanItemRepository::insert(const NewItem& item) {
    auto record = PlanItemCompanion::insert({
        .id = item.id,
        .date = item.date,
        .title = item.title,
        .createdAt = std::int64_t{0},
        .updatedAt = std::int64_t{0},
        .originDeviceId = std::string(),
    });
    record.detail = item.detail;
    record.sourceType = item.sourceType;
    record.sourceId = item.sourceId;
    record.sourceTodoId = item.sourceTodoId;
    record.quadrant = item.quadrant;
    record.priorityAbc = item.priorityAbc;
    record.estMinutes = item.estMinutes;
    record.plannedStart = item.plannedStart;
    record.plannedEnd = item.plannedEnd;
    record.status = item.status;
    record.doneAt = item.doneAt;
    record.resultNote = item.resultNote;
    record.isHabitRef = item.isHabitRef;
    record.originRef = item.originRef;
    synced::insert(writer_, db_.planItem(), record, item.now.value_or(nowMillis()), {.leading = item.logged});
    return item.id;
}

void PlanItemRepository::patch(const std::string& id, const PlanItemCompanion& change,
                               const std::vector<std::string>& logged, std::optional<std::int64_t> nowOverride) {
    std::int64_t now = nowOverride ? *nowOverride : nowMillis();
    synced::patch(writer_, db_.planItem(), id, change, now, logged, "plan_item " + id + " 不存在");
}

std::string PlanItemRepository::create(const std::string& date, const std::string& title,
                                       std::optional<Quadrant> quadrant) {
    requireCalendarDate(date);
    std::string trimmed = requireTitle(title);
    return insert({.date = date,
                   .detail = "",
                   .estMinutes = std::nullopt,
                   .id = uuidV7(),
                   .isHabitRef = 0,
                   .quadrant = codeOf(quadrant),
                   .sourceId = std::nullopt,
                   .sourceType = "manual",
                   .title = trimmed});
}

std::string PlanItemRepository::createScheduled(const ScheduledPlanItem& item) {
    requireCalendarDate(item.date);
    std::string trimmed = requireTitle(item.title);
    if (item.plannedEnd < item.plannedStart)
        throw numberError("plannedEnd", "结束时刻不能早于开始时刻", item.plannedEnd);
    return insert({.date = item.date,
                   .detail = item.detail,
                   .estMinutes = item.estMinutes,
                   .id = uuidV7(),
                   .isHabitRef = 0,
                   .quadrant = std::nullopt,
                   .sourceId = item.sourceId,
                   .sourceType = "manual",
                   .title = trimmed,
                   .originRef = item.originRef,
                   .plannedEnd = item.plannedEnd,
                   .plannedStart = item.plannedStart});
}

std::optional<std::pair<std::string, std::string>> PlanItemRepository::splitLearningOriginRef(const std::string& ref) {
    if (!ref.starts_with(learningPrefix)) return std::nullopt;
    std::size_t last = ref.rfind(':');
    if (last == std::string::npos || last <= learningPrefix.size()) return std::nullopt; // empty material
    return std::make_pair(ref.substr(0, last), ref.substr(last + 1));
}

std::optional<std::string> PlanItemRepository::sectionIdOfOriginRef(const std::optional<std::string>& ref) {
    if (!ref) return std::nullopt;
    auto parts = splitLearningOriginRef(*ref);
    if (!parts) return std::nullopt;
    return parts->second;
}

std::string PlanItemRepository::learningSectionNote(const std::string& note,
                                                    const std::optional<std::string>& ownSectionId,
                                                    const std::string& newSectionId) {
    std::vector<std::string> ids;
    auto add = [&](std::string_view piece) {
        std::string id(trimText(piece));
        if (!id.empty() && std::find(ids.begin(), ids.end(), id) == ids.end()) ids.push_back(std::move(id));
    };
    if (ownSectionId) add(*ownSectionId);

    static constexpr std::string_view fullWidthComma = "\xEF\xBC\x8C"; // "，"
    std::size_t start = 0;
    for (std::size_t i = 0; i <= note.size();) {
        bool end = i == note.size();
        std::size_t width = 0;
        if (!end && note[i] == ',') width = 1;
        else if (!end && std::string_view(note).substr(i, 3) == fullWidthComma) width = 3;
        if (end || width) {
            add(std::string_view(note).substr(start, i - start));
            if (end) break;
            i += width;
            start = i;
        } else {
            ++i;
        }
    }
    add(newSectionId);

    std::string out;
    for (const auto& id : ids) out += (out.empty() ? "" : ", ") + id;
    return out;
}

std::optional<PlanItemData> PlanItemRepository::overlappingLearningRow(const std::string& date,
                                                                       const std::string& materialRef,
                                                                       std::int64_t plannedStart,
                                                                       std::int64_t plannedEnd) {
    auto rows = query("date = ? AND deleted_at IS NULL AND origin_ref IS NOT NULL", {date}, "created_at ASC, id ASC");
    for (auto& row : rows) {
        if (!row.plannedStart || !row.plannedEnd) continue;
        auto parts = splitLearningOriginRef(*row.originRef);
        if (!parts || parts->first != materialRef) continue;
        // Touching ends count as meeting.
        if (plannedEnd >= *row.plannedStart && *row.plannedEnd >= plannedStart) return std::move(row);
    }
    return std::nullopt;
}

std::optional<std::string> PlanItemRepository::createLearningBackfill(const LearningBackfill& b) {
    requireCalendarDate(b.date);
    if (trimText(b.materialId).empty()) throw InvalidArgumentError("materialId", "学习内容 id 不能为空", b.materialId);
    if (trimText(b.sectionId).empty()) throw InvalidArgumentError("sectionId", "分节 id 不能为空", b.sectionId);
    std::string title = requireTitle(b.title);
    if (b.plannedStart < 0 || b.plannedStart > 1439)
        throw numberError("plannedStart", "开始时刻须在 0–1439", b.plannedStart);
    if (b.plannedEnd > 1440) throw numberError("plannedEnd", "结束时刻须在 0–1440", b.plannedEnd);

    const std::string materialRef = std::string(learningPrefix) + b.materialId;
    const std::string ref = materialRef + ":" + b.sectionId;
    const std::int64_t start = b.plannedStart;
    const std::int64_t end = b.plannedEnd > b.plannedStart ? b.plannedEnd : b.plannedStart + 1;

    // One transaction, so that a failure never leaves a recorded section that is not marked done.
    return db_.transaction([&]() -> std::optional<std::string> {
        auto recorded = db_.planItem().selectSingle(
            {.where = "date = ? AND origin_ref = ? AND deleted_at IS NULL", .params = {b.date, ref}});
        if (recorded) return std::nullopt;

        if (auto target = overlappingLearningRow(b.date, materialRef, start, end)) {
            PlanItemCompanion change;
            change.plannedStart = std::min(start, *target->plannedStart);
            change.plannedEnd = std::max(end, *target->plannedEnd);
            change.resultNote =
                learningSectionNote(target->resultNote, sectionIdOfOriginRef(target->originRef), b.sectionId);
            patch(target->id, change, {"planned_start", "planned_end", "result_note"});
            return target->id;
        }

        std::string id = insert({.date = b.date,
                                 .detail = "",
                                 .estMinutes = std::nullopt,
                                 .id = uuidV7(),
                                 .isHabitRef = 0,
                                 .quadrant = std::nullopt,
                                 .sourceId = std::nullopt,
                                 .sourceType = "manual",
                                 .title = title,
                                 .originRef = ref,
                                 .plannedEnd = end,
                                 .plannedStart = start});
        setStatus(id, PlanStatus::done);
        return id;
    });
}

void PlanItemRepository::setStatus(const std::string& id, PlanStatus status) {
    // One instant for done_at and updated_at.
    std::int64_t now = nowMillis();
    PlanItemCompanion change;
    change.status = std::string(code(status));
    change.doneAt = status == PlanStatus::done ? std::optional<std::int64_t>(now) : std::nullopt;
    patch(id, change, {"status"}, now);
}

std::optional<std::string> PlanItemRepository::titleOf(const std::string& id) {
    auto row = db_.selectFirst("SELECT title FROM plan_item WHERE id = ? LIMIT 1", {id});
    if (!row) return std::nullopt;
    return row->optionalText("title");
}

void PlanItemRepository::setTitle(const std::string& id, const std::string& title) {
    PlanItemCompanion change;
    change.title = title;
    patch(id, change, {"title"});
}

void PlanItemRepository::setDetail(const std::string& id, const std::string& detail) {
    PlanItemCompanion change;
    change.detail = detail;
    patch(id, change, {"detail"});
}

void PlanItemRepository::setResultNote(const std::string& id, const std::string& note) {
    PlanItemCompanion change;
    change.resultNote = note;
    patch(id, change, {"result_note"});
}

void PlanItemRepository::setQuadrant(const std::string& id, std::optional<Quadrant> quadrant) {
    PlanItemCompanion change;
    change.quadrant = codeOf(quadrant);
    patch(id, change, {"quadrant"});
}

void PlanItemRepository::softDeleteOccurrencesOf(const std::string& planItemId, std::int64_t now) {
    auto occurrences = db_.recurringOccurrence().select(
        {.where = "plan_item_id = ? AND deleted_at IS NULL", .params = {planItemId}, .orderBy = "id"});
    for (const auto& occurrence : occurrences)
        synced::softDelete(writer_, db_.recurringOccurrence(), occurrence.id, now);
}

void PlanItemRepository::softDelete(const std::string& id) {
    std::int64_t now = nowMillis();
    synced::softDelete(writer_, db_.planItem(), id, now, synced::MissingRow::logDelete, synced::Stamp::full, {},
                       [&](const PlanItemData&, const std::string&) { softDeleteOccurrencesOf(id, now); });
}

void PlanItemRepository::releaseSourceOf(const PlanItemData& row) {
    if (row.sourceType == "habit" && row.sourceId) {
        if (habit_) habit_->deleteCheckinsOf(row.date, *row.sourceId);
    } else if (auto learning = releasableLearningRef(row.originRef)) {
        if (learning_) learning_->unmarkSectionDone(row.date, learning->first, learning->second);
    }
}

void PlanItemRepository::softDeleteWithSource(const std::string& id) {
    db_.transaction([&] {
        auto row = rowOf(id);
        if (!row || row->deletedAt) return;
        softDelete(id);
        releaseSourceOf(*row);
    });
}

} // namespace zp
