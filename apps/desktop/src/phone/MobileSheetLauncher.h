#pragma once

#include "apps/desktop/src/foundation/ProviderContainer.h"

#include <memory>

class QDialog;
class QWidget;

namespace zp {

// Opens the bottom sheets of the phone layout; tests may take them over to drive them by their
// keys.
class MobileSheetLauncher {
public:
    virtual ~MobileSheetLauncher() = default;
    // Shows the sheet window-modal without waiting; it closes itself.
    virtual void openSheet(QWidget* context, QDialog* sheet) = 0;
};

extern const Provider<std::shared_ptr<MobileSheetLauncher>> mobileSheetLauncherProvider;

} // namespace zp
