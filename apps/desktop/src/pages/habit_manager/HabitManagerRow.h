#pragma once

#include "core_db/tables/HabitTables.h"
#include "core_domain/Enums.h"

#include <QWidget>

#include <functional>
#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;
class QVBoxLayout;

namespace zp {

class ChipRow;
class ProviderContainer;

// One habit of the manager: name and frequency edited in place, today's progress, check-in,
// undo and delete. It never writes; the page does, and an editor closes only when the page
// reports that the write went through.
class HabitManagerRow : public QWidget {
    Q_OBJECT
public:
    struct Callbacks {
        std::function<void()> onDelete;
        std::function<void(bool undo)> onCheckin;
        std::function<bool(const QString& name)> onRename;
        std::function<bool(std::optional<HabitFrequencyUnit>, std::optional<int>)> onSetFrequency;
    };

    HabitManagerRow(ProviderContainer& container, const HabitData& habit, const std::string& today,
                    Callbacks callbacks, QWidget* parent = nullptr);
    // The page's newer copy of the habit; open editors keep what was typed.
    void setHabit(const HabitData& habit);
    const HabitData& habit() const { return habit_; }

    void startNameEdit();
    void commitName();
    void cancelNameEdit();
    void startFreqEdit();
    void chooseUnit(std::optional<HabitFrequencyUnit> unit);
    void commitFrequency();
    bool editingName() const { return editingName_; }
    bool editingFrequency() const { return editingFrequency_; }
    bool isDone() const { return count_ > 0; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QLineEdit* nameEdit();
    void makeFreqEditor();
    void followProgress();
    void sync();

    ProviderContainer& container_;
    HabitData habit_;
    std::string today_;
    Callbacks callbacks_;
    QMetaObject::Connection progressConnection_;
    std::int64_t count_ = 0;

    QVBoxLayout* cells_;
    QPushButton* nameButton_;
    QLineEdit* nameEdit_ = nullptr;
    QPushButton* freqButton_;
    QWidget* freqEditor_ = nullptr;
    ChipRow* units_ = nullptr;
    QLineEdit* timesEdit_ = nullptr;
    QPushButton* freqSave_ = nullptr;
    QLabel* freqError_ = nullptr;
    QLabel* progress_;
    QPushButton* checkin_;
    QPushButton* undo_;
    QToolButton* delete_;

    bool editingName_ = false;
    bool editingFrequency_ = false;
    std::optional<HabitFrequencyUnit> editUnit_;
    QString frequencyError_;
    const QEvent* lastPress_ = nullptr;
};

} // namespace zp
