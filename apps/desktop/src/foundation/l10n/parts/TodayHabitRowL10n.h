#pragma once

#include <QString>

namespace zp {

class AppLocalizations;

// What a screen reader says for one row of the Today rail's habit overview: the name, the
// progress and, once done on the date, that it is checked in.
QString todayHabitRowName(const AppLocalizations& l10n, const QString& name, const QString& progress, bool done);

} // namespace zp
