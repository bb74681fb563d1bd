#pragma once

#include "core_db/OplogWriter.h"

#include <set>
#include <string>
#include <utility>
#include <vector>

namespace zp {

// Which built-in festivals the user switched off. A festival shows unless a live row holds
// its key with enabled 0.
class FestivalPrefRepository {
public:
    FestivalPrefRepository(ZenPlotDatabase& db, OplogWriter& writer) : db_(db), writer_(writer) {}

    std::set<std::string> disabledKeys();
    // The key is stored as given; a deleted row of the key comes back to life.
    void setEnabled(const std::string& key, bool enabled);
    // In the order given, in one transaction: a failure anywhere writes none of them.
    void setAll(const std::vector<std::pair<std::string, bool>>& entries);

private:
    ZenPlotDatabase& db_;
    OplogWriter& writer_;
};

} // namespace zp
