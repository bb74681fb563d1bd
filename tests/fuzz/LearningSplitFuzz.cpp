// Cutting a stored learning section into pieces of at most 15 minutes.
// Input: id, title and minutes, one per line.
#include "tests/fuzz/FuzzSupport.h"

#include "core_db/LearningSplit.h"

#include <algorithm>

using namespace zp;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto parts = fuzz::lines(std::string_view(reinterpret_cast<const char*>(data), size));
    if (parts.size() < 3) return 0;
    const auto minutes = fuzz::wholeNumber(parts[2]);
    if (!minutes) return 0;
    const std::string id(parts[0]), title(parts[1]);

    // Beyond a week a section is cut as a week.
    const std::int64_t cut = std::min(*minutes, kMaxSplitSectionMinutes);
    const std::int64_t expected = cut < 1 ? 1 : cut / 15 + (cut % 15 != 0);

    const auto pieces = splitLearningSection(id, title, *minutes);
    if (id.find('#') != std::string::npos || *minutes < 1) {
        if (pieces != std::vector<LearningSectionPiece>{{id, title, *minutes}})
            fuzz::finding("a section that needs no cut came back changed");
        return 0;
    }
    if (static_cast<std::int64_t>(pieces.size()) != expected) fuzz::finding("wrong number of pieces");
    std::int64_t sum = 0;
    for (std::size_t k = 0; k < pieces.size(); ++k) {
        const auto& p = pieces[k];
        if (p.minutes < 1 || p.minutes > 15) fuzz::finding("a piece outside 1..15 minutes");
        if (p.id != id + "#" + std::to_string(k + 1)) fuzz::finding("a piece with the wrong id");
        sum += p.minutes;
    }
    if (sum != cut) fuzz::finding("the pieces do not add up to the section");
    return 0;
}
