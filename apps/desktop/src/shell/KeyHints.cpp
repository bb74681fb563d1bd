/*
 * Builds the keyboard shortcuts list: a table pairs key labels with translated descriptions, and
 * the list widget turns each entry into a row of painted caps followed by a wrapping text. The
 * table holds plain strings, so another language means asking for a new table and handing it to
 * the list, which replaces its rows in place. A cap takes its size from its own font and label,
 * and its painting uses the same border widths as that size.
 */
#include "apps/desktop/src/shell/KeyHints.h"

#include "apps/desktop/src/foundation/l10n/AppLocalizations.h"
#include "apps/desktop/src/foundation/theme/AppTheme.h"
#include "apps/desktop/src/foundation/controls/ShellStyle.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace zp {

std::vector<ShellKeyHint> shellKeyHintsFor(const AppLocalizations& l) {
    return {
        {{QStringLiteral("Ctrl+N")}, l.hintAddEntry()},
        {{QStringLiteral("Ctrl+D")}, l.hintCheckHabit()},
        {{QStringLiteral("←→")}, l.hintSwitchDate()},
        {{QStringLiteral("Space")}, l.hintToggleCheck()},
        {{QStringLiteral("Enter")}, l.hintExpandBackfill()},
        {{QStringLiteral("Esc")}, l.hintClosePopup()},
        {{QStringLiteral("Ctrl+1…9")}, l.hintSwitchTab()},
        {{QStringLiteral("Ctrl+3")}, l.hintGoBlueprint()},
        {{QStringLiteral("Ctrl+4")}, l.hintGoGoals()},
        {{QStringLiteral("Ctrl+5")}, l.hintGoProjects()},
    };
}

KeyCap::KeyCap(const QString& label, QWidget* parent) : QWidget(parent), label_(label) {
    setObjectName(QStringLiteral("key-cap"));
    setFont(shellFont(this, ShellFace::mono, 11.5));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QSize KeyCap::sizeHint() const {
    const QFontMetrics fm(font());
    // The font's height has a floor of 1.2 times the scaled text size. At a text scale of 1 that
    // is 13.8, rounded up to 14, so a cap is at least 14 + 2 + 3 = 19 high.
    const int textHeight = std::max(fm.height(), int(std::ceil(11.5 * textScaleOf(this) * 1.2)));
    // Inner space 5 and 1, plus the border: 1 on top and the sides, 2 at the bottom.
    return {fm.horizontalAdvance(label_) + 2 * 5 + 2, textHeight + 2 * 1 + 3};
}

void KeyCap::paintEvent(QPaintEvent*) {
    const ThemeTokens& t = ThemeTokens::of(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF outer = QRectF(rect());
    QPainterPath border;
    border.addRoundedRect(outer, 3, 3);
    // The border is not stroked: the full shape is filled in the line colour and the face is laid
    // over it, leaving 1 pixel visible on three sides and 2 below.
    p.fillPath(border, t.line);
    QPainterPath face;
    face.addRoundedRect(outer.adjusted(1, 1, -1, -2), 2, 2);
    p.fillPath(face, t.card);
    p.setPen(t.ink);
    p.setFont(font());
    p.drawText(outer.adjusted(1, 1, -1, -2), Qt::AlignCenter, label_);
}

KeyHintList::KeyHintList(const std::vector<ShellKeyHint>& hints, QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("key-hint-list"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    setHints(hints);
}

void KeyHintList::setHints(const std::vector<ShellKeyHint>& hints) {
    // Equal hints leave the rows alone, so callers may repeat the call at each page switch without
    // new widgets being made.
    if (hints == hints_ && layout()->count() > 0) return;
    hints_ = hints;
    auto* column = static_cast<QVBoxLayout*>(layout());
    while (QLayoutItem* item = column->takeAt(0)) delete item;
    // Deleting the layout items frees the rows and spacers but not the widgets in them, which
    // belong to this list and have to be deleted separately.
    qDeleteAll(findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly));
    const double labelSize = labelSizeOf(AppTheme::of(this));
    for (const ShellKeyHint& hint : hints) {
        auto* row = new QHBoxLayout;
        row->setContentsMargins(0, 3, 0, 3);
        row->setSpacing(0);
        for (const QString& key : hint.keys) {
            row->addWidget(new KeyCap(key, this), 0, Qt::AlignTop);
            row->addSpacing(4);
        }
        auto* description = new ShellLabel(hint.description, &ThemeTokens::meta, this);
        description->setObjectName(QStringLiteral("key-hint-description"));
        description->setFont(shellFont(this, ShellFace::ui, labelSize));
        description->setLineHeight(1.35);
        description->setWordWrap(true);
        description->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        row->addWidget(description, 1, Qt::AlignTop);
        column->addLayout(row);
    }
    // Children added to a parent that is already visible start out hidden, so a refilled list
    // shows them itself.
    for (QWidget* w : findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) w->show();
}

} // namespace zp
