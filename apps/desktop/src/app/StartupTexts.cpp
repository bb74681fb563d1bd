/*
 * Holds the start-up messages in Chinese and English as a compiled-in table, so they can be shown
 * before anything is loaded.
 */
#include "apps/desktop/src/app/StartupTexts.h"

#include <QLocale>
#include <QStringList>

namespace zp {

namespace {

struct Entry {
    StartupText id;
    const char* zh;
    const char* en;
};

const Entry kTexts[] = {
    {StartupText::startFailed, "zenplot 无法启动：", "zenplot could not start: "},
    {StartupText::databaseFailed, "zenplot 无法打开数据库：", "zenplot could not open its database: "},
    {StartupText::dataFolder, "数据文件夹：", "Data folder: "},
    {StartupText::windowTitle, "ZenPlot", "zenplot"},
};

} // namespace

QString startupText(StartupText id, bool english) {
    for (const Entry& e : kTexts)
        if (e.id == id) return QString::fromUtf8(english ? e.en : e.zh);
    // Reached only by an id without a row in kTexts, so a new StartupText needs one.
    return {};
}

bool startupTextsInEnglish() {
    const QStringList languages = QLocale::system().uiLanguages();
    // Only the first preferred language counts: "en-US" first gives English, "de-DE" before
    // "en-US" does not.
    return !languages.isEmpty() && languages.first().startsWith(QLatin1String("en"));
}

} // namespace zp
