#pragma once

#include <QWidget>

class QVBoxLayout;

namespace zp {

class ProviderContainer;

// The selected day's plan items, read-only, in creation order: time, title, source and status.
class CalendarDayPlan : public QWidget {
    Q_OBJECT
public:
    explicit CalendarDayPlan(ProviderContainer& container, QWidget* parent = nullptr);

protected:
    void changeEvent(QEvent* event) override;

private:
    void rebuild();

    ProviderContainer& container_;
    QWidget* content_ = nullptr;
    QVBoxLayout* column_;
};

} // namespace zp
