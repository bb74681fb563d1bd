/*
 * Shows recorded sync conflicts as a plain column of labels. The widget keeps its own copy of the
 * rows, because the labels are thrown away and made again whenever the rows, the language or the
 * parent changes, and the last two bring no new rows with them.
 */
#include "apps/desktop/src/features/sync/SyncConflictList.h"

#include "apps/desktop/src/foundation/l10n/L10nScope.h"
#include "apps/desktop/src/foundation/controls/ReviewStyle.h"

#include <QEvent>
#include <QVBoxLayout>

namespace zp {

SyncConflictList::SyncConflictList(QWidget* parent) : QWidget(parent), column_(new QVBoxLayout(this)) {
    setObjectName(QStringLiteral("sync-conflict-list"));
    column_->setContentsMargins(0, 0, 0, 0);
    column_->setSpacing(2);
    rebuild();
}

void SyncConflictList::setConflicts(std::vector<SyncConflictRow> conflicts) {
    conflicts_ = std::move(conflicts);
    rebuild();
}

void SyncConflictList::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange) rebuild();
    QWidget::changeEvent(event);
}

bool SyncConflictList::event(QEvent* event) {
    // Built before it was placed: the string table is the new parent's.
    if (event->type() == QEvent::ParentChange) rebuild();
    return QWidget::event(event);
}

void SyncConflictList::rebuild() {
    while (QLayoutItem* item = column_->takeAt(0)) {
        if (QWidget* w = item->widget()) {
            // Hidden and detached at once, so the old labels are neither seen nor found beside the
            // new ones; deletion waits for the event loop.
            w->hide();
            w->setParent(nullptr);
            w->deleteLater();
        }
        // A spacing item has no widget and ends here; for a label this frees only the layout's
        // wrapper.
        delete item;
    }
    const AppLocalizations& l = l10nOf(this);
    auto line = [this](const QString& text, TokenRole colour) {
        auto* label = reviewLabel({}, colour, 13, this);
        label->setWordWrap(true);
        label->setText(text);
        column_->addWidget(label);
    };
    if (conflicts_.empty()) {
        line(l.syncConflictEmpty(), &ThemeTokens::meta);
        return;
    }
    const QString colon = QStringLiteral(": ");
    for (const SyncConflictRow& c : conflicts_) {
        line(l.syncConflictTable() + colon + QString::fromStdString(c.entityTable) + QStringLiteral(" · ") +
                 QString::fromStdString(c.entityId),
             &ThemeTokens::ink);
        line(l.syncConflictField() + colon + QString::fromStdString(c.fieldName), &ThemeTokens::ink2);
        // A value that is absent shows as the caption with nothing after it, the same as an empty
        // one.
        line(l.syncConflictLocal() + colon + QString::fromStdString(c.localValue.value_or("")), &ThemeTokens::ink2);
        line(l.syncConflictRemote() + colon + QString::fromStdString(c.remoteValue.value_or("")), &ThemeTokens::ink2);
        column_->addSpacing(12);
    }
}

} // namespace zp
