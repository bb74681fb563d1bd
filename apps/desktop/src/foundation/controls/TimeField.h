#pragma once

#include <QWidget>

#include <functional>
#include <optional>

class QComboBox;
class QLabel;
class QToolButton;

namespace zp {

// A minute of the day (0..1439) or no time, picked as an hour and a minute; the owner receives
// each choice and sets the value it wants shown. A value of 1440 (a start stepped to 24:00)
// shows "24" and "00" with no entry selected.
class TimeField : public QWidget {
    Q_OBJECT
public:
    using Changed = std::function<void(std::optional<int>)>;
    explicit TimeField(std::optional<int> value = std::nullopt, Changed onChanged = {}, QWidget* parent = nullptr);

    std::optional<int> value() const { return value_; }
    void setValue(std::optional<int> value);
    void setChangeCallback(Changed onChanged) { onChanged_ = std::move(onChanged); }

    QComboBox* hourBox() const { return hour_; }
    QComboBox* minuteBox() const { return minute_; }
    QToolButton* clearButton() const { return clear_; }

protected:
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void relabel();
    void show();
    void picked(bool hourColumn, int index);

    std::optional<int> value_;
    Changed onChanged_;
    bool showing_ = false;
    QLabel* hourCaption_;
    QLabel* minuteCaption_;
    QComboBox* hour_;
    QComboBox* minute_;
    QToolButton* clear_;
};

} // namespace zp
