/*
 * Defines the settings table's spec, which allows one row per key, and an index on its updated_at
 * column.
 */
#include "core_db/tables/SettingsTable.h"

namespace zp {

ZP_DEFINE_TABLE_SPEC(Settings, "settings", ZP_SETTINGS_COLUMNS,
                     "CONSTRAINT settings_key_unique UNIQUE (key)")

const IndexSchema idxSettingsUpdatedAt{"idx_settings_updated_at",
                                     "CREATE INDEX idx_settings_updated_at ON settings (updated_at)"};

} // namespace zp
