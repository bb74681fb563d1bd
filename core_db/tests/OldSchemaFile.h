#pragma once

#include "core_db/sql/Database.h"

#include <filesystem>
#include <map>
#include <set>
#include <string>

namespace zp::test {

// What a file of an older version held: the tables that existed, without the columns that
// later versions added.
struct VersionShape {
    std::set<std::string> absentTables;
    std::map<std::string, std::set<std::string>> absentColumns;
};

VersionShape shapeAt(int version);

// Writes a file of the given schema version, built from today's table metadata less what that
// version lacked, with one row ("row-<table>") in every table. Columns named in `keep` stay,
// as after an upgrade that stopped half-way.
void makeOldFile(const std::filesystem::path& file, int version, std::set<std::string> keep = {});

} // namespace zp::test
