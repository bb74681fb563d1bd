#pragma once

#include "apps/desktop/src/foundation/dialogs/RecurringLauncher.h"

namespace zp {

// The production forms, each a modal dialog over its window, run until it closes.
class QtRecurringLauncher : public RecurringLauncher {
public:
    explicit QtRecurringLauncher(ProviderContainer& container) : container_(container) {}
    void recurringTask(QWidget* context, std::optional<RecurringTaskData> existing) override;

private:
    ProviderContainer& container_;
};

} // namespace zp
