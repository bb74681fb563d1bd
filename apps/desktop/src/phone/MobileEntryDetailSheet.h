#pragma once

#include "apps/desktop/src/phone/MobileSheet.h"
#include "core_data/repositories/ZenPlotRepositories.h"

#include <functional>

class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace zp {

class AppLocalizations;

// Edits one plan item of the phone timeline: title and note, done or cancelled, or deletion.
class MobileEntryDetailSheet : public MobileSheet {
    Q_OBJECT
public:
    MobileEntryDetailSheet(ProviderContainer& container, PlanItemData item, QWidget* parent);

    void save();
    void setStatus(PlanStatus status);
    void confirmDelete();

private:
    // One write: busy meanwhile; on success the sheet closes with the message, else shows the error.
    void write(const QString& tag, const std::function<void(ZenPlotRepositories&)>& step,
               const std::function<QString(const AppLocalizations&)>& done,
               const std::function<QString(const AppLocalizations&, const QString&)>& failed);
    void setBusy(bool busy);

    ProviderContainer& container_;
    PlanItemData item_;
    QLineEdit* title_;
    QPlainTextEdit* detail_;
    QLabel* error_;
    std::vector<QPushButton*> buttons_;
};

} // namespace zp
