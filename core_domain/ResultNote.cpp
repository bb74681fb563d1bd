/*
 * Converts a note between its stored text and its labelled parts. Parsing splits the trimmed text
 * at the separator and accepts the structured form only when each segment has a known label, valid
 * text and a higher rank than the one before; a single bad segment turns the whole text into free
 * text. Encoding walks the labels in the same order, so the parts of a well-formed note read back
 * the same apart from outer white space.
 */
#include "core_domain/ResultNote.h"

#include "core_domain/Hash.h"
#include "core_domain/Text.h"

#include <array>
#include <optional>
#include <vector>

namespace zp {

namespace {

constexpr std::string_view separator = " | ";

std::vector<std::string_view> split(std::string_view text, std::string_view by) {
    std::vector<std::string_view> parts;
    while (true) {
        const std::size_t at = text.find(by);
        // When `by` is not found, `at` is npos and substr takes the whole rest, so the result has
        // at least one element.
        parts.push_back(text.substr(0, at));
        if (at == std::string_view::npos) return parts;
        text.remove_prefix(at + by.size());
    }
}

// "[label]rest" with a known label and at least one character after it.
std::optional<std::pair<ResultNoteLabel, std::string_view>> labelled(std::string_view segment) {
    for (ResultNoteLabel part : members<ResultNoteLabel>()) {
        const std::string head = "[" + std::string(label(part)) + "]";
        // The strict size test refuses a bare "[原因]", which then makes the whole note free text.
        if (segment.size() > head.size() && segment.substr(0, head.size()) == head)
            return std::pair{part, segment.substr(head.size())};
    }
    return std::nullopt;
}

ResultNote freeText(std::string_view trimmed) {
    return ResultNote{.raw = std::string(trimmed), .structured = false};
}

} // namespace

bool ResultNote::isValidText(std::string_view text) {
    const std::string_view trimmed = trimText(text);
    // The limit counts code points after trimming: 40 Chinese characters pass although they take
    // 120 bytes.
    if (trimmed.empty() || codePointCount(trimmed) > 40) return false;
    return trimmed.find_first_of("|[]") == std::string_view::npos;
}

ResultNote ResultNote::parse(std::string_view stored) {
    const std::string_view trimmed = trimText(stored);
    if (trimmed.empty()) return ResultNote{};
    std::array<std::optional<std::string>, 3> parts;
    std::optional<std::size_t> lastRank;
    for (std::string_view segment : split(trimmed, separator)) {
        const auto found = labelled(segment);
        if (!found || !isValidText(found->second)) return freeText(trimmed);
        const std::size_t at = rank(found->first);
        // Labels appear at most once each, in the order outcome, reason, next step.
        if (lastRank && at <= *lastRank) return freeText(trimmed);
        parts[at] = std::string(trimText(found->second));
        lastRank = at;
    }
    return ResultNote{.outcome = parts[0].value_or(""), .reason = parts[1].value_or(""), .nextStep = parts[2].value_or("")};
}

std::string ResultNote::encoded() const {
    if (!structured) return raw;
    std::string out;
    // This order must match the ranks of ResultNoteLabel, because rank(part) is the index into it.
    const std::array<const std::string*, 3> texts{&outcome, &reason, &nextStep};
    for (ResultNoteLabel part : members<ResultNoteLabel>()) {
        const std::string_view text = trimText(*texts[rank(part)]);
        if (text.empty()) continue;
        if (!out.empty()) out += separator;
        out += "[" + std::string(label(part)) + "]" + std::string(text);
    }
    return out;
}

bool ResultNote::wellFormed() const {
    // Blank parts pass here because encoded() leaves them out.
    for (const std::string* text : {&outcome, &reason, &nextStep})
        if (!trimText(*text).empty() && !isValidText(*text)) return false;
    return true;
}

std::size_t ResultNote::hash() const { return hashOf(outcome, reason, nextStep, raw, structured); }

} // namespace zp
