#pragma once

#include "apps/desktop/src/foundation/controls/EstMinutes.h"

#include <QAbstractButton>
#include <QWidget>

#include <functional>
#include <vector>

namespace zp {

class Fade;

// "EstUnit.minute" … "EstUnit.month".
QString estUnitText(EstUnit unit);
// The member name, as the chip keys carry it.
QString estUnitName(EstUnit unit);

class EstUnitChip : public QAbstractButton {
    Q_OBJECT
public:
    EstUnitChip(EstUnit unit, QWidget* parent);
    EstUnit unit() const { return unit_; }
    bool isSelected() const { return isChecked(); }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;
    void changeEvent(QEvent* event) override;

private:
    EstUnit unit_;
    Fade* fill_;
};

// The five unit chips in a wrapping row; a tap reports its unit (also the selected one) while
// the picker is enabled. The owner sets the selection it wants shown.
class EstUnitPicker : public QWidget {
    Q_OBJECT
public:
    using Changed = std::function<void(EstUnit)>;
    EstUnitPicker(const QString& keyPrefix, EstUnit selected, Changed onChanged, QWidget* parent = nullptr);

    EstUnit selected() const { return selected_; }
    void setSelected(EstUnit unit);
    EstUnitChip* chip(EstUnit unit) const;

protected:
    void changeEvent(QEvent* event) override;

private:
    void relabel();

    EstUnit selected_;
    Changed onChanged_;
    std::vector<EstUnitChip*> chips_;
};

} // namespace zp
