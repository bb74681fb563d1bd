#pragma once

#include "apps/desktop/src/foundation/theme/AppTheme.h"
#include "core_data/preferences/AppPreferences.h"

#include <QWidget>

#include <functional>
#include <optional>

namespace zp {

class L10nScope;
class ProviderContainer;
class RootTheme;
class ShellHost;
class WindowControls;

// The root of the desktop interface: the theme, the string table and the text scale of the
// current preferences over the one shell host. After a frame that shows another language it
// has the window, taskbar and tray re-labelled, once per change.
class ZenPlotApp : public QWidget {
    Q_OBJECT
public:
    using ApplyShellLanguage = std::function<void(AppLanguage language)>;

    ZenPlotApp(ProviderContainer& container, AppLanguage language, double textScale, WindowControls& controls,
               ApplyShellLanguage applyShellLanguage, QWidget* parent = nullptr);
    ~ZenPlotApp() override;

    // textScale when it is finite and above 0, else 1.0.
    static double effectiveTextScale(double textScale);

    ShellHost* host() const { return host_; }
    ProviderContainer& container() const { return container_; }
    L10nScope* scope() const { return scope_; }
    double textScale() const { return textScale_; }
    AppLanguage shellLanguage() const { return shellLanguage_; }

private:
    void followLanguage(AppLanguage language);

    ProviderContainer& container_;
    double textScale_;
    AppLanguage shellLanguage_;
    ApplyShellLanguage applyShellLanguage_;
    L10nScope* scope_;
    ShellHost* host_;
    RootTheme* theme_;
};

} // namespace zp
