#include "core_data/standup/StandupBuilder.h"

#include "core_domain/Text.h"

#include <QString>

#include <algorithm>

namespace zp {

namespace {

constexpr int unranked = 9;

int quadrantRank(const std::optional<Quadrant>& q) { return q ? static_cast<int>(rank(*q)) : unranked; }
int priorityRank(const std::optional<PriorityAbc>& p) { return p ? static_cast<int>(rank(*p)) : unranked; }

// Texts compare by their UTF-16 code units.
bool utf16Less(const std::string& a, const std::string& b) {
    return QString::fromStdString(a) < QString::fromStdString(b);
}

bool isOpen(const StandupPlanRow& row) {
    return row.status == PlanStatus::pending || row.status == PlanStatus::deferred;
}

StandupEntry entryOf(const StandupPlanRow& row, StandupSource source) {
    return {.title = row.title, .source = source, .quadrant = row.quadrant, .priorityAbc = row.priorityAbc,
            .detail = row.note};
}

std::vector<StandupEntry> firstEntries(const std::vector<StandupPlanRow>& rows, std::size_t count,
                                       StandupSource source) {
    std::vector<StandupEntry> out;
    for (std::size_t i = 0; i < rows.size() && i < count; ++i) out.push_back(entryOf(rows[i], source));
    return out;
}

// The first line of the text, cut to 40 UTF-16 code units and an ellipsis when longer.
std::string headlineOf(std::string_view text) {
    std::string_view line = trimText(text.substr(0, text.find('\n')));
    QString head = QString::fromUtf8(line.data(), static_cast<qsizetype>(line.size()));
    constexpr qsizetype limit = 40;
    if (head.size() > limit) {
        // Never cut a surrogate pair in half: that would leave a broken character.
        qsizetype cut = head.at(limit - 1).isHighSurrogate() ? limit - 1 : limit;
        head = head.left(cut) + QStringLiteral("…");
    }
    return head.toStdString();
}

std::vector<StandupEntry> highlightsOf(const StandupInput& input) {
    std::vector<StandupPlanRow> done;
    for (const auto& row : input.yesterday)
        if (row.status == PlanStatus::done) done.push_back(row);
    std::stable_sort(done.begin(), done.end(), [](const StandupPlanRow& a, const StandupPlanRow& b) {
        bool aNoted = !trimText(a.note).empty();
        bool bNoted = !trimText(b.note).empty();
        if (aNoted != bNoted) return aNoted;
        return utf16Less(a.title, b.title);
    });
    if (!done.empty()) return firstEntries(done, 3, StandupSource::yesterdayDone);

    std::string_view good = trimText(input.yesterdayGoodText);
    if (good.empty()) return {};
    return {StandupEntry{.title = headlineOf(good), .source = StandupSource::yesterdayGoodText, .detail = std::string(good)}};
}

std::vector<StandupEntry> prioritiesOf(const StandupInput& input) {
    std::vector<StandupPlanRow> open;
    for (const auto& row : input.today)
        if (isOpen(row)) open.push_back(row);
    std::stable_sort(open.begin(), open.end(), [](const StandupPlanRow& a, const StandupPlanRow& b) {
        if (quadrantRank(a.quadrant) != quadrantRank(b.quadrant)) return quadrantRank(a.quadrant) < quadrantRank(b.quadrant);
        if (priorityRank(a.priorityAbc) != priorityRank(b.priorityAbc))
            return priorityRank(a.priorityAbc) < priorityRank(b.priorityAbc);
        return utf16Less(a.id, b.id);
    });
    return firstEntries(open, 3, StandupSource::todayPlanned);
}

std::vector<StandupEntry> blockersOf(const StandupInput& input) {
    std::vector<StandupPlanRow> carried;
    for (const auto& row : input.yesterday)
        if (isOpen(row) && (row.quadrant == Quadrant::q1 || row.quadrant == Quadrant::q3)) carried.push_back(row);
    std::stable_sort(carried.begin(), carried.end(), [](const StandupPlanRow& a, const StandupPlanRow& b) {
        return quadrantRank(a.quadrant) < quadrantRank(b.quadrant);
    });
    return firstEntries(carried, 5, StandupSource::carriedOver);
}

} // namespace

StandupPlanRow StandupPlanRow::fromPlanItem(const PlanItemData& item) {
    auto view = [](const std::optional<std::string>& s) -> std::optional<std::string_view> {
        if (!s) return std::nullopt;
        return std::string_view(*s);
    };
    return {.id = item.id,
            .title = item.title,
            .status = fromCode<PlanStatus>(item.status).value_or(PlanStatus::pending),
            .quadrant = fromCode<Quadrant>(view(item.quadrant)),
            .priorityAbc = fromCode<PriorityAbc>(view(item.priorityAbc)),
            .note = item.resultNote};
}

std::string StandupEntry::toString() const { return "StandupEntry(" + std::string(name(source)) + ": " + title + ")"; }

StandupBrief StandupBuilder::build(const StandupInput& input) {
    return {.highlights = highlightsOf(input), .priorities = prioritiesOf(input), .blockers = blockersOf(input)};
}

} // namespace zp
