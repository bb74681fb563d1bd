/*
 * Builds the specs and indexes of the learning catalogue, where categories hold materials and
 * materials hold sections. Each index ends in or leads with sort_order, so a list can be read in
 * display order without a separate sort.
 */
#include "core_db/tables/LearningTables.h"

namespace zp {

// The name is unique over all categories, archived ones included, so an archived category still
// keeps its name from being used again.
ZP_DEFINE_TABLE_SPEC(LearningCategory, "learning_category", ZP_LEARNING_CATEGORY_COLUMNS,
                     "CONSTRAINT learning_category_name_unique UNIQUE (name)")

ZP_DEFINE_TABLE_SPEC(LearningMaterial, "learning_material", ZP_LEARNING_MATERIAL_COLUMNS)

ZP_DEFINE_TABLE_SPEC(LearningSection, "learning_section", ZP_LEARNING_SECTION_COLUMNS,
                     "CONSTRAINT learning_section_minutes_check CHECK (minutes > 0)")

const IndexSchema idxLearningCategorySort{
    "idx_learning_category_sort", "CREATE INDEX idx_learning_category_sort ON learning_category (sort_order, name)"};
const IndexSchema idxLearningMaterialCategory{
    "idx_learning_material_category",
    "CREATE INDEX idx_learning_material_category ON learning_material (category_id, sort_order)"};
const IndexSchema idxLearningSectionMaterial{
    "idx_learning_section_material",
    "CREATE INDEX idx_learning_section_material ON learning_section (material_id, sort_order)"};

} // namespace zp
