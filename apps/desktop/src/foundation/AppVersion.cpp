#include "apps/desktop/src/foundation/AppVersion.h"
