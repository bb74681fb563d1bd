/*
 * Turns the recurring-task rules into a list of rows and sends the toggle and delete clicks on
 * them to the repository. Listeners on the rules and on the materialising result both lead to
 * rebuild(), which discards the rows and makes them again from what the providers hold at that
 * moment. Both actions end in runRuleAction(), which locks the buttons, runs the write,
 * invalidates the two providers on success and rebuilds. Two flags are shared between these steps:
 * busy_ covers a running write and confirming_ an open delete question.
 */
#include "apps/desktop/src/widgets/recurring/RecurringRailPanel.h"

#include "apps/desktop/src/app/GuardedAction.h"
#include "apps/desktop/src/l10n/L10nScope.h"
#include "apps/desktop/src/state/DataProviders.h"
#include "apps/desktop/src/theme/AppTheme.h"
#include "apps/desktop/src/theme/ThemeTokens.h"
#include "apps/desktop/src/widgets/common/Dialogs.h"
#include "apps/desktop/src/widgets/recurring/RecurringText.h"
#include "apps/desktop/src/widgets/todos/TodoPoolControls.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace zp {

namespace {

// Makes one coloured text label; an empty key leaves it without an object name, as for the heading
// and the loading text.
QLabel* line(const QString& key, const QString& text, const QColor& color, double size, QWidget* parent,
             QFont::Weight weight = QFont::Normal) {
    auto* label = new QLabel(text, parent);
    if (!key.isEmpty()) label->setObjectName(key);
    label->setFont(fontOf(sansFamilies(), size, weight));
    QPalette p = label->palette();
    // QLabel draws its text with the WindowText role, so this one role is enough to colour it.
    p.setColor(QPalette::WindowText, color);
    label->setPalette(p);
    return label;
}

// The danger flag changes only the text colour; disabled buttons turn faint either way, which is
// how a running write shows.
QPushButton* ruleAction(const QString& key, const QString& text, bool danger, QWidget* parent) {
    const ThemeTokens& t = ThemeTokens::of(parent);
    auto* b = new QPushButton(text, parent);
    b->setObjectName(key);
    b->setCursor(Qt::PointingHandCursor);
    b->setFont(fontOf(sansFamilies(), 11));
    b->setMinimumHeight(20);
    // HexArgb keeps the alpha of a token, which the plain #RRGGBB form would drop.
    b->setStyleSheet(QStringLiteral("QPushButton { background: transparent; border: 1px solid %1; border-radius: 4px;"
                                    " padding: 1px 6px; color: %2; }"
                                    "QPushButton:disabled { color: %3; }")
                         .arg(t.lineStrong.name(QColor::HexArgb), (danger ? t.accentInk : t.ink2).name(QColor::HexArgb),
                              t.faint.name(QColor::HexArgb)));
    return b;
}

} // namespace

