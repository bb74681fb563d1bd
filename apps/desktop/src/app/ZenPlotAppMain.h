#pragma once

#include "apps/desktop/src/app_paths/AppEnvironment.h"
#include "apps/desktop/src/desktop_shell/ShellPlatform.h"
#include "embedding/BinaryMessenger.h"

#include <QMainWindow>
#include <QStringList>

#include <optional>

namespace zp {

// The application's entry, called by the program once its main window and its channels
// exist. The arguments are those after the program's name. nullopt: the interface is up and
// the program runs its event loop; a value: the program ends with that exit code.
std::optional<int> zenplotAppMain(embedding::BinaryMessenger& messenger, QMainWindow& hostWindow,
                                  const QStringList& arguments);
std::optional<int> zenplotAppMain(embedding::BinaryMessenger& messenger, QMainWindow& hostWindow,
                                  const QStringList& arguments, const AppEnvironment& env);
// With the window manager and tray of the factory instead of the Qt ones.
std::optional<int> zenplotAppMain(embedding::BinaryMessenger& messenger, QMainWindow& hostWindow,
                                  const QStringList& arguments, const AppEnvironment& env,
                                  const ShellPlatformFactory& platformFactory);

} // namespace zp
