#pragma once

#include <string>

namespace zp {

class Database;

// Where the built-in "100 small words" document comes from, and where it lands locally.
extern const char* const kHundredWordsSourceUrl;
std::string hundredWordsLocalPath(const Database& db);

// Adds the built-in learning content that is missing and repairs values earlier versions
// wrote; runs in one transaction on every open.
void seedLearningModule(Database& db);

} // namespace zp
