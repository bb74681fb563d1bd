#include "apps/desktop/src/l10n/L10nScope.h"
#include "apps/desktop/src/theme/AppTheme.h"
#include "apps/desktop/src/widgets/shell/ShellStyle.h"
#include "apps/desktop/src/theme/ThemeTokens.h"
#include "apps/desktop/src/widgets/common/DialogChrome.h"
#include "apps/desktop/src/widgets/common/Dialogs.h"
#include "apps/desktop/src/widgets/learning/LearningTextButton.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

namespace zp {

std::optional<QString> Dialogs::learningContents(QWidget* context, const std::vector<LearningContentsEntry>& entries) {
    const AppLocalizations& l = L10nScope::of(context);
    const ThemeTokens& t = ThemeTokens::of(context);
    QPointer<LedgerDialog> dialog =
        new LedgerDialog(context, QStringLiteral("learning-study-toc-dialog"), l.learningContents(), {}, 420);
    dialog->card()->setMaximumHeight(520);
    std::optional<QString> picked;
    auto* scroll = new QScrollArea(dialog->card());
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* list = new QWidget(scroll);
    auto* column = new QVBoxLayout(list);
    column->setContentsMargins(0, 0, 0, 0);
    for (const LearningContentsEntry& e : entries) {
        auto* row = new QHBoxLayout;
        row->setSpacing(22);
        auto* entry = new LearningTextButton(e.text, list);
        entry->setObjectName(QStringLiteral("learning-study-toc-item-") + e.sectionId);
        const QString id = e.sectionId;
        QObject::connect(entry, &LearningTextButton::clicked, dialog, [&picked, id, d = dialog.data()] {
            picked = id;
            d->accept();
        });
        row->addWidget(entry, 1);
        auto* state = new QLabel(e.done ? l.learningSectionLearned() : l.learningNotLearned(), list);
        state->setObjectName(QStringLiteral("learning-study-toc-state-") + e.sectionId);
        state->setFont(shellFont(state, ShellFace::ui, 12));
        QPalette sp = state->palette();
        sp.setColor(QPalette::WindowText, e.done ? t.meta : t.faint);
        state->setPalette(sp);
        row->addWidget(state);
        column->addLayout(row);
    }
    column->addStretch(1);
    scroll->setWidget(list);
    dialog->cardLayout()->addWidget(scroll);
    dialog->exec();
    delete dialog.data();
    return picked;
}

} // namespace zp
