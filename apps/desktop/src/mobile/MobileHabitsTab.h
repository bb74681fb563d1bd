#pragma once

#include <QPointer>
#include <QWidget>

#include <string>
#include <unordered_map>

class QCheckBox;
class QLabel;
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
    // One habit's row, kept across reloads so that a check-in touches its own row alone.
    struct HabitRow {
        QWidget* row;
        QCheckBox* check;
        QLabel* name;
        QLabel* status;
    };
    HabitRow makeRow(const std::string& habitId, QWidget* body);

    ProviderContainer& container_;
    QVBoxLayout* bodyLayout_;
    QPointer<QWidget> body_;
    QVBoxLayout* listColumn_ = nullptr; // the body's column while it shows the list
    QLabel* summary_ = nullptr;
    QLabel* empty_ = nullptr;
    std::unordered_map<std::string, HabitRow> rows_;
};

} // namespace zp
