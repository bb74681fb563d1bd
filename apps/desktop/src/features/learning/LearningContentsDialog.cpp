/*
 * Shows a modal table of contents and returns the id of the section the user picked, or nothing
 * when the dialog is dismissed. Each entry becomes a row of one list whose activation stores the
 * id and accepts the dialog; exec blocks until then, and the result is read from a local variable
 * afterwards.
 */
#include "apps/desktop/src/features/learning/QtLearningLauncher.h"

#include "apps/desktop/src/foundation/l10n/L10nScope.h"
#include "apps/desktop/src/foundation/theme/AppTheme.h"
#include "apps/desktop/src/foundation/controls/ShellStyle.h"
#include "apps/desktop/src/foundation/theme/ThemeTokens.h"
#include "apps/desktop/src/foundation/controls/DialogChrome.h"
#include "apps/desktop/src/features/learning/LearningRowList.h"

#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

namespace zp {

std::optional<QString> QtLearningLauncher::learningContents(QWidget* context, const std::vector<LearningContentsEntry>& entries) {
    const AppLocalizations& l = L10nScope::of(context);
    // exec runs an event loop in which the dialog can be destroyed along with its parent. The
    // QPointer then turns null, and the delete at the end does nothing.
    QPointer<LedgerDialog> dialog =
        new LedgerDialog(context, QStringLiteral("learning-study-toc-dialog"), l.learningContents(), {}, 420);
    dialog->card()->setMaximumHeight(520);
    std::optional<QString> picked;
    auto* scroll = new QScrollArea(dialog->card());
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    // One painted list: a long course draws only the rows the scroll shows.
    auto* list = new LearningRowList(true, 13, QFont::Medium, scroll);
    list->setObjectName(QStringLiteral("learning-study-toc-list"));
    list->setAccessibleName(l.learningContents());
    std::vector<LearningRowList::Row> rows;
    rows.reserve(entries.size());
    for (const LearningContentsEntry& e : entries) {
        LearningRowList::Row row;
        row.key = QStringLiteral("learning-study-toc-item-") + e.sectionId;
        row.title = e.text;
        row.note = e.done ? l.learningSectionLearned() : l.learningNotLearned();
        row.noteMuted = !e.done;
        const QString id = e.sectionId;
        // picked is captured by reference, which holds because it outlives exec and the dialog is
        // deleted before the function returns. The id is a copy, independent of the entries.
        row.activate = [&picked, id, d = dialog.data()] {
            picked = id;
            d->accept();
        };
        rows.push_back(std::move(row));
    }
    list->setRows(std::move(rows));
    scroll->setWidget(list);
    dialog->cardLayout()->addWidget(scroll);
    dialog->exec();
    delete dialog.data();
    return picked;
}

} // namespace zp
