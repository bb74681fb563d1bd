#pragma once

#include "apps/desktop/src/foundation/ProviderContainer.h"

#include <memory>

class QWidget;

namespace zp {

// The to-do forms. Production runs each as a modal dialog; tests script them.
class TodoLauncher {
public:
    virtual ~TodoLauncher() = default;
    // "Write a todo", which saves the to-do itself; returns once it is closed.
    virtual void quickTodo(QWidget* context) = 0;
};

extern const Provider<std::shared_ptr<TodoLauncher>> todoLauncherProvider;

} // namespace zp
