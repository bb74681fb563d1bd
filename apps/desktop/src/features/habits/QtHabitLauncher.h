#pragma once

#include "apps/desktop/src/foundation/dialogs/HabitLauncher.h"

namespace zp {

// The production forms, each a modal dialog over its window, run until it closes.
class QtHabitLauncher : public HabitLauncher {
public:
    explicit QtHabitLauncher(ProviderContainer& container) : container_(container) {}
    std::optional<HabitDraft> habitEditor(QWidget* context) override;
    void habitQuick(QWidget* context) override;

private:
    ProviderContainer& container_;
};

} // namespace zp
