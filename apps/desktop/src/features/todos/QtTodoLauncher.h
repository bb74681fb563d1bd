#pragma once

#include "apps/desktop/src/foundation/dialogs/TodoLauncher.h"

namespace zp {

// The production forms, each a modal dialog over its window, run until it closes.
class QtTodoLauncher : public TodoLauncher {
public:
    explicit QtTodoLauncher(ProviderContainer& container) : container_(container) {}
    void quickTodo(QWidget* context) override;

private:
    ProviderContainer& container_;
};

} // namespace zp
