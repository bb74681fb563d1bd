#include "apps/desktop/src/foundation/theme/AppTheme.h"

#include "apps/desktop/src/foundation/theme/LiveRestyle.h"

#include <QCoreApplication>
#include <QEvent>
#include <QFontDatabase>
#include <QHash>
#include <QGuiApplication>
#include <QStyleHints>
#include <QToolTip>
#include <QWidget>

#ifdef _WIN32
#include "apps/desktop/src/foundation/theme/SystemThemeWin32.h"
#endif

namespace zp {

namespace {

// Debian packages the two Noto CJK faces under their CJK family names.
void registerPackagedNames() {
    static const bool done = [] {
        QFont::insertSubstitution(QStringLiteral("Noto Sans SC"), QStringLiteral("Noto Sans CJK SC"));
        QFont::insertSubstitution(QStringLiteral("Noto Serif SC"), QStringLiteral("Noto Serif CJK SC"));
        return true;
    }();
    (void)done;
}

QColor withOpacity(QColor c, double opacity) {
    c.setAlphaF(static_cast<float>(opacity));
    return c;
}

TextStyle style(const QStringList& families, const QColor& color, double size, double lineHeight,
                QFont::Weight weight = QFont::Normal) {
    return TextStyle{fontOf(families, size, weight), color, size, lineHeight};
}

AppTextTheme textTheme(const DensityMetrics& m, const ThemeTokens& t) {
    const QStringList sans = sansFamilies();
    const QStringList serif = serifFamilies();
    AppTextTheme s;
    // Sizes and heights the profile does not set are the toolkit's usual type scale.
    s.displayLarge = style(serif, t.ink, 57, 64.0 / 57);
    s.displayMedium = style(serif, t.ink, 45, 52.0 / 45);
    s.displaySmall = style(serif, t.ink, 36, 44.0 / 36);
    s.headlineLarge = style(serif, t.ink, 32, 40.0 / 32);
    s.headlineMedium = style(serif, t.ink, 28, 36.0 / 28);
    s.headlineSmall = style(serif, t.ink, 24, 32.0 / 24);
    s.titleLarge = style(serif, t.ink, m.titleSize, 1.3);
    s.titleMedium = style(sans, t.ink, 16, 1.5, QFont::Medium);
    s.titleSmall = style(sans, t.ink, m.labelSize, 1.3, QFont::Medium);
    s.bodyLarge = style(sans, t.ink, m.bodySize, m.bodyLineHeight);
    s.bodyMedium = style(sans, t.ink, m.bodySize, m.bodyLineHeight);
    s.bodySmall = style(sans, t.ink, m.bodySize, m.bodyLineHeight);
    s.labelLarge = style(sans, t.meta, m.labelSize, 1.3, QFont::Medium);
    s.labelMedium = style(sans, t.meta, m.labelSize, 1.3, QFont::Medium);
    s.labelSmall = style(sans, t.faint, m.labelSize, 1.3, QFont::Medium);
    return s;
}

QPalette paletteOf(const ThemeTokens& t) {
    QPalette p;
    auto all = [&p](QPalette::ColorRole role, const QColor& c) { p.setColor(QPalette::All, role, c); };
    all(QPalette::Window, t.paper);
    all(QPalette::WindowText, t.ink);
    all(QPalette::Base, t.card);
    all(QPalette::AlternateBase, t.sunken);
    all(QPalette::ToolTipBase, t.card);
    all(QPalette::ToolTipText, t.ink);
    all(QPalette::PlaceholderText, t.faint);
    all(QPalette::Text, t.ink);
    all(QPalette::Button, t.card);
    all(QPalette::ButtonText, t.ink);
    all(QPalette::BrightText, t.paper);
    all(QPalette::Light, t.paper);
    all(QPalette::Midlight, t.lineSoft);
    all(QPalette::Mid, t.line);
    all(QPalette::Dark, t.lineStrong);
    all(QPalette::Shadow, t.shadow);
    all(QPalette::Highlight, t.selectedFill);
    all(QPalette::HighlightedText, t.ink);
    all(QPalette::Link, t.ink);
    all(QPalette::LinkVisited, t.ink2);
    for (auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText, QPalette::PlaceholderText})
        p.setColor(QPalette::Disabled, role, t.faint);
    return p;
}

AppTheme build(Brightness brightness, DensityProfile profile, AppAccent accent) {
    registerPackagedNames();
    AppTheme theme;
    theme.brightness = brightness;
    theme.density = profile;
    theme.accent = accent;
    theme.tokens = brightness == Brightness::dark ? ThemeTokens::darkFor(accent) : ThemeTokens::lightFor(accent);
    theme.palette = paletteOf(theme.tokens);
    theme.text = textTheme(metricsOf(profile), theme.tokens);
    theme.focusColor = withOpacity(theme.tokens.ink, 0.12);
    theme.hoverColor = withOpacity(theme.tokens.ink, 0.08);
    theme.highlightColor = withOpacity(theme.tokens.ink, 0.10);
    theme.splashColor = withOpacity(theme.tokens.ink, 0.12);
    return theme;
}

// Lives as a child of the widget the theme was installed on.
class InstalledTheme : public QObject {
    Q_OBJECT
public:
    explicit InstalledTheme(QWidget* root) : QObject(root), root_(root) { holders().insert(root, this); }
    ~InstalledTheme() override { holders().remove(root_); }
    AppTheme theme;
    // By root: a search of the children would be linear in them, and a day grid has thousands.
    static QHash<const QWidget*, InstalledTheme*>& holders() {
        static QHash<const QWidget*, InstalledTheme*> all;
        return all;
    }

private:
    const QWidget* root_;
};

// Qt's own popups (menus, combo box lists, completers, tooltips) are windows of their own and
// take no palette from the widget they open from; each takes the theme found above its parent
// as it is polished and every time it shows, so it follows a change made while it was closed.
class PopupTheming : public QObject {
public:
    static void ensure() {
        static PopupTheming* filter = [] {
            auto* f = new PopupTheming;
            if (QCoreApplication::instance()) QCoreApplication::instance()->installEventFilter(f);
            return f;
        }();
        (void)filter;
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        const QEvent::Type type = event->type();
        if (type != QEvent::Polish && type != QEvent::Show) return false;
        if (!watched->isWidgetType()) return false;
        auto* w = static_cast<QWidget*>(watched);
        if (!w->isWindow() || !w->parentWidget()) return false;
        const Qt::WindowType kind = w->windowType();
        const bool popup = kind == Qt::Popup || kind == Qt::ToolTip;
        // A window that chose its own palette (a phone sheet, a box with its own colours) keeps it.
        if (!popup && (w->testAttribute(Qt::WA_SetPalette) || InstalledTheme::holders().contains(w))) return false;
        const AppTheme* theme = AppTheme::of(w->parentWidget());
        if (!theme) return false;
        if (w->palette() != theme->palette) w->setPalette(theme->palette);
        if (type == QEvent::Polish && !w->testAttribute(Qt::WA_SetFont)) w->setFont(theme->text.bodyMedium.font);
        return false;
    }
};

} // namespace

