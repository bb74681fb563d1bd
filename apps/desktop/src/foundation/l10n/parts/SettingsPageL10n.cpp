/*
 * Defines the settings page's outcome messages and reset question in both languages, with the
 * shortcut's file name chosen by platform when the program is built.
 */
#include "apps/desktop/src/foundation/l10n/parts/SettingsPageL10n.h"

namespace zp {

#define ZH(name, text) ZP_L10N_TEXT(SettingsPageZhL10n, name, text)
ZH(settingsOperationFailed, "操作失败")
#ifdef _WIN32
ZH(settingsShortcutCreated, "已在桌面创建 zenplot.lnk")
#else
ZH(settingsShortcutCreated, "已在桌面创建 zenplot.desktop")
#endif
ZH(settingsResetDone, "已恢复默认设置")
ZH(settingsResetMessage, "把主题、语言、起止时间、密度等偏好写回默认值？（不动你的待办与计划数据）")
#undef ZH

#define EN(name, text) ZP_L10N_TEXT(SettingsPageEnL10n, name, text)
EN(settingsOperationFailed, "Operation failed")
#ifdef _WIN32
EN(settingsShortcutCreated, "Created zenplot.lnk on your desktop")
#else
EN(settingsShortcutCreated, "Created zenplot.desktop on your desktop")
#endif
EN(settingsResetDone, "Preferences reset to defaults")
EN(settingsResetMessage,
   "Write theme, language, plan hours and density back to defaults? Your tasks and plans are not touched.")
#undef EN

} // namespace zp
