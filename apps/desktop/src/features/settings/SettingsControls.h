#pragma once

#include "apps/desktop/src/foundation/controls/ChipRow.h"
#include "apps/desktop/src/foundation/controls/OutlineButton.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QString>

#include <functional>

namespace zp {

class ShellLabel;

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

// A tab or choice of the page: the selected one filled in ink with its label in paper, the
// others outlined on paper.
class SettingsChip : public ChipButton {
    Q_OBJECT
public:
    using ChipButton::ChipButton;

protected:
    void paintEvent(QPaintEvent* event) override;
};

// The page's outlined button, disabled without an action.
class SettingsActionButton : public OutlineButton {
    Q_OBJECT
public:
    SettingsActionButton(const QString& key, std::function<void()> action, QWidget* parent = nullptr);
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