AppTheme AppTheme::buildLight(DensityProfile profile, AppAccent accent) {
    return build(Brightness::light, profile, accent);
}

AppTheme AppTheme::buildDark(DensityProfile profile, AppAccent accent) {
    return build(Brightness::dark, profile, accent);
}

AppTheme AppTheme::forPreferences(const AppPreferences& p) { return forPreferences(p, QGuiApplication::palette()); }

AppTheme AppTheme::forPreferences(const AppPreferences& p, const QPalette& platformPalette) {
    const bool dark =
        p.themeMode == ThemeMode::dark || (p.themeMode == ThemeMode::system && systemPrefersDark(platformPalette));
    return dark ? buildDark(p.density, p.accent) : buildLight(p.density, p.accent);
}

void AppTheme::install(QWidget* root, const AppTheme& theme) {
    PopupTheming::ensure();
    InstalledTheme* holder = InstalledTheme::holders().value(root);
    if (!holder) holder = new InstalledTheme(root);
    holder->theme = theme;
    root->setPalette(theme.palette);
    root->setFont(theme.text.bodyMedium.font);
    // Tooltips have no parent to find a theme through; they take the palette of the window
    // themed last, which in the program is its one window.
    if (root->isWindow()) QToolTip::setPalette(theme.palette);
    root->update();
    notifyThemeInstalled(root);
}

