/*
 * Describes the three levels of the learning catalogue as column lists and generates the record
 * types from them. A material names its category in category_id and a section names its material
 * in material_id; with no foreign keys, deleting a parent leaves its children behind unless the
 * caller removes them too. Field names and SQL names sit side by side in each entry, which keeps
 * the records and the table specs in step. The unique name, the minutes check and the indexes are
 * written by hand in the source file and must follow any renamed column.
 */
#pragma once

#include "core_db/sql/Record.h"

namespace zp {

// The learning catalogue: local to this device (no oplog, no soft delete) and linked by
// value only, so the tables carry no foreign keys.

#define ZP_LEARNING_CATEGORY_COLUMNS(X)                                        \
    X(REQ, TEXT, NOTNULL, id, "id")                                            \
    X(REQ, TEXT, NOTNULL, name, "name")                                        \
    X(OPT, INTEGER, NOTNULL, sortOrder, "sort_order", .withDefault("0"))       \
    X(OPT, INTEGER, NOTNULL, archived, "archived", .withDefault("0"))          \
    X(REQ, INTEGER, NOTNULL, createdAt, "created_at")                          \
    X(REQ, INTEGER, NOTNULL, updatedAt, "updated_at")

// Categories inserted without a sort_order all get 0, and the category index then orders them by
// name. The instants created_at and updated_at have no SQL default, so the writer supplies both.
ZP_DECLARE_TABLE(LearningCategory, LearningCategoryData, LearningCategoryCompanion, ZP_LEARNING_CATEGORY_COLUMNS)

// The favourite and download columns came later and stay after the instants.
#define ZP_LEARNING_MATERIAL_COLUMNS(X)                                        \
    X(REQ, TEXT, NOTNULL, id, "id")                                            \
    X(REQ, TEXT, NOTNULL, categoryId, "category_id")                           \
    X(REQ, TEXT, NOTNULL, title, "title")                                      \
    X(OPT, TEXT, NULLABLE, source, "source")                                   \
    X(OPT, TEXT, NULLABLE, summary, "summary")                                 \
    X(OPT, INTEGER, NOTNULL, totalMinutes, "total_minutes", .withDefault("0")) \
    X(OPT, INTEGER, NOTNULL, archived, "archived", .withDefault("0"))          \
    X(OPT, INTEGER, NOTNULL, sortOrder, "sort_order", .withDefault("0"))       \
    X(REQ, INTEGER, NOTNULL, createdAt, "created_at")                          \
    X(REQ, INTEGER, NOTNULL, updatedAt, "updated_at")                          \
    X(OPT, INTEGER, NOTNULL, favorite, "favorite", .withDefault("0"))          \
    X(OPT, TEXT, NULLABLE, sourceUrl, "source_url")                            \
    X(OPT, TEXT, NULLABLE, downloadedPath, "downloaded_path")                  \
    X(OPT, INTEGER, NULLABLE, downloadedAt, "downloaded_at")

ZP_DECLARE_TABLE(LearningMaterial, LearningMaterialData, LearningMaterialCompanion, ZP_LEARNING_MATERIAL_COLUMNS)

#define ZP_LEARNING_SECTION_COLUMNS(X)                                         \
    X(REQ, TEXT, NOTNULL, id, "id")                                            \
    X(REQ, TEXT, NOTNULL, materialId, "material_id")                           \
    X(REQ, TEXT, NOTNULL, title, "title")                                      \
    X(REQ, INTEGER, NOTNULL, minutes, "minutes")                               \
    X(REQ, INTEGER, NOTNULL, sortOrder, "sort_order")                          \
    X(REQ, INTEGER, NOTNULL, createdAt, "created_at")                          \
    X(REQ, INTEGER, NOTNULL, updatedAt, "updated_at")

ZP_DECLARE_TABLE(LearningSection, LearningSectionData, LearningSectionCompanion, ZP_LEARNING_SECTION_COLUMNS)

extern const IndexSchema idxLearningCategorySort;
extern const IndexSchema idxLearningMaterialCategory;
// The order within a material rests on sort_order alone: two sections with the same number come in
// no promised order unless the query adds a second key.
extern const IndexSchema idxLearningSectionMaterial;

} // namespace zp
