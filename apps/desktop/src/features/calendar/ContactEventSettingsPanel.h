#pragma once

#include <QWidget>

#include <map>
#include <string>

class QLabel;
class QProgressBar;
class QVBoxLayout;

namespace zp {

class CalendarText;
class ContactEventRow;
class ProviderContainer;
class CalendarNote;

// The contacts' birthdays and anniversaries on this device, by month, day and name, each with
// its alert settings. Rows are kept by event id, so a typed time survives a re-read.
class ContactEventSettingsPanel : public QWidget {
    Q_OBJECT
public:
    explicit ContactEventSettingsPanel(ProviderContainer& container, QWidget* parent = nullptr);

protected:
    void changeEvent(QEvent* event) override;

private:
    void refresh();
    void relabel();

    ProviderContainer& container_;
    CalendarNote* note_;
    QProgressBar* loading_;
    QLabel* error_;
    CalendarText* empty_;
    QVBoxLayout* list_;
    std::map<std::string, ContactEventRow*> rows_;
};

} // namespace zp
