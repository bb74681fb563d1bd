#pragma once

#include "apps/desktop/src/state/ProviderContainer.h"

#include <QDate>
#include <QString>
#include <QTime>

#include <memory>
#include <optional>
#include <vector>

class QWidget;

namespace zp {

struct ConfirmRequest {
    QString message;
    QString title;
    // None: "删除" / "Delete" and "取消" / "Cancel".
    std::optional<QString> confirmLabel;
    std::optional<QString> cancelLabel;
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

// One project offered by the project picker.
struct ProjectChoice {
    QString id;
    QString name;
};

// Every modal question of the interface. Production shows modal dialogs over a scrim (a press
// outside and Escape answer as Cancel); tests script the answers. A caller holds a QPointer to
// itself across the call and checks it afterwards, since the event loop runs meanwhile.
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
    // "记到哪个项目" / "Which project to file to": one option per project, in order; the chosen id.
    virtual std::optional<QString> pickProject(QWidget* context, const std::vector<ProjectChoice>& projects) = 0;
};

// The dialogs of the program; tests override it with scripted answers.
extern const Provider<std::shared_ptr<Dialogs>> dialogsProvider;

} // namespace zp
