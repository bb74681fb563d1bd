/*
 * Supplies the longer and shorter texts about the program itself, from its introduction to its
 * licences, in Chinese and then in English. Both halves define the same names in the same order,
 * each on the class of its language, so a text added, renamed or removed in one half needs the
 * same change in the other. Several texts state facts and not just labels: the version and changes
 * in aboutChangelog, the occasions for going online in aboutPrivacy, and the components in
 * aboutLicenses. When such a fact changes, both languages have to be edited together.
 */
#include "apps/desktop/src/foundation/l10n/parts/AboutPageL10n.h"

namespace zp {

// Fixes the class, so an entry names only the method and its text: ZH(aboutVersion, "版本") becomes
// ZP_L10N_TEXT(AboutPageZhL10n, aboutVersion, "版本"). It is undefined after the last Chinese entry,
// and EN then does the same for AboutPageEnL10n. An entry placed in the wrong half would therefore
// be defined on the other language's class. Entries take no semicolon, as in the direct uses of
// ZP_L10N_TEXT.
#define ZH(name, text) ZP_L10N_TEXT(AboutPageZhL10n, name, text)
// Literals that follow each other are joined with nothing between them and count as one macro
// argument; a comma between them would make a third argument and not compile. Chinese text can
// break anywhere, but an English piece must end in a space where a word ends, as in "park loose "
// before "thoughts". Only \n starts a new line on screen: aboutChangelog has six of them and so
// shows seven lines in either language, though the last English line is written as two literals.
ZH(aboutIntro, "ZenPlot 是一款本地优先的日常计划与复盘工具：以方格时间轴排一天的计划，用待办池收住零散念头，"
               "用习惯打卡沉淀长期节奏，再用当日复盘把做过的事写下来。数据存在本机的 SQLite 文件里。")
ZH(aboutVersion, "版本")
ZH(aboutChangelogTitle, "最近变更")
ZH(aboutPrivacyTitle, "数据与隐私")
ZH(aboutRepositoryTitle, "仓库")
ZH(aboutDeveloperTitle, "开发者")
ZH(aboutOtherSoftwareTitle, "其它软件推荐")
ZH(aboutOtherSoftwareEntry, "其它软件")
ZH(aboutLicensesTitle, "许可证")
ZH(aboutCheckUpdate, "检查新版本")
ZH(aboutChecking, "检查中…")
ZH(aboutOnlineUpgrade, "在线升级")
ZH(aboutOnlineUpgradeReason, "当前仓库暂无发布版本")
ZH(aboutCopyResult, "复制结果")
ZH(aboutCopied, "已复制")
ZH(aboutOpenReleases, "打开发布页")
ZH(aboutUpToDate, "已是最新版本")
ZH(aboutNewerVersion, "发现新版本")
ZH(aboutNoRelease, "暂无可用发布版本")
ZH(aboutNetworkError, "网络不可用或请求超时，未能检查更新")
ZH(aboutChangelog, "1.2.23+21 · 已发布的 Windows 安装包与安卓 APK，站内与 GitHub Release 双通道可下载。\n"
                   "今日 / 待办池 / 习惯 / 日历 四个主页面，数据写在本机 SQLite。\n"
                   "中文 / English 双语界面，明暗两套主题。\n"
                   "文字缩放到 200% 时页面不溢出、不截断。\n"
                   "关于页新增：最近变更、数据与隐私、许可证。\n"
                   "日历格加高，日期下方显示节日；中文界面同时显示农历节日。\n"
                   "安卓版可导入手机通讯录联系人的生日与纪念日，导入后在日历显示，并可分别设置是否在 PC 端与手机端弹出提醒及提醒时刻。")
ZH(aboutPrivacy, "待办、日志、习惯与设置都写在本机的 SQLite 数据库里。只有在你操作时应用才联网：检查更新（向仓库的发布信息发一次请求）、"
                 "通过局域网或你选定的 WebDAV 目录与自己的设备同步、下载学习讲义。没有账号系统，也不收集任何遥测数据。")
ZH(aboutCopyUrl, "复制地址")
ZH(aboutDeveloperProfile, "GitHub 上的主页")
ZH(aboutNoOtherSoftware, "暂无其它软件")
ZH(aboutLicenses, "随本程序提供的其它项目的组件及其许可证：\n"
                  "Qt 6（Core、Gui、Widgets、Network、Svg）：GNU LGPL v3\n"
                  "OpenSSL 3：Apache License 2.0\n"
                  "libmicrohttpd：GNU LGPL v2.1 或更新版本\n"
                  "libqrencode：GNU LGPL v2.1 或更新版本\n"
                  "nlohmann/json：MIT License\n"
                  "随程序提供的字体（Inter、JetBrains Mono、Noto Sans CJK）采用 SIL Open Font License 1.1；"
                  "所用的系统 SQLite 运行库属于公有领域。\n"
                  "本项目自己的核心库不在上述组件之列。\n"
                  "各组件的许可证全文见 /usr/share/doc/<软件包>/copyright，完整的依赖列表见仓库中的 scripts/install-deps.sh。")
#undef ZH

#define EN(name, text) ZP_L10N_TEXT(AboutPageEnL10n, name, text)
EN(aboutIntro, "ZenPlot is a local-first planner and review tool: lay out the day on a grid timeline, park loose "
               "thoughts in the todo pool, build long-term rhythm with habit check-ins, then write down what happened "
               "in the daily review. Everything lives in a local SQLite file on this machine.")
EN(aboutVersion, "Version")
EN(aboutChangelogTitle, "Recent changes")
EN(aboutPrivacyTitle, "Data & privacy")
EN(aboutRepositoryTitle, "Repository")
EN(aboutDeveloperTitle, "Developer")
EN(aboutOtherSoftwareTitle, "Other software")
EN(aboutOtherSoftwareEntry, "Other software")
EN(aboutLicensesTitle, "Licenses")
EN(aboutCheckUpdate, "Check for updates")
EN(aboutChecking, "Checking...")
EN(aboutOnlineUpgrade, "Upgrade online")
EN(aboutOnlineUpgradeReason, "This repository has no releases yet")
EN(aboutCopyResult, "Copy result")
EN(aboutCopied, "Copied")
EN(aboutOpenReleases, "Open releases page")
EN(aboutUpToDate, "You are on the latest version")
EN(aboutNewerVersion, "A newer version is available")
EN(aboutNoRelease, "No releases available yet")
EN(aboutNetworkError, "Network unavailable or timed out")
EN(aboutChangelog,
   "1.2.23+21 - published Windows installer and Android APK, available from the official site and GitHub Releases.\n"
   "Four main pages - Today / Todo pool / Habits / Calendar - with data stored in a local SQLite file.\n"
   "Chinese / English UI and light / dark themes.\n"
   "Pages do not overflow or truncate at 200% text scale.\n"
   "About page additions: recent changes, data & privacy, licenses.\n"
   "Calendar cells are taller and show festivals under the date; the Chinese UI also shows lunar-calendar festivals.\n"
   "The Android app can import birthdays and anniversaries from the phone contacts; imported dates appear on the "
   "calendar, with separate PC / mobile pop-up reminder switches and a reminder time.")
EN(aboutPrivacy, "Todos, logs, habits and settings live in a local SQLite database on this machine. The app goes online "
                 "only when you ask it to: to check for updates (one request to its repository's releases), to sync "
                 "with your own devices over the local network or a WebDAV folder you choose, and to download "
                 "learning handouts. There is no account system and no telemetry.")
EN(aboutCopyUrl, "Copy URL")
EN(aboutDeveloperProfile, "Profile on GitHub")
EN(aboutNoOtherSoftware, "No other software yet")
EN(aboutLicenses, "Components from other projects delivered with the program, and their licences:\n"
                  "Qt 6 (Core, Gui, Widgets, Network, Svg): GNU LGPL v3\n"
                  "OpenSSL 3: Apache License 2.0\n"
                  "libmicrohttpd: GNU LGPL v2.1 or later\n"
                  "libqrencode: GNU LGPL v2.1 or later\n"
                  "nlohmann/json: MIT License\n"
                  "The font families delivered with the program (Inter, JetBrains Mono, Noto Sans CJK) are licensed "
                  "under the SIL Open Font License 1.1; the system SQLite runtime library it uses is in the public "
                  "domain.\n"
                  "The project's own core libraries are not among these components.\n"
                  "The licence texts are in /usr/share/doc/<package>/copyright; the full list of dependencies is "
                  "scripts/install-deps.sh in the repository.")
#undef EN

} // namespace zp
