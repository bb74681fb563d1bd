#pragma once

#include "apps/desktop/src/foundation/ProviderContainer.h"

#include <QDate>
#include <QString>
#include <QTime>

#include <memory>
#include <optional>

class QWidget;

namespace zp {

struct ConfirmRequest {
    QString message;
    QString title;
    // None: "删除" / "Delete" and "取消" / "Cancel".
    std::optional<QString> confirmLabel;
    std::optional<QString> cancelLabel;
    // None: "confirm-dialog-confirm" and "confirm-dialog-cancel".
    std::optional<QString> confirmKey;
    std::optional<QString> cancelKey;
    // None: "confirm-dialog".
    std::optional<QString> dialogKey;
};

// What the date picker sheet closed with.
struct DatePick {
    enum class Kind { cancelled, noDeadline, date };
    Kind kind = Kind::cancelled;
    QString date; // "YYYY-MM-DD" for Kind::date

    static DatePick cancelled() { return {}; }
    static DatePick noDeadline() { return {Kind::noDeadline, {}}; }
    static DatePick of(const QString& date) { return {Kind::date, date}; }
    bool operator==(const DatePick&) const = default;
};

// A span of whole days, first <= last.
struct DayRange {
    QDate first;
    QDate last;
    bool operator==(const DayRange&) const = default;
};

// The generic questions of the interface; each feature opens its own forms through its own
// launcher. Production shows modal dialogs over a scrim (a press outside and Escape answer as
// Cancel); tests script the answers. A caller holds a QPointer to itself across the call and
// checks it afterwards, since the event loop runs meanwhile.
class Dialogs {
public:
    virtual ~Dialogs() = default;
    // True only for the confirm button.
    virtual bool confirm(QWidget* context, const ConfirmRequest& request) = 0;
    // "No deadline" is offered only when allowNoDeadline.
    virtual DatePick datePickerSheet(QWidget* context, const QString& initialDate, bool allowNoDeadline) = 0;
    // The standard calendar, 2000-01-01 .. 2100-01-01; the initial date is kept within it.
    virtual std::optional<QDate> calendarDate(QWidget* context, const QDate& initial, const QString& title) = 0;
    // A 24-hour time with a help text above it.
    virtual std::optional<QTime> timeOfDay(QWidget* context, const QTime& initial, const QString& helpText) = 0;
    // A first and last day within [firstDay, lastDay]; none when dismissed.
    virtual std::optional<DayRange> dateRange(QWidget* context, const DayRange& initial, const QDate& firstDay,
                                              const QDate& lastDay) = 0;
};

// The questions of the program; tests override it with scripted answers.
extern const Provider<std::shared_ptr<Dialogs>> dialogsProvider;

} // namespace zp
