#pragma once

#include "apps/desktop/src/foundation/GuardedAction.h"
#include "core_domain/Entities.h"

#include <QWidget>

class QLineEdit;
class QPushButton;

namespace zp {

class CalendarText;
class ProviderContainer;
class SwitchLabel;

// One contact event with its alert settings; every change is stored at once. The typed time
// and the error line outlive a later change of the event (the list re-reads after each save).
class ContactEventRow : public QWidget {
    Q_OBJECT
public:
    ContactEventRow(ProviderContainer& container, const ContactEvent& event, QWidget* parent);
    const ContactEvent& event() const { return event_; }
    // The stored event after a re-read: switches and texts follow, the time field does not.
    void setEvent(const ContactEvent& event);

protected:
    void changeEvent(QEvent* event) override;

private:
    void relabel();
    void submitTime();
    void clearTime();
    void save(bool notifyPc, bool notifyMobile, std::optional<int> minute);
    void setError(bool shown);

    ProviderContainer& container_;
    ContactEvent event_;
    GuardedAction saving_{QStringLiteral("contact.reminder")};
    CalendarText* name_;
    CalendarText* date_;
    SwitchLabel* pc_;
    SwitchLabel* mobile_;
    QLineEdit* time_;
    QPushButton* off_;
    CalendarText* error_;
};

} // namespace zp
