/*
 * Supplies the Chinese and English wording for the timeline's to-do list and for failed writes.
 * Fixed texts come from macro entries, while the write failure is an ordinary method because it
 * appends the caller's error text unchanged after a translated prefix.
 */
#include "apps/desktop/src/foundation/l10n/parts/TimelineL10n.h"

namespace zp {

#define ZH(name, text) ZP_L10N_TEXT(TimelineZhL10n, name, text)
ZH(timelineTodoLoading, "正在加载待办…")
ZH(timelineTodoLoadFailed, "待办加载失败")
ZH(timelineTodoEmpty, "暂无待办")
ZH(timelineTodoSlotted, "已排期")
ZH(timelineTodoDueLabel, "截止")
#undef ZH

QString TimelineZhL10n::timelineWriteFailed(const QString& error) const { return QStringLiteral("写入失败：") + error; }

#define EN(name, text) ZP_L10N_TEXT(TimelineEnL10n, name, text)
EN(timelineTodoLoading, "Loading to-dos…")
EN(timelineTodoLoadFailed, "Failed to load to-dos")
EN(timelineTodoEmpty, "No to-dos")
EN(timelineTodoSlotted, "Scheduled")
EN(timelineTodoDueLabel, "Due")
#undef EN

QString TimelineEnL10n::timelineWriteFailed(const QString& error) const { return QStringLiteral("Write failed: ") + error; }

} // namespace zp
