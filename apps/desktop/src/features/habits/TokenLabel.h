#pragma once

#include "apps/desktop/src/foundation/theme/ThemeTokens.h"

#include <QLabel>

namespace zp {

// A label whose text colour is a theme token read when it paints: a theme blend installs
// its later steps without a palette change, which a colour set on the palette would miss.
class TokenLabel : public QLabel {
public:
    using Role = QColor ThemeTokens::*;
    TokenLabel(const QString& text, Role role, QWidget* parent = nullptr);
    void setRole(Role role);
    Role role() const { return role_; }
    // The colour this label paints its text in now.
    QColor colour() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Role role_;
};

} // namespace zp
