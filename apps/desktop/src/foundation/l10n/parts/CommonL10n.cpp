/*
 * Gives the Chinese and English wording of the common texts, one table per language with the same
 * names in each.
 */
#include "apps/desktop/src/foundation/l10n/parts/CommonL10n.h"

namespace zp {

#define ZH(name, text) ZP_L10N_TEXT(CommonZhL10n, name, text)
ZH(executablePath, "当前程序路径")
ZH(open, "打开")
ZH(unscheduledStripTitle, "未排时段")
#undef ZH

#define EN(name, text) ZP_L10N_TEXT(CommonEnL10n, name, text)
EN(executablePath, "Executable path")
EN(open, "Open")
EN(unscheduledStripTitle, "Unscheduled")
#undef EN

} // namespace zp
