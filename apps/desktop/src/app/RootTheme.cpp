#include "apps/desktop/src/app/RootTheme.h"

#include <QEvent>
#include <QVariantAnimation>
#include <QWidget>

#include <cmath>

namespace zp {

namespace {
constexpr int kThemeAnimationMs = 200;
} // namespace

RootTheme::RootTheme(QWidget* root, double textScale)
    : QObject(root), root_(root), textScale_(effectiveTextScale(textScale)) {
    root_->installEventFilter(this);
}

void RootTheme::install(const AppTheme& theme) {
    QWidget* window = root_->window();
    if (window != root_) AppTheme::install(window, theme);
    AppTheme::install(root_, theme);
}

bool RootTheme::eventFilter(QObject* watched, QEvent* event) {
    // A root placed into a window after its theme was set gives the window the theme then.
    if (watched == root_ && event->type() == QEvent::ParentChange) {
        if (const AppTheme* now = AppTheme::of(root_); now && root_->window() != root_)
            AppTheme::install(root_->window(), *now);
    }
    return QObject::eventFilter(watched, event);
}

void RootTheme::finish() {
    if (!animation_) return;
    animation_->stop();
    animation_->deleteLater();
    animation_ = nullptr;
    if (theme_) install(*theme_);
}

double RootTheme::effectiveTextScale(double s) { return std::isfinite(s) && s > 0 ? s : 1.0; }

AppTheme RootTheme::scaled(AppTheme theme) const {
    if (textScale_ == 1.0) return theme;
    for (TextStyle* style :
         {&theme.text.displayLarge, &theme.text.displayMedium, &theme.text.displaySmall, &theme.text.headlineLarge,
          &theme.text.headlineMedium, &theme.text.headlineSmall, &theme.text.titleLarge, &theme.text.titleMedium,
          &theme.text.titleSmall, &theme.text.bodyLarge, &theme.text.bodyMedium, &theme.text.bodySmall,
          &theme.text.labelLarge, &theme.text.labelMedium, &theme.text.labelSmall})
    {
        // Widgets that make their own font from a style's size read the size, so it scales too.
        style->font.setPointSizeF(style->font.pointSizeF() * textScale_);
        style->size *= textScale_;
    }
    return theme;
}

void RootTheme::apply(const AppTheme& next, bool animate) {
    const AppTheme target = scaled(next);
    if (animation_) {
        animation_->stop();
        animation_->deleteLater();
        animation_ = nullptr;
    }
    if (!animate || !theme_ || theme_->tokens == target.tokens) {
        theme_ = target;
        install(target);
        return;
    }
    // The colours of the drawn chrome blend over 200 ms; the palette of the native widgets
    // takes the new theme at once.
    const ThemeTokens from = AppTheme::of(root_) ? AppTheme::of(root_)->tokens : theme_->tokens;
    theme_ = target;
    animation_ = new QVariantAnimation(this);
    animation_->setStartValue(0.0);
    animation_->setEndValue(1.0);
    animation_->setDuration(kThemeAnimationMs);
    connect(animation_, &QVariantAnimation::valueChanged, this, [this, from](const QVariant& t) {
        AppTheme step = *theme_;
        step.tokens = from.lerp(&theme_->tokens, t.toDouble());
        install(step);
    });
    connect(animation_, &QVariantAnimation::finished, this, [this] { install(*theme_); });
    AppTheme first = *theme_;
    first.tokens = from;
    install(first);
    animation_->start();
}

} // namespace zp
