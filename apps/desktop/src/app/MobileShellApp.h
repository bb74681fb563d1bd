#pragma once

#include "core_data/preferences/AppPreferences.h"

#include <QString>
#include <QWidget>

namespace zp {

class L10nScope;
class ProviderContainer;
class RootTheme;

// The root of the phone layout. Its string table is the start-up language's and stays so; the
// theme follows the preferences. Without a container it shows the offline screen over the
// default preferences' theme. It touches no window, taskbar or tray.
class MobileShellApp : public QWidget {
    Q_OBJECT
public:
    MobileShellApp(ProviderContainer* container, AppLanguage language, double textScale, QString dataDirPath,
                   QWidget* parent = nullptr);

    L10nScope* scope() const { return scope_; }
    double textScale() const { return textScale_; }
    // The home screen, or the offline screen without a container.
    QWidget* screen() const { return screen_; }

private:
    ProviderContainer* container_;
    double textScale_;
    RootTheme* theme_;
    L10nScope* scope_;
    QWidget* screen_;
};

} // namespace zp
