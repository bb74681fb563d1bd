#pragma once

#include "apps/desktop/src/phone/MobileFullPage.h"

#include <map>
#include <string>

class QCheckBox;
class QLabel;
class QProgressBar;
class QPushButton;
class QScrollArea;

namespace zp {

class ProviderContainer;

// Which built-in festivals the calendar shows, each with the date it next falls on; the choices
// are the synced festival preferences.
class MobileFestivalSettingsPage : public MobileFullPage {
    Q_OBJECT
public:
    explicit MobileFestivalSettingsPage(ProviderContainer& container, QWidget* parent = nullptr);

    void setFestivalEnabled(const std::string& key, bool enabled);
    void setAllFestivals(bool enabled);

protected:
    void changeEvent(QEvent* event) override;

private:
    struct Row {
        QCheckBox* check;
        QLabel* name;
        QLabel* next;
    };
    // Shows the stored switched-off set and today's next dates.
    void refresh();
    void relabel();

    ProviderContainer& container_;
    QProgressBar* loading_;
    QLabel* loadError_;
    QScrollArea* list_;
    QLabel* subtitle_;
    QPushButton* all_;
    QPushButton* none_;
    std::map<std::string, Row> rows_;
};

} // namespace zp
