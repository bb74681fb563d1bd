#pragma once

// A row's field stamps (field -> "time|device|lamport") are a flat JSON object of texts, read
// and written for every remote operation. These read and write them as a list, without the
// JSON library where the texts are plain, in exactly its form.

#include "core_sync/SyncRecords.h"

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace zp {

// Field -> stamp text, in the object's order.
using FieldStampList = std::vector<std::pair<std::string, std::string>>;

// Printable ASCII without quote or backslash: JSON writes it as it is.
bool isPlainJsonText(std::string_view s);
// Appends "key":"value" to an object's text begun with "{"; both texts plain.
void appendPlainMember(std::string& object, std::string_view key, std::string_view value);

// A JSON list of the texts, for json_each; "" when one is not UTF-8.
std::string jsonTextList(const std::vector<const std::string*>& texts);

// encodeSyncJson's text of the object.
std::string encodeFieldStamps(const FieldStampList& stamps);
// The text members of parseSyncJson's object, in its order (another value: none); throws
// SyncJsonFormatError as it does. Nothing writes members that are not texts.
FieldStampList parseFieldStamps(std::string_view text);

} // namespace zp
