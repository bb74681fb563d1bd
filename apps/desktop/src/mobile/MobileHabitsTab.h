#pragma once

#include <QPointer>
#include <QWidget>

class QVBoxLayout;

namespace zp {

class ProviderContainer;

// The habits due today, each with a box that writes today's check-in, and the manager button.
class MobileHabitsTab : public QWidget {
    Q_OBJECT
public:
    explicit MobileHabitsTab(ProviderContainer& container, QWidget* parent = nullptr);

    // Pull to refresh (also F5).
    void refresh();
    void rebuild();

protected:
    void changeEvent(QEvent* event) override;

private:
    ProviderContainer& container_;
    QVBoxLayout* bodyLayout_;
    QPointer<QWidget> body_;
};

} // namespace zp