RecurringRailPanel::RecurringRailPanel(ProviderContainer& container, QWidget* parent)
    : QWidget(parent), container_(container) {
    const AppLocalizations& l = L10nScope::of(parent);
    const ThemeTokens& t = ThemeTokens::of(parent);
    setObjectName(QStringLiteral("recurring-rail-panel"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    column->addWidget(line(QString(), l.recurringRules(), t.meta, 11.5, this, QFont::DemiBold));
    // The rows get a box and layout of their own so that rebuild() can empty that layout without
    // touching the heading or the two error labels.
    auto* rulesBox = new QWidget(this);
    rules_ = new QVBoxLayout(rulesBox);
    rules_->setContentsMargins(0, 0, 0, 0);
    rules_->setSpacing(6);
    column->addWidget(rulesBox);
    // Two separate error labels, since they live differently: this one keeps the last action's
    // failure until the next action starts, while autoError_ is set afresh by each rebuild().
    actionError_ = line(QStringLiteral("recurring-rail-error"), QString(), t.accentInk, 11.5, this);
    actionError_->setWordWrap(true);
    actionError_->hide();
    column->addWidget(actionError_);
    autoError_ = line(QStringLiteral("recurring-rail-auto-error"), QString(), t.accentInk, 11.5, this);
    autoError_->setWordWrap(true);
    autoError_->hide();
    column->addWidget(autoError_);
    // Passing this as the second argument ties the listener to the panel. Both listeners call the
    // same rebuild(), as it reads both providers.
    container_.listen(recurringRulesProvider, this, [this] { rebuild(); });
    container_.listen(recurringMaterializeProvider, this, [this] { rebuild(); });
    rebuild();
}

// Safe to call in any state of the providers: the old rows go first, then exactly one of loading,
// error, empty or the rule list is shown, and the automatic-fill error is updated in every case.
void RecurringRailPanel::rebuild() {
    const AppLocalizations& l = L10nScope::of(this);
    const ThemeTokens& t = ThemeTokens::of(this);
    QWidget* box = rules_->parentWidget();
    // takeAt(0) gives null once the layout is empty, which ends the loop. It hands over the item
    // but not the widget, so both need their own deletion. The widget is hidden now and deleted
    // later because the rebuild may run inside the click of one of these very buttons.
    while (QLayoutItem* item = rules_->takeAt(0)) {
        if (QWidget* w = item->widget()) {
            w->hide();
            w->deleteLater();
        }
        delete item;
    }
    const auto value = container_.read(recurringRulesProvider);
    // Loading and error are ruled out before value.value() is used.
    if (value.isLoading()) {
        rules_->addWidget(line(QString(), l.recurringRulesLoading(), t.faint, 11.5, box));
    } else if (value.hasError()) {
        rules_->addWidget(line(QStringLiteral("recurring-rules-error"), l.recurringRulesLoadFailed() + value.errorText(),
                               t.accentInk, 11.5, box));
    } else if (value.value().empty()) {
        rules_->addWidget(line(QStringLiteral("recurring-rules-empty"), l.recurringNoRules(), t.faint, 11.5, box));
        rules_->addWidget(line(QStringLiteral("recurring-rules-empty-hint"), l.recurringNoRulesHint(), t.faint, 11, box));
    } else {
        const std::vector<RecurringTaskData> rules = value.value();
        for (const RecurringTaskData& rule : rules) {
            const QString id = QString::fromStdString(rule.id);
            // Only 1 counts as active; toggleActive() uses the same test, so the button's text and
            // its effect agree.
            const bool active = rule.active == 1;
            auto* row = new QWidget(box);
            row->setObjectName(QStringLiteral("recurring-rule-") + id);
            auto* lines = new QVBoxLayout(row);
            lines->setContentsMargins(0, 0, 0, 0);
            lines->setSpacing(2);
            auto* first = new QHBoxLayout;
            auto* time = new QLabel(recurringStartText(rule.startMinute), row);
            time->setFont(monoFont(11.5));
            time->setFixedWidth(84);
            first->addWidget(time);
            QString detail = recurringDetailLine(l, rule, active);
            // Drops everything up to and including the first separator, which is three characters
            // long: "a · b · c" becomes "b · c". Later separators stay.
            detail = detail.mid(detail.indexOf(QStringLiteral(" · ")) + 3);
            first->addWidget(line(QStringLiteral("recurring-rule-detail-") + id, detail, t.faint, 11, row), 1);
            lines->addLayout(first);
            auto* second = new QHBoxLayout;
            second->setSpacing(4);
            auto* title = line(QStringLiteral("recurring-rule-title-") + id, QString::fromStdString(rule.title),
                               active ? t.ink : t.meta, 12.5, row);
            second->addWidget(title, 1);
            auto* toggle = ruleAction(QStringLiteral("recurring-rule-active-") + id,
                                      active ? l.recurringDisable() : l.recurringEnable(), false, row);
            auto* remove = ruleAction(QStringLiteral("recurring-rule-delete-") + id, l.poolDelete(), true, row);
            // Rows made during a write start disabled; the rebuild at the end of runRuleAction()
            // makes enabled ones.
            toggle->setEnabled(!busy_);
            remove->setEnabled(!busy_);
            // The lambda holds its own copy of the rule, because the local list is gone by the
            // time of a click.
            connect(toggle, &QPushButton::clicked, this, [this, rule] { toggleActive(rule); });
            connect(remove, &QPushButton::clicked, this, [this, rule] { archive(rule); });
            second->addWidget(toggle);
            second->addWidget(remove);
            lines->addLayout(second);
            rules_->addWidget(row);
            row->show();
        }
        rules_->addWidget(line(QStringLiteral("recurring-rules-count"), l.recurringRulesCount(int(rules.size())),
                               t.faint, 11, box));
    }
    const auto made = container_.read(recurringMaterializeProvider);
    autoError_->setText(made.hasError() ? l.recurringAutoFailed() + made.errorText() : QString());
    autoError_->setVisible(made.hasError());
}

// Runs one write at a time; a call made while another is running is dropped, not queued. The
// action receives the recurring repository and reports failure by throwing.
void RecurringRailPanel::runRuleAction(const std::function<void(RecurringTaskRepository&)>& action) {
    if (busy_) return;
    busy_ = true;
    actionError_->hide();
    // Called with busy_ already set, so the rows come back with disabled buttons before the action
    // starts.
    rebuild();
    QPointer<RecurringRailPanel> self(this);
    std::optional<QString> failure;
    try {
        action(container_.read(repositoriesProvider)->recurring);
        // Reached only when the action did not throw. The rules are invalidated for the list, the
        // materialising result because the selected day's items depend on the rules.
        container_.invalidate(recurringRulesProvider);
        container_.invalidate(recurringMaterializeProvider);
    } catch (...) {
        failure = L10nScope::of(this).recurringActionFailed() + poolErrorText(std::current_exception(), false, false);
        printFailure(QStringLiteral("recurring-rail"), *failure);
    }
    // The panel may have been destroyed while the action or a listener ran, so no member is
    // touched before this check.
    if (!self) return;
    if (failure) {
        actionError_->setText(*failure);
        actionError_->show();
    }
    // Cleared before the last rebuild; in the other order the buttons would stay disabled.
    busy_ = false;
    rebuild();
}

void RecurringRailPanel::toggleActive(const RecurringTaskData& rule) {
    const bool enable = rule.active != 1;
    // The date is read before the write starts, so the day filled is the one selected at the
    // click.
    const std::string date = container_.read(selectedDateProvider);
    runRuleAction([&](RecurringTaskRepository& repo) {
        repo.setActive(rule.id, enable);
        // Only enabling fills the day, and it must follow setActive() so that the rule is active
        // by then. Disabling just clears the flag.
        if (enable) repo.materializeDate(date);
    });
}

// Asks first and writes only after a yes. confirming_ stops a second question from opening on top
// of the first.
void RecurringRailPanel::archive(const RecurringTaskData& rule) {
    if (busy_ || confirming_) return;
    const AppLocalizations& l = L10nScope::of(this);
    ConfirmRequest request;
    request.title = l.recurringDeleteTitle();
    request.message = l.recurringDeleteMessage(QString::fromStdString(rule.title));
    confirming_ = true;
    QPointer<RecurringRailPanel> self(this);
    // Starts as no, so a dialog that gives no answer leaves the rule alone.
    bool yes = false;
    runLogged(QStringLiteral("recurring-rail"), [&] { yes = container_.read(dialogsProvider)->confirm(this, request); });
    if (!self) return;
    // Released before the answer is looked at, so a refusal also lets the next delete through.
    confirming_ = false;
    if (!yes) return;
    const std::string id = rule.id;
    runRuleAction([id](RecurringTaskRepository& repo) { repo.archive(id); });
}

} // namespace zp
