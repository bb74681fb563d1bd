#pragma once

#include "core_domain/EnumTraits.h"

#include <cstddef>
#include <string>
#include <string_view>

namespace zp {

// The labelled parts of a structured note; the code is the label text the stored form uses.
enum class ResultNoteLabel { outcome, reason, nextStep };

template <>
struct EnumTraits<ResultNoteLabel> {
    static constexpr std::string_view typeName = "ResultNoteLabel";
    static constexpr bool hasCodes = true, missingAllowed = false, storedAsValue = false;
    static constexpr std::array<EnumMember<ResultNoteLabel>, 3> entries{{
        {ResultNoteLabel::outcome, "outcome", "结论"},
        {ResultNoteLabel::reason, "reason", "原因"},
        {ResultNoteLabel::nextStep, "nextStep", "下一步"},
    }};
};

constexpr std::string_view label(ResultNoteLabel part) { return code(part); }

// What came of a closed plan item: either up to three labelled parts, stored as
// "[结论]… | [原因]… | [下一步]…", or free text kept as written.
struct ResultNote {
    std::string outcome{};
    std::string reason{};
    std::string nextStep{};
    std::string raw{};  // the free text; empty for a structured note
    bool structured = true;

    // Never fails: anything that is not exactly the labelled form is free text.
    static ResultNote parse(std::string_view stored);
    // A part may be at most 40 code points, not blank, and free of "|", "[" and "]".
    static bool isValidText(std::string_view text);

    std::string encoded() const;
    bool wellFormed() const;

    bool operator==(const ResultNote&) const = default;
    std::size_t hash() const;
};

} // namespace zp
