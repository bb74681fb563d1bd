/*
 * Supplies the common frame of form dialogs: a card with its heading, a box for errors and the
 * styling of text inputs. A dialog built on it adds its form to cardLayout() after the constructor
 * has placed the title and subtitle, so they stay on top. The colours used here are read from the
 * theme when each piece is set up and then stored in palettes and style sheets.
 */
#include "apps/desktop/src/foundation/controls/DialogChrome.h"

#include "apps/desktop/src/foundation/theme/AppTheme.h"
#include "apps/desktop/src/foundation/theme/ThemeTokens.h"

#include <QFrame>
#include <QLayout>
#include <QLineEdit>
#include <QVBoxLayout>

#include <algorithm>

namespace zp {

LedgerDialog::LedgerDialog(QWidget* context, const QString& key, const QString& title, const QString& subtitle,
                           int width)
    : ScrimDialog(context) {
    setObjectName(key);
    setWindowTitle(title);
    const ThemeTokens& t = ThemeTokens::of(context);
    // Never wider than its window (the phone is 390 px) inside the dim layer's margins.
    const QMargins margins = layout() ? layout()->contentsMargins() : QMargins();
    // For a requested width of 480 in a 390 px window with margins of 20 on each side, room is 350
    // and the card gets 350. If the margins leave no room at all, the requested width is used, as
    // a fixed width of zero or less would be useless.
    const int room = context ? context->window()->width() - margins.left() - margins.right() : width;
    card()->setFixedWidth(room > 0 ? std::min(width, room) : width);
    auto* heading = new QLabel(title, card());
    heading->setObjectName(key + QStringLiteral("-title"));
    heading->setFont(fontOf(serifFamilies(), 18, QFont::DemiBold));
    QPalette hp = heading->palette();
    hp.setColor(QPalette::WindowText, t.ink);
    heading->setPalette(hp);
    cardLayout()->addWidget(heading);
    if (!subtitle.isEmpty()) {
        auto* sub = new QLabel(subtitle, card());
        sub->setObjectName(key + QStringLiteral("-subtitle"));
        sub->setWordWrap(true);
        sub->setFont(fontOf(sansFamilies(), 12));
        QPalette sp = sub->palette();
        sp.setColor(QPalette::WindowText, t.faint);
        sub->setPalette(sp);
        cardLayout()->addWidget(sub);
    }
}

DialogError::DialogError(QWidget* parent) : QLabel(parent) {
    setObjectName(QStringLiteral("dialog-error"));
    setWordWrap(true);
    setMargin(8);
    const ThemeTokens& t = ThemeTokens::of(parent);
    // HexArgb keeps the alpha of each colour; the default name() format would drop it and make
    // translucent colours opaque.
    setStyleSheet(QStringLiteral("QLabel { background: %1; border: 1px solid %2; color: %3; border-radius: 4px; }")
                      .arg(t.alertFill.name(QColor::HexArgb), t.accentLine.name(QColor::HexArgb),
                           t.accentInk.name(QColor::HexArgb)));
    // An explicit hide keeps the box hidden when the dialog around it is shown; setError reveals
    // it.
    hide();
}

void DialogError::setError(const QString& text) {
    setText(text);
    setVisible(!text.isEmpty());
}

void applyFieldDecoration(QLineEdit* field, const QString& hint) {
    const ThemeTokens& t = ThemeTokens::of(field);
    // The hint is all the field says of itself, so a screen reader hears it too, in the new
    // language after a switch.
    if (field->accessibleName().isEmpty() || field->accessibleName() == field->placeholderText())
        field->setAccessibleName(hint);
    // This must follow the comparison above, which needs the old hint. If name and placeholder are
    // both "Title", a call with "Titel" changes both, while a name set separately by the caller
    // stays.
    field->setPlaceholderText(hint);
    QPalette p = field->palette();
    p.setColor(QPalette::PlaceholderText, t.faint);
    p.setColor(QPalette::Text, t.ink);
    field->setPalette(p);
    field->setStyleSheet(QStringLiteral("QLineEdit { background: %1; border: 1px solid %2; border-radius: 4px;"
                                        " padding: 6px 10px; }"
                                        "QLineEdit:focus { border: 1.5px solid %3; }")
                             .arg(t.sunken.name(QColor::HexArgb), t.lineStrong.name(QColor::HexArgb),
                                  t.ink.name(QColor::HexArgb)));
}

} // namespace zp
