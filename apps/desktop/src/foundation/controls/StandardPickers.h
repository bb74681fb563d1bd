#pragma once

#include "apps/desktop/src/foundation/dialogs/Dialogs.h"
#include "apps/desktop/src/foundation/dialogs/ProjectLauncher.h"
#include "apps/desktop/src/foundation/controls/ScrimDialog.h"

#include <QDate>
#include <QTime>

#include <optional>
#include <vector>

class QCalendarWidget;
class QTimeEdit;

namespace zp {

// Sets up a calendar of our dialogs: Monday first, no week numbers, the range with the
// selection kept inside it, month and weekday names in the window's language and weekend
// days in the theme's colour rather than the toolkit's red.
void prepareCalendar(QCalendarWidget* calendar, const QDate& first, const QDate& last, const QDate& selected);

// The standard calendar for 2000-01-01 .. 2100-01-01; the initial date is kept within it.
class CalendarDateDialog : public ScrimDialog {
    Q_OBJECT
public:
    static const QDate first;
    static const QDate last;
    CalendarDateDialog(QWidget* context, const QDate& initial, const QString& title);
    QCalendarWidget* calendar() const { return calendar_; }
    QDate date() const;

private:
    QCalendarWidget* calendar_;
};

// A 24-hour time with a help text.
class TimeOfDayDialog : public ScrimDialog {
    Q_OBJECT
public:
    TimeOfDayDialog(QWidget* context, const QTime& initial, const QString& helpText);
    QTimeEdit* editor() const { return editor_; }
    QTime time() const;

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QTimeEdit* editor_;
};

// A list of projects to choose one from; choosing closes the dialog with it.
class ProjectPickDialog : public ScrimDialog {
    Q_OBJECT
public:
    ProjectPickDialog(QWidget* context, const std::vector<ProjectChoice>& projects);
    // The chosen project's id; none until one is chosen.
    std::optional<QString> chosen() const { return chosen_; }

private:
    std::optional<QString> chosen_;
};

} // namespace zp
