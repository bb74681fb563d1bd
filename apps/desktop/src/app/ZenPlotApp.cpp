#include "apps/desktop/src/app/ZenPlotApp.h"

#include "apps/desktop/src/app/RootTheme.h"
#include "apps/desktop/src/shell/ShellHost.h"
#include "apps/desktop/src/foundation/l10n/L10nScope.h"
#include "apps/desktop/src/app/PageRegistry.h"
#include "apps/desktop/src/state/AppProviders.h"
#include "apps/desktop/src/state/DataProviders.h"
#include "apps/desktop/src/foundation/controls/ShellStyle.h"

#include <QLocale>
#include <QTimer>
#include <QVBoxLayout>

namespace zp {

double ZenPlotApp::effectiveTextScale(double s) { return RootTheme::effectiveTextScale(s); }

ZenPlotApp::ZenPlotApp(ProviderContainer& container, AppLanguage language, double textScale, WindowControls& controls,
                       ApplyShellLanguage applyShellLanguage, QWidget* parent)
    : QWidget(parent), container_(container), textScale_(effectiveTextScale(textScale)), shellLanguage_(language),
      applyShellLanguage_(std::move(applyShellLanguage)) {
    setObjectName(QStringLiteral("zenplot-app"));
    // Every text comes from the string tables; the toolkit's own formats stay American English.
    setLocale(QLocale(QLocale::English, QLocale::UnitedStates));
    setTextScale(this, textScale_);
    theme_ = new RootTheme(this, textScale_);
    theme_->apply(container.read(appThemeProvider), false);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    scope_ = new L10nScope(AppLocalizations::zh(), this);
    scope_->bindTo(container);
    layout->addWidget(scope_);
    // The day's recurring tasks are written into its plan before any page reads the plan, so
    // that write refreshes nobody; the rail's panel finds the count made.
    container.read(recurringMaterializeProvider);
    host_ = new ShellHost(container, controls, shellPages(), QStringLiteral("today"), scope_);
    scope_->setChild(host_);

    container.listen(appThemeProvider, this, [this] { theme_->apply(container_.read(appThemeProvider), true); });
    container.listen(currentPreferencesProvider, this,
                     [this] { followLanguage(container_.read(currentPreferencesProvider).language); });
    followLanguage(container.read(currentPreferencesProvider).language);
}

ZenPlotApp::~ZenPlotApp() = default;

void ZenPlotApp::followLanguage(AppLanguage language) {
    if (language == shellLanguage_) return;
    shellLanguage_ = language;
    // After the frame that shows the new strings.
    QTimer::singleShot(0, this, [this, language] {
        if (applyShellLanguage_) applyShellLanguage_(language);
    });
}

} // namespace zp
