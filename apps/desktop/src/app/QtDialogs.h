#pragma once

#include "apps/desktop/src/foundation/dialogs/Dialogs.h"

namespace zp {

// The production questions: each a modal dialog over its window, run to its answer.
class QtDialogs : public Dialogs {
public:
    explicit QtDialogs(ProviderContainer& container) : container_(container) {}
    bool confirm(QWidget* context, const ConfirmRequest& request) override;
    DatePick datePickerSheet(QWidget* context, const QString& initialDate, bool allowNoDeadline) override;
    std::optional<QDate> calendarDate(QWidget* context, const QDate& initial, const QString& title) override;
    std::optional<QTime> timeOfDay(QWidget* context, const QTime& initial, const QString& helpText) override;
    std::optional<DayRange> dateRange(QWidget* context, const DayRange& initial, const QDate& firstDay,
                                      const QDate& lastDay) override;

private:
    ProviderContainer& container_;
};

} // namespace zp
