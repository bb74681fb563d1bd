#pragma once

#include "apps/desktop/src/foundation/theme/AppTheme.h"

#include <QObject>

#include <optional>

class QVariantAnimation;
class QWidget;

namespace zp {

// The theme of an interface root: text styles scaled by the root's text scale, and a change of
// colours blended over 200 ms rather than switched at once. Installed on the root's window as
// well, every step of a blend included, so overlays, dialogs and menus parented to the window
// find the same theme.
class RootTheme : public QObject {
    Q_OBJECT
public:
    RootTheme(QWidget* root, double textScale);

    void apply(const AppTheme& theme, bool animate);
    // Ends a running blend at its target at once.
    void finish();
    // textScale when it is finite and above 0, else 1.0.
    static double effectiveTextScale(double textScale);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    AppTheme scaled(AppTheme theme) const;
    void install(const AppTheme& theme);

    QWidget* root_;
    double textScale_;
    std::optional<AppTheme> theme_;
    QVariantAnimation* animation_ = nullptr;
};

} // namespace zp
