#pragma once

#include "apps/desktop/src/foundation/AppVersion.h"

#include <QString>

namespace zp {

// 1 when `version` is newer than `against`, -1 when older, 0 when equal. A leading "v",
// a "+build" suffix and missing parts are tolerated; a part that is not a number counts as 0.
int compareVersions(const QString& version, const QString& against = QString::fromLatin1(kAppVersion));

} // namespace zp
