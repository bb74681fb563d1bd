#include "apps/desktop/src/app/MobileShellApp.h"

#include "apps/desktop/src/app/RootTheme.h"
#include "apps/desktop/src/foundation/l10n/L10nScope.h"
#include "apps/desktop/src/phone/MobileShellHome.h"
#include "apps/desktop/src/state/AppProviders.h"
#include "apps/desktop/src/foundation/theme/AppTheme.h"
#include "apps/desktop/src/foundation/controls/ShellStyle.h"

#include <QLocale>
#include <QVBoxLayout>

namespace zp {

MobileShellApp::MobileShellApp(ProviderContainer* container, AppLanguage language, double textScale,
                               QString dataDirPath, QWidget* parent)
    : QWidget(parent), container_(container), textScale_(RootTheme::effectiveTextScale(textScale)) {
    setObjectName(QStringLiteral("mobile-shell-app"));
    setLocale(QLocale(QLocale::English, QLocale::UnitedStates));
    setTextScale(this, textScale_);
    setAutoFillBackground(true);
    theme_ = new RootTheme(this, textScale_);
    theme_->apply(container ? container->read(appThemeProvider) : AppTheme::forPreferences(AppPreferences::defaults()),
                  false);

    const AppLocalizations& l10n = language == AppLanguage::en ? AppLocalizations::en() : AppLocalizations::zh();
    setWindowTitle(l10n.appTitle());
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // Not bound to the preferences: the table is the start-up language's.
    scope_ = new L10nScope(l10n, this);
    layout->addWidget(scope_);
    if (container) {
        screen_ = new MobileShellHome(*container, std::move(dataDirPath), scope_);
        container->listen(appThemeProvider, this, [this] { theme_->apply(container_->read(appThemeProvider), true); });
    } else {
        screen_ = new MobileShellOffline(std::move(dataDirPath), scope_);
    }
    scope_->setChild(screen_);
}

} // namespace zp
