/*
 * Turns a failure into text for the user by testing its dynamic type, with localized wording for
 * known project errors and the exception's own text for the rest; the exception_ptr overload
 * unwraps its failure and hands it to the other.
 */
#include "apps/desktop/src/features/projects/ProjectErrorMessage.h"

#include "apps/desktop/src/foundation/l10n/AppLocalizations.h"
#include "core_data/stores/ProjectStore.h"

namespace zp {

QString projectErrorMessage(const AppLocalizations& l10n, const std::exception& failure) {
    if (const auto* missing = dynamic_cast<const MissingEntityException*>(&failure)) {
        const QString text = missing->kind() == "milestone" ? l10n.projectsTaskMissing() : l10n.projectsProjectMissing();
        // QString::replace edits in place, so it works on a copy of the const text; an id of 7
        // turns "{id}" into "7".
        return QString(text).replace(QStringLiteral("{id}"), QString::fromStdString(missing->id()));
    }
    if (const auto* refused = dynamic_cast<const ProjectValidationError*>(&failure)) {
        // A code not listed here leaves this block and goes on to the checks below, ending at
        // what() if none match.
        const std::string& code = refused->code();
        if (code == "project.name.required") return l10n.projectsNameRequired();
        if (code == "project.task_title.required") return l10n.projectsTaskTitleRequired();
        if (code == "project.source_type.invalid") return l10n.projectsSourceTypeInvalid();
        if (code == "project.date_format.invalid") return l10n.projectsDateFormatInvalid();
        if (code == "project.date_range.invalid") return l10n.projectsDateRangeInvalid();
    }
    if (const auto* argument = dynamic_cast<const InvalidArgumentError*>(&failure))
        return QString::fromStdString(argument->message());
    if (const auto* format = dynamic_cast<const FormatException*>(&failure))
        return QString::fromStdString(format->message());
    return QString::fromUtf8(failure.what());
}

QString projectErrorMessage(const AppLocalizations& l10n, const std::exception_ptr& failure) {
    try {
        // The pointer must not be null: rethrowing an empty exception_ptr is undefined behaviour.
        std::rethrow_exception(failure);
    } catch (const std::exception& e) {
        return projectErrorMessage(l10n, e);
    } catch (...) {
        // Reached by thrown values not derived from std::exception, which offer no what() to read.
        return QStringLiteral("unknown error");
    }
}

} // namespace zp