const AppTheme* AppTheme::of(const QWidget* context) {
    const auto& holders = InstalledTheme::holders();
    if (holders.isEmpty()) return nullptr;
    for (const QWidget* w = context; w; w = w->parentWidget())
        if (auto* holder = holders.value(w)) return &holder->theme;
    return nullptr;
}

QStringList sansFamilies() {
    return {QStringLiteral("Inter"),          QStringLiteral("Noto Sans SC"), QStringLiteral("PingFang SC"),
            QStringLiteral("Microsoft YaHei"), QStringLiteral("Segoe UI"),     QStringLiteral("system-ui"),
            QStringLiteral("sans-serif")};
}

// The display face Fraunces is not packaged for the platforms we build on, so the list starts
// at its first fallback.
QStringList serifFamilies() {
    return {QStringLiteral("Noto Serif SC"), QStringLiteral("Songti SC"), QStringLiteral("Georgia"),
            QStringLiteral("SimSun"), QStringLiteral("serif")};
}

QStringList monoFamilies() {
    return {QStringLiteral("JetBrains Mono"), QStringLiteral("SFMono-Regular"), QStringLiteral("Cascadia Mono"),
            QStringLiteral("Consolas"),       QStringLiteral("Courier New"),    QStringLiteral("monospace")};
}

QFont fontOf(const QStringList& families, double pixelSize, QFont::Weight weight) {
    registerPackagedNames();
    QFont font;
    font.setFamilies(families);
    // Fractional pixel sizes (12.5, 16.5) survive only as point sizes; 96 dpi is the logical
    // resolution the toolkit maps points onto.
    font.setPointSizeF(pixelSize * 72.0 / 96.0);
    font.setWeight(weight);
    return font;
}

QFont monoFont(double pixelSize) {
    QFont font = fontOf(monoFamilies(), pixelSize);
    font.setStyleHint(QFont::Monospace);
    font.setFixedPitch(true);
#if QT_VERSION >= QT_VERSION_CHECK(6, 7, 0)
    font.setFeature(QFont::Tag("tnum"), 1);
#endif
    return font;
}

DensityProfile densityOf(const AppTheme& theme) {
    for (auto p : {DensityProfile::compact, DensityProfile::comfortable, DensityProfile::roomy})
        if (metricsOf(p).bodySize == theme.text.bodyLarge.size) return p;
    return DensityProfile::comfortable;
}

double labelSizeOf(const AppTheme* theme) {
    if (!theme || theme->text.labelSmall.size <= 0) return metricsOf(DensityProfile::comfortable).labelSize;
    return theme->text.labelSmall.size;
}

bool systemPrefersDark() { return systemPrefersDark(QGuiApplication::palette()); }

bool systemPrefersDark(const QPalette& platformPalette) {
#ifdef _WIN32
    // Qt 6.4 keeps a light palette on Windows whatever the user chose.
    if (const std::optional<bool> light = AppsUseLightTheme()) return !*light;
#endif
#if QT_VERSION >= QT_VERSION_CHECK(6, 5, 0)
    const Qt::ColorScheme scheme = QGuiApplication::styleHints()->colorScheme();
    if (scheme != Qt::ColorScheme::Unknown) return scheme == Qt::ColorScheme::Dark;
#endif
    // The application palette starts as the platform theme's; the screens never replace it
    // (each theme is installed on the root widget), so it still tells the desktop's choice.
    return platformPalette.color(QPalette::Active, QPalette::Window).lightness() < 128;
}

} // namespace zp

#include "AppTheme.moc"
