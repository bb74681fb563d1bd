/*
 * Puts an outcome composer into a scrolling dialog and turns its two callbacks into the dialog's
 * end. Finishing stores the encoded text and then accepts; cancelling rejects and leaves the
 * result empty.
 */
#include "apps/desktop/src/features/today/SlotFillDialog.h"

#include "apps/desktop/src/foundation/l10n/L10nScope.h"
#include "apps/desktop/src/foundation/theme/AppTheme.h"
#include "apps/desktop/src/features/today/OutcomeComposer.h"

#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

namespace zp {

SlotFillDialog::SlotFillDialog(QWidget* context, const QString& text, const QString& planItemTitle)
    : ScrimDialog(context) {
    setObjectName(QStringLiteral("slot-fill-dialog"));
    const AppLocalizations& l10n = L10nScope::of(context);
    const ThemeTokens& t = ThemeTokens::of(context);
    auto* title = new QLabel(l10n.slotFillTitle(), card());
    title->setFont(fontOf(serifFamilies(), 18, QFont::DemiBold));
    auto* itemTitle = new QLabel(planItemTitle, card());
    itemTitle->setObjectName(QStringLiteral("slot-fill-item-title"));
    // The title is shown as typed, so angle brackets in it are not read as markup.
    itemTitle->setTextFormat(Qt::PlainText);
    itemTitle->setFont(fontOf(sansFamilies(), 12));
    QPalette p = itemTitle->palette();
    p.setColor(QPalette::WindowText, t.meta);
    itemTitle->setPalette(p);

    auto* scroll = new QScrollArea(card());
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setFixedWidth(440);
    auto* column = new QWidget;
    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(itemTitle);
    // The flag is ignored, so the caller gets the same kind of result whichever way the composer
    // finished.
    composer_ = new OutcomeComposer(text, [this](const QString& encoded, bool) {
        result_ = SlotFillEdit{encoded};
        accept();
    }, [this] { reject(); }, card());
    layout->addWidget(composer_);
    layout->addStretch();
    scroll->setWidget(column);
    scroll->viewport()->setAutoFillBackground(false);
    // Comes after setWidget, which switches this fill on.
    column->setAutoFillBackground(false);
    // Is 20 pixels narrower than the scroll area, which leaves room beside the column for a
    // vertical scroll bar.
    column->setFixedWidth(420);
    cardLayout()->addWidget(title);
    cardLayout()->addWidget(scroll);
}

} // namespace zp
