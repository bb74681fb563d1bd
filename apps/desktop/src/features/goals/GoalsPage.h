#pragma once

#include <QAbstractButton>
#include <QWidget>

#include <map>
#include <string>
#include <vector>

class QVBoxLayout;

namespace zp {

class ProviderContainer;
class ShellLabel;

// One tab of the goals page: filled with an accent border while selected.
class GoalsTab : public QAbstractButton {
    Q_OBJECT
public:
    GoalsTab(const QString& key, QWidget* parent);
    void setSelected(bool selected);
    bool selected() const { return selected_; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    bool selected_ = false;
};

// The page behind "goals": the title, the wrapping tab bar (week, month, year) and the shown
// tab's page. The tab comes from the stored "goals_tab" until the user taps one; a tapped tab
// is stored. Each tab is built once; shown again, it starts afresh on the rows it has.
class GoalsPage : public QWidget {
    Q_OBJECT
public:
    explicit GoalsPage(ProviderContainer& container, QWidget* parent = nullptr);

    const std::string& tabId() const { return tabId_; }
    QWidget* body() const { return body_; }
    void selectTab(const std::string& key);

protected:
    void changeEvent(QEvent* event) override;

private:
    void showTab(const std::string& key);
    void relabel();

    ProviderContainer& container_;
    std::string tabId_;
    bool userChose_ = false;
    ShellLabel* title_;
    std::vector<GoalsTab*> tabs_;
    QVBoxLayout* column_;
    QWidget* body_ = nullptr;
    std::map<std::string, QWidget*> pages_;
};

} // namespace zp
