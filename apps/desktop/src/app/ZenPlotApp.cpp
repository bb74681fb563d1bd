#include "apps/desktop/src/app/ZenPlotApp.h"

#include "apps/desktop/src/app/ShellHost.h"
#include "apps/desktop/src/l10n/L10nScope.h"
#include "apps/desktop/src/state/AppProviders.h"
#include "apps/desktop/src/widgets/shell/ShellStyle.h"

#include <QLocale>
#include <QTimer>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include <cmath>

namespace zp {

namespace {
constexpr int kThemeAnimationMs = 200;
} // namespace

double ZenPlotApp::effectiveTextScale(double s) { return std::isfinite(s) && s > 0 ? s : 1.0; }

ZenPlotApp::ZenPlotApp(ProviderContainer& container, AppLanguage language, double textScale, WindowControls& controls,
                       ApplyShellLanguage applyShellLanguage, QWidget* parent)
    : QWidget(parent), container_(container), textScale_(effectiveTextScale(textScale)), shellLanguage_(language),
      applyShellLanguage_(std::move(applyShellLanguage)) {
    setObjectName(QStringLiteral("zenplot-app"));
    // Every text comes from the string tables; the toolkit's own formats stay American English.
    setLocale(QLocale(QLocale::English, QLocale::UnitedStates));
    setTextScale(this, textScale_);
    applyTheme(container.read(appThemeProvider), false);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    scope_ = new L10nScope(AppLocalizations::zh(), this);
    scope_->bindTo(container);
    layout->addWidget(scope_);
    host_ = new ShellHost(container, controls, QStringLiteral("today"), scope_);
    scope_->setChild(host_);

    container.listen(appThemeProvider, this, [this] { applyTheme(container_.read(appThemeProvider), true); });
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

AppTheme ZenPlotApp::scaled(AppTheme theme) const {
    if (textScale_ == 1.0) return theme;
    for (TextStyle* style :
         {&theme.text.displayLarge, &theme.text.displayMedium, &theme.text.displaySmall, &theme.text.headlineLarge,
          &theme.text.headlineMedium, &theme.text.headlineSmall, &theme.text.titleLarge, &theme.text.titleMedium,
          &theme.text.titleSmall, &theme.text.bodyLarge, &theme.text.bodyMedium, &theme.text.bodySmall,
          &theme.text.labelLarge, &theme.text.labelMedium, &theme.text.labelSmall})
        style->font.setPointSizeF(style->font.pointSizeF() * textScale_);
    return theme;
}

void ZenPlotApp::applyTheme(const AppTheme& next, bool animate) {
    const AppTheme target = scaled(next);
    if (themeAnimation_) {
        themeAnimation_->stop();
        themeAnimation_->deleteLater();
        themeAnimation_ = nullptr;
    }
    if (!animate || !theme_ || theme_->tokens == target.tokens) {
        theme_ = target;
        AppTheme::install(this, target);
        return;
    }
    // The colours of the drawn chrome blend over 200 ms; the palette of the native widgets
    // takes the new theme at once.
    const ThemeTokens from = AppTheme::of(this) ? AppTheme::of(this)->tokens : theme_->tokens;
    theme_ = target;
    themeAnimation_ = new QVariantAnimation(this);
    themeAnimation_->setStartValue(0.0);
    themeAnimation_->setEndValue(1.0);
    themeAnimation_->setDuration(kThemeAnimationMs);
    connect(themeAnimation_, &QVariantAnimation::valueChanged, this, [this, from](const QVariant& t) {
        AppTheme step = *theme_;
        step.tokens = from.lerp(&theme_->tokens, t.toDouble());
        AppTheme::install(this, step);
    });
    connect(themeAnimation_, &QVariantAnimation::finished, this, [this] { AppTheme::install(this, *theme_); });
    AppTheme first = *theme_;
    first.tokens = from;
    AppTheme::install(this, first);
    themeAnimation_->start();
}

} // namespace zp
