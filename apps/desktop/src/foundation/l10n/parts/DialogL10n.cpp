/*
 * Gives the wording of the to-do plan dialog and the reminder fields, with the Chinese and English
 * rows of a name side by side; a new name needs both.
 */
#include "apps/desktop/src/foundation/l10n/parts/DialogL10n.h"

namespace zp {

ZP_L10N_TEXT(DialogZhL10n, dialogTodoPlanTitle, "加入主页计划")
ZP_L10N_TEXT(DialogEnL10n, dialogTodoPlanTitle, "Add to main plan")

ZP_L10N_TEXT(DialogZhL10n, reminderPcLabel, "电脑提醒")
ZP_L10N_TEXT(DialogEnL10n, reminderPcLabel, "Desktop reminder")
ZP_L10N_TEXT(DialogZhL10n, reminderMobileLabel, "手机提醒")
ZP_L10N_TEXT(DialogEnL10n, reminderMobileLabel, "Phone reminder")
ZP_L10N_TEXT(DialogZhL10n, reminderDisabledHint, "未设置开始时刻，无法设置提醒")
ZP_L10N_TEXT(DialogEnL10n, reminderDisabledHint, "Set a start time first to add a reminder")

} // namespace zp
