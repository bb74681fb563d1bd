#pragma once

#include <QAbstractButton>
#include <QComboBox>
#include <QString>

#include <functional>

namespace zp {

class ShellLabel;

// Wraps the label and lets it grow to its wrapped height: a fixed height would hold it to one
// line in a column that has room to spare.
void wrapLines(ShellLabel* label);

// The hour as "HH:00"; 24 reads "24:00".
QString hourText(int hour);

// A dense drop-down of the hours first..last; each option carries the key
// "settings-hour-option-<hour>". Choosing reports the hour; the owner sets the hour shown.
class HourDropdown : public QComboBox {
    Q_OBJECT
public:
    using Changed = std::function<void(int hour)>;
    HourDropdown(const QString& key, int current, int first, int last, Changed onChanged, QWidget* parent = nullptr);

    int hour() const;
    // Shows the hour without reporting it; one outside the range shows no option.
    void setHour(int hour);
    QString optionKey(int index) const;
    int indexOfHour(int hour) const;

private:
    Changed onChanged_;
};

// An outlined text button; disabled without an action.
class SettingsActionButton : public QAbstractButton {
    Q_OBJECT
public:
    SettingsActionButton(const QString& key, std::function<void()> action, QWidget* parent = nullptr);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;
    void enterEvent(QEnterEvent*) override;
    void leaveEvent(QEvent*) override;

private:
    bool hovered_ = false;
};

// A setting: its label, an optional hint below it, and its control under both.
class SettingRow : public QWidget {
    Q_OBJECT
public:
    SettingRow(const QString& key, QWidget* control, bool hasHint, QWidget* parent = nullptr);
    void setTexts(const QString& label, const QString& hint = {});
    ShellLabel* label() const { return label_; }
    ShellLabel* hint() const { return hint_; }

private:
    ShellLabel* label_;
    ShellLabel* hint_ = nullptr;
};

} // namespace zp
