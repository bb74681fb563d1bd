#pragma once

#include "apps/desktop/src/platform/AppEnvironment.h"
#include "apps/desktop/src/shell/ShellPlatform.h"
#include "embedding/BinaryMessenger.h"

#include <QMainWindow>
#include <QStringList>

#include <functional>
#include <optional>

namespace zp {

// The start path of a build: the desktop program always takes desktop; the phone program is
// built with mobile. A constant of the build, never an option.
enum class AppShellKind { desktop, mobile };

// Runs the desktop path for desktop, else the phone path.
void dispatchShellStartup(AppShellKind kind, const std::function<void()>& desktopPath,
                          const std::function<void()>& mobilePath);

// The application's entry, called by the program once its main window and its channels
// exist. The arguments are those after the program's name. nullopt: the interface is up and
// the program runs its event loop; a value: the program ends with that exit code.
std::optional<int> zenplotAppMain(embedding::BinaryMessenger& messenger, QMainWindow& hostWindow,
                                  const QStringList& arguments, AppShellKind kind = AppShellKind::desktop);
std::optional<int> zenplotAppMain(embedding::BinaryMessenger& messenger, QMainWindow& hostWindow,
                                  const QStringList& arguments, const AppEnvironment& env);
// With the window manager and tray of the factory instead of the Qt ones.
std::optional<int> zenplotAppMain(embedding::BinaryMessenger& messenger, QMainWindow& hostWindow,
                                  const QStringList& arguments, const AppEnvironment& env,
                                  const ShellPlatformFactory& platformFactory,
                                  AppShellKind kind = AppShellKind::desktop);

} // namespace zp
