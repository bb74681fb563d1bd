/*
 * Keeps the current string table in a widget and lets the widgets below find it by walking up
 * their parents. A switch stores the new table first, then sends the event, then emits the signal,
 * so whoever reacts already reads the new texts.
 */
#include "apps/desktop/src/foundation/l10n/L10nScope.h"

#include <QCoreApplication>
#include <QEvent>
#include <QVBoxLayout>

namespace zp {

// The base is initialised before the members, so the message is joined from the parameters before
// they are moved from.
ProgrammingError::ProgrammingError(QString summary, QString description, QStringList hints)
    : ZenPlotException((QStringList{summary, description} + hints).join(QLatin1Char('\n')).toStdString()),
      summary_(std::move(summary)), description_(std::move(description)), hints_(std::move(hints)) {}

L10nScope::L10nScope(const AppLocalizations& localizations, QWidget* parent)
    : QWidget(parent), localizations_(&localizations) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
}

void L10nScope::setChild(QWidget* child) {
    // Null if the former child was already destroyed elsewhere, because child_ is a QPointer.
    if (child_) {
        layout()->removeWidget(child_);
        child_->deleteLater();
    }
    child_ = child;
    // Adding it to the layout makes the scope its parent and owner; null leaves the scope empty.
    if (child) layout()->addWidget(child);
}

void L10nScope::setLocalizations(const AppLocalizations& localizations) {
    if (&localizations == localizations_) return;
    localizations_ = &localizations;
    // One event at the scope: Qt hands it on to every descendant (dialogs included) exactly once,
    // so a widget made after the last switch is reached as surely as one that read the table before.
    QEvent event(QEvent::LanguageChange);
    QCoreApplication::sendEvent(this, &event);
    Q_EMIT localizationsChanged();
}

L10nScope* L10nScope::find(const QWidget* context) {
    // Starts at the context itself, so a scope finds itself; a null context finds none.
    for (const QWidget* w = context; w; w = w->parentWidget())
        if (auto* scope = qobject_cast<L10nScope*>(const_cast<QWidget*>(w))) return scope;
    return nullptr;
}

const AppLocalizations& L10nScope::of(QWidget* context) {
    L10nScope* scope = find(context);
    if (!scope)
        throw ProgrammingError(
            QStringLiteral("找不到 L10nScope，取不到文案表。"),
            QStringLiteral("AppLocalizations.of(context) 只能用在 L10nScope 的子树里，而当前 context 的上方没有 L10nScope。"),
            {QStringLiteral("把 L10nScope 放在根视图外面，让所有页面都在它的子树里。"),
             QStringLiteral("L10nScope 的文案表要取自 appLocalizationsProvider（L10nScope::bindTo）。")});
    return scope->localizations();
}

const AppLocalizations& l10nOf(QWidget* context) {
    L10nScope* scope = L10nScope::find(context);
    if (!scope) return AppLocalizations::zh();
    return scope->localizations();
}

} // namespace zp
