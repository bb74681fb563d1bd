#pragma once

#include "apps/desktop/src/foundation/GuardedAction.h"

#include <QWidget>

#include <map>
#include <string>

class QLabel;
class QProgressBar;
class QPushButton;

namespace zp {

class CalendarText;
class LedgerCheckbox;
class ProviderContainer;
class CalendarNote;

// Which of the built-in festivals the calendar shows, with "All" and "None" and each
// festival's next date. A failed write is shown here; the switched-off set is read again
// after every write, failed or not.
class FestivalSettingsPanel : public QWidget {
    Q_OBJECT
public:
    explicit FestivalSettingsPanel(ProviderContainer& container, QWidget* parent = nullptr);
    ~FestivalSettingsPanel() override;

    void setFestival(const std::string& key, bool shown);
    // One transaction for all of them: a failure changes no flag.
    void setAllFestivals(bool shown);

protected:
    void changeEvent(QEvent* event) override;

private:
    struct Row {
        QWidget* row;
        LedgerCheckbox* toggle;
        CalendarText* name;
        CalendarText* next;
    };
    // Failed writes of this panel land in its own error line.
    struct WriteNotice : FailureNotice {
        FestivalSettingsPanel* panel;
        explicit WriteNotice(FestivalSettingsPanel* p) : panel(p) {}
        void show(QWidget* context, const QString& message) override;
    };
    void refresh();
    void relabel();

    ProviderContainer& container_;
    WriteNotice notice_{this};
    GuardedAction writing_{QStringLiteral("festival.prefs")};
    CalendarNote* note_;
    QProgressBar* loading_;
    QLabel* error_;
    CalendarText* writeError_;
    QWidget* body_;
    QPushButton* all_;
    QPushButton* none_;
    std::map<std::string, Row> rows_;
};

} // namespace zp
