#pragma once

#include "embedding/MethodChannel.h"
#include "runner/MainWindow.h"
#include "runner/TaskbarSteps.h"

#include <QString>
#include <QVariantMap>

#include <cstdint>
#include <memory>

namespace zp::runner {

// Result of setting the process's application identifier at start-up.
extern std::int32_t aumidResult;
// The last display name that was stored without error; "showWindow" applies it again.
extern QString lastTaskbarDisplayName;

// The nine-entry diagnostics map of "setTaskbarDisplayName".
QVariantMap BuildTaskbarReport(const TaskbarSteps& steps);

// Gives the window's taskbar entry the name and reports every step.
QVariantMap ApplyTaskbarIdentity(MainWindow& window, const QString& name);

// "setHideOnClose", "setTaskbarDisplayName" and "showWindow"; nothing else.
embedding::MethodResult HandleWindowCall(MainWindow& window, const embedding::MethodCall& call);

// The "zenplot/window" channel on the window's messenger, answered by HandleWindowCall.
std::unique_ptr<embedding::MethodChannel> OpenWindowChannel(MainWindow& window);

} // namespace zp::runner
