#include "apps/desktop/src/app/AppVersion.h"
