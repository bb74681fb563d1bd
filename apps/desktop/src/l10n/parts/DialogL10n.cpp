/*
 * Supplies the Chinese and English wording of one dialog title.
 */
#include "apps/desktop/src/l10n/parts/DialogL10n.h"

namespace zp {

ZP_L10N_TEXT(DialogZhL10n, dialogTodoPlanTitle, "加入主页计划")
ZP_L10N_TEXT(DialogEnL10n, dialogTodoPlanTitle, "Add to main plan")

} // namespace zp
