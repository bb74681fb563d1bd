/*
 * Declares a dialog that is built from a goal request and a date, and that keeps the current
 * choices as plain members beside the widgets that show them. A caller constructs it, lets the
 * user work in it and then reads result(), where an empty optional means that nothing was saved.
 */
#pragma once

#include "apps/desktop/src/foundation/l10n/AppLocalizations.h"
#include "apps/desktop/src/foundation/controls/DialogChrome.h"
#include "apps/desktop/src/foundation/dialogs/Dialogs.h"
#include "apps/desktop/src/foundation/dialogs/GoalDialogTypes.h"
#include "apps/desktop/src/foundation/dialogs/GoalLauncher.h"

#include <QDate>

#include <optional>

class QComboBox;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QPushButton;

namespace zp {

class DialogButton;
class ShellLabel;

// The delete question every goal page asks first ("Delete goal", no body text).
ConfirmRequest goalDeleteConfirmRequest(const AppLocalizations& l10n);

// Edits a goal's title, category, note, life domain, horizon and period, and hands them back;
// it writes nothing. The period goes through the goal launcher's period dialog.
class GoalFormDialog : public LedgerDialog {
    Q_OBJECT
public:
    GoalFormDialog(GoalLauncher& goals, QWidget* context, const GoalFormRequest& request, const QDate& today);

    // Set by Save.
    const std::optional<GoalFormResult>& result() const { return result_; }

    // These three read the members directly, so they answer whether or not result() holds a value.
    GoalDayZone dayZone() const { return zone_; }
    QString categoryChoice() const { return categoryChoice_; }
    QString domain() const { return domain_; }

private:
    // Declared without a body, which is enough for the build methods below because they take it by
    // const reference.
    struct Column;
    QString loadRequest(const GoalFormRequest& request);
    void buildTitleField(const Column& column, const AppLocalizations& l10n, const std::optional<GoalRow>& existing);
    void buildCategoryField(const Column& column, const AppLocalizations& l10n, const QString& customName);
    void buildNoteField(const Column& column, const AppLocalizations& l10n, const GoalFormRequest& request);
    void buildDomainField(const Column& column, const AppLocalizations& l10n);
    void buildHorizonField(const Column& column, const AppLocalizations& l10n);
    void buildPeriodField(const Column& column, const AppLocalizations& l10n);
    void buildActions(const AppLocalizations& l10n);
    void chooseCategory(const QString& choice);
    void openCategoryMenu();
    void openPeriod();
    void refresh();
    void save();

    // Held by reference, so the launcher must outlive the dialog.
    GoalLauncher& goals_;
    QDate today_;
    GoalDayZone zone_;
    QString keywords_;
    std::optional<std::int64_t> dueMs_;
    QString domain_;
    GoalHorizon horizon_;
    QString categoryChoice_;
    // The start has a plain value that defaults to 0, while the end can be absent.
    std::int64_t periodStartMs_ = 0;
    std::optional<std::int64_t> periodEndMs_;
    std::optional<GoalFormResult> result_;

    // None of these pointers has an initialiser, so each must be assigned before code such as a
    // refresh reads it.
    QLineEdit* title_;
    QPushButton* categoryField_;
    ShellLabel* categoryText_;
    QMenu* categoryMenu_;
    QLineEdit* customCategory_;
    QPlainTextEdit* note_;
    QComboBox* domainBox_;
    QComboBox* horizonBox_;
    ShellLabel* periodText_;
    DialogButton* save_;
};

} // namespace zp
