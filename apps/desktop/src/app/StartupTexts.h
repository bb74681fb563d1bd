#pragma once

#include <QString>

namespace zp {

// The few texts start-up prints before the string tables (and the chosen language) exist.
enum class StartupText {
    startFailed,     // followed by the reason
    databaseFailed,  // followed by the reason
    dataFolder,      // followed by the folder's path
    windowTitle,
};

QString startupText(StartupText id, bool english);
// Before the database is open the system's language decides: English for English, else Chinese.
bool startupTextsInEnglish();

} // namespace zp
