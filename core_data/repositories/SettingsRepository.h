#pragma once

#include "core_db/OplogWriter.h"
#include "core_domain/Enums.h"

#include <optional>
#include <string>

namespace zp {

// The user's preferences as rows of the synced settings table.
class SettingsRepository {
public:
    SettingsRepository(ZenPlotDatabase& db, OplogWriter& writer) : db_(db), writer_(writer) {}

    // The value of a live row; none when missing or deleted.
    std::optional<std::string> get(const std::string& key);
    // Inserts the key, or updates (and revives) its row; logged with the key and the value.
    void set(const std::string& key, const std::string& value);

    // Unknown or missing stored codes read as quadrant.
    PriorityDisplayMode priorityDisplayMode();
    void setPriorityDisplayMode(PriorityDisplayMode mode);

private:
    std::optional<Setting> rowOf(const std::string& key);

    ZenPlotDatabase& db_;
    OplogWriter& writer_;
};

} // namespace zp
