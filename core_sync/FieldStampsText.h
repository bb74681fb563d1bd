#pragma once

// A row's field stamps (field -> "time|device|lamport") are a flat JSON object of plain texts,
// read and written for every remote operation. These read and write them without the JSON
// library, in exactly its form, and leave every text that is not plain to it.

#include "core_sync/SyncRecords.h"

#include <string>
#include <string_view>

namespace zp {

// Printable ASCII without quote or backslash: JSON writes it as it is.
bool isPlainJsonText(std::string_view s);
// Appends "key":"value" to an object's text begun with "{"; both texts plain.
void appendPlainMember(std::string& object, std::string_view key, std::string_view value);

// encodeSyncJson's text.
std::string encodeFieldStamps(const SyncJson& stamps);
// parseSyncJson's value; throws SyncJsonFormatError as it does.
SyncJson parseFieldStamps(std::string_view text);

} // namespace zp
