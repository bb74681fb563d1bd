/*
 * Provides the Chinese and English texts of the mobile screens in two different ways. Fixed texts
 * sit in tables that define separate Chinese and English classes, as in the other text parts.
 * Texts that carry values are written once, in MobileStrings and the sync, contacts and update
 * classes, and choose the language inside each call through mobileEn(). Short choices go through
 * mobilePick, while texts whose word order differs between the languages build a full sentence for
 * each.
 */
#include "apps/desktop/src/foundation/l10n/parts/MobileL10n.h"

namespace zp {

// Expands to a getter definition in MobileZhL10n. The member must already be declared there, so a
// misspelt name fails to compile.
#define ZH(name, text) ZP_L10N_TEXT(MobileZhL10n, name, text)
// Several texts spell out limits and formats: 0-1440 minutes for an estimate, 1-1440 for a
// duration (1440 = 24 × 60, one day), HH:mm times and a 16-character machine code. Nothing here
// links them to the checks they describe, so a changed limit has to be edited by hand in both
// tables. The same goes for mobileSyncWebDavHint, which tells the user which values are saved and
// which stay in memory.
ZH(mobileNavToday, "今日")
ZH(mobileNavHabits, "习惯")
ZH(mobileNavLearning, "学习")
ZH(mobileNavTodo, "待办")
ZH(mobileNavMore, "更多")
ZH(mobileOfflineNotice, "当前是预览：数据未连接。")
ZH(mobileDataDirLabel, "数据目录")
ZH(mobileLoading, "加载中…")
ZH(mobilePullToRefresh, "下拉刷新")
ZH(mobileMoreSubtitle, "循环计划与其他次要入口")
ZH(mobileTodayTitle, "今日概览")
ZH(mobileTodayEmpty, "今天还没有条目 —— 去「记一条」写第一条。")
ZH(mobileRecentTitle, "最近条目")
ZH(mobileStatEntries, "今日条目")
ZH(mobileStatDone, "已完成")
ZH(mobileStatHabits, "习惯打卡")
ZH(mobileCaptureSaved, "已记下")
ZH(mobileCaptureEmptyTitle, "标题不能为空")
ZH(mobileTimelineTitle, "今日时间轴")
ZH(mobileTimelineHint, "点空时段新建 · 点条目看详情 · 长按回填完成或改时间")
ZH(mobileTimelinePlannedNote, "未来时段：仅预排，未到点前保持待办")
ZH(mobileTimelineBackfillNote, "过去时段：按回填写入并标记为已完成")
ZH(mobileTimelineActionDetail, "打开详情")
ZH(mobileTimelineActionMove, "调整时间…")
ZH(mobileEntrySheetTitle, "条目详情")
ZH(mobileEntryTitleLabel, "标题")
ZH(mobileEntryDetailLabel, "备注")
ZH(mobileEntrySave, "保存")
ZH(mobileEntryMarkDone, "标记完成")
ZH(mobileEntryMarkDropped, "标记已取消")
ZH(mobileEntryDelete, "删除")
ZH(mobileEntryCancel, "取消")
ZH(mobileEntryDeleteTitle, "删除这条记录？")
ZH(mobileEntryDeleteBody, "删除后不会出现在列表里，也不参与统计。")
ZH(mobileEntryDeleted, "已删除")
ZH(mobileTodoTitle, "待办池")
ZH(mobileTodoSubtitle, "先收集，再安排")
ZH(mobileTodoEmpty, "这里还空着，新建一条待办开始。")
ZH(mobileTodoShowDone, "显示已完成")
ZH(mobileTodoNew, "新建待办")
ZH(mobileTodoCreated, "已加入待办池")
ZH(mobileTodoFieldQuadrant, "四象限")
ZH(mobileTodoFieldDue, "到期日（YYYY-MM-DD）")
ZH(mobileTodoFieldEstimate, "预估时长（分钟）")
ZH(mobileTodoPullToday, "同时捞入今日")
ZH(mobileTodoDueInvalid, "到期日必须是 YYYY-MM-DD 格式")
ZH(mobileTodoEstimateInvalid, "预估时长必须是 0-1440 分钟")
ZH(mobileTodoDetailTitle, "待办详情")
ZH(mobileTodoLabelStatus, "状态")
ZH(mobileTodoLabelDue, "到期")
ZH(mobileTodoLabelEstimate, "预估")
ZH(mobileTodoNotSet, "未设置")
ZH(mobileTodoActionPlan, "捞入今日")
ZH(mobileTodoActionUndone, "撤销完成")
ZH(mobileTodoDeleteTitle, "删除这条待办？")
ZH(mobileHabitTitle, "今日习惯")
ZH(mobileHabitEmpty, "今天没有排程习惯")
ZH(mobileHabitsSubtitle, "勾选即写入今天的打卡")
ZH(mobileHabitsChecked, "已打卡")
ZH(mobileHabitsUnchecked, "未打卡")
ZH(mobileHabitManage, "管理习惯")
ZH(mobileHabitManagerTitle, "习惯管理")
ZH(mobileHabitManagerEmpty, "还没有习惯 —— 点「新增习惯」建第一条")
ZH(mobileHabitNew, "新增习惯")
ZH(mobileHabitEdit, "编辑")
ZH(mobileHabitBack, "返回列表")
ZH(mobileHabitArchive, "归档")
ZH(mobileHabitNameLabel, "名称")
ZH(mobileHabitDescriptionLabel, "说明（可选）")
ZH(mobileHabitFrequencyLabel, "频率")
ZH(mobileHabitTimesLabel, "次数")
ZH(mobileHabitUnitDay, "每天")
ZH(mobileHabitUnitWeek, "每周")
ZH(mobileHabitUnitMonth, "每月")
ZH(mobileHabitNameEmpty, "习惯名称不能为空")
ZH(mobileHabitFrequencyIncomplete, "选择了频率就必须填次数")
ZH(mobileHabitUnitRequired, "填了次数就必须选频率单位")
ZH(mobileLearningSubtitle, "生效中的计划与本周概览（只读）")
ZH(mobileLearningPlansTitle, "学习计划")
ZH(mobileLearningEmpty, "还没有生效中的学习计划。")
ZH(mobileLearningTodayLabel, "今日安排")
ZH(mobileLearningWeekLabel, "本周学习")
ZH(mobileLearningDoneThisWeek, "本周已学")
ZH(mobileLearningNotDoneThisWeek, "本周未学")
ZH(mobileLearningFavoritesTitle, "收藏")
ZH(mobileLearningFavoritesEmpty, "还没有收藏的资料。")
ZH(mobileLearningDownloadedTitle, "已下载")
ZH(mobileLearningDownloadedEmpty, "还没有下载的资料。")
ZH(mobileLearningNewMaterial, "新建资料")
ZH(mobileLearningCategoryLabel, "分类")
ZH(mobileLearningMaterialTitleLabel, "资料标题")
ZH(mobileLearningSourceUrlLabel, "来源 URL")
ZH(mobileLearningSectionsLabel, "分节")
ZH(mobileLearningSectionTitleLabel, "分节标题")
ZH(mobileLearningMinutesLabel, "分钟")
ZH(mobileLearningAddSectionAction, "加一节")
ZH(mobileLearningRemoveSectionAction, "删掉这节")
ZH(mobileLearningDailyMinutesLabel, "每天学习分钟")
ZH(mobileLearningWeekdaysLabel, "学习日")
ZH(mobileLearningStartDateLabel, "开始日期")
ZH(mobileLearningRequiredField, "必填")
ZH(mobileLearningInvalidUrl, "来源 URL 必须是 http(s) 链接")
ZH(mobileLearningInvalidMinutes, "分钟必须大于 0")
ZH(mobileLearningSectionsTitle, "分节进度")
ZH(mobileLearningSectionTodo, "未学")
ZH(mobileLearningSectionDone, "已学")
ZH(mobileLearningNoSections, "这份材料还没有分节。")
ZH(mobileLearningStartAction, "开始学习")
ZH(mobileLearningStopAction, "停止并记录")
ZH(mobileLearningBackfillAction, "回填")
ZH(mobileLearningPickSectionLabel, "分节")
ZH(mobileLearningDateLabel, "日期")
ZH(mobileLearningClose, "关闭")
ZH(mobileLearningFavoriteAction, "收藏")
ZH(mobileLearningUnfavoriteAction, "取消收藏")
ZH(mobileLearningDownloadAction, "下载")
ZH(mobileLearningDownloading, "下载中…")
ZH(mobileLearningDeleteDownloadAction, "删除下载")
ZH(mobileLearningReaderTitle, "正文")
ZH(mobileLearningReaderSourceLabel, "来源")
ZH(mobileLearningReaderSummaryLabel, "摘要")
ZH(mobileLearningReaderDownloadHint, "下载该资料后即可在此阅读正文。")
ZH(mobileLearningReaderNoBody, "这份资料还没有本地正文文件。")
ZH(mobileLearningReaderSectionMissing, "正文里没有找到本节标题，下面显示全文。")
ZH(mobileRecurringTitle, "循环任务")
ZH(mobileRecurringSubtitle, "规则会按星期自动物化到当天计划")
ZH(mobileRecurringEmpty, "还没有循环规则。")
ZH(mobileRecurringNew, "新建循环规则")
ZH(mobileRecurringActive, "启用中")
ZH(mobileRecurringPaused, "已停用")
ZH(mobileRecurringEveryday, "每天")
ZH(mobileRecurringWorkdays, "工作日")
ZH(mobileRecurringWeekend, "周末")
ZH(mobileRecurringCreateTitle, "新建循环规则")
ZH(mobileRecurringFieldWeekdays, "重复星期")
ZH(mobileRecurringFieldDuration, "时长（分钟）")
ZH(mobileRecurringFieldNote, "备注（可选）")
ZH(mobileRecurringSave, "保存规则")
ZH(mobileRecurringCreated, "规则已保存")
ZH(mobileRecurringWeekdaysRequired, "至少要选一个星期")
ZH(mobileRecurringDurationInvalid, "时长必须是 1-1440 分钟")
ZH(mobileRecurringStartInvalid, "起始时刻必须是 HH:mm（00:00-23:59）")
ZH(mobileReviewOpen, "打开复盘")
ZH(mobileReviewEntrySubtitle, "晨定计划（只读）与晚复盘（可写）")
ZH(mobileReviewSheetTitle, "晨定计划 · 晚复盘")
ZH(mobileNavSync, "同步")
ZH(mobileSyncTitle, "与电脑同步")
ZH(mobileSyncSubtitle, "在同一 Wi-Fi 下扫描电脑，再用机器码配对。")
ZH(mobileSyncDiscoveryUnavailable, "局域网发现不可用，其它设备看不到本机。")
ZH(mobileSyncScan, "扫描")
ZH(mobileSyncScanning, "扫描中…")
ZH(mobileSyncScanEmpty, "没有发现电脑。请确认电脑端已启动并在同一 Wi-Fi 下。")
ZH(mobileSyncScanFailed, "扫描失败。请确认 Wi-Fi 已打开后再试。")
ZH(mobileSyncScanPortInUse, "发现端口被占用，无法开始扫描。")
ZH(mobileSyncScanBroadcastBlocked, "系统阻止了广播发送，请检查网络与防火墙。")
ZH(mobileSyncScanSendFailed, "探测包没有发出去，请检查网络连接。")
ZH(mobileSyncDiscoveryOnly, "该设备仅可被发现，不支持直连配对。")
ZH(mobileSyncPairTitle, "配对")
ZH(mobileSyncQrScanHint, "在电脑的「同步」页点「生成配对二维码」，用手机相机扫码即可免口令配对。")
ZH(mobileSyncMachineCodeLabel, "机器码")
ZH(mobileSyncPasswordLabel, "口令")
ZH(mobileSyncPairing, "配对中…")
ZH(mobileSyncPickDevice, "请先从扫描结果里选一台电脑。")
ZH(mobileSyncBadMachineCode, "机器码应为 16 位字母或数字。")
ZH(mobileSyncPairBadMachineCode, "这台电脑不认这个机器码。")
ZH(mobileSyncPairBadPassword, "口令不正确。")
ZH(mobileSyncPairBadVersion, "两端版本不兼容，请都升级后再试。")
ZH(mobileSyncPairOffline, "连不上电脑，请检查 Wi-Fi 后再试。")
ZH(mobileSyncPairFailed, "配对失败，请重试。")
ZH(mobileSyncQrTitle, "扫码配对")
ZH(mobileSyncQrConfirmBody, "确认后将免口令配对该电脑，并立即开始一次同步。")
ZH(mobileSyncQrConfirmOk, "立即配对")
ZH(mobileSyncQrCancel, "取消")
ZH(mobileSyncQrInvalid, "二维码内容无效或已过期，请在电脑上重新生成。")
ZH(mobileSyncQrFailed, "扫码配对失败，请稍后再试，或改用机器码 + 口令。")
ZH(mobileSyncPeersTitle, "已配对的电脑")
ZH(mobileSyncPeersEmpty, "还没有已配对的电脑，先在上面扫描并配对。")
ZH(mobileSyncUnnamedPeer, "未命名的电脑")
ZH(mobileSyncNeverSynced, "还没有同步过")
ZH(mobileSyncSyncNow, "立即同步")
ZH(mobileSyncSyncing, "同步中…")
ZH(mobileSyncSyncFailed, "同步失败。电脑可能已离线，请稍后再试。")
ZH(mobileSyncWebDavTitle, "WebDAV 通道（跨网络）")
ZH(mobileSyncWebDavHint, "两台设备不在同一网络时用这条通道：服务器地址与账号名会保存，两个口令只留在内存、重启后需要重新输入；对端机器码就是上面那一栏。")
ZH(mobileSyncWebDavEndpointLabel, "WebDAV 服务器地址")
ZH(mobileSyncWebDavUserLabel, "账号名")
ZH(mobileSyncWebDavPasswordLabel, "账号口令（不落库）")
ZH(mobileSyncWebDavPairPasswordLabel, "配对口令")
ZH(mobileSyncWebDavPair, "用 WebDAV 配对")
ZH(mobileSyncWebDavPairing, "正在配对…")
ZH(mobileSyncWebDavBadEndpoint, "服务器地址要以 http:// 或 https:// 开头。")
ZH(mobileSyncWebDavPairPasswordMissing, "请填写对方设备上设置的配对口令。")
ZH(mobileSyncWebDavPaired, "配对成功，选中下面的设备就能同步了。")
ZH(mobileSyncWebDavPairFailed, "配对失败，请检查服务器地址、账号与口令。")
ZH(mobileMoreOpen, "打开")
ZH(mobileMoreContactsSubtitle, "通讯录里的生日与纪念日")
ZH(mobileMoreFestivalSubtitle, "选择日历上显示的节日")
ZH(mobileContactsTitle, "联系人纪念日")
ZH(mobileContactsSubtitle, "从手机通讯录导入的生日与纪念日，改动会同步回电脑。")
ZH(mobileContactsImport, "从通讯录导入")
ZH(mobileContactsImporting, "正在导入…")
ZH(mobileContactsEmpty, "还没有联系人纪念日，先从通讯录导入。")
ZH(mobileContactsReadFailed, "读取通讯录失败，请重试")
ZH(mobileContactsPermissionDenied, "未授予通讯录权限")
ZH(mobileContactsUnsupported, "当前平台不支持导入")
ZH(mobileContactsRemindPc, "电脑提醒")
ZH(mobileContactsRemindMobile, "手机提醒")
ZH(mobileContactsRemindAt, "提醒时刻")
ZH(mobileContactsRemindInvalid, "时间格式应为 HH:mm，例如 09:30")
ZH(mobileContactsRemindOff, "不提醒")
ZH(mobileFestivalTitle, "节日设置")
ZH(mobileFestivalSubtitle, "选择要显示在日历格日期下方的节日。")
ZH(mobileFestivalSelectAll, "全选")
ZH(mobileFestivalSelectNone, "全不选")
ZH(updateSectionTitle, "版本更新")
ZH(updateCheck, "检查更新")
ZH(updateChecking, "正在检查更新…")
ZH(updateUpToDate, "已是最新版本")
ZH(updateDownload, "下载并安装")
ZH(updateLater, "稍后")
ZH(updateDownloading, "正在下载…")
ZH(updateDownloadFailed, "下载失败，请稍后重试")
ZH(updateInstalling, "正在打开安装界面…")
ZH(updateInstallFailed, "无法打开安装界面，请手动安装")
#undef ZH

#define EN(name, text) ZP_L10N_TEXT(MobileEnL10n, name, text)
EN(mobileNavToday, "Today")
EN(mobileNavHabits, "Habits")
EN(mobileNavLearning, "Learning")
EN(mobileNavTodo, "To-do")
EN(mobileNavMore, "More")
EN(mobileOfflineNotice, "Data is not connected in this preview.")
EN(mobileDataDirLabel, "Data directory")
EN(mobileLoading, "Loading…")
EN(mobilePullToRefresh, "Pull to refresh")
EN(mobileMoreSubtitle, "Recurring plans and secondary screens")
EN(mobileTodayTitle, "Today at a glance")
EN(mobileTodayEmpty, "Nothing today yet — tap Add to write the first one.")
EN(mobileRecentTitle, "Recent entries")
EN(mobileStatEntries, "Entries today")
EN(mobileStatDone, "Completed")
EN(mobileStatHabits, "Habit check-ins")
EN(mobileCaptureSaved, "Saved")
EN(mobileCaptureEmptyTitle, "Title is required")
EN(mobileTimelineTitle, "Day timeline")
EN(mobileTimelineHint, "Tap a free slot to add · tap an entry for details · long-press to complete or move")
EN(mobileTimelinePlannedNote, "Future slot: scheduled only, stays pending until due")
EN(mobileTimelineBackfillNote, "Past slot: written as a backfill and marked done")
EN(mobileTimelineActionDetail, "Details")
EN(mobileTimelineActionMove, "Move to…")
EN(mobileEntrySheetTitle, "Entry details")
EN(mobileEntryTitleLabel, "Title")
EN(mobileEntryDetailLabel, "Note")
EN(mobileEntrySave, "Save")
EN(mobileEntryMarkDone, "Mark done")
EN(mobileEntryMarkDropped, "Mark cancelled")
EN(mobileEntryDelete, "Delete")
EN(mobileEntryCancel, "Cancel")
EN(mobileEntryDeleteTitle, "Delete this entry?")
EN(mobileEntryDeleteBody, "It will disappear from lists and will not count in stats.")
EN(mobileEntryDeleted, "Deleted")
EN(mobileTodoTitle, "To-do pool")
EN(mobileTodoSubtitle, "Collect first, schedule later")
EN(mobileTodoEmpty, "Nothing here yet. Add your first to-do.")
EN(mobileTodoShowDone, "Show completed")
EN(mobileTodoNew, "New to-do")
EN(mobileTodoCreated, "To-do added")
EN(mobileTodoFieldQuadrant, "Quadrant")
EN(mobileTodoFieldDue, "Due (YYYY-MM-DD)")
EN(mobileTodoFieldEstimate, "Estimate (minutes)")
EN(mobileTodoPullToday, "Also pull into today")
EN(mobileTodoDueInvalid, "Due date must be YYYY-MM-DD")
EN(mobileTodoEstimateInvalid, "Estimate must be 0-1440 minutes")
EN(mobileTodoDetailTitle, "To-do details")
EN(mobileTodoLabelStatus, "Status")
EN(mobileTodoLabelDue, "Due")
EN(mobileTodoLabelEstimate, "Estimate")
EN(mobileTodoNotSet, "Not set")
EN(mobileTodoActionPlan, "Pull into today")
EN(mobileTodoActionUndone, "Mark not done")
EN(mobileTodoDeleteTitle, "Delete this to-do?")
EN(mobileHabitTitle, "Habits")
EN(mobileHabitEmpty, "No habits scheduled today")
EN(mobileHabitsSubtitle, "Tick a habit to write today's check-in")
EN(mobileHabitsChecked, "Checked in")
EN(mobileHabitsUnchecked, "Not yet")
EN(mobileHabitManage, "Manage")
EN(mobileHabitManagerTitle, "Manage habits")
EN(mobileHabitManagerEmpty, "No habits yet — tap Add habit")
EN(mobileHabitNew, "Add habit")
EN(mobileHabitEdit, "Edit")
EN(mobileHabitBack, "Back to list")
EN(mobileHabitArchive, "Archive")
EN(mobileHabitNameLabel, "Name")
EN(mobileHabitDescriptionLabel, "Note (optional)")
EN(mobileHabitFrequencyLabel, "Frequency")
EN(mobileHabitTimesLabel, "Times")
EN(mobileHabitUnitDay, "Day")
EN(mobileHabitUnitWeek, "Week")
EN(mobileHabitUnitMonth, "Month")
EN(mobileHabitNameEmpty, "Name is required")
EN(mobileHabitFrequencyIncomplete, "Frequency needs a count as well")
EN(mobileHabitUnitRequired, "Pick a frequency unit for the count")
EN(mobileLearningSubtitle, "Read-only overview of active plans and this week")
EN(mobileLearningPlansTitle, "Active plans")
EN(mobileLearningEmpty, "No active learning plans yet.")
EN(mobileLearningTodayLabel, "Today")
EN(mobileLearningWeekLabel, "This week")
EN(mobileLearningDoneThisWeek, "Studied this week")
EN(mobileLearningNotDoneThisWeek, "Not studied this week")
EN(mobileLearningFavoritesTitle, "Favorites")
EN(mobileLearningFavoritesEmpty, "No favorites yet.")
EN(mobileLearningDownloadedTitle, "Downloaded")
EN(mobileLearningDownloadedEmpty, "Nothing downloaded yet.")
EN(mobileLearningNewMaterial, "New material")
EN(mobileLearningCategoryLabel, "Category")
EN(mobileLearningMaterialTitleLabel, "Title")
EN(mobileLearningSourceUrlLabel, "Source URL")
EN(mobileLearningSectionsLabel, "Sections")
EN(mobileLearningSectionTitleLabel, "Section title")
EN(mobileLearningMinutesLabel, "Minutes")
EN(mobileLearningAddSectionAction, "Add section")
EN(mobileLearningRemoveSectionAction, "Remove")
EN(mobileLearningDailyMinutesLabel, "Minutes per day")
EN(mobileLearningWeekdaysLabel, "Study days")
EN(mobileLearningStartDateLabel, "Start date")
EN(mobileLearningRequiredField, "Required")
EN(mobileLearningInvalidUrl, "Source URL must be an http(s) link")
EN(mobileLearningInvalidMinutes, "Minutes must be greater than 0")
EN(mobileLearningSectionsTitle, "Sections")
EN(mobileLearningSectionTodo, "To learn")
EN(mobileLearningSectionDone, "Done")
EN(mobileLearningNoSections, "This material has no sections yet.")
EN(mobileLearningStartAction, "Start")
EN(mobileLearningStopAction, "Stop and save")
EN(mobileLearningBackfillAction, "Backfill")
EN(mobileLearningPickSectionLabel, "Section")
EN(mobileLearningDateLabel, "Date")
EN(mobileLearningClose, "Close")
EN(mobileLearningFavoriteAction, "Favorite")
EN(mobileLearningUnfavoriteAction, "Unfavorite")
EN(mobileLearningDownloadAction, "Download")
EN(mobileLearningDownloading, "Downloading...")
EN(mobileLearningDeleteDownloadAction, "Delete download")
EN(mobileLearningReaderTitle, "Reader")
EN(mobileLearningReaderSourceLabel, "Source")
EN(mobileLearningReaderSummaryLabel, "Summary")
EN(mobileLearningReaderDownloadHint, "Download the material to read its text here.")
EN(mobileLearningReaderNoBody, "This material has no local text file yet.")
EN(mobileLearningReaderSectionMissing, "Section title not found in the text; the whole document is shown below.")
EN(mobileRecurringTitle, "Recurring plans")
EN(mobileRecurringSubtitle, "Rules materialize into the day plan automatically")
EN(mobileRecurringEmpty, "No recurring rules yet.")
EN(mobileRecurringNew, "New rule")
EN(mobileRecurringActive, "Active")
EN(mobileRecurringPaused, "Paused")
EN(mobileRecurringEveryday, "Every day")
EN(mobileRecurringWorkdays, "Weekdays")
EN(mobileRecurringWeekend, "Weekends")
EN(mobileRecurringCreateTitle, "New recurring rule")
EN(mobileRecurringFieldWeekdays, "Repeat on")
EN(mobileRecurringFieldDuration, "Duration (minutes)")
EN(mobileRecurringFieldNote, "Note (optional)")
EN(mobileRecurringSave, "Save rule")
EN(mobileRecurringCreated, "Rule saved")
EN(mobileRecurringWeekdaysRequired, "Pick at least one weekday")
EN(mobileRecurringDurationInvalid, "Duration must be 1-1440 minutes")
EN(mobileRecurringStartInvalid, "Start must be HH:mm (00:00-23:59)")
EN(mobileReviewOpen, "Open review")
EN(mobileReviewEntrySubtitle, "Morning standup plan (read-only) and evening review (writable)")
EN(mobileReviewSheetTitle, "Standup plan · Evening review")
EN(mobileNavSync, "Sync")
EN(mobileSyncTitle, "Sync with desktop")
EN(mobileSyncSubtitle, "Find a desktop on the same Wi-Fi, then pair with its machine code.")
EN(mobileSyncDiscoveryUnavailable, "LAN discovery is unavailable; other devices cannot see this one.")
EN(mobileSyncScan, "Scan")
EN(mobileSyncScanning, "Scanning…")
EN(mobileSyncScanEmpty, "No desktop found. Make sure it is running and on the same Wi-Fi.")
EN(mobileSyncScanFailed, "Scan failed. Check that Wi-Fi is on and try again.")
EN(mobileSyncScanPortInUse, "The discovery port is in use, so the scan cannot start.")
EN(mobileSyncScanBroadcastBlocked, "The system blocked broadcast sending; check the network and firewall.")
EN(mobileSyncScanSendFailed, "The probe could not be sent; check the network connection.")
EN(mobileSyncDiscoveryOnly, "Discoverable only; direct pairing is not supported.")
EN(mobileSyncPairTitle, "Pair")
EN(mobileSyncQrScanHint, "Tap \"Show pairing QR code\" on the desktop, then scan it with your phone camera to pair without a passphrase.")
EN(mobileSyncMachineCodeLabel, "Machine code")
EN(mobileSyncPasswordLabel, "Password")
EN(mobileSyncPairing, "Pairing…")
EN(mobileSyncPickDevice, "Pick a desktop from the scan result first.")
EN(mobileSyncBadMachineCode, "Machine code must be 16 letters/digits.")
EN(mobileSyncPairBadMachineCode, "That machine code is not accepted.")
EN(mobileSyncPairBadPassword, "Wrong password.")
EN(mobileSyncPairBadVersion, "Versions are not compatible. Update both ends.")
EN(mobileSyncPairOffline, "Cannot reach the desktop. Check the Wi-Fi and try again.")
EN(mobileSyncPairFailed, "Pairing failed. Try again.")
EN(mobileSyncQrTitle, "Pair by QR code")
EN(mobileSyncQrConfirmBody, "This code will pair the desktop without a passphrase and start syncing immediately.")
EN(mobileSyncQrConfirmOk, "Pair now")
EN(mobileSyncQrCancel, "Cancel")
EN(mobileSyncQrInvalid, "That QR code is invalid or expired. Generate a new one on the desktop.")
EN(mobileSyncQrFailed, "Pairing from the QR code failed. Try again or use machine code + passphrase.")
EN(mobileSyncPeersTitle, "Paired desktops")
EN(mobileSyncPeersEmpty, "No paired desktop yet. Scan and pair one above.")
EN(mobileSyncUnnamedPeer, "Unnamed desktop")
EN(mobileSyncNeverSynced, "Never synced")
EN(mobileSyncSyncNow, "Sync now")
EN(mobileSyncSyncing, "Syncing…")
EN(mobileSyncSyncFailed, "Sync failed. The desktop may be offline; try again later.")
EN(mobileSyncWebDavTitle, "WebDAV (other networks)")
EN(mobileSyncWebDavHint, "For pairing when both devices are not on the same network: the server URL and account name are saved, both passwords stay in memory only and are asked again after a restart. The peer machine code comes from the field above.")
EN(mobileSyncWebDavEndpointLabel, "WebDAV server URL")
EN(mobileSyncWebDavUserLabel, "Account")
EN(mobileSyncWebDavPasswordLabel, "Account password (not saved)")
EN(mobileSyncWebDavPairPasswordLabel, "Pairing password")
EN(mobileSyncWebDavPair, "Pair over WebDAV")
EN(mobileSyncWebDavPairing, "Pairing…")
EN(mobileSyncWebDavBadEndpoint, "The server URL must start with http:// or https://.")
EN(mobileSyncWebDavPairPasswordMissing, "Enter the pairing password set on the other device.")
EN(mobileSyncWebDavPaired, "Paired — pick the device below and sync.")
EN(mobileSyncWebDavPairFailed, "Pairing failed. Check the server URL, account and passwords.")
EN(mobileMoreOpen, "Open")
EN(mobileMoreContactsSubtitle, "Birthdays and anniversaries from your contacts")
EN(mobileMoreFestivalSubtitle, "Choose which festivals the calendar shows")
EN(mobileContactsTitle, "Anniversaries")
EN(mobileContactsSubtitle, "Birthdays and anniversaries imported from your phone contacts. Changes sync back to the desktop.")
EN(mobileContactsImport, "Import from contacts")
EN(mobileContactsImporting, "Importing…")
EN(mobileContactsEmpty, "No anniversaries yet. Import them from your phone contacts.")
EN(mobileContactsReadFailed, "Could not read contacts. Please try again.")
EN(mobileContactsPermissionDenied, "Contacts permission was not granted")
EN(mobileContactsUnsupported, "Import is not supported on this platform")
EN(mobileContactsRemindPc, "Desktop")
EN(mobileContactsRemindMobile, "Phone")
EN(mobileContactsRemindAt, "Remind at")
EN(mobileContactsRemindInvalid, "Use HH:mm, e.g. 09:30")
EN(mobileContactsRemindOff, "No reminder")
EN(mobileFestivalTitle, "Festival settings")
EN(mobileFestivalSubtitle, "Pick the festivals shown under each day on the calendar.")
EN(mobileFestivalSelectAll, "Select all")
EN(mobileFestivalSelectNone, "Select none")
EN(updateSectionTitle, "Updates")
EN(updateCheck, "Check for updates")
EN(updateChecking, "Checking…")
EN(updateUpToDate, "You are on the latest version")
EN(updateDownload, "Download and install")
EN(updateLater, "Later")
EN(updateDownloading, "Downloading…")
EN(updateDownloadFailed, "Download failed. Please try again later.")
EN(updateInstalling, "Opening the installer…")
EN(updateInstallFailed, "Could not open the installer. Install the package manually.")
#undef EN

namespace {

// Takes qint64 so that int counts and 64-bit byte sizes can share one helper; an int widens
// without loss. The unnamed namespace keeps this short name private to the source file.
QString num(qint64 n) { return QString::number(n); }

} // namespace

// Chooses between two narrow strings at the moment of the call, so the result follows whatever
// mobileEn() reports then. The arguments are in the order Chinese, English; swapping them compiles
// without complaint and shows the wrong language.
QString MobileStrings::mobilePick(const char* chinese, const char* english) const {
    // The literals are decoded as UTF-8, so the compiler has to store the Chinese text in that
    // encoding for it to display correctly.
    return QString::fromUtf8(mobileEn() ? english : chinese);
}

// Prefix members: a fixed lead-in followed by the argument.
#define ZP_MOBILE_PREFIX(Class, name, zhText, enText) \
    QString Class::name(const QString& arg) const { return mobilePick(zhText, enText) + arg; }

// The class is a macro argument because the list defines members of four classes, and each of them
// must be able to reach mobilePick. Separators are part of the lead-in: the English ones end in a
// space, while Chinese ones ending in a full-width colon do not. mobileTodoPlanned with "today"
// gives "Pulled into today" in English. An empty argument returns the lead-in alone.
ZP_MOBILE_PREFIX(MobileStrings, mobileLoadFailed, "加载失败：", "Failed to load: ")
ZP_MOBILE_PREFIX(MobileStrings, mobileEntrySaveFailed, "保存失败：", "Save failed: ")
ZP_MOBILE_PREFIX(MobileStrings, mobileEntryDeleteFailed, "删除失败：", "Delete failed: ")
ZP_MOBILE_PREFIX(MobileStrings, mobileEntryStatusFailed, "状态更新失败：", "Status update failed: ")
ZP_MOBILE_PREFIX(MobileStrings, mobileEntryMarked, "已标记为", "Marked as ")
ZP_MOBILE_PREFIX(MobileStrings, mobileCheckinFailed, "打卡失败：", "Check-in failed: ")
ZP_MOBILE_PREFIX(MobileStrings, mobileHabitSaved, "已保存：", "Saved: ")
ZP_MOBILE_PREFIX(MobileStrings, mobileHabitSaveFailed, "保存习惯失败：", "Save habit failed: ")
ZP_MOBILE_PREFIX(MobileStrings, mobileHabitArchived, "已归档：", "Archived: ")
ZP_MOBILE_PREFIX(MobileStrings, mobileHabitArchiveFailed, "归档失败：", "Archive failed: ")
ZP_MOBILE_PREFIX(MobileStrings, mobileTodoToggleFailed, "更新失败：", "Update failed: ")
ZP_MOBILE_PREFIX(MobileStrings, mobileTodoPlanned, "已捞入 ", "Pulled into ")
ZP_MOBILE_PREFIX(MobileStrings, mobileTodoPlanFailed, "捞入失败：", "Pull failed: ")
ZP_MOBILE_PREFIX(MobileStrings, mobileTimelineCreateTitle, "新建条目 · ", "New entry · ")
ZP_MOBILE_PREFIX(MobileStrings, mobileTimelineMoved, "已改到 ", "Moved to ")
ZP_MOBILE_PREFIX(MobileStrings, mobileTimelineMoveFailed, "改时间失败：", "Move failed: ")
ZP_MOBILE_PREFIX(MobileStrings, mobileTimelineCompleteFailed, "标记完成失败：", "Mark done failed: ")
ZP_MOBILE_PREFIX(MobileStrings, mobileRecurringTimeClamped, "起始时刻已夹到 ", "Start clamped to ")
ZP_MOBILE_PREFIX(MobileStrings, mobileLearningDownloadFailed, "下载失败：", "Download failed: ")
ZP_MOBILE_PREFIX(MobileStrings, mobileLearningBackfillDone, "已回填 ", "Backfilled ")
ZP_MOBILE_PREFIX(MobileStrings, mobileLearningStudySaved, "已记录 ", "Recorded ")
ZP_MOBILE_PREFIX(MobileSyncStrings, mobileSyncLastSync, "上次同步 ", "Last sync ")
ZP_MOBILE_PREFIX(MobileContactsStrings, mobileFestivalNext, "下次：", "Next: ")
ZP_MOBILE_PREFIX(MobileUpdateStrings, updateNewVersion, "发现新版本 ", "New version ")
ZP_MOBILE_PREFIX(MobileUpdateStrings, updateCurrentVersion, "当前版本 ", "Current version ")
#undef ZP_MOBILE_PREFIX

QString MobileStrings::mobileStatusLabel(const QString& code) const {
    // Codes are compared exactly, including case, so "Done" would not match here.
    if (code == QLatin1String("done")) return mobilePick("已完成", "Done");
    if (code == QLatin1String("cancelled")) return mobilePick("已取消", "Cancelled");
    if (code == QLatin1String("deferred")) return mobilePick("已顺延", "Deferred");
    // Any other code, an empty one included, is shown as pending. A new status therefore needs its
    // own line above, or it will look like unfinished work.
    return mobilePick("待办", "Pending");
}

// Kept apart from mobileStatusLabel because the sets of codes differ: this one knows "archived"
// but not "deferred", and a "deferred" passed here would read as open.
QString MobileStrings::mobileTodoStatusLabel(const QString& code) const {
    if (code == QLatin1String("done")) return mobilePick("已完成", "Done");
    if (code == QLatin1String("cancelled")) return mobilePick("已取消", "Cancelled");
    if (code == QLatin1String("archived")) return mobilePick("已归档", "Archived");
    // The fallback has the same Chinese word as the one in mobileStatusLabel, but English says
    // "Open" here and "Pending" there.
    return mobilePick("待办", "Open");
}

// Turns a quadrant code into a label that still begins with the code, so "Q2" becomes "Q2
// Important, not urgent".
QString MobileStrings::mobileQuadrantLabel(const QString& code) const {
    if (code == QLatin1String("Q1")) return mobilePick("Q1 重要且紧急", "Q1 Urgent & important");
    if (code == QLatin1String("Q2")) return mobilePick("Q2 重要不紧急", "Q2 Important, not urgent");
    if (code == QLatin1String("Q3")) return mobilePick("Q3 紧急不重要", "Q3 Urgent, not important");
    if (code == QLatin1String("Q4")) return mobilePick("Q4 不重要不紧急", "Q4 Neither");
    // Unlike the status labels, an unknown code is returned unchanged and not mapped to a default.
    // An empty code gives an empty label.
    return code;
}

// The lower bound is fixed at 1 in the wording, and the caller supplies the upper bound that
// applies to the chosen frequency.
QString MobileStrings::mobileHabitTimesInvalid(int upperBound) const {
    // The number stands at the end in English but in the middle in Chinese, so a shared lead-in
    // would not work. Both arms of the conditional have to produce the same type, which plain
    // QString concatenation does. For 7 the English text is "Times must be an integer between 1
    // and 7".
    return mobileEn() ? QStringLiteral("Times must be an integer between 1 and ") + num(upperBound)
                      : QStringLiteral("次数必须是 1 到 ") + num(upperBound) + QStringLiteral(" 之间的整数");
}

QString MobileStrings::mobileHabitsSummary(int done, int scheduled) const {
    // 2 of 5 gives "2 of 5 checked in" or "已打卡 2 / 5". The values are only printed, never divided,
    // so 0 scheduled habits is a valid input.
    return mobileEn() ? num(done) + QStringLiteral(" of ") + num(scheduled) + QStringLiteral(" checked in")
                      : QStringLiteral("已打卡 ") + num(done) + QStringLiteral(" / ") + num(scheduled);
}

// Takes ready-made strings, so the caller decides how many decimals are shown and in which
// language the unit is.
QString MobileStrings::mobileHabitsCountValue(const QString& done, const QString& target, const QString& unit) const {
    // "1", "3" and "次" give "1/3 次". The layout is the same in both languages, so no language
    // check is needed.
    return done + QLatin1Char('/') + target + QLatin1Char(' ') + unit;
}

QString MobileStrings::mobileHabitCount(int done, int total) const {
    // Written with spaces around the slash, "2 / 5", unlike the tighter form in
    // mobileHabitsCountValue.
    return num(done) + QStringLiteral(" / ") + num(total);
}

// The title is joined in by concatenation, so percent signs in it have no special meaning. It is
// inserted whole, with no shortening.
QString MobileStrings::mobileTodoDeleteBody(const QString& title) const {
    // Each language brings its own quotation marks. Both texts tell the user that this is a soft
    // delete, and the Chinese one adds that sync can restore the item, so the wording must change
    // if deletion ever works differently.
    return mobileEn() ? QStringLiteral("\"") + title + QStringLiteral("\" will be removed from the pool (soft delete).")
                      : QStringLiteral("「") + title + QStringLiteral("」将从待办池移除（软删除，可同步恢复）。");
}

QString MobileStrings::mobileTodoMinutes(int minutes) const {
    // The unit follows the number in both languages, so choosing the suffix is enough. Each suffix
    // starts with a space: 45 gives "45 min" or "45 分钟".
    return num(minutes) + mobilePick(" 分钟", " min");
}

// Shares the to-do format on purpose of consistency: a change to mobileTodoMinutes also changes
// how learning minutes look.
QString MobileStrings::mobileLearningMinutesValue(int minutes) const { return mobileTodoMinutes(minutes); }

// Both counts are supplied by the caller, and neither is derived from the other here.
QString MobileStrings::mobileTodoSummary(int open, int done) const {
    // 3 and 2 give "3 open · 2 done". The order of the arguments is the order on screen, so
    // swapping them reverses the meaning without any error.
    return mobileEn() ? num(open) + QStringLiteral(" open · ") + num(done) + QStringLiteral(" done")
                      : num(open) + QStringLiteral(" 条未完成 · ") + num(done) + QStringLiteral(" 条已完成");
}

// Tells the user that a weekday was added to the rule so that it applies today. The caller has to
// pass a name already in the current language, such as the result of mobileWeekdayName, because it
// is inserted untranslated.
QString MobileStrings::mobileRecurringMergedWeekday(const QString& weekdayName) const {
    // Chinese puts no spaces around the name: "周一" gives "已自动并入周一，保证今天就能生效".
    return mobileEn() ? QStringLiteral("Added ") + weekdayName + QStringLiteral(" so the rule starts today")
                      : QStringLiteral("已自动并入") + weekdayName + QStringLiteral("，保证今天就能生效");
}

// Weekdays are numbered from 1 for Monday, the same numbering that QDate::dayOfWeek() uses, so
// such a value can be passed without conversion.
QString MobileStrings::mobileWeekdayName(int weekday) const {
    switch (weekday) {
    case 1: return mobilePick("周一", "Monday");
    case 2: return mobilePick("周二", "Tuesday");
    case 3: return mobilePick("周三", "Wednesday");
    case 4: return mobilePick("周四", "Thursday");
    case 5: return mobilePick("周五", "Friday");
    case 6: return mobilePick("周六", "Saturday");
    // Sunday is the default branch, so 7 lands here, and so do 0 and any number out of range. A
    // caller that must tell a bad weekday from Sunday has to check before calling.
    default: return mobilePick("周日", "Sunday");
    }
}

// Uses the same numbering as mobileWeekdayName, and the two switches must stay in step, or a short
// label and a full name would name different days.
QString MobileStrings::mobileWeekdayShort(int weekday) const {
    switch (weekday) {
    case 1: return mobilePick("一", "M");
    case 2: return mobilePick("二", "T");
    case 3: return mobilePick("三", "W");
    // Two letters set Thursday apart from Tuesday, which is just "T". The weekend days need two
    // letters for the same reason.
    case 4: return mobilePick("四", "Th");
    case 5: return mobilePick("五", "F");
    case 6: return mobilePick("六", "Sa");
    // As with the full names, values other than 1 to 6 are labelled Sunday.
    default: return mobilePick("日", "Su");
    }
}

// The size is a qint64, so files larger than an int can count, above 2147483647 bytes, are still
// shown correctly.
QString MobileStrings::mobileLearningDownloadedInfo(const QString& fileName, qint64 bytes) const {
    // The byte count is printed in full, without scaling to KB or MB: "notes.md" with 2048 gives
    // "notes.md (2048 bytes)". The Chinese form uses full-width brackets, which need no space
    // before them.
    return mobileEn() ? fileName + QStringLiteral(" (") + num(bytes) + QStringLiteral(" bytes)")
                      : fileName + QStringLiteral("（") + num(bytes) + QStringLiteral(" 字节）");
}

// Meant to be called again with a new value as time passes, since it keeps no timer or start time
// of its own.
QString MobileStrings::mobileLearningElapsed(int seconds) const {
    // Seconds are not split into minutes, so 90 gives "90 s elapsed" or "已学 90 秒".
    return mobileEn() ? num(seconds) + QStringLiteral(" s elapsed")
                      : QStringLiteral("已学 ") + num(seconds) + QStringLiteral(" 秒");
}

QString MobileStrings::mobileLearningCountValue(int count) const {
    // English shows the bare number, while Chinese adds the measure word: 4 gives "4" or "4 条".
    // Both arms are a QString, as the conditional requires.
    return mobileEn() ? num(count) : num(count) + QStringLiteral(" 条");
}

QString MobileStrings::mobileLearningMaterialCount(int count) const {
    // "material(s)" covers singular and plural with one text, so no branch on the count is needed.
    // 2 gives "2 material(s)" or "材料 2 份".
    return mobileEn() ? num(count) + QStringLiteral(" material(s)")
                      : QStringLiteral("材料 ") + num(count) + QStringLiteral(" 份");
}

// done comes before total, and neither is checked against the other, so the caller must make sure
// that they describe the same set of sections.
QString MobileStrings::mobileLearningProgress(int done, int total) const {
    // 3 of 8 gives "3/8 sections" or "已学 3/8 节". Only the Chinese text contains a word for
    // learned.
    return mobileEn() ? num(done) + QLatin1Char('/') + num(total) + QStringLiteral(" sections")
                      : QStringLiteral("已学 ") + num(done) + QLatin1Char('/') + num(total) + QStringLiteral(" 节");
}

// Joins two identifiers that need no translation, so the line is the same in both languages. The
// machine code comes first here.
QString MobileSyncStrings::mobileSyncDeviceLine(const QString& machineCode, const QString& address) const {
    return machineCode + QStringLiteral(" · ") + address;
}

// Puts the name first and the machine code second, the reverse position of the code in
// mobileSyncDeviceLine. An empty name is not replaced, so the caller has to pass a substitute such
// as the mobileSyncUnnamedPeer text if it wants one.
QString MobileSyncStrings::mobileSyncPeerLine(const QString& peerName, const QString& machineCode) const {
    return peerName + QStringLiteral(" · ") + machineCode;
}

// A count of 0 is worded like any other, so a sync that changed nothing reads "0 records applied".
QString MobileSyncStrings::mobileSyncApplied(int count) const {
    return mobileEn() ? num(count) + QStringLiteral(" records applied")
                      : QStringLiteral("本次应用 ") + num(count) + QStringLiteral(" 条");
}

// The count is the caller's to define, for instance whether entries that already existed are
// included.
QString MobileContactsStrings::mobileContactsImported(int count) const {
    return mobileEn() ? QStringLiteral("Imported ") + num(count) + QStringLiteral(" entries")
                      : QStringLiteral("已导入 ") + num(count) + QStringLiteral(" 条");
}

// month and day are printed as given, without a range check or zero padding. There is no year
// parameter, so the line reads as a yearly date.
QString MobileContactsStrings::mobileContactsEventLine(const QString& contact, const QString& typeLabel, int month,
                                                       int day) const {
    // The part shared by both languages is built once. typeLabel is inserted as it is, so it must
    // already be in the current language.
    const QString head = contact + QStringLiteral(" · ") + typeLabel + QStringLiteral(" · ");
    // For month 3 and day 8 the line ends in "3/8" in English, month first, and in "3月8日" in
    // Chinese.
    return mobileEn() ? head + num(month) + QLatin1Char('/') + num(day)
                      : head + num(month) + QStringLiteral("月") + num(day) + QStringLiteral("日");
}

// Expects a whole percentage, not a fraction from 0 to 1, and does not clamp it to the range 0 to
// 100.
QString MobileUpdateStrings::updateProgress(int percent) const {
    // The percent sign can be written plainly because the text is concatenated and not run through
    // arg(). 40 gives "40% downloaded" or "已下载 40%".
    return mobileEn() ? num(percent) + QStringLiteral("% downloaded")
                      : QStringLiteral("已下载 ") + num(percent) + QLatin1Char('%');
}

} // namespace zp
