#pragma once

#include "core_db/tables/LearningTables.h"

#include <optional>
#include <string>

namespace zp::test {

// A material row for handout tests, never written anywhere: "m1" in category "c1".
inline LearningMaterialData handoutMaterial(std::optional<std::string> source,
                                            std::optional<std::string> downloaded = std::nullopt,
                                            std::optional<std::string> url = std::nullopt) {
    LearningMaterialData m{};
    m.id = "m1";
    m.categoryId = "c1";
    m.title = "Course";
    m.source = std::move(source);
    m.downloadedPath = std::move(downloaded);
    m.sourceUrl = std::move(url);
    return m;
}

} // namespace zp::test
