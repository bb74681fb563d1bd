#pragma once

#include <QAbstractButton>
#include <QWidget>

namespace zp {

class CalendarText;

// A compact on/off switch, 24 px high.
class CompactSwitch : public QAbstractButton {
    Q_OBJECT
public:
    CompactSwitch(const QString& key, QWidget* parent);
    QSize sizeHint() const override { return {36, 24}; }
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent*) override;
};

// A switch carrying the key with its label to the right, only as wide as it needs.
class SwitchLabel : public QWidget {
    Q_OBJECT
public:
    SwitchLabel(const QString& switchKey, QWidget* parent);
    CompactSwitch* toggle() const { return switch_; }
    void setLabel(const QString& text);
    // Shows the value without reporting a change.
    void setValue(bool value);

Q_SIGNALS:
    void toggled(bool value);

private:
    CompactSwitch* switch_;
    CalendarText* label_;
};

} // namespace zp
