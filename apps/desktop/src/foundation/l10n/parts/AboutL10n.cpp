/*
 * Defines the one title text, once for each language part.
 */
#include "apps/desktop/src/foundation/l10n/parts/AboutL10n.h"

namespace zp {

ZP_L10N_TEXT(AboutZhL10n, aboutTitle, "关于")
ZP_L10N_TEXT(AboutEnL10n, aboutTitle, "About")

} // namespace zp
