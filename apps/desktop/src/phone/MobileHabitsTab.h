#pragma once

#include <QWidget>

#include <string>

class QLabel;

namespace zp {

class MobileCardList;
class ProviderContainer;

// The habits due today as one painted list of cards, each with a check that writes today's
// check-in, and the manager button. A change to one habit measures its card alone.
class MobileHabitsTab : public QWidget {
    Q_OBJECT
public:
    explicit MobileHabitsTab(ProviderContainer& container, QWidget* parent = nullptr);

    // Pull to refresh (also F5).
    void refresh();
    void rebuild();
    MobileCardList* list() const { return list_; }

protected:
    void changeEvent(QEvent* event) override;

private:
    void toggle(const std::string& habitId);

    ProviderContainer& container_;
    QLabel* summary_;
    QLabel* empty_;
    QLabel* error_;
    QLabel* loading_;
    MobileCardList* list_;
    bool staleTexts_ = false;
};

} // namespace zp
