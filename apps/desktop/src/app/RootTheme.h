#pragma once

#include "apps/desktop/src/theme/AppTheme.h"

#include <QObject>

#include <optional>

class QVariantAnimation;
class QWidget;

namespace zp {

// The theme of an interface root: text styles scaled by the root's text scale, and a change of
// colours blended over 200 ms rather than switched at once.
class RootTheme : public QObject {
public:
    RootTheme(QWidget* root, double textScale);

    void apply(const AppTheme& theme, bool animate);
    // textScale when it is finite and above 0, else 1.0.
    static double effectiveTextScale(double textScale);

private:
    AppTheme scaled(AppTheme theme) const;

    QWidget* root_;
    double textScale_;
    std::optional<AppTheme> theme_;
    QVariantAnimation* animation_ = nullptr;
};

} // namespace zp
