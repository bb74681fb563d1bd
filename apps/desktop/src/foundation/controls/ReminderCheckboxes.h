#pragma once

#include "core_data/stores/ReminderSelection.h"

#include <QColor>
#include <QWidget>

#include <functional>

class QCheckBox;
class QLabel;

namespace zp {

// The desktop and phone reminder boxes of the plan dialogs. It shows the value it was given;
// a tick only reaches the owner through the callback, and the owner sets the new value.
class ReminderCheckboxes : public QWidget {
    Q_OBJECT
public:
    using ChangeCallback = std::function<void(const ReminderSelection&)>;

    explicit ReminderCheckboxes(ReminderSelection value = {}, ChangeCallback onChanged = {}, bool enabled = true,
                                QWidget* parent = nullptr);

    const ReminderSelection& value() const { return value_; }
    void setValue(const ReminderSelection& value);
    void setChangeCallback(ChangeCallback onChanged) { onChanged_ = std::move(onChanged); }
    // Without a start time there is nothing to remind at: the boxes grey out and a hint says why.
    void setBoxesEnabled(bool enabled);
    bool boxesEnabled() const { return enabled_; }

protected:
    void changeEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void relabel();
    // The texts in the current theme's colours; their own palettes do not follow the theme.
    void applyLook();
    void showValue();
    void ticked(bool pc, bool checked);

    ReminderSelection value_;
    ChangeCallback onChanged_;
    bool enabled_ = true;
    QCheckBox* pcBox_;
    QCheckBox* mobileBox_;
    QLabel* hint_;
    QColor lookInk_, lookMeta_;
};

} // namespace zp
