#pragma once

#include <QWidget>

#include <optional>
#include <string>
#include <vector>

class QLabel;

namespace zp {

class LearningCategoryStrip;
class LearningMaterialCardView;
class LearningModuleHeader;
class LearningTextButton;
class ProviderContainer;

// The transient notice at the bottom of the window.
void learningNotice(QWidget* context, const QString& text);

// The manage tab: the categories on the left and a card per material of the chosen one, both
// painted lists built once and refilled on a change of the tables.
class LearningResourceSection : public QWidget {
    Q_OBJECT
public:
    explicit LearningResourceSection(ProviderContainer& container, QWidget* parent = nullptr);

    LearningMaterialCardView* cards() const { return cards_; }
    LearningCategoryStrip* categories() const { return tabs_; }

private:
    void refill();
    void restyle();
    void choose(int tab);

    ProviderContainer& container_;
    std::optional<std::string> selectedCategoryId_;
    std::vector<std::string> tabIds_; // the category of each tab after "all"
    LearningModuleHeader* header_ = nullptr;
    QWidget* list_ = nullptr;
    QLabel* tabsTitle_ = nullptr;
    LearningCategoryStrip* tabs_ = nullptr;
    LearningTextButton* retry_ = nullptr;
    QLabel* note_ = nullptr;
    LearningMaterialCardView* cards_ = nullptr;
};

} // namespace zp
