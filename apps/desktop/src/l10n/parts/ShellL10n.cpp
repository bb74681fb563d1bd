/*
 * Holds the Chinese and English wording of the sync screen, its conflict labels and the WebDAV
 * help. Each language has its own block, and both blocks cover the same names in the same order.
 * The service addresses are shared by the two blocks, so a change to one shows in both languages.
 */
#include "apps/desktop/src/l10n/parts/ShellL10n.h"

namespace zp {

// The help texts name one WebDAV service as an example relay.
#define ZP_WEBDAV_EXAMPLE "https://dav.jianguoyun.com/dav/ZenPlot/"
// The addresses are macros because only string literals join by standing side by side, as the
// endpoint and link texts below need.
#define ZP_WEBDAV_PROVIDER_HOME "https://www.jianguoyun.com/"

// Fixes the class for the block that follows, so a line gives just the name and text; it is
// undefined after the block to keep the short name from leaking.
#define ZH(name, text) ZP_L10N_TEXT(ShellZhL10n, name, text)
ZH(syncTitle, "同步")
ZH(syncConflictEmpty, "无冲突")
ZH(syncConflictTable, "表")
ZH(syncConflictField, "字段")
ZH(syncConflictLocal, "本地")
ZH(syncConflictRemote, "远端")
ZH(syncWebDavHelpTitle, "WebDAV 怎么填")
ZH(syncWebDavHelpIntro, "任一款支持 WebDAV 的网盘都能做中转：三栏填完点「保存」，再点「测试连接」。")
ZH(syncWebDavHelpUser, "账号：网盘的登录邮箱（坚果云就是注册邮箱）。")
ZH(syncWebDavHelpPassword, "密码：网盘生成的「应用密码」，不是登录密码 —— 登录密码永远不会通过。")
ZH(syncWebDavHelpEndpoint, "服务器地址：网盘给你的 WebDAV 目录地址，要写到远端目录这一级，例如 " ZP_WEBDAV_EXAMPLE)
ZH(syncWebDavHelpJianguoyun, "还没有网盘？坚果云免费版就够用（每月 1 GB 上传）：")
ZH(syncWebDavHelpLink, "打开坚果云官网 " ZP_WEBDAV_PROVIDER_HOME)
ZH(syncWebDavHelpImageCaption, "坚果云：账户信息 → 安全选项 → 添加应用密码")
#undef ZH

#define EN(name, text) ZP_L10N_TEXT(ShellEnL10n, name, text)
EN(syncTitle, "Sync")
EN(syncConflictEmpty, "No conflicts")
EN(syncConflictTable, "Table")
EN(syncConflictField, "Field")
EN(syncConflictLocal, "Local")
EN(syncConflictRemote, "Remote")
EN(syncWebDavHelpTitle, "How to fill in WebDAV")
EN(syncWebDavHelpIntro, "Any WebDAV-capable cloud drive works as the relay: fill the three fields, tap Save, then tap "
                        "Test connection.")
EN(syncWebDavHelpUser, "Account: the email you sign in with (for Jianguoyun, your registered email).")
EN(syncWebDavHelpPassword, "Password: the app password your provider generates, not your login password.")
EN(syncWebDavHelpEndpoint, "Server URL: the WebDAV address your provider gives you, ending at the remote folder, e.g. "
                           ZP_WEBDAV_EXAMPLE)
EN(syncWebDavHelpJianguoyun, "No cloud drive yet? The free Jianguoyun plan is enough (1 GB uploads per month):")
EN(syncWebDavHelpLink, "Open Jianguoyun " ZP_WEBDAV_PROVIDER_HOME)
EN(syncWebDavHelpImageCaption, "Jianguoyun: Account info → Security → Add app password")
#undef EN

} // namespace zp
