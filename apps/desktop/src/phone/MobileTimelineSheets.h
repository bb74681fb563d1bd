#pragma once

#include "apps/desktop/src/phone/MobileSheet.h"
#include "apps/desktop/src/phone/MobileTimeline.h"
#include "core_data/repositories/ZenPlotRepositories.h"

#include <optional>
#include <string>

class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace zp {

enum class MobileEntryAction { detail, complete, move };

// The long-press sheet of a tile: its title and four rows; closing it answers chosen() or nothing.
class MobileEntryActionSheet : public MobileSheet {
    Q_OBJECT
public:
    MobileEntryActionSheet(const QString& title, QWidget* parent);

Q_SIGNALS:
    void chosen(MobileEntryAction action);
};

// A new entry in a free quarter: a manual one, or one made from a habit chip.
class MobileTimelineCreateSheet : public MobileSheet {
    Q_OBJECT
public:
    MobileTimelineCreateSheet(ProviderContainer& container, std::string date, std::string today, int nowMinute,
                              int startMinute, MobileSlotIntent intent, QWidget* parent);

    int endMinute() const { return mobileDefaultEndMinute(intent_, start_); }
    void save();

private:
    void selectHabit(const std::optional<HabitData>& habit);
    void setBusy(bool busy);
    void setError(const QString& text);

    ProviderContainer& container_;
    std::string date_, today_;
    int now_, start_;
    MobileSlotIntent intent_;
    std::optional<HabitData> habit_;
    std::vector<QPushButton*> chips_;
    QLineEdit* title_;
    QPlainTextEdit* detail_;
    QLabel* error_;
    QPushButton* save_;
    QPushButton* cancel_;
};

} // namespace zp
