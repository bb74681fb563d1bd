#pragma once

#include <QWidget>

class QVBoxLayout;

namespace zp {

class ProviderContainer;

// Under the Today grid: the habits with a done check-in on the selected date, in creation
// order; nothing while none is done or the lists are not at hand.
class TodayHabitMarks : public QWidget {
    Q_OBJECT
public:
    explicit TodayHabitMarks(ProviderContainer& container, QWidget* parent = nullptr);

protected:
    void changeEvent(QEvent* event) override;

private:
    void rebuild();

    ProviderContainer& container_;
    QVBoxLayout* column_;
};

} // namespace zp
