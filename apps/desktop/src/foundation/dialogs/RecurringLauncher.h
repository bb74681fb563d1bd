#pragma once

#include "apps/desktop/src/foundation/ProviderContainer.h"
#include "core_db/tables/RecurringTables.h"

#include <memory>
#include <optional>

class QWidget;

namespace zp {

// The recurring-task forms. Production runs each as a modal dialog; tests script them.
class RecurringLauncher {
public:
    virtual ~RecurringLauncher() = default;
    // The recurring-task form for a new rule, or for the existing one; it saves the rule itself
    // and returns once it is closed.
    virtual void recurringTask(QWidget* context, std::optional<RecurringTaskData> existing) = 0;
};

extern const Provider<std::shared_ptr<RecurringLauncher>> recurringLauncherProvider;

} // namespace zp
