#include "apps/desktop/src/features/sync/SyncCard.h"

#include "apps/desktop/src/foundation/theme/AppTheme.h"
#include "apps/desktop/src/foundation/theme/ThemeTokens.h"
#include "apps/desktop/src/foundation/controls/DialogChrome.h"
#include "apps/desktop/src/foundation/controls/SectionCard.h"

#include <QLineEdit>

namespace zp {

SectionCard* syncCard(QWidget* body, QWidget* parent) {
    auto* card = new SectionCard({}, {}, body, parent);
    card->setContentsMargins(0, 12, 0, 0);
    return card;
}

void decorateSyncField(QLineEdit* edit, const QString& hint) {
    applyFieldDecoration(edit, hint);
    // The obscuring dot is "•" on every platform.
    if (edit->echoMode() == QLineEdit::Password)
        edit->setStyleSheet(edit->styleSheet() + QStringLiteral(" QLineEdit { lineedit-password-character: 8226; }"));
    // A style sheet set again puts back the palette and font it first took over (the font as the
    // application's default), so the theme's ink and text face go on last.
    const ThemeTokens& t = ThemeTokens::of(edit);
    QPalette p = edit->palette();
    p.setColor(QPalette::PlaceholderText, t.faint);
    p.setColor(QPalette::Text, t.ink);
    edit->setPalette(p);
    if (const AppTheme* theme = AppTheme::of(edit)) edit->setFont(theme->text.bodyMedium.font);
}

} // namespace zp
