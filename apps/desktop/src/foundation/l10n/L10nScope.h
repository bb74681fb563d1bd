#pragma once

#include "apps/desktop/src/foundation/l10n/AppLocalizations.h"
#include "core_domain/Errors.h"

#include <QPointer>
#include <QWidget>

namespace zp {

class ProviderContainer;

// A mistake in how the program uses its own widgets, not a fault of the user's data.
class ProgrammingError : public ZenPlotException {
public:
    ProgrammingError(QString summary, QString description, QStringList hints);
    const QString& summary() const { return summary_; }
    const QString& description() const { return description_; }
    const QStringList& hints() const { return hints_; }

private:
    QString summary_;
    QString description_;
    QStringList hints_;
};

// Holds the current string table above all pages. When the table changes to the other language
// every widget below the scope receives one LanguageChange event (handled in changeEvent) and
// labels itself again. Setting the same table again tells nobody, since each language has
// exactly one table object.
class L10nScope : public QWidget {
    Q_OBJECT
public:
    explicit L10nScope(const AppLocalizations& localizations = AppLocalizations::zh(), QWidget* parent = nullptr);

    const AppLocalizations& localizations() const { return *localizations_; }
    void setLocalizations(const AppLocalizations& localizations);

    // The child fills the scope.
    void setChild(QWidget* child);
    QWidget* child() const { return child_; }

    // Follows appLocalizationsProvider of the container from now on.
    void bindTo(ProviderContainer& container);

    // Strict lookup: the table of the nearest enclosing scope; throws ProgrammingError when no
    // scope encloses it.
    static const AppLocalizations& of(QWidget* context);
    // The nearest enclosing scope, or none.
    static L10nScope* find(const QWidget* context);

Q_SIGNALS:
    void localizationsChanged();

private:
    const AppLocalizations* localizations_;
    QPointer<QWidget> child_;
};

// Lenient lookup for the shell chrome and most pages: as L10nScope::of, but the Chinese table
// when no scope encloses the widget.
const AppLocalizations& l10nOf(QWidget* context);

} // namespace zp
