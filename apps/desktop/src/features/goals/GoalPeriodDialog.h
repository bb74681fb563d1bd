#pragma once

#include "apps/desktop/src/foundation/controls/DialogChrome.h"
#include "apps/desktop/src/foundation/dialogs/GoalDialogTypes.h"

#include <QDate>

#include <optional>

class QPushButton;

namespace zp {

class Dialogs;

// Sets, changes or clears a goal's start and end day (key "goal-period-dialog"). Days are read
// and picked in the zone given; each day is picked through the calendar of the dialogs seam.
class GoalPeriodDialog : public LedgerDialog {
    Q_OBJECT
public:
    GoalPeriodDialog(Dialogs& dialogs, QWidget* context, std::int64_t startMillis,
                     std::optional<std::int64_t> endMillis, GoalDayZone zone, const QDate& today);

    // Set by OK and Clear.
    const std::optional<GoalPeriodResult>& result() const { return result_; }

private:
    void pick(bool start);
    void refresh();

    Dialogs& dialogs_;
    GoalDayZone zone_;
    QDate today_;
    std::int64_t startMs_;
    std::optional<std::int64_t> endMs_;
    std::optional<GoalPeriodResult> result_;
    QPushButton* startButton_;
    QPushButton* endButton_;
};

// An outlined button of the goal dialogs.
QPushButton* goalOutlinedButton(const QString& key, QWidget* parent);

} // namespace zp
